// Vector, plane and rounding operations, including their tolerances and tie rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "geometry/VectorMath.h"

namespace {

// Checks the vector helpers against small inputs whose results can be worked out by hand, most of
// them held in tables of input and expected output. The tests share only this NaN constant, which
// feeds the two axis pickers, so they can run in any order. Exact comparison is used where the
// result must hit one particular float, and EXPECT_FLOAT_EQ where a last-bit difference is
// acceptable.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(VectorMath, PlaneFromClockwiseCornersPointsOut) {
    Vec3 normal;
    float dist = 0.0f;
    // Seen from above, the corners run top left, top right, bottom right, so the normal faces the
    // viewer. Each corner has z = 64, which makes the distance along that normal 64.
    PlaneFromPoints({-64, 64, 64}, {64, 64, 64}, {64, -64, 64}, normal, dist);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_EQ(normal.z, 1.0f);
    EXPECT_EQ(dist, 64.0f);

    // Reversed order flips the normal and the distance.
    PlaneFromPoints({64, -64, 64}, {64, 64, 64}, {-64, 64, 64}, normal, dist);
    EXPECT_EQ(normal.z, -1.0f);
    EXPECT_EQ(dist, -64.0f);
}

TEST(VectorMath, PlaneFromCollinearPointsIsNotANumber) {
    Vec3 normal;
    float dist = 0.0f;
    // The edges are parallel, so their cross product is zero and has no direction. Unlike
    // Normalize, which keeps a zero vector, this call yields NaN, and a caller must expect that
    // for degenerate points.
    PlaneFromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, normal, dist);
    EXPECT_TRUE(std::isnan(normal.x) && std::isnan(normal.y) && std::isnan(normal.z));
    EXPECT_TRUE(std::isnan(dist));
}

TEST(VectorMath, ClassifyPointTolerance) {
    struct Case {
        float z;
        PlaneSide side;
        float distance;
    };
    const Case cases[] = {
        {0.01f, PlaneSide::On, 0.0f},         {-0.01f, PlaneSide::On, 0.0f},         {0.005f, PlaneSide::On, 0.0f},
        {0.0101f, PlaneSide::Front, 0.0101f}, {-0.0101f, PlaneSide::Back, -0.0101f}, {5.0f, PlaneSide::Front, 5.0f},
    };
    const Vec3 up{0, 0, 1};
    for (const Case& c : cases) {
        float distance = 123.0f;
        EXPECT_EQ(ClassifyPoint(up, 0.0f, {3, 4, c.z}, &distance), c.side) << c.z;
        EXPECT_FLOAT_EQ(distance, c.distance) << c.z;
    }
    // On a plane at dist 64: signed distance is measured from the plane.
    float distance = 0.0f;
    EXPECT_EQ(ClassifyPoint(up, 64.0f, {0, 0, 60}, &distance), PlaneSide::Back);
    EXPECT_EQ(distance, -4.0f);
}

TEST(VectorMath, SamePointIsStrictOnEveryAxis) {
    // Here the limit itself is excluded: a gap of exactly 0.1 on one axis already makes the points
    // different.
    EXPECT_FALSE(SamePoint({0, 0, 0}, {0.1f, 0, 0}));
    EXPECT_FALSE(SamePoint({0, 0, 0}, {0, 0, -0.1f}));
    EXPECT_TRUE(SamePoint({0, 0, 0}, {0.099f, 0.099f, 0.099f}));
    EXPECT_TRUE(SamePoint({10, -20, 30}, {10.05f, -20.05f, 29.95f}));
    EXPECT_FALSE(SamePoint({0, 0, 0}, {0.05f, 0.05f, 0.2f}));
}

TEST(VectorMath, TextureAxisOrderAndTies) {
    struct Case {
        Vec3 normal;
        int axis;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0},       {{0, 0, -1}, 1},
        {{0, 1, 0}, 2},       {{0, -1, 0}, 3},
        {{-1, 0, 0}, 4},      {{1, 0, 0}, 5},
        {{1, 1, 0}, 2},       {{-1, 0, 1}, 0},
        {{1, 0, -1}, 1},      {{-1, -1, 0}, 3},
        {{0.6f, 0, 0.8f}, 0}, {{0.8f, 0, 0.6f}, 5},
        {{0, 0, 0}, kNoAxis}, {{kNaN, kNaN, kNaN}, kNoAxis},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureAxis(c.normal), c.axis) << c.normal.x << "," << c.normal.y << "," << c.normal.z;
}

TEST(VectorMath, MajorAxisOrderAndTies) {
    struct Case {
        Vec3 normal;
        int axis;
    };
    const Case cases[] = {
        {{0.6f, -0.8f, 0}, 1}, {{1, 1, 2}, 2},  {{1, 1, 0}, 0},       {{0, 0, 0}, 0},
        {{-1, 1, -1}, 0},      {{0, 0, -3}, 2}, {{kNaN, 0.5f, 0}, 1}, {{kNaN, kNaN, kNaN}, kNoAxis},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MajorAxis(c.normal), c.axis) << c.normal.x << "," << c.normal.y << "," << c.normal.z;
}

TEST(VectorMath, RoundToSixteenthFollowsTheFloatGrid) {
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {
        {0.03125f, 0.0f},   {0.09375f, 0.125f}, {-0.03f, -0.03125f}, {-0.09375f, -0.09375f},
        {-0.05f, -0.0625f}, {0.0f, 0.0f},       {1.03f, 1.0f},       {100.0f, 100.0f},
        {99.99f, 100.0f},   {12.5f, 12.5f},     {0.1f, 0.125f},      {-1.0f, -1.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToSixteenth(c.in), c.out) << c.in;
}

// A save snaps scales to 1/1600 (times 100, to sixteenths, times the float
// nearest 0.01) and offsets to sixteenths; a second save of the snapped
// values changes no bit, far out too, where the float grid is coarser than
// the steps and the value is kept as it is.
TEST(VectorMath, SnapsAreTheirOwnFixedPoints) {
    const float scales[] = {1.0f,     0.5f,     0.3f,      -1.0f,    0.123456789f, 1e-7f, 2621.44f,
                            2700.25f, 12345.6f, 98765.4f,  3.3e6f,   -7.7e7f,      1e30f, INFINITY,
                            -0.0f,    NAN,      -2621.45f, 2621.43f, 655.36f};
    auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    };
    for (float s : scales) {
        SCOPED_TRACE(s);
        const float once = SnapScale(s);
        EXPECT_EQ(bits(SnapScale(once)), bits(once));
        // Where the grid holds, the value is the hundredths of sixteenths.
        if (std::fabs(s) < 2000.0f && std::isfinite(s)) {
            EXPECT_EQ(bits(once), bits(RoundToSixteenth(s * 100.0f) * 0.01f));
        }
    }
    EXPECT_EQ(SnapScale(0.3f), RoundToSixteenth(30.0f) * 0.01f);
    const float offsets[] = {0.03f, 8.3f, -7.9f, 524287.9f, 524288.3f, 1048577.0f, 3e7f, -9.5e8f, 1e38f, 0.0f};
    for (float o : offsets) {
        SCOPED_TRACE(o);
        const float once = SnapToSixteenth(o);
        EXPECT_EQ(bits(SnapToSixteenth(once)), bits(once));
        if (std::fabs(o) < 262144.0f) {
            EXPECT_EQ(once, RoundToSixteenth(o));
        }
    }
}

TEST(VectorMath, RoundToIntegerHalfwayToEven) {
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {{0.5f, 0.0f},   {1.5f, 2.0f},   {2.5f, 2.0f},    {3.5f, 4.0f},
                          {-2.5f, -2.0f}, {-1.5f, -2.0f}, {2.4999f, 2.0f}, {-7.6f, -8.0f}};
    for (const Case& c : cases) EXPECT_EQ(RoundToInteger(c.in), c.out) << c.in;
    const float negativeZero = RoundToInteger(-0.5f);
    EXPECT_EQ(negativeZero, 0.0f);
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(VectorMath, NormalizeLeavesZeroVectorAlone) {
    Vec3 zero;
    Normalize(zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    Vec3 v{3, 0, 4};
    Normalize(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(VectorMath, OutputsMayAliasInputs) {
    Vec3 a{1, 0, 0};
    const Vec3 b{0, 1, 0};
    // Cross must read its inputs before writing: if a.x were overwritten with 0 first, z = a.x *
    // b.y - a.y * b.x would come out as 0 instead of 1.
    Cross(a, b, a);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(a.z, 1.0f);
    Vec3 c{1, 2, 3};
    AddScaled(c, 2.0f, c, c);
    EXPECT_EQ(c.x, 3.0f);
    EXPECT_EQ(c.z, 9.0f);
    Subtract(c, c, c);
    EXPECT_EQ(c.y, 0.0f);
}

TEST(VectorMath, DegToRadIsSinglePrecision) {
    EXPECT_EQ(DegToRad(1.0f), 0.017453292f);
    EXPECT_EQ(DegToRad(90.0f), 90.0f * 0.017453292f);
}

}  // namespace
