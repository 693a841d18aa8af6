// The view-volume clip shared by the map views and the preview: where each
// plane cuts, which buffers the passes use, the caller's outcode rule and
// the capacity limit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/PolygonClip.h"

namespace {

// The frustum rule of the map views, written out for the test.
uint8_t ViewRule(float x, float y, float z) {
    uint8_t code = 0;
    if (x > z) code |= kOutsideXPlus;
    if (x < -z) code |= kOutsideXMinus;
    if (y > z) code |= kOutsideYPlus;
    if (y < -z) code |= kOutsideYMinus;
    if (z < 1.0f) code |= kOutsideNear;
    return code;
}

ProjectedVertex Corner(float x, float y, float z, float s = 0.0f, float t = 0.0f) {
    ProjectedVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.s = s;
    v.t = t;
    v.outcode = ViewRule(x, y, z);
    return v;
}

bool SameCorners(const ProjectedVertex* a, const ProjectedVertex* b, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float fa[8] = {a[i].x, a[i].y, a[i].z, a[i].screenX, a[i].screenY, a[i].inverseDepth, a[i].s, a[i].t};
        const float fb[8] = {b[i].x, b[i].y, b[i].z, b[i].screenX, b[i].screenY, b[i].inverseDepth, b[i].s, b[i].t};
        if (std::memcmp(fa, fb, sizeof fa) != 0 || a[i].outcode != b[i].outcode ||
            a[i].needsProjection != b[i].needsProjection)
            return false;
    }
    return true;
}

TEST(PolygonClip, EachPlaneIsCrossedWhereTheSegmentMeetsIt) {
    struct Case {
        uint8_t plane;
        ProjectedVertex a, b;
        float u;
    };
    const Case cases[] = {
        {kOutsideXPlus, Corner(0, 0, 2), Corner(4, 0, 2), 0.5f},
        {kOutsideXMinus, Corner(0, 0, 2), Corner(-8, 0, 2), 0.25f},
        {kOutsideYPlus, Corner(0, 0, 4), Corner(0, 8, 4), 0.5f},
        {kOutsideYMinus, Corner(0, 0, 4), Corner(0, -16, 4), 0.25f},
        {kOutsideNear, Corner(0, 0, 3), Corner(0, 0, -1), 0.5f},
    };
    for (const Case& c : cases) {
        const float u = CrossingParameter(c.plane, c.a, c.b.x - c.a.x, c.b.y - c.a.y, c.b.z - c.a.z);
        EXPECT_EQ(u, c.u) << int(c.plane);
        ProjectedVertex cut;
        InterpolateCorner(c.a, c.b, u, ViewRule, cut);
        EXPECT_EQ(cut.outcode & c.plane, 0) << int(c.plane);  // on the plane counts as inside
        EXPECT_EQ(cut.needsProjection, 1);
    }
}

TEST(PolygonClip, APolygonInsideComesBackUnchanged) {
    ProjectedVertex triangle[3] = {Corner(0, 0, 2), Corner(1, 0, 2), Corner(0, 1, 2)};
    ClipBuffers buffers;
    ProjectedVertex* out = nullptr;
    EXPECT_EQ(ClipPolygon(triangle, 3, ViewRule, buffers, out), 3);
    EXPECT_EQ(out, triangle);
}

TEST(PolygonClip, NearPlaneCutInterpolatesTextureCoordinates) {
    // From z = 0.5 (behind the near plane) to z = 3: the cut corners lie 1/5
    // of the way along the two long edges.
    ProjectedVertex quad[4] = {Corner(-0.25f, 0, 0.5f, 0, 0), Corner(0.25f, 0, 0.5f, 10, 0),
                               Corner(0.25f, 0, 3, 20, 50), Corner(-0.25f, 0, 3, 30, 50)};
    ClipBuffers buffers;
    ProjectedVertex* out = nullptr;
    ASSERT_EQ(ClipPolygon(quad, 4, ViewRule, buffers, out), 4);
    EXPECT_EQ(out, buffers.corners[0]);
    EXPECT_FLOAT_EQ(out[0].z, 1.0f);
    EXPECT_FLOAT_EQ(out[0].s, 12.0f);
    EXPECT_FLOAT_EQ(out[0].t, 10.0f);
    EXPECT_EQ(out[1].s, 20.0f);
    EXPECT_EQ(out[1].needsProjection, 0);  // kept corners are copied as they were
    EXPECT_FLOAT_EQ(out[3].z, 1.0f);
    EXPECT_FLOAT_EQ(out[3].s, 6.0f);
    EXPECT_EQ(out[3].needsProjection, 1);
}

TEST(PolygonClip, APolygonHeldInAClipBufferIsClippedAsAnyOther) {
    // Two passes (near, then x = z): the buffers take turns, the first one
    // being the one that does not hold the polygon.
    const ProjectedVertex corners[3] = {Corner(0, 0, 0.5f, 1, 2), Corner(6, 0, 4, 3, 4), Corner(0, 1, 4, 5, 6)};
    ClipBuffers apart;
    ProjectedVertex copy[3] = {corners[0], corners[1], corners[2]};
    ProjectedVertex* expected = nullptr;
    const int32_t expectedCount = ClipPolygon(copy, 3, ViewRule, apart, expected);
    ASSERT_GT(expectedCount, 3);

    ClipBuffers buffers;
    for (int held = 0; held < 2; ++held) {
        std::memcpy(buffers.corners[held], corners, sizeof corners);
        ProjectedVertex* out = nullptr;
        ASSERT_EQ(ClipPolygon(buffers.corners[held], 3, ViewRule, buffers, out), expectedCount) << held;
        EXPECT_EQ(out, buffers.corners[held]) << held;  // second pass wrote it again
        EXPECT_TRUE(SameCorners(out, expected, expectedCount)) << held;
    }
}

int gRuleCalls = 0;
// A rule that puts every new corner beyond x = z, whatever its position.
uint8_t BeyondXPlus(float, float, float) {
    ++gRuleCalls;
    return kOutsideXPlus;
}

TEST(PolygonClip, NewCornersTakeTheCallersRuleAndCanCallForMorePlanes) {
    // Only the near plane is named by the corners; the two corners its pass
    // makes name x = z, so that pass runs too and makes two more.
    ProjectedVertex triangle[3] = {Corner(0, 0, 0.5f), Corner(0.5f, 0, 4), Corner(0, 0.5f, 4)};
    ClipBuffers buffers;
    ProjectedVertex* out = nullptr;
    gRuleCalls = 0;
    const int32_t count = ClipPolygon(triangle, 3, BeyondXPlus, buffers, out);
    EXPECT_EQ(gRuleCalls, 4);
    EXPECT_EQ(count, 4);
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(out[i].outcode == kOutsideXPlus, out[i].needsProjection == 1);
}

TEST(PolygonClip, NothingLeftAndTooManyCorners) {
    ProjectedVertex behind[3] = {Corner(0, 0, -1), Corner(1, 0, -2), Corner(0, 1, -1)};
    ClipBuffers buffers;
    ProjectedVertex* out = nullptr;
    EXPECT_EQ(ClipPolygon(behind, 3, ViewRule, buffers, out), 0);

    // Zigzagging across the near plane gains a corner at every crossing.
    std::vector<ProjectedVertex> zigzag;
    for (int i = 0; i < kClipCapacity; ++i) zigzag.push_back(Corner(0.001f * (i % 7), 0, (i % 2) ? 0.5f : 2.0f));
    EXPECT_EQ(ClipPolygon(zigzag.data(), kClipCapacity, ViewRule, buffers, out), -1);
}

}  // namespace
