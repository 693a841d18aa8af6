// Brush planes to polygons: base squares, the five clip outcomes, building
// and welding, and whole brush blocks read from text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/WorkerThreads.h"
#include "quake/BrushPolygons.h"
#include "quake/BrushReader.h"
#include "quake/MapLineReader.h"

namespace {

// The six plane lines the export writes for a cube primitive (corners 0, 1, 2
// of each face), followed by the brush's closing line.
const char* const kCubeLines[] = {
    " ( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) default.t3d 0 0 0 1.000000 1.000000\n",
    " ( -64 -64 -64 ) ( 64 -64 -64 ) ( 64 64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n",
    " ( -64 -64 64 ) ( 64 -64 64 ) ( 64 -64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n",
    " ( 64 64 64 ) ( -64 64 64 ) ( -64 64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n",
    " ( -64 64 64 ) ( -64 -64 64 ) ( -64 -64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n",
    " ( 64 -64 64 ) ( 64 64 64 ) ( 64 64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n",
};

// Joins the six plane lines without a closing brace, so a test can put further planes before or
// after them and must add "}\n" itself before handing the text to ReadBlock.
std::string Cube() {
    std::string text;
    for (const char* line : kCubeLines) text += line;
    return text;
}

// Fills in the corners and their count and sets each point's fourth value to 0. The normal and
// distance keep their defaults, so the result suits ClipPolygon and WeldBrush calls that work from
// the corners. The list must fit the plane's point array; the tests here pass at most
// kMaxPolygonPoints corners.
BrushPlane Polygon(const std::vector<Vec3>& points) {
    BrushPlane plane;
    plane.pointCount = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i) plane.points[i] = {points[i].x, points[i].y, points[i].z, 0};
    return plane;
}

struct BrushResult {
    bool ok = false;
    QuakeBrush brush;
    std::vector<std::string> diagnostics;
    int32_t lineNumber = 0;
};

// Reads one brush block whose "{" line has just been read (line 1).
BrushResult ReadBlock(const std::string& body) {
    BrushResult result;
    MapLineReader reader("{\n" + body);
    // Consumes the "{" line, because ReadBrush expects to start at the first line inside the
    // block.
    reader.ReadLine();
    result.ok = ReadBrush(reader, result.brush, result.diagnostics);
    result.lineNumber = reader.lineNumber;
    return result;
}

// Gives the dot product with the face normal, which is the distance from the origin and not from
// the face. For the cube it must be 64 for each corner of each face.
float Distance(const BrushFace& face, const BrushPoint& p) {
    return face.normal.x * p.x + face.normal.y * p.y + face.normal.z * p.z;
}

}  // namespace

TEST(BasePolygon, SquareOfTheExtentWithThePlanesOrientation) {
    // Four axial normals of both signs and two sloped ones. The sloped ones have unit length too,
    // as 0.36 + 0.64 = 1, so the recovered normal can be compared with the input directly.
    const Vec3 normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0.6f, 0.8f, 0}, {0, 0.6f, -0.8f}};
    for (const Vec3& n : normals) {
        BrushPlane plane;
        plane.normal = n;
        plane.dist = 40.0f;
        ASSERT_TRUE(BasePolygon(plane));
        ASSERT_EQ(plane.pointCount, 4);
        Vec3 again;
        float dist = 0;
        // Works the plane out again from corners 0, 1 and 2. A square wound the other way would
        // give the opposite normal and a distance of -40, so this checks the winding as well as
        // the position.
        PlaneFromPoints({plane.points[0].x, plane.points[0].y, plane.points[0].z},
                        {plane.points[1].x, plane.points[1].y, plane.points[1].z},
                        {plane.points[2].x, plane.points[2].y, plane.points[2].z}, again, dist);
        EXPECT_NEAR(again.x, n.x, 1e-5f);
        EXPECT_NEAR(again.y, n.y, 1e-5f);
        EXPECT_NEAR(again.z, n.z, 1e-5f);
        EXPECT_NEAR(dist, 40.0f, 0.01f);
        const float side = std::hypot(plane.points[1].x - plane.points[0].x, plane.points[1].y - plane.points[0].y,
                                      plane.points[1].z - plane.points[0].z);
        // The extent is half a side: the square reaches that far to both sides of its middle.
        EXPECT_NEAR(side, 2 * kBasePolygonExtent, 0.01f);
    }
}

TEST(BasePolygon, NaNNormalHasNoAxis) {
    BrushPlane plane;
    plane.normal = {NAN, NAN, NAN};
    // A comparison with NaN is false, so no component can win as the largest. The failure is also
    // printed to standard output, which is captured here to compare the whole message.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BasePolygon(plane));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not find major axis\n");
}

TEST(ClipPolygon, OutcomesOfASquare) {
    // The square 0..10 in the plane z = 0.
    const BrushPlane square = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    struct Case {
        // The clipping plane, followed by the expected result. For the cut at x = 5 the front part
        // is (5, 0), (10, 0), (10, 10), (5, 10) and the back part is its mirror image, hence four
        // points each. The diagonal leaves one corner on each side, which with the two corners on
        // the plane makes three.
        Vec3 normal;
        float dist;
        ClipOutcome outcome;
        int frontPoints;
        int backPoints;
    } cases[] = {
        {{0, 0, 1}, 0.0f, ClipOutcome::OnPlane, 0, 0},
        {{0, 0, 1}, 0.005f, ClipOutcome::OnPlane, 0, 0},
        {{1, 0, 0}, -1.0f, ClipOutcome::AllFront, 4, 0},
        {{1, 0, 0}, 11.0f, ClipOutcome::AllBack, 0, 4},
        {{1, 0, 0}, 5.0f, ClipOutcome::Split, 4, 4},
        // A plane through two corners of an edge touches the square only.
        {{1, 0, 0}, 10.0f, ClipOutcome::AllBack, 0, 4},
        // A diagonal through two opposite corners: both count as crossings.
        {{0.70710677f, -0.70710677f, 0}, 0.0f, ClipOutcome::Split, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal " << c.normal.x << " " << c.normal.y << " dist " << c.dist);
        BrushPlane front, back;
        ASSERT_EQ(ClipPolygon(square, c.normal, c.dist, front, &back), c.outcome);
        // A count of 0 means that the polygon on that side is not checked, not that it must be
        // empty.
        if (c.frontPoints) {
            EXPECT_EQ(front.pointCount, c.frontPoints);
        }
        if (c.backPoints) {
            EXPECT_EQ(back.pointCount, c.backPoints);
        }
    }
}

TEST(ClipPolygon, OnPlaneToleranceIsAStrictHundredth) {
    // One corner at the given distance in front of x = 0 (or behind it), the
    // others well behind (or in front): within 0.01 the corner is on the plane.
    struct Case {
        float x;
        ClipOutcome outcome;
    } cases[] = {
        {0.01f, ClipOutcome::AllBack},  {0.0101f, ClipOutcome::Split}, {-0.01f, ClipOutcome::AllFront},
        {-0.0101f, ClipOutcome::Split}, {0.0f, ClipOutcome::AllFront},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const float far = c.x > 0 ? -5.0f : 5.0f;
        const BrushPlane triangle = Polygon({{c.x, 5, 0}, {far, 0, 0}, {far, 10, 0}});
        BrushPlane front, back;
        EXPECT_EQ(ClipPolygon(triangle, {1, 0, 0}, 0.0f, front, &back), c.outcome);
    }
}

TEST(ClipPolygon, CrossingsOnAxisPlanesAreExact) {
    // Coordinates chosen so that interpolation alone would miss 32.
    const BrushPlane triangle = Polygon({{0.1f, 0.3f, 7.7f}, {100.7f, 3.3f, -1.9f}, {13.3f, 90.1f, 2.2f}});
    // Negating both the normal and the distance describes the same plane x = 32 with front and
    // back exchanged, so the exact result is checked for both directions.
    for (float sign : {1.0f, -1.0f}) {
        BrushPlane front, back;
        ASSERT_EQ(ClipPolygon(triangle, {sign, 0, 0}, sign * 32.0f, front, &back), ClipOutcome::Split);
        int onPlane = 0;
        // Compares without a tolerance on purpose: the two crossing points must hold exactly 32,
        // while the corners at 0.1, 13.3 and 100.7 cannot match.
        for (int i = 0; i < front.pointCount; ++i) onPlane += front.points[i].x == 32.0f;
        EXPECT_EQ(onPlane, 2);
        onPlane = 0;
        for (int i = 0; i < back.pointCount; ++i) onPlane += back.points[i].x == 32.0f;
        EXPECT_EQ(onPlane, 2);
    }
}

TEST(ClipPolygon, CornerOnOrNearThePlaneIsOneCrossing) {
    // The plane x = y passes through corner (0, 0) and crosses the far edge.
    for (float offset : {0.0f, 0.005f, -0.005f}) {
        // An offset of 0.005 puts the corner about 0.0035 from the plane, inside the tolerance of
        // 0.01. Counting it as a crossing and also cutting an edge beside it would give more than
        // the three expected points: the corner, (10, 0) and (5, 5).
        const BrushPlane triangle = Polygon({{offset, 0, 0}, {10, 0, 0}, {0, 10, 0}});
        BrushPlane front;
        ASSERT_EQ(ClipPolygon(triangle, {0.70710677f, -0.70710677f, 0}, 0.0f, front, nullptr), ClipOutcome::Split);
        ASSERT_EQ(front.pointCount, 3);
        EXPECT_EQ(front.points[0].x, offset);  // the corner stays as it was
        EXPECT_NEAR(front.points[2].x, 5.0f, 1e-4f);
        EXPECT_NEAR(front.points[2].y, 5.0f, 1e-4f);
    }
}

TEST(ClipPolygon, DegenerateCases) {
    // A zig-zag crosses the line x = 5 four times.
    const BrushPlane zigzag =
        Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 7, 0}, {8, 5, 0}, {0, 3, 0}});
    BrushPlane front, back;
    EXPECT_EQ(ClipPolygon(zigzag, {1, 0, 0}, 5.0f, front, &back), ClipOutcome::Degenerate);

    // Two neighbouring corners on the plane with corners on both sides.
    const BrushPlane bent = Polygon({{0, 0, 0}, {5, 0, 0}, {5, 10, 0}, {10, 5, 0}, {-1, 12, 0}});
    EXPECT_EQ(ClipPolygon(bent, {1, 0, 0}, 5.0f, front, &back), ClipOutcome::Degenerate);

    // 64 corners on a circle with one behind the plane: the front part would
    // need 65 points.
    std::vector<Vec3> circle;
    for (int i = 0; i < kMaxPolygonPoints; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / kMaxPolygonPoints;
        circle.push_back({100.0f * std::cos(a), 100.0f * std::sin(a), 0});
    }
    BrushPlane big = Polygon(circle);
    EXPECT_EQ(ClipPolygon(big, {-1, 0, 0}, -99.9f, front, nullptr), ClipOutcome::Degenerate);
    // The same cut on a polygon with one corner fewer fits.
    circle.pop_back();
    big = Polygon(circle);
    ASSERT_EQ(ClipPolygon(big, {-1, 0, 0}, -99.9f, front, nullptr), ClipOutcome::Split);
    EXPECT_EQ(front.pointCount, 64);
}

TEST(ReadBrush, CubeLinesReadBackAsTheCube) {
    BrushResult r = ReadBlock(Cube() + "}\n");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.diagnostics.empty());
    ASSERT_EQ(r.brush.faces.size(), 6u);
    // Six faces with four corners each give 24 polygon corners; welding must bring them down to
    // the cube's eight shared vertices.
    ASSERT_EQ(r.brush.vertices.size(), 8u);
    // Faces come back in the order of the plane lines: top, bottom, then -y, +y, -x and +x.
    const Vec3 normals[] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (size_t f = 0; f < 6; ++f) {
        const BrushFace& face = r.brush.faces[f];
        EXPECT_EQ(face.normal.x, normals[f].x);
        EXPECT_EQ(face.normal.y, normals[f].y);
        EXPECT_EQ(face.normal.z, normals[f].z);
        EXPECT_STREQ(face.textureName, "default.t3d");
        ASSERT_EQ(static_cast<size_t>(face.indexCount), 4u);
        for (int32_t i = 0; i < face.indexCount; ++i) {
            // A face holds no corner positions of its own. FaceIndices gives its run of indices
            // into the brush's shared vertex list.
            const int32_t index = r.brush.FaceIndices(face)[i];
            ASSERT_LT(static_cast<size_t>(index), r.brush.vertices.size());
            EXPECT_EQ(Distance(face, r.brush.vertices[index]), 64.0f);
        }
        // Corners keep the plane's orientation: corners 0, 1, 2 give its normal.
        const BrushPoint& a = r.brush.vertices[r.brush.FaceIndices(face)[0]];
        const BrushPoint& b = r.brush.vertices[r.brush.FaceIndices(face)[1]];
        const BrushPoint& c = r.brush.vertices[r.brush.FaceIndices(face)[2]];
        Vec3 n;
        float d = 0;
        PlaneFromPoints({a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}, n, d);
        EXPECT_EQ(n.x, normals[f].x);
        EXPECT_EQ(n.y, normals[f].y);
        EXPECT_EQ(n.z, normals[f].z);
    }
    for (const BrushPoint& v : r.brush.vertices) {
        EXPECT_EQ(std::fabs(v.x), 64.0f);
        EXPECT_EQ(std::fabs(v.y), 64.0f);
        EXPECT_EQ(std::fabs(v.z), 64.0f);
    }
}

TEST(ReadBrush, PlanesThatDoNotBoundTheSolidAreDropped) {
    // The plane x = 200 facing +x. The whole cube lies behind it, so it cuts nothing off, and its
    // own polygon is removed by the cube's plane at x = 64.
    const std::string outside = " ( 200 0 0 ) ( 200 0 10 ) ( 200 10 0 ) OUTSIDE 0 0 0 1 1\n";
    const std::string top = " ( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) SECOND 0 0 0 1 1\n";
    struct Case {
        const char* name;
        std::string body;
        size_t faces;
    } cases[] = {
        {"plane outside", Cube() + outside, 6},
        {"plane outside first", outside + Cube(), 6},
        {"plane given twice", Cube() + top, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrushResult r = ReadBlock(c.body + "}\n");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.brush.faces.size(), c.faces);
        EXPECT_EQ(r.brush.vertices.size(), 8u);
        for (const BrushFace& face : r.brush.faces) EXPECT_STRNE(face.textureName, "OUTSIDE");
    }
    // Of two identical planes the later one stays.
    BrushResult r = ReadBlock(Cube() + top + "}\n");
    ASSERT_TRUE(r.ok);
    EXPECT_STREQ(r.brush.faces.back().textureName, "SECOND");
    // The first top plane is gone, so the list now starts with the bottom face and the surviving
    // top is at the end.
    EXPECT_EQ(r.brush.faces[0].normal.z, -1.0f);
}

TEST(ReadBrush, ThreePlanesFailWithTheLineOfTheClosingBrace) {
    BrushResult r = ReadBlock(std::string(kCubeLines[0]) + "// a comment\n\n" + kCubeLines[2] + kCubeLines[4] + "}\n");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0], "Error encountered on line  7");
    EXPECT_EQ(r.lineNumber, 7);
}

TEST(ReadBrush, OpenBrushKeepsHugeFaces) {
    // Four planes of the cube: the solid is open towards +z and -x.
    BrushResult r = ReadBlock(std::string(kCubeLines[1]) + kCubeLines[2] + kCubeLines[3] + kCubeLines[5] + "}\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.brush.faces.size(), 4u);
    float largest = 0;
    // The sum of x and z measures how far a corner runs out in the two open directions; y stays
    // between the planes at -64 and 64.
    for (const BrushPoint& v : r.brush.vertices) largest = std::max(largest, std::fabs(v.x) + std::fabs(v.z));
    EXPECT_GT(largest, 8000.0f);
    // The limit is 20480, which leaves room for a corner that lies far out along both open
    // directions at once.
    EXPECT_LT(largest, 8192.0f * 2.5f);
}

TEST(ReadBrush, CollinearPlanePointsFailTheBrush) {
    testing::internal::CaptureStdout();
    BrushResult r = ReadBlock(Cube() + " ( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 ) T 0 0 0 1 1\n}\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(out.find("Could not find major axis"), std::string::npos);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0], "Error encountered on line  9");
}

TEST(ReadBrush, PolygonNeedingA65thPointDropsItsPlane) {
    // A prism whose caps are n-gons: with 64 sides the caps fit, with 65
    // they are dropped and only the sides remain.
    for (int sides : {64, 65}) {
        std::string body = " ( 0 0 16 ) ( 0 1 16 ) ( 1 0 16 ) CAP 0 0 0 1 1\n";
        body += " ( 0 0 -16 ) ( 1 0 -16 ) ( 0 1 -16 ) CAP 0 0 0 1 1\n";
        for (int i = 0; i < sides; ++i) {
            const double a = 2 * M_PI * i / sides;
            const double b = 2 * M_PI * (i + 1) / sides;
            char line[200];
            // Lists the later corner of the side, then the earlier one, then the earlier one
            // raised by 1. This order makes the normal point out of the prism; swapping the first
            // two points would turn the side inward.
            snprintf(line, sizeof line, "(%.3f %.3f 0)(%.3f %.3f 0)(%.3f %.3f 1) SIDE 0 0 0 1 1\n", 500 * cos(b),
                     500 * sin(b), 500 * cos(a), 500 * sin(a), 500 * cos(a), 500 * sin(a));
            body += line;
        }
        BrushResult r = ReadBlock(body + "}\n");
        SCOPED_TRACE(sides);
        ASSERT_TRUE(r.ok);
        if (sides == 64) {
            // The 64 sides and both caps. The caps were given first, so face 0 is a cap, with one
            // corner for each side.
            ASSERT_EQ(r.brush.faces.size(), 66u);
            EXPECT_EQ(static_cast<size_t>(r.brush.faces[0].indexCount), 64u);
        } else {
            // A cap that needs too many points is left out without failing the brush, so ReadBrush
            // still succeeds with the 65 sides.
            ASSERT_EQ(r.brush.faces.size(), 65u);
            for (const BrushFace& face : r.brush.faces) EXPECT_STREQ(face.textureName, "SIDE");
        }
    }
}

TEST(WeldBrush, CornersWithinATenthBecomeOneVertex) {
    struct Case {
        // Where the second triangle puts the corner that nearly meets (0, 0, 0). The tolerance
        // holds for each coordinate separately: (0.099, -0.099, 0.099) is about 0.17 away and
        // still welds, while a difference of 0.1 on one axis does not.
        Vec3 offset;
        size_t vertices;
    } cases[] = {
        {{0.05f, 0.05f, 0.05f}, 4},
        {{0.099f, -0.099f, 0.099f}, 4},
        {{0.1f, 0, 0}, 5},
        {{0, 0, -0.1f}, 5},
    };
    for (const Case& c : cases) {
        std::vector<BrushPlane> planes(2);
        planes[0] = Polygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
        planes[1] = Polygon({{10, 0, 0}, {c.offset.x, c.offset.y, c.offset.z}, {0, 0, 10}});
        QuakeBrush brush;
        ASSERT_TRUE(WeldBrush(planes, brush));
        // WeldBrush empties the plane list it is given, so a caller cannot use the planes
        // afterwards.
        EXPECT_TRUE(planes.empty());
        EXPECT_EQ(brush.vertices.size(), c.vertices);
        ASSERT_EQ(brush.faces.size(), 2u);
        EXPECT_EQ(brush.FaceIndices(brush.faces[1])[0], 1);
        // The first triangle takes vertices 0, 1 and 2. The near corner of the second either
        // reuses vertex 0 or becomes vertex 3, and (0, 0, 10) is then added last, giving 4 or 5
        // vertices in all.
        EXPECT_EQ(brush.FaceIndices(brush.faces[1])[1], c.vertices == 4 ? 0 : 3);
        // The first point found is the one kept.
        EXPECT_EQ(brush.vertices[0].x, 0.0f);
    }
}

TEST(BuildPolygons, PlaneDataTravelsWithEachFace) {
    std::vector<BrushPlane> planes;
    MapLineReader reader(Cube());
    while (const char* line = reader.ReadLine()) {
        planes.emplace_back();
        ASSERT_TRUE(ParsePlaneLine(line, planes.back()));
        planes.back().alignment.soffs = static_cast<int32_t>(planes.size());
    }
    ASSERT_TRUE(BuildPolygons(planes));
    ASSERT_EQ(planes.size(), 6u);
    for (size_t i = 0; i < planes.size(); ++i) {
        EXPECT_EQ(planes[i].alignment.soffs, static_cast<int32_t>(i + 1));
        EXPECT_EQ(planes[i].pointCount, 4);
        EXPECT_EQ(planes[i].discard, 0);
    }
}

namespace {

// Tangent planes of a sphere of radius 1024, spread evenly, with planes that
// the clip discards mixed in where they change the polygons of the planes
// after them: every 37th a copy of the plane before it (the first of the two
// is discarded, lying on the second; the copy keeps the face), every 53rd a
// plane 40 units outside the sphere (cut away by its neighbours, after
// cutting theirs).
std::vector<BrushPlane> SpherePlanes(int32_t count) {
    std::vector<BrushPlane> planes;
    const double golden = 3.14159265358979 * (3.0 - std::sqrt(5.0));
    for (int32_t i = 0; i < count; ++i) {
        const double z = 1.0 - 2.0 * (i + 0.5) / count;
        const double r = std::sqrt(1.0 - z * z);
        const Vec3 normal{static_cast<float>(r * std::cos(golden * i)), static_cast<float>(r * std::sin(golden * i)),
                          static_cast<float>(z)};
        BrushPlane plane;
        plane.normal = normal;
        plane.dist = 1024.0f;
        plane.source = static_cast<int32_t>(planes.size());
        planes.push_back(plane);
        if (i % 37 == 36) {
            planes.push_back(planes.back());
            planes.back().source = static_cast<int32_t>(planes.size()) - 1;
        }
        if (i % 53 == 52) {
            plane.dist = 1064.0f;
            plane.source = static_cast<int32_t>(planes.size());
            planes.push_back(plane);
        }
    }
    return planes;
}

std::vector<BrushPlane> ClipOn(int32_t threads, std::vector<BrushPlane> planes) {
    SetWorkerThreadCount(threads);
    bool noAxis = true;
    EXPECT_TRUE(ClipEveryPlane(planes.data(), planes.size(), noAxis));
    EXPECT_FALSE(noAxis);
    SetWorkerThreadCount(0);
    return planes;
}

}  // namespace

// A brush of many planes is clipped on the worker threads, a run of planes at
// a time, and must come out as on one thread: the same planes discarded and
// the same corners to the bit, also where a plane discarded early in a run
// had cut the polygons of the planes after it.
TEST(ClipEveryPlane, ManyPlanesOnEveryThreadAsOnOne) {
    const std::vector<BrushPlane> planes = SpherePlanes(1800);
    const std::vector<BrushPlane> one = ClipOn(1, planes);
    const std::vector<BrushPlane> many = ClipOn(8, planes);
    ASSERT_EQ(one.size(), many.size());
    size_t kept = 0;
    for (size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(many[i].discard, one[i].discard);
        ASSERT_EQ(many[i].pointCount, one[i].pointCount);
        EXPECT_EQ(std::memcmp(many[i].points, one[i].points, sizeof(BrushPoint) * one[i].pointCount), 0);
        if (!one[i].discard) ++kept;
    }
    // One face for each tangent plane: the outer planes and the first of each
    // pair of copies are gone.
    EXPECT_EQ(kept, 1800u);
    for (size_t i = 0; i + 1 < one.size(); ++i)
        if (one[i].dist == one[i + 1].dist && one[i].normal.x == one[i + 1].normal.x) {
            EXPECT_EQ(one[i].discard, 1) << i;
            EXPECT_EQ(one[i + 1].discard, 0) << i;
        }
}
