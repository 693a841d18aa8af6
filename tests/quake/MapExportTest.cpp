// Quake .MAP export: the exact text, rounding of plane points, entity
// blocks, and a failed export that leaves the old file and the map alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "quake/BrushPolygons.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

class MapExport : public testing::Test {
protected:
    std::string Path(const char* name) const { return folder_.File(name); }
    std::string Export(Map& map) {
        const std::string path = Path("out.map");
        exported = ExportMap(&map, path.c_str());
        EXPECT_TRUE(exported.ok());
        return testsupport::ReadWholeFile(path);
    }
    // The messages of the last Export.
    Result exported;

    testsupport::TemporaryFolder folder_{"export"};
    // Declared after folder_, so it is destroyed first.
    quaketest::StartDirectory start_{VASP_ASSET_DIR};
};

// One brush block without the braces of its entity: the cube from -64 to 64, one line per face.
// The faces come in the order z = 64, z = -64, y = -64, y = 64, x = -64, x = 64, and the three
// points on a line are corners of that face. After the texture name come two offsets and a
// rotation as whole numbers, then two scales with six decimals.
const char* const kCubeText =
    "{\n"
    " ( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) default.t3d 0 0 0 1.000000 1.000000\n"
    " ( -64 -64 -64 ) ( 64 -64 -64 ) ( 64 64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n"
    " ( -64 -64 64 ) ( 64 -64 64 ) ( 64 -64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n"
    " ( 64 64 64 ) ( -64 64 64 ) ( -64 64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n"
    " ( -64 64 64 ) ( -64 -64 64 ) ( -64 -64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n"
    " ( 64 -64 64 ) ( 64 64 64 ) ( 64 64 -64 ) default.t3d 0 0 0 1.000000 1.000000\n"
    "}\n";

}  // namespace

// The world entity is written even with no objects, and its "wad" key stays in place with an empty
// value.
TEST_F(MapExport, EmptyMapIsFourLines) {
    Map map("empty.vsp");
    EXPECT_EQ(Export(map), "{\n\"classname\" \"worldspawn\"\n\"wad\" \"\"\n}\n");
}

TEST_F(MapExport, CubePrimitiveByteForByte) {
    Map map("cube.vsp");
    CopyString(map.wadName, "gfx/base.wad", kWadNameSize);
    MapObject* cube = new MapObject(kPrimitiveCube);
    map.AddObject(cube);
    EXPECT_EQ(Export(map),
              std::string("{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/base.wad\"\n") + kCubeText + "}\n");
}

TEST_F(MapExport, PlanePointsAreRoundedAndStoredBack) {
    Map map("round.vsp");
    MapObject* cube = new MapObject(kPrimitiveCube);
    map.AddObject(cube);
    // Corner 0 of face 0 (also corner 0 of faces 3 and 4).
    cube->vertices[0].x = 2.5f;
    cube->vertices[0].y = -3.5f;
    Face& face = cube->faces[0];
    face.alignment.soffs = -7.9f;
    face.alignment.toffs = 7.9f;
    face.alignment.rot = 359.9f;
    face.alignment.sscale = 0.5f;
    face.alignment.tscale = -2.25f;
    const std::string text = Export(map);
    // Offsets and rotation are written as the numbers they are.
    EXPECT_NE(text.find(" ( 2 -4 64 ) ( 64 64 64 ) ( 64 -64 64 ) default.t3d -7.9 7.9 359.9 0.500000 -2.250000\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(face.planePoints[0].x, 2.0f);
    EXPECT_EQ(face.planePoints[0].y, -4.0f);
    // The vertices themselves are not rounded.
    EXPECT_EQ(cube->vertices[0].x, 2.5f);
}

TEST_F(MapExport, EntityBrushesOnlyInsideTheirEntity) {
    Map map("entities.vsp");
    MapObject* world = new MapObject(kPrimitiveCube);
    // A hidden object is still exported; its cube is expected in the world entity below.
    world->hidden = 1;
    map.AddObject(world);
    MapObject* door = new MapObject(kPrimitiveCube);
    door->Move(256, 0, 0);
    map.AddObject(door);
    Entity* entity = new Entity();
    entity->AddPair("classname", "func_door");
    entity->AddPair("speed", "100");
    entity->map = &map;
    map.AddEntity(entity);
    // The link between solid and entity has two sides, and both are set here: the solid's pointer
    // to its owner and the entity's list of brushes.
    door->entity = entity;
    entity->AddBrush(door);
    Entity* light = new Entity();
    light->AddPair("classname", "light");
    light->AddPair("origin", "0 0 64");
    light->map = &map;
    map.AddEntity(light);

    const std::string text = Export(map);
    // The door is the cube moved by 256 in x, so its x range of -64 to 64 becomes 192 to 320. That
    // makes its first plane line differ from the world cube's.
    const std::string doorCube =
        "{\n"
        " ( 192 64 64 ) ( 320 64 64 ) ( 320 -64 64 ) default.t3d 0 0 0 1.000000 1.000000\n";
    // The light was added after the door but is written before it, so entities are expected newest
    // first, after the world.
    const std::string expectedStart = std::string("{\n\"classname\" \"worldspawn\"\n\"wad\" \"\"\n") + kCubeText +
                                      "}\n"
                                      "{\n\"classname\" \"light\"\n\"origin\" \"0 0 64\"\n}\n"
                                      "{\n\"classname\" \"func_door\"\n\"speed\" \"100\"\n" +
                                      doorCube;
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    // The first and the last match are the same one, so the door's brush appears once and isn't
    // also written among the world's brushes.
    EXPECT_EQ(text.find(doorCube), text.rfind(doorCube));
    // The text ends with the brace of the door's last brush, then that of its entity.
    EXPECT_EQ(text.substr(text.size() - 4), "}\n}\n");
}

TEST_F(MapExport, FailureLeavesTheOldFileAndTheMap) {
    Map map("fail.vsp");
    MapObject* cube = new MapObject(kPrimitiveCube);
    map.AddObject(cube);
    cube->vertices[0].x = 2.5f;
    cube->Update();

    // A folder that does not exist: nothing can be created. The message is
    // the box's; what the system said is kept beside it.
    const testsupport::Messages notSaved = {"ExportMap: Couldn't save map"};
    Result result = ExportMap(&map, Path("missing/out.map").c_str());
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(testsupport::MessagesOf(result), notSaved);
    EXPECT_EQ(result.errors().at(0).detail, "No such file or directory");
    EXPECT_EQ(cube->faces[0].planePoints[0].x, 2.5f);
    // A map or a name that is not there writes nothing.
    result = ExportMap(nullptr, Path("none.map").c_str());
    EXPECT_EQ(testsupport::MessagesOf(result), notSaved);
    result = ExportMap(&map, "");
    EXPECT_EQ(testsupport::MessagesOf(result), notSaved);

    // A target that cannot be replaced fails before anything is rounded, and
    // no temporary file is left behind.
    ASSERT_EQ(mkdir(Path("taken.map").c_str(), 0755), 0);
    result = ExportMap(&map, Path("taken.map").c_str());
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(testsupport::MessagesOf(result), notSaved);
    EXPECT_NE(access(Path("taken.map").c_str(), F_OK), -1);
    EXPECT_EQ(cube->faces[0].planePoints[0].x, 2.5f);
    EXPECT_EQ(testsupport::FolderEntries(folder_.path()).size(), 1u);

    // An existing file is replaced whole.
    {
        std::ofstream old(Path("old.map"));
        old << std::string(100000, 'x');
    }
    ASSERT_EQ(chmod(Path("old.map").c_str(), 0640), 0);
    EXPECT_TRUE(ExportMap(&map, Path("old.map").c_str()).ok());
    EXPECT_EQ(testsupport::ReadWholeFile(Path("old.map")).substr(0, 2), "{\n");
    EXPECT_LT(testsupport::ReadWholeFile(Path("old.map")).size(), 1000u);
    struct stat info {};
    ASSERT_EQ(stat(Path("old.map").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // Through a symbolic link the file it names is replaced, and the link stays.
    ASSERT_EQ(symlink(Path("old.map").c_str(), Path("link.map").c_str()), 0);
    EXPECT_TRUE(ExportMap(&map, Path("link.map").c_str()).ok());
    ASSERT_EQ(lstat(Path("link.map").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(testsupport::ReadWholeFile(Path("link.map")), testsupport::ReadWholeFile(Path("old.map")));
}

// Lines longer than 127 characters that the export writes read back whole:
// a key and a value of 63 characters each, and a scale printed with "%f" in
// 36 digits.
TEST_F(MapExport, LongLinesReadBack) {
    Map map("long.vsp");
    CopyString(map.wadName, std::string(63, 'w').c_str(), kWadNameSize);
    map.worldPairs = {{std::string(63, 'm'), std::string(63, 'n')}};
    MapObject* cube = new MapObject(kPrimitiveCube);
    map.AddObject(cube);
    cube->faces[0].alignment.sscale = 1e35f;
    cube->faces[0].alignment.tscale = -3e34f;
    Entity* entity = new Entity();
    entity->AddPair("classname", "info_null");
    entity->AddPair(std::string(63, 'k').c_str(), std::string(63, 'v').c_str());
    entity->map = &map;
    map.AddEntity(entity);

    const std::string text = Export(map);
    EXPECT_NE(text.find("\"" + std::string(63, 'k') + "\" \"" + std::string(63, 'v') + "\"\n"), std::string::npos);
    QuakeMap quake("long.map");
    ASSERT_TRUE(quake.Parse(text).ok());
    Map* again = quaketest::Convert(quake);
    EXPECT_STREQ(again->wadName, map.wadName);
    EXPECT_EQ(again->worldPairs, map.worldPairs);
    ASSERT_EQ(again->entityCount, 1);
    ASSERT_EQ(again->entities->pairCount, 2);
    EXPECT_STREQ(again->entities->keys[1], std::string(63, 'k').c_str());
    EXPECT_STREQ(again->entities->values[1], std::string(63, 'v').c_str());
    ASSERT_EQ(again->objectCount, 1);
    ASSERT_EQ(again->objects->faceCount, 6);
    EXPECT_EQ(again->objects->faces[0].alignment.sscale, 1e35f);
    EXPECT_EQ(again->objects->faces[0].alignment.tscale, -3e34f);
    delete again;
}

TEST_F(MapExport, TextureNamesKeepTheirPlaneLineWhole) {
    // Names read from a WAD's directory may hold any byte: a blank or a line
    // end would cut the name and the alignment fields after it, or the line,
    // and a "}" would end the brush.
    Map map("names.vsp");
    MapObject* cube = new MapObject(kPrimitiveCube);
    map.AddObject(cube);
    Texture newline, blanks, quoted;
    CopyString(newline.name, "new\nline", sizeof newline.name);
    CopyString(blanks.name, "two words\tand\r", sizeof blanks.name);
    CopyString(quoted.name, "say\"(x)\"}", sizeof quoted.name);
    Texture* textures[] = {&newline, &blanks, &quoted};
    for (int32_t f = 0; f < cube->faceCount; ++f) {
        cube->faces[f].texture = textures[f % 3];
        cube->faces[f].alignment.soffs = 8.0f;
        cube->faces[f].alignment.tscale = 2.0f;
    }
    const std::string text = Export(map);
    EXPECT_NE(text.find(") new_line 8 0 0 1.000000 2.000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find(") two_words_and_ 8 0 0 1.000000 2.000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find(") say\"(x)\"_ 8 0 0 1.000000 2.000000\n"), std::string::npos) << text;
    EXPECT_EQ(testsupport::MessagesOf(exported),
              testsupport::Messages{"ExportMap: The map was exported with these changes:\n"
                                    "10 characters in texture names replaced by _ (blanks, line ends and })."});

    QuakeMap again("names.map");
    ASSERT_TRUE(again.Parse(text).ok());
    ASSERT_EQ(again.brushCount, 1);
    EXPECT_TRUE(again.diagnostics.empty());
    ASSERT_EQ(again.brushes->faces.size(), 6u);
    for (const BrushFace& face : again.brushes->faces) {
        EXPECT_EQ(face.alignment.soffs, 8);
        EXPECT_EQ(face.alignment.tscale, 2.0f);
    }
    for (int32_t f = 0; f < cube->faceCount; ++f) cube->faces[f].texture = nullptr;
}
