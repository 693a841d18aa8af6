// Plane lines with texture axes: the alignment read must give the texture
// coordinates the axes give, at every point of the plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/VectorMath.h"
#include "quake/BrushReader.h"

namespace {

struct AxesCase {
    const char* line;
    float offsetTolerance;  // offsets are whole texels
};

// s and t as the axis-plane projection gives them for the read alignment.
void Projected(const BrushPlane& plane, const Vec3& p, float& s, float& t) {
    const int axis = TextureAxis(plane.normal);
    const float u = axis <= 3 ? p.x : p.y;
    const float w = axis <= 1 ? p.y : p.z;
    const float r = static_cast<float>(plane.alignment.rot) * kDegToRad;
    s = (u * std::cos(r) + w * std::sin(r)) / plane.alignment.sscale + static_cast<float>(plane.alignment.soffs);
    t = (u * std::sin(r) - w * std::cos(r)) / plane.alignment.tscale + static_cast<float>(plane.alignment.toffs);
}

}  // namespace

TEST(TextureAxes, TheReadAlignmentGivesTheAxesCoordinatesOnThePlane) {
    const AxesCase cases[] = {
        {"( 64 64 16 ) ( 64 65 16 ) ( 65 64 16 ) FLOOR [ 1 0 0 16 ] [ 0 -1 0 8 ] 0 0.5 0.5", 0.0f},
        {"( -64 -64 -16 ) ( -63 -64 -16 ) ( -64 -63 -16 ) CEIL [ -1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1", 0.0f},
        {"( -64 -64 -16 ) ( -64 -63 -16 ) ( -64 -64 -15 ) WALLX [ 0 -1 0 3 ] [ 0 0 -1 -5 ] 0 2 1", 0.0f},
        {"( 64 64 16 ) ( 65 64 16 ) ( 64 64 17 ) WALLY [ -1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1", 0.0f},
        // Turned by 30 degrees on a floor, and scaled unevenly.
        {"( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) TURNED [ 0.866025 0.5 0 7 ] [ 0.5 -0.866025 0 -3 ] 30 0.25 4", 0.0f},
        // A slope: the axes lie in the face, not in the axis plane.
        {"( 0 0 0 ) ( 0 64 32 ) ( 64 0 0 ) SLOPE [ 1 0 0 0 ] [ 0 -0.894427 -0.447214 0 ] 0 1 1", 0.5f},
        // A slope with axes in the axis plane, offsets far from the origin.
        {"( 100 0 50 ) ( 100 64 82 ) ( 164 0 50 ) SLOPE2 [ 1 0 0 13.4 ] [ 0 -1 0 -7.6 ] 0 1 1", 0.5f},
    };
    for (const AxesCase& c : cases) {
        BrushPlane plane;
        ASSERT_TRUE(ParsePlaneLine(c.line, plane)) << c.line;
        // The axes as written, read again by hand.
        float ux, uy, uz, ou, vx, vy, vz, ov, rot, su, sv;
        const char* open = std::strchr(c.line, '[');
        ASSERT_EQ(std::sscanf(open, "[ %f %f %f %f ] [ %f %f %f %f ] %f %f %f", &ux, &uy, &uz, &ou, &vx, &vy, &vz, &ov,
                              &rot, &su, &sv),
                  11);
        // Points spread over the plane.
        const Vec3 base{plane.planePoints[0].x, plane.planePoints[0].y, plane.planePoints[0].z};
        Vec3 a{1, 0, 0}, b;
        if (std::fabs(plane.normal.x) > 0.9f) a = {0, 1, 0};
        Cross(plane.normal, a, b);
        Cross(b, plane.normal, a);
        for (float i : {-300.0f, 0.0f, 211.0f})
            for (float j : {-97.0f, 0.0f, 403.0f}) {
                const Vec3 p{base.x + a.x * i + b.x * j, base.y + a.y * i + b.y * j, base.z + a.z * i + b.z * j};
                float s, t;
                Projected(plane, p, s, t);
                const float axisS = (p.x * ux + p.y * uy + p.z * uz) / su + ou;
                const float axisT = (p.x * vx + p.y * vy + p.z * vz) / sv + ov;
                const float tolerance = c.offsetTolerance + 0.02f + 2e-5f * (std::fabs(axisS) + std::fabs(axisT));
                EXPECT_NEAR(s, axisS, tolerance) << c.line << " at " << i << "," << j;
                EXPECT_NEAR(t, axisT, tolerance) << c.line << " at " << i << "," << j;
            }
    }
}

TEST(TextureAxes, BrokenAxesReadAsThePlainAlignment) {
    for (const char* line :
         {"( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 1 0 0 4 ] [ 0 -1 0", "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 1 0 0 4 ] 0 0 1 1",
          "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 0 0 0 4 ] [ 0 0 0 4 ] 0 1 1",
          "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ nan 0 0 4 ] [ 0 -1 0 4 ] 0 1 1",
          "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 1e-39 0 0 0 ] [ 0 -1e-39 0 0 ] 0 1 1"}) {
        BrushPlane plane;
        ASSERT_TRUE(ParsePlaneLine(line, plane)) << line;
        EXPECT_EQ(plane.alignment.soffs, 0) << line;
        EXPECT_EQ(plane.alignment.toffs, 0) << line;
        EXPECT_EQ(plane.alignment.rot, 0) << line;
        EXPECT_EQ(plane.alignment.sscale, 1.0f) << line;
        EXPECT_EQ(plane.alignment.tscale, 1.0f) << line;
        EXPECT_STREQ(plane.textureName, "T");
    }
}
