// Plane lines with texture axes: the alignment read must give the texture
// coordinates the axes give (worked out by hand) where the editor draws a
// face of that plane, and keep the line's numbers as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/MapObject.h"
#include "geometry/VectorMath.h"
#include "quake/BrushReader.h"

namespace {

// A point of the plane and the texture coordinates the axes give there,
// s = p . u / s-scale + s-offset and t = p . v / t-scale + t-offset.
struct Expected {
    Vec3 point;
    float s, t;
};

struct AxesCase {
    const char* line;
    float offsetTolerance;  // offsets are whole texels
    Expected points[3];
};

// The coordinates the editor gives a face on the read plane with the read
// alignment, at the given corners (a triangle of those corners, no
// texture, so texels as given).
void EditorCoordinates(const BrushPlane& plane, const Expected (&points)[3], float (&st)[6]) {
    Vertex corners[3];
    for (int k = 0; k < 3; ++k) corners[k] = {points[k].point.x, points[k].point.y, points[k].point.z, 0};
    Face face;
    face.vertexCount = 3;
    face.vertices = corners;
    face.indices = new int32_t[3]{0, 1, 2};
    face.texCoords = new float[6]();
    face.normal = plane.normal;
    face.alignment = plane.alignment;
    ComputeTexCoords(face);
    std::copy(face.texCoords, face.texCoords + 6, st);
}

}  // namespace

TEST(TextureAxes, TheReadAlignmentGivesTheAxesCoordinatesOnThePlane) {
    const AxesCase cases[] = {
        // Floor z = 16. s = x / 0.5 + 16 = 2x + 16, t = -y / 0.5 + 8 = -2y + 8.
        {"( 64 64 16 ) ( 64 65 16 ) ( 65 64 16 ) FLOOR [ 1 0 0 16 ] [ 0 -1 0 8 ] 0 0.5 0.5",
         0.0f,
         {{{64, 64, 16}, 144, -120}, {{0, 0, 16}, 16, 8}, {{-10, 30, 16}, -4, -52}}},
        // Ceiling z = -16. s = -x, t = -y.
        {"( -64 -64 -16 ) ( -63 -64 -16 ) ( -64 -63 -16 ) CEIL [ -1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1",
         0.0f,
         {{{-64, -64, -16}, 64, 64}, {{0, 0, -16}, 0, 0}, {{10, -30, -16}, -10, 30}}},
        // Wall x = -64. s = -y / 2 + 3, t = -z - 5.
        {"( -64 -64 -16 ) ( -64 -63 -16 ) ( -64 -64 -15 ) WALLX [ 0 -1 0 3 ] [ 0 0 -1 -5 ] 0 2 1",
         0.0f,
         {{{-64, -64, -16}, 35, 11}, {{-64, 0, 0}, 3, -5}, {{-64, 20, 7}, -7, -12}}},
        // Wall y = 64. s = -x, t = -z.
        {"( 64 64 16 ) ( 65 64 16 ) ( 64 64 17 ) WALLY [ -1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1",
         0.0f,
         {{{64, 64, 16}, -64, -16}, {{0, 64, 0}, 0, 0}, {{-8, 64, 40}, 8, -40}}},
        // Floor z = 0 turned by 30 degrees and scaled unevenly:
        // s = (0.866025x + 0.5y) / 0.25 + 7 = 3.4641x + 2y + 7,
        // t = (0.5x - 0.866025y) / 4 - 3 = 0.125x - 0.216506y - 3.
        {"( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) TURNED [ 0.866025 0.5 0 7 ] [ 0.5 -0.866025 0 -3 ] 30 0.25 4",
         0.0f,
         {{{0, 0, 0}, 7, -3}, {{100, 0, 0}, 353.41f, 9.5f}, {{0, 100, 0}, 207, -24.6506f}}},
        // A slope z = y / 2, its axes in the face: s = x, t = -0.894427y -
        // 0.447214z = -1.118034y on the plane (64 -> -71.5542).
        {"( 0 0 0 ) ( 0 64 32 ) ( 64 0 0 ) SLOPE [ 1 0 0 0 ] [ 0 -0.894427 -0.447214 0 ] 0 1 1",
         0.5f,
         {{{0, 0, 0}, 0, 0}, {{64, 0, 0}, 64, 0}, {{0, 64, 32}, 0, -71.5542f}}},
        // A slope z = 50 + y / 2 with axes in the axis plane, offsets far from
        // whole texels: s = x + 13.4, t = -y - 7.6.
        {"( 100 0 50 ) ( 100 64 82 ) ( 164 0 50 ) SLOPE2 [ 1 0 0 13.4 ] [ 0 -1 0 -7.6 ] 0 1 1",
         0.5f,
         {{{100, 0, 50}, 113.4f, -7.6f}, {{164, 0, 50}, 177.4f, -7.6f}, {{100, 64, 82}, 113.4f, -71.6f}}},
    };
    for (const AxesCase& c : cases) {
        BrushPlane plane;
        ASSERT_TRUE(ParsePlaneLine(c.line, plane)) << c.line;
        float st[6];
        EditorCoordinates(plane, c.points, st);
        for (int k = 0; k < 3; ++k) {
            const Expected& e = c.points[k];
            const float tolerance = c.offsetTolerance + 0.01f;
            EXPECT_NEAR(st[2 * k], e.s, tolerance) << c.line << " at corner " << k;
            EXPECT_NEAR(st[2 * k + 1], e.t, tolerance) << c.line << " at corner " << k;
        }
    }
}

TEST(TextureAxes, BrokenAxesReadAsThePlainAlignment) {
    for (const char* line :
         {"( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 1 0 0 4 ] [ 0 -1 0", "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 1 0 0 4 ] 0 0 1 1",
          "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 0 0 0 4 ] [ 0 0 0 4 ] 0 1 1",
          "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ nan 0 0 4 ] [ 0 -1 0 4 ] 0 1 1",
          "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 1e-39 0 0 0 ] [ 0 -1e-39 0 0 ] 0 1 1",
          "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 1 0 0 4 ] [ -2 0 0 4 ] 0 1 1",
          "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 1 0 0 inf ] [ 0 -1 0 4 ] 0 1 1"}) {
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

// Axes that give the plane read only a streak (one of them along the normal,
// or both square to a line in the plane) are kept as written: whether they
// do depends on the plane to a hair, and the plane an export writes through
// a snapped solid's corners is not the plane read, so dropping them lost the
// face's numbers on the way back.
TEST(TextureAxes, AxesGivingThePlaneAStreakAreKept) {
    for (const char* line : {"( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 0 0 1 4 ] [ 0 -1 0 3 ] 15 2 2",
                             "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 0 1 0 4 ] [ 0 0.5 -0.8660254 3 ] 15 2 2",
                             "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 0 0 1 4 ] [ 1 0 1 3 ] 15 2 2"}) {
        BrushPlane plane;
        ASSERT_TRUE(ParsePlaneLine(line, plane)) << line;
        const TextureAlignment& a = plane.alignment;
        EXPECT_TRUE(a.hasAxes) << line;
        EXPECT_EQ(a.soffs, 4.0f) << line;
        EXPECT_EQ(a.toffs, 3.0f) << line;
        EXPECT_EQ(a.rot, 15.0f) << line;
        EXPECT_EQ(a.sscale, 2.0f) << line;
    }
}

// The axes, offsets, rotation and scales are kept as written, the scales as
// a plain line's are: a zero counts as 1, any other number stays.
TEST(TextureAxes, TheLineIsKeptAsWritten) {
    const struct {
        const char* line;
        float rot, sscale, tscale;
    } cases[] = {
        {"( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 0.8660254 0.5 0 7.25 ] [ 0.5 -0.8660254 0 -3 ] 30 0.25 4", 30, 0.25f, 4},
        {"( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 0.8660254 0.5 0 7.25 ] [ 0.5 -0.8660254 0 -3 ] 22.5 0 -2", 22.5f, 1, -2},
        {"( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 0.8660254 0.5 0 7.25 ] [ 0.5 -0.8660254 0 -3 ] 0 inf 1", 0, INFINITY, 1},
    };
    for (const auto& c : cases) {
        BrushPlane plane;
        ASSERT_TRUE(ParsePlaneLine(c.line, plane)) << c.line;
        const TextureAlignment& a = plane.alignment;
        EXPECT_TRUE(a.hasAxes) << c.line;
        EXPECT_EQ(a.sAxis.x, 0.8660254f);
        EXPECT_EQ(a.tAxis.y, -0.8660254f);
        EXPECT_EQ(a.soffs, 7.25f);
        EXPECT_EQ(a.toffs, -3.0f);
        EXPECT_EQ(a.rot, c.rot) << c.line;
        EXPECT_EQ(a.sscale, c.sscale) << c.line;
        EXPECT_EQ(a.tscale, c.tscale) << c.line;
    }
}
