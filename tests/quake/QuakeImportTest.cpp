// The Quake import end to end: entities, objects and textures of a new map
// in file order, the player start, the entity class list, the diagnostics,
// and export followed by a second import.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

std::string Fixture(const char* name) { return std::string(VASP_TEST_DIR) + "/quake/fixtures/" + name; }

// The list holds the map's own pointers from head to tail, so it must not be used after the map is
// deleted. Index 0 is the first object in the list, which the tests take to be the first brush of
// the file.
std::vector<MapObject*> Objects(const Map& map) {
    std::vector<MapObject*> list;
    for (MapObject* o = map.objects; o; o = o->next) list.push_back(o);
    return list;
}
// As with Objects, these pointers are borrowed from the map and end with it.
std::vector<Entity*> Entities(const Map& map) {
    std::vector<Entity*> list;
    for (Entity* e = map.entities; e; e = e->next) list.push_back(e);
    return list;
}

using quaketest::Import;
using testsupport::Messages;
using testsupport::MessagesOf;

constexpr const char* kClassListMissing =
    "LoadQuakeEntityNames(): Couldn't find qentity.lst -- Load maps from the vasp directory (temporary, sorry)";

class QuakeImport : public testing::Test {
protected:
    std::string Write(const char* name, const std::string& text) {
        const std::string path = folder_.File(name);
        testsupport::WriteWholeFile(path, text);
        return path;
    }

    testsupport::TemporaryFolder folder_{"import"};
};

}  // namespace

TEST_F(QuakeImport, FixtureBecomesAMapInFileOrder) {
    std::vector<std::string> diagnostics;
    Map* map = Import(Fixture("small.map"), &diagnostics);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(diagnostics, std::vector<std::string>{"Error encountered on line  20"});
    EXPECT_STREQ(map->name, Fixture("small.map").c_str());
    EXPECT_STREQ(map->wadName, "gfx/base.wad");
    EXPECT_EQ(map->startPosition.x, 100.0f);
    EXPECT_EQ(map->startPosition.y, 200.0f);
    EXPECT_EQ(map->startPosition.z, 24.0f);
    EXPECT_EQ(map->startYaw, 90.0f);

    const auto entities = Entities(*map);
    ASSERT_EQ(entities.size(), 3u);
    ASSERT_EQ(map->entityCount, 3);
    EXPECT_STREQ(entities[0]->classname, "func_door");
    EXPECT_STREQ(entities[1]->classname, "light");
    EXPECT_STREQ(entities[2]->classname, "info_player_start");
    EXPECT_NE(entities[0]->brushEntity, 0);
    EXPECT_EQ(entities[1]->brushEntity, 0);
    EXPECT_EQ(entities[1]->noOrigin, 0);
    EXPECT_EQ(entities[1]->origin.y, -128.0f);
    // The world's keys other than "classname" and "wad" are the map's world
    // pairs, not an entity's.
    for (Entity* e : entities)
        for (int32_t i = 0; i < e->pairCount; ++i) EXPECT_STRNE(e->keys[i], "message");
    EXPECT_EQ(map->worldPairs, (std::vector<std::pair<std::string, std::string>>{{"message", "fixture"}}));

    const auto objects = Objects(*map);
    ASSERT_EQ(objects.size(), 4u);
    ASSERT_EQ(map->objectCount, 4);
    EXPECT_EQ(objects[0]->entity, nullptr);
    EXPECT_EQ(objects[1]->entity, nullptr);
    EXPECT_EQ(objects[2]->entity, entities[0]);
    EXPECT_EQ(objects[3]->entity, entities[0]);
    ASSERT_EQ(entities[0]->brushCount, 2);
    EXPECT_EQ(entities[0]->brushes->object, objects[2]);
    EXPECT_EQ(entities[0]->brushes->next->object, objects[3]);

    for (MapObject* o : objects) {
        EXPECT_EQ(o->map, map);
        EXPECT_EQ(o->primitiveType, 0);
        EXPECT_EQ(o->faceCount, 6);
        EXPECT_EQ(o->vertexCount, 8);
        for (int32_t f = 0; f < o->faceCount; ++f) {
            EXPECT_NE(o->faces[f].texture, nullptr);
            EXPECT_EQ(o->faces[f].vertices, o->vertices);
        }
    }
    // Planes now pass through the first three corners of each face.
    EXPECT_EQ(objects[0]->faces[0].normal.z, 1.0f);
    EXPECT_EQ(objects[0]->faces[0].dist, 0.0f);
    EXPECT_EQ(objects[0]->centre.z, -8.0f);
    // Zero scales become 1; the alignment values are kept as read.
    EXPECT_EQ(objects[0]->faces[5].alignment.sscale, 1.0f);
    EXPECT_EQ(objects[0]->faces[5].alignment.tscale, 1.0f);
    const Face& wall = objects[1]->faces[0];
    EXPECT_EQ(wall.alignment.soffs, 8.0f);
    EXPECT_EQ(wall.alignment.toffs, -16.0f);
    EXPECT_EQ(wall.alignment.rot, 45.0f);
    EXPECT_EQ(wall.alignment.sscale, 0.5f);
    EXPECT_EQ(wall.alignment.tscale, 2.0f);
    delete map;
}

TEST_F(QuakeImport, MissingFileAndBrokenFileGiveNoMap) {
    // A file that cannot be opened, a folder, a pipe (never waited on): the
    // message is the box's, what the system said is kept beside it.
    ASSERT_EQ(mkfifo(folder_.File("pipe.map").c_str(), 0644), 0);
    const struct {
        std::string path;
        const char* detail;
    } unopenable[] = {
        {folder_.File("none.map"), "No such file or directory"},
        {folder_.path(), "Is a directory"},
        {folder_.File("pipe.map"), "not a plain file"},
    };
    for (const auto& c : unopenable) {
        Result result;
        EXPECT_EQ(Import(c.path, nullptr, &result), nullptr) << c.path;
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(MessagesOf(result), Messages{"QuakeMap::Load(): Unable to open Quake Map file"}) << c.path;
        if (!result.errors().empty()) {
            EXPECT_EQ(result.errors()[0].detail, c.detail) << c.path;
        }
    }

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\n\"classname\" \"worldspawn\"\n}\n}\n", "Error in Quake Map file on line 4: \"}\" without an open entity"},
        {"{\n\"classname\" worldspawn\n}\n", "Error in Quake Map file on line 2: key without a value"},
        {"{\n\"classname\" \"worldspawn\"\n", "Error in Quake Map file on line 2: the file ends inside an entity"},
        {"{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) T 0 0 0 1 1\n",
         "Error in Quake Map file on line 4: the file ends inside a brush"},
        {"\x01\x02 binary", "Error in Quake Map file: no entity in the file"},
    };
    for (const Case& c : cases) {
        Result result;
        EXPECT_EQ(Import(Write("broken.map", c.text), nullptr, &result), nullptr) << c.text;
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(MessagesOf(result), Messages{std::string("QuakeMap::Load(): ") + c.message}) << c.text;
    }
}

// A file that fails to parse after brushes that could not be built: the
// failure first, then the summary of the brushes, as the boxes come.
TEST_F(QuakeImport, AFailureComesBeforeTheBrushesThatFailed) {
    const std::string text = "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) T 0 0 0 1 1\n}\n}\n}\n";
    Result result;
    EXPECT_EQ(Import(Write("both.map", text), nullptr, &result), nullptr);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(MessagesOf(result),
              (Messages{"QuakeMap::Load(): Error in Quake Map file on line 7: \"}\" without an open entity",
                        "QuakeMap::Load(): Error encountered on line  5\n1 brush could not be built."}));
}

TEST_F(QuakeImport, DiagnosticsShownInOneMessage) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n";
    for (int i = 0; i < 8; ++i) text += "{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) T 0 0 0 1 1\n}\n";
    text += "}\n";
    Result result;
    Map* map = Import(Write("bad.map", text), nullptr, &result);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(map->objectCount, 0);
    // One message sums the brushes up, after any other.
    ASSERT_FALSE(result.errors().empty());
    int summaries = 0;
    for (const Error& error : result.errors()) summaries += error.caption == "QuakeMap::Load()";
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(result.errors().back().caption, "QuakeMap::Load()");
    const std::string& message = result.errors().back().message;
    EXPECT_EQ(message.find("Error encountered on line  5\n"), 0u) << message;
    EXPECT_NE(message.find("8 brushes could not be built."), std::string::npos) << message;
    EXPECT_EQ(message.find("line  20"), std::string::npos);
    delete map;
}

TEST_F(QuakeImport, PlayerStartAndKeysIgnoringCase) {
    struct Case {
        const char* entities;
        Vec3 position;
        float yaw;
    } cases[] = {
        {"{\n\"Classname\" \"INFO_PLAYER_START\"\n\"Origin\" \"1 2 3\"\n\"ANGLE\" \"180\"\n}\n", {1, 2, 3}, 180},
        {"{\n\"classname\" \"info_player_start\"\n}\n", {0, 0, 0}, 0},
        {"{\n\"classname\" \"light\"\n\"origin\" \"5 5 5\"\n\"angle\" \"45\"\n}\n"
         "{\n\"classname\" \"info_player_start\"\n}\n",
         {0, 0, 0},
         0},
        // The first player start of the file wins.
        {"{\n\"classname\" \"info_player_start\"\n\"origin\" \"7 8 9\"\n}\n"
         "{\n\"classname\" \"info_player_start\"\n\"origin\" \"1 1 1\"\n}\n",
         {7, 8, 9},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entities);
        const std::string text = std::string("{\n\"classname\" \"WorldSpawn\"\n\"WAD\" \"first.wad\"\n}\n") +
                                 c.entities + "{\n\"wad\" \"second.wad\"\n}\n";
        Map* map = Import(Write("start.map", text));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->startPosition.x, c.position.x);
        EXPECT_EQ(map->startPosition.y, c.position.y);
        EXPECT_EQ(map->startPosition.z, c.position.z);
        EXPECT_EQ(map->startYaw, c.yaw);
        // The world counts as no entity; the "wad" nearest the file's start wins.
        EXPECT_STREQ(map->wadName, "first.wad");
        delete map;
    }
}

TEST_F(QuakeImport, MissingClassListIsReportedOncePerImport) {
    // A start directory without "qentity.lst".
    quaketest::StartDirectory start(folder_.path());
    // The import goes on without the list; the class list's notice comes
    // before the summary of the brushes that could not be built.
    Result result;
    Map* map = Import(Fixture("small.map"), nullptr, &result);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(
        MessagesOf(result),
        (Messages{kClassListMissing, "QuakeMap::Load(): Error encountered on line  20\n1 brush could not be built."}));
    for (Entity* e = map->entities; e; e = e->next) EXPECT_EQ(e->colour, 255);
    delete map;
    std::vector<std::string> diagnostics;
    map = Import(Fixture("small.map"), &diagnostics, &result);
    EXPECT_EQ(MessagesOf(result), Messages{kClassListMissing});
    delete map;
}

TEST_F(QuakeImport, ClassListColoursTheEntities) {
    quaketest::StartDirectory start(folder_.path());
    const std::string level =
        "{\n\"classname\" \"worldspawn\"\n}\n"
        "{\n\"classname\" \"Light\"\n}\n"
        "{\n\"classname\" \"monster_army\"\n}\n"
        "{\n\"classname\" \"func_door\"\n}\n"
        "{\n\"classname\" \"item_health\"\n}\n";
    struct Case {
        const char* list;
        int colours[4];  // light, monster_army, func_door, item_health
    } cases[] = {
        // The last match wins; colours are the low byte of the number.
        {"4\n10 light\n20 monster_army\n30 LIGHT\n300 func_door\n", {30, 20, 44, 255}},
        // Fewer class lines than the count: the ones read are kept.
        {"9\n12 item_health\n", {255, 255, 255, 12}},
        // Lines past the count are not read.
        {"1\n5 light\n6 func_door\n", {5, 255, 255, 255}},
        {"", {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Write("qentity.lst", c.list);
        Result result;
        Map* map = Import(Write("classes.map", level), nullptr, &result);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(result.errors().empty());
        const auto entities = Entities(*map);
        ASSERT_EQ(entities.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(entities[i]->colour, c.colours[i]) << entities[i]->classname;
        delete map;
        // The list lives only while an import runs.
        int32_t count = -1;
        EntityClasses(count);
        EXPECT_EQ(count, 0);
    }
}

TEST_F(QuakeImport, ExportAndImportAgainGiveTheSameSolids) {
    std::vector<std::string> diagnostics;
    Map* first = Import(Fixture("small.map"), &diagnostics);
    ASSERT_NE(first, nullptr);
    const std::string exported = folder_.path() + "/again.map";
    ASSERT_TRUE(ExportMap(first, exported.c_str()).ok());
    Map* second = Import(exported, &diagnostics);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(diagnostics.empty());
    EXPECT_STREQ(second->wadName, first->wadName);
    EXPECT_EQ(second->entityCount, first->entityCount);
    const auto a = Objects(*first);
    const auto b = Objects(*second);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i]->faceCount, b[i]->faceCount);
        ASSERT_EQ(a[i]->vertexCount, b[i]->vertexCount);
        for (int32_t v = 0; v < a[i]->vertexCount; ++v) {
            EXPECT_EQ(a[i]->vertices[v].x, b[i]->vertices[v].x);
            EXPECT_EQ(a[i]->vertices[v].y, b[i]->vertices[v].y);
            EXPECT_EQ(a[i]->vertices[v].z, b[i]->vertices[v].z);
        }
        EXPECT_EQ((a[i]->entity == nullptr), (b[i]->entity == nullptr));
    }
    delete first;
    delete second;
}

TEST_F(QuakeImport, PathLongerThanTheNameFieldIsNotCutToAnotherFile) {
    // Folders of 200 characters down to a path of 4,095 characters, the
    // longest the name holds; its first 4,095 characters name a readable map
    // of their own.
    std::string longPath = folder_.path();
    while (longPath.size() + 1 + 200 < 4095) {
        longPath += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(longPath.c_str(), 0755), 0);
    }
    longPath += "/";
    longPath += std::string(4095 - longPath.size(), 'm');
    ASSERT_EQ(longPath.size(), 4095u);
    std::ofstream(longPath, std::ios::binary) << "{\n\"classname\" \"worldspawn\"\n}\n";
    // (The system opens no longer path, so the longer one names nothing.)
    const std::string tooLong = longPath + "_folder/x.map";

    Result result;
    EXPECT_EQ(Import(tooLong, nullptr, &result), nullptr);
    EXPECT_EQ(MessagesOf(result), Messages{"QuakeMap::Load(): Unable to open Quake Map file"});

    // A path of 4,095 characters still fits.
    Map* map = Import(longPath);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->name, longPath.c_str());
    delete map;
}
