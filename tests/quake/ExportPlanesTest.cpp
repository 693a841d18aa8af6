// The planes the export writes for faces whose rounded corners do not give
// their plane back: small hand-made brushes with a sliver face, corners that
// round onto one line, a sloped face shared by two brushes, a turned brush,
// faces without area and brushes left with too few faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "BrushEntity.h"
#include "QuakeTestSupport.h"
#include "SolidDistance.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

// The six planes of an axial box, each line's normal out of the box.
std::string Box(int x0, int y0, int z0, int x1, int y1, int z1) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) T 0 0 0 1 1\n"
                  "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) T 0 0 0 1 1\n"
                  "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) T 0 0 0 1 1\n"
                  "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) T 0 0 0 1 1\n"
                  "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) T 0 0 0 1 1\n"
                  "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) T 0 0 0 1 1\n",
                  x0, y1, z1, x1, y1, z1, x1, y0, z1,   // top
                  x0, y0, z0, x1, y0, z0, x1, y1, z0,   // bottom
                  x0, y0, z1, x1, y0, z1, x1, y0, z0,   // front
                  x1, y1, z1, x0, y1, z1, x0, y1, z0,   // back
                  x0, y1, z1, x0, y0, z1, x0, y0, z0,   // left
                  x1, y0, z1, x1, y1, z1, x1, y1, z0);  // right
    return text;
}

// 3 x + 5 y + 7 z = 481, through the box [0, 64]^3 with corners off whole
// units; facing up, and facing down.
const char* const kSlopeUp = "( 0 64 23 ) ( 63 1 41 ) ( 0 1 68 ) T 0 0 0 1 1\n";
const char* const kSlopeDown = "( 0 1 68 ) ( 63 1 41 ) ( 0 64 23 ) T 0 0 0 1 1\n";
// 10 x + 11 y = 1343: a strip 0.13 wide along the edge x = y = 64.
const char* const kSliver = "( 131 3 64 ) ( 120 13 0 ) ( 131 3 0 ) T 0 0 0 1 1\n";
// 10 x + 11 y + 12 z = 2109: cuts about 0.3 off the corner (64, 64, 64), so
// that the corners of the cut, and two of the top face, round to one point.
const char* const kCornerCut = "( 189 9 10 ) ( 190 19 0 ) ( 201 9 0 ) T 0 0 0 1 1\n";

std::string World(const std::vector<std::string>& brushes) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n";
    for (const std::string& brush : brushes) text += "{\n" + brush + "}\n";
    return text + "}\n";
}

std::vector<MapObject*> Objects(const Map& map) {
    std::vector<MapObject*> list;
    for (MapObject* o = map.objects; o; o = o->next) list.push_back(o);
    return list;
}

// Plane lines of the exported text, brush by brush.
std::vector<std::vector<std::string>> PlaneLines(const std::string& text) {
    std::vector<std::vector<std::string>> brushes;
    std::istringstream in(text);
    std::string line;
    int depth = 0;
    while (std::getline(in, line)) {
        if (line == "{" && ++depth == 2) brushes.emplace_back();
        if (line == "}") --depth;
        if (depth == 2 && line.size() > 2 && line[1] == '(') brushes.back().push_back(line);
    }
    return brushes;
}

// The three points of a plane line, as written.
std::vector<long> Points(const std::string& line) {
    std::vector<long> values(9);
    std::sscanf(line.c_str(), " ( %ld %ld %ld ) ( %ld %ld %ld ) ( %ld %ld %ld )", &values[0], &values[1], &values[2],
                &values[3], &values[4], &values[5], &values[6], &values[7], &values[8]);
    return values;
}

std::vector<long> Reversed(const std::vector<long>& p) {
    return {p[6], p[7], p[8], p[3], p[4], p[5], p[0], p[1], p[2]};
}

class ExportPlanes : public ::testing::Test {
protected:
    Map* Import(const std::string& text) {
        QuakeMap quake("planes.map");
        EXPECT_TRUE(quake.Parse(text).ok());
        return quaketest::Convert(quake);
    }
    std::string Export(Map& map) {
        const std::string path = folder_.File("planes.map");
        exported = ExportMap(&map, path.c_str());
        EXPECT_TRUE(exported.ok());
        return testsupport::ReadWholeFile(path);
    }
    // The messages of the last Export.
    Result exported;
    // Export and import again: every solid with its face count, every
    // vertex within `tolerance` of its place.
    std::string ExpectRoundTrip(Map& map, float tolerance) {
        const std::string text = Export(map);
        Map* again = Import(text);
        const auto before = Objects(map), after = Objects(*again);
        EXPECT_EQ(after.size(), before.size()) << text;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            EXPECT_EQ(after[i]->faceCount, before[i]->faceCount) << "solid " << i << "\n" << text;
            EXPECT_LE(quaketest::VertexDistance(*before[i], *after[i]), tolerance) << "solid " << i << "\n" << text;
        }
        delete again;
        return text;
    }

    testsupport::TemporaryFolder folder_{"export-planes"};
    quaketest::StartDirectory start_{VASP_ASSET_DIR};
};

}  // namespace

TEST_F(ExportPlanes, BrushesWhoseCornersDoNotRoundToTheirPlanesComeBack) {
    struct Case {
        const char* name;
        std::string brush;
        int faces;
    } cases[] = {
        {"sliver face", Box(0, 0, 0, 64, 64, 64) + kSliver, 7},
        {"corners that round onto one point", Box(0, 0, 0, 64, 64, 64) + kCornerCut, 7},
        {"sloped face", Box(0, 0, 0, 64, 64, 64) + kSlopeUp, 7},
        {"sliver and corner cut", Box(0, 0, 0, 64, 64, 64) + kSliver + kCornerCut, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every corner of every face in turn takes the place of corner 0, so
        // that every three consecutive corners are once the ones rounded.
        for (int turn = 0; turn < 6; ++turn) {
            SCOPED_TRACE(turn);
            Map* map = Import(World({c.brush}));
            ASSERT_EQ(map->objectCount, 1);
            MapObject& object = *map->objects;
            ASSERT_EQ(object.faceCount, c.faces);
            for (int32_t f = 0; f < object.faceCount; ++f) {
                Face& face = object.faces[f];
                std::vector<int32_t> corners(face.indices, face.indices + face.vertexCount);
                for (int32_t i = 0; i < face.vertexCount; ++i) face.indices[i] = corners[(i + turn) % face.vertexCount];
            }
            object.Update();
            ExpectRoundTrip(*map, 0.05f);
            // What was written is what the faces now hold.
            const auto lines = PlaneLines(Export(*map));
            ASSERT_EQ(lines.size(), 1u);
            for (int32_t f = 0; f < object.faceCount; ++f) {
                const std::vector<long> p = Points(lines[0][f]);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(object.faces[f].planePoints[k].x, static_cast<float>(p[3 * k]));
                    EXPECT_EQ(object.faces[f].planePoints[k].z, static_cast<float>(p[3 * k + 2]));
                }
            }
            EXPECT_TRUE(exported.errors().empty());
            delete map;
        }
    }
}

TEST_F(ExportPlanes, FacesOnOnePlaneAreWrittenAsOnePlane) {
    // Below and above one sloped plane, the upper brush half as wide, and a
    // neighbour beside the lower one with its sloped face on the same plane.
    Map* map = Import(World({Box(0, 0, 0, 64, 64, 64) + kSlopeUp, Box(0, 0, 0, 32, 64, 64) + kSlopeDown,
                             Box(64, 0, 0, 96, 64, 64) + kSlopeUp}));
    ASSERT_EQ(map->objectCount, 3);
    const std::string text = ExpectRoundTrip(*map, 0.05f);
    // The sloped face of each brush: the line whose whole-number points lie
    // on 3 x + 5 y + 7 z = 481.
    const auto lines = PlaneLines(text);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<std::vector<long>> slopes;
    for (const auto& brush : lines)
        for (const std::string& line : brush) {
            const std::vector<long> p = Points(line);
            bool onSlope = true;
            for (int k = 0; k < 3; ++k) onSlope = onSlope && 3 * p[3 * k] + 5 * p[3 * k + 1] + 7 * p[3 * k + 2] == 481;
            if (onSlope) slopes.push_back(p);
        }
    ASSERT_EQ(slopes.size(), 3u) << text;
    EXPECT_EQ(slopes[1], Reversed(slopes[0])) << text;
    EXPECT_EQ(slopes[2], slopes[0]) << text;
    delete map;
}

TEST_F(ExportPlanes, TurnedBrushKeepsItsShape) {
    // Turned by angles whose corners have no whole-number plane near: the
    // planes written hold them as closely as whole numbers allow.
    Map map("turned.vsp");
    MapObject* cube = new MapObject(kPrimitiveCube);
    map.AddObject(cube);
    cube->Orient(std::cos(0.3f), std::sin(0.3f), std::cos(0.7f), std::sin(0.7f), std::cos(0.11f), std::sin(0.11f));
    cube->Move(100.25f, -37.5f, 12.75f);
    cube->Update();
    ExpectRoundTrip(map, 0.05f);
}

TEST_F(ExportPlanes, SnappedSlopesComeBackWithinTheirCubes) {
    // A save moves every corner to whole units, and the sloped faces are no
    // longer flat: what comes back stays within a unit of every corner.
    Map* map = Import(World({Box(0, 0, 0, 64, 64, 64) + kSlopeUp + kSliver, Box(0, 0, 0, 32, 64, 64) + kSlopeDown}));
    ASSERT_EQ(map->objectCount, 2);
    for (MapObject* o = map->objects; o; o = o->next) {
        o->Snap();
        o->Update();
    }
    ExpectRoundTrip(*map, 1.0f);
    delete map;
}

TEST_F(ExportPlanes, FacesWithoutAreaAndBrushesWithoutVolumeAreLeftOut) {
    Map map("degenerate.vsp");
    // A cube with one face whose corners lie on one edge.
    MapObject* cube = new MapObject(kPrimitiveCube);
    map.AddObject(cube);
    Face* faces = new Face[7];
    for (int32_t f = 0; f < 6; ++f) CopyFace(faces[f], cube->faces[f]);  // the copies replace their sources
    const int32_t edge = cube->faces[0].indices[1];
    faces[6].vertexCount = 3;
    faces[6].indices = new int32_t[3]{cube->faces[0].indices[0], edge, edge};
    faces[6].texCoords = new float[6]();
    delete[] cube->faces;
    cube->faces = faces;
    cube->faceCount = 7;
    for (int32_t f = 0; f < 7; ++f) faces[f].vertices = cube->vertices;
    cube->Update();
    // A solid of three faces bounds nothing.
    MapObject* flat = new MapObject(kPrimitiveCube);
    flat->Move(512, 0, 0);
    flat->faceCount = 3;
    map.AddObject(flat);

    const std::string text = Export(map);
    const auto lines = PlaneLines(text);
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0].size(), 6u);
    EXPECT_EQ(testsupport::MessagesOf(exported),
              testsupport::Messages{"ExportMap: The map was exported with these changes:\n"
                                    "1 brush with fewer than 4 faces that bound anything left out.\n"
                                    "1 face without area left out."});
}

namespace {

// A cube whose faces all run the other way round: its planes face inward,
// and the region behind all of them is empty.
MapObject* InsideOutCube(float x) {
    auto* cube = new MapObject(kPrimitiveCube);
    cube->Move(x, 0, 0);
    for (int32_t f = 0; f < cube->faceCount; ++f) {
        Face& face = cube->faces[f];
        std::reverse(face.indices, face.indices + face.vertexCount);
    }
    cube->Update();
    return cube;
}

// A cube whose top is two triangles on one plane: written as two lines of
// that plane, of which the reader keeps one.
MapObject* CubeWithSplitTop(float x) {
    auto* cube = new MapObject(kPrimitiveCube);
    cube->Move(x, 0, 0);
    Face* faces = new Face[7];
    for (int32_t f = 0; f < 6; ++f) CopyFace(faces[f], cube->faces[f]);
    const int32_t* top = cube->faces[0].indices;
    faces[6].vertexCount = 3;
    faces[6].indices = new int32_t[3]{top[0], top[2], top[3]};
    faces[6].texCoords = new float[6]();
    faces[6].texture = faces[0].texture;
    faces[0].vertexCount = 3;  // top[0], top[1], top[2]
    delete[] cube->faces;
    cube->faces = faces;
    cube->faceCount = 7;
    for (int32_t f = 0; f < 7; ++f) faces[f].vertices = cube->vertices;
    cube->Update();
    return cube;
}

}  // namespace

TEST_F(ExportPlanes, BrushesThatWillNotReadBackWholeAreNamedAndWrittenAllTheSame) {
    Map map("unwhole.vsp");
    map.AddObject(new MapObject(kPrimitiveCube));
    map.AddObject(InsideOutCube(512));  // the head of the list: world brush 0
    MapObject* doorGood = new MapObject(kPrimitiveCube);
    doorGood->Move(0, 512, 0);
    MapObject* doorSplit = CubeWithSplitTop(512);
    map.AddObject(doorGood);
    map.AddObject(doorSplit);
    // Brush list order: the split cube is brush 0 of the door, entity 1.
    testsupport::AddBrushEntity(map, "func_door", {doorGood, doorSplit});

    const std::string text = Export(map);
    const auto lines = PlaneLines(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0].size(), 6u);
    EXPECT_EQ(lines[2].size(), 7u);
    EXPECT_EQ(testsupport::MessagesOf(exported),
              testsupport::Messages{"ExportMap: 2 brushes will not read back as they are: entity 0 brush 0 (fewer "
                                    "faces), entity 1 brush 0 (fewer faces). Their planes as written bound fewer "
                                    "faces, no solid, or corners further from the solid's than the export allows; "
                                    "they were written all the same."});
    EXPECT_TRUE(exported.ok());
    EXPECT_FALSE(exported.whole());

    // The import agrees: one brush fails, the other loses its second top.
    QuakeMap quake("unwhole.map");
    ASSERT_TRUE(quake.Parse(text).ok());
    EXPECT_EQ(quake.diagnostics.size(), 1u);
    Map* again = quaketest::Convert(quake);
    ASSERT_EQ(again->objectCount, 3);
    int32_t faces = 0;
    for (const MapObject* o = again->objects; o; o = o->next) faces += o->faceCount;
    EXPECT_EQ(faces, 6 + 6 + 6);
    delete again;
}

TEST_F(ExportPlanes, TheMessageNamesTheFirstBrushesThatWillNotReadBackWhole) {
    Map map("many.vsp");
    for (int i = 0; i < 23; ++i) map.AddObject(InsideOutCube(256.0f * static_cast<float>(i)));
    map.AddObject(new MapObject(kPrimitiveCube));  // world brush 0 reads back
    ExportChanges changes;
    ExportMapText(map, changes);
    EXPECT_EQ(changes.planes.brushesNotReadBack, 23);
    Export(map);
    ASSERT_EQ(exported.errors().size(), 1u);
    std::string named;
    for (int i = 1; i <= 20; ++i)
        named += (i == 1 ? "" : ", ") + std::string("entity 0 brush ") + std::to_string(i) + " (fewer faces)";
    EXPECT_EQ(exported.errors()[0].message,
              "23 brushes will not read back as they are: " + named +
                  " and 3 more. Their planes as written bound fewer faces, no solid, or corners further from the "
                  "solid's than the export allows; they were written all the same.");
}
