// The .vsp map file: exact bytes of a save, a hand-built file loaded, saved
// and reloaded, damaged files refused cleanly, and saves that cannot finish
// leaving the old file alone.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "MapFileFixture.h"
#include "MapFingerprint.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

using fixture::EntityRecord;
using fixture::FaceRecord;
using fixture::MapRecord;
using fixture::SolidRecord;

namespace {

// "same" or where two files first differ, so that a failure points at the field.
std::string Difference(const std::string& actual, const std::string& expected) {
    if (actual == expected) return "same";
    // If one string is the beginning of the other, the scan stops at the end of the shorter one:
    // "ab" against an expected "abc" reports byte 2 of 2 (expected 3).
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return "first difference at byte " + std::to_string(at) + " of " + std::to_string(actual.size()) + " (expected " +
           std::to_string(expected.size()) + ")";
}

using testsupport::Messages;
using testsupport::MessagesOf;

const Messages kDamaged = {std::string("LoadMap: ") + kMapFileDamagedMessage};
const Messages kNotSaved = {"SaveMap: Couldn't save map"};

class MapFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        wadPath = Path("textures.wad");
        testsupport::WriteWholeFile(wadPath, fixture::EncodeWad({{"vsp_brick", 16}, {"vsp_metal1", 32}}));
    }

    std::string Path(const std::string& name) const { return folder.File(name); }

    // Loads a file into a new map named by its path; the caller deletes it.
    Map* Load(const std::string& path, Result& result) {
        auto* map = new Map(path.c_str());
        result = LoadMap(map);
        return map;
    }

    // Three entities (a brush entity first), four solids: textured faces, a
    // face naming the default texture, one naming a texture the WAD lacks,
    // values that snapping changes, an owned solid and an owner reference
    // that names no entity.
    MapRecord Fixture() const {
        // The order of the records matters: owner numbers are positions in `entities`, and loading
        // turns both lists around. FixtureAsSaved edits this same record by position, so a change
        // in order or count here has to be followed there.
        MapRecord map;
        map.wad = wadPath;
        map.groups = 3;
        EntityRecord door;
        door.pairs = {{"classname", "func_door"}, {"angle", "-1"}, {"speed", "100"}};
        door.colour = 12;
        door.hidden = 1;
        EntityRecord world;
        world.pairs = {{"classname", "worldspawn"}, {"wad", "gfx/base.wad"}};
        EntityRecord light;
        // 10.7 is not whole on purpose: loading keeps it as the origin, and a save writes the pair
        // back as "10 20 -30".
        light.pairs = {{"classname", "light"}, {"origin", "10.7 20 -30"}, {"light", "300"}};
        light.colour = 40;
        map.entities = {door, world, light};

        SolidRecord rough = fixture::Tetrahedron(0, 0, 0, 64);
        // The first three numbers are off the grid so that the snap of a save shows. The fourth is
        // a stored selection flag, which is cleared when the solid joins the map.
        rough.vertices[0] = {1.5f, 2.5f, -0.4f, 1};
        rough.faces[0].texture = "vsp_brick";
        rough.faces[0].soffs = 0.03f;
        rough.faces[0].sscale = 1.0f;
        // Three of the four faces end with the default texture, by three routes: naming it
        // outright, even with the WAD flag set, naming a texture that cannot be found, and having
        // no name at all.
        rough.faces[1].texture = "default.t3d";
        rough.faces[1].fromWad = 1;
        rough.faces[2].texture = "no_such_texture";
        rough.faces[3].texture = "";
        SolidRecord owned = fixture::Tetrahedron(128, 0, 0, 32);
        owned.owner = 0;  // the door, the first entity record
        for (FaceRecord& face : owned.faces) {
            // The WAD spells this name in small letters, so the lookup must ignore case. The
            // expected save keeps the capitals of the face record.
            face.texture = "VSP_METAL1";
            face.fromWad = 1;
            face.sscale = 2.0f;
            face.tscale = 0.5f;
            // 8.5 and -4.25 pass through a save unchanged, unlike the 0.03 of the rough solid,
            // which snaps to 0.
            face.soffs = 8.5f;
            face.toffs = -4.25f;
            face.rot = 90.0f;
        }
        SolidRecord stray = fixture::Tetrahedron(0, 128, 0, 16);
        stray.owner = 7;  // names no entity: a world solid
        SolidRecord plain = fixture::Tetrahedron(-64, -64, -64, 8);
        // The group number is not carried over: the loaded solid has no group, and the saved
        // record holds -1.
        plain.group = 5;
        map.solids = {rough, owned, stray, plain};
        return map;
    }

    // What saving the loaded fixture must write: records in reverse order,
    // values snapped, default texture as zero names, owner references by the
    // saved position of the owner, origin rewritten as integers.
    MapRecord FixtureAsSaved() const {
        MapRecord map = Fixture();
        std::swap(map.entities[0], map.entities[2]);
        map.entities[0].pairs[1].second = "10 20 -30";
        std::swap(map.solids[0], map.solids[3]);
        std::swap(map.solids[1], map.solids[2]);
        for (SolidRecord& solid : map.solids) {
            solid.group = -1;
            if (solid.owner == 7) solid.owner = -1;
            for (auto& v : solid.vertices) v.selected = 0;
            for (FaceRecord& face : solid.faces) {
                if (face.texture == "vsp_brick" || face.texture == "VSP_METAL1") {
                    face.fromWad = 1;
                } else {
                    // The default texture as no name; a name the WAD lacks kept.
                    if (face.texture == "default.t3d") face.texture.clear();
                    face.fromWad = 0;
                }
            }
        }
        SolidRecord& owned = map.solids[2];
        owned.owner = 2;  // the door is now the last entity written
        for (FaceRecord& face : owned.faces) face.texture = "VSP_METAL1";
        SolidRecord& rough = map.solids[3];
        rough.vertices[0] = {2.0f, 2.0f, -0.0f, 0};
        rough.faces[0].soffs = 0.0f;
        return map;
    }

    testsupport::TemporaryFolder folder{"mapfile"};
    std::string wadPath;
};

// A tetrahedron built in memory, its faces without texture.
MapObject* MakeTetrahedron(float x) {
    const SolidRecord record = fixture::Tetrahedron(x, 0, 0, 8);
    auto* object = new MapObject;
    object->vertexCount = 4;
    object->vertices = new Vertex[4];
    for (int i = 0; i < 4; ++i) {
        object->vertices[i] = {record.vertices[i].x, record.vertices[i].y, record.vertices[i].z, 0};
    }
    object->faceCount = 4;
    object->faces = new Face[4];
    for (int f = 0; f < 4; ++f) {
        Face& face = object->faces[f];
        face.vertexCount = 3;
        face.indices = new int32_t[3];
        face.texCoords = new float[6]();
        face.vertices = object->vertices;
        for (int k = 0; k < 3; ++k) face.indices[k] = record.faces[f].corners[k];
    }
    return object;
}

MapObject* FindObjectAt(Map& map, float x, float y, float z) {
    // The match is exact and looks at the first vertex alone, so solids have to differ there to be
    // told apart. -0.0 equals 0.0 in this comparison, and a test that cares about the sign must
    // check it separately.
    for (MapObject* object = map.objects; object; object = object->next) {
        const Vertex& v = object->vertices[0];
        if (v.x == x && v.y == y && v.z == z) return object;
    }
    return nullptr;
}

}  // namespace

TEST_F(MapFileTest, NewEmptyMapSavesAs140Bytes) {
    Map map(Path("empty.vsp").c_str());
    const Result saved = SaveMap(&map, map.name);
    ASSERT_TRUE(saved.ok());
    const std::string bytes = testsupport::ReadWholeFile(map.name);
    EXPECT_EQ(bytes, std::string(140, '\0'));
    EXPECT_TRUE(saved.errors().empty());
}

TEST_F(MapFileTest, WadNameAndGroupCountAreWrittenFirst) {
    Map map(Path("named.vsp").c_str());
    CopyString(map.wadName, "gfx/base.wad", kWadNameSize);
    map.groupCount = 3;
    ASSERT_TRUE(SaveMap(&map, map.name).ok());
    MapRecord expected;
    expected.wad = "gfx/base.wad";
    expected.groups = 3;
    EXPECT_EQ(Difference(testsupport::ReadWholeFile(map.name), fixture::Encode(expected).data), "same");
}

TEST_F(MapFileTest, FixtureLoadsWithItsValues) {
    const std::string path = Path("fixture.vsp");
    testsupport::WriteWholeFile(path, fixture::Encode(Fixture()).data);
    Result result;
    Map* map = Load(path, result);
    ASSERT_TRUE(result.ok());
    EXPECT_STREQ(map->wadName, wadPath.c_str());
    EXPECT_EQ(map->groupCount, 3);
    ASSERT_EQ(map->entityCount, 3);
    ASSERT_EQ(map->objectCount, 4);

    // The last record read is the head of each list.
    Entity* light = map->entities;
    Entity* world = light->next;
    Entity* door = world->next;
    EXPECT_STREQ(light->classname, "light");
    EXPECT_EQ(light->noOrigin, 0);
    EXPECT_EQ(light->origin.x, 10.7f);
    EXPECT_EQ(light->origin.z, -30.0f);
    EXPECT_EQ(light->colour, 40);
    EXPECT_EQ(light->map, map);
    EXPECT_STREQ(world->classname, "worldspawn");
    EXPECT_EQ(world->noOrigin, 1);
    EXPECT_STREQ(door->classname, "func_door");
    EXPECT_EQ(door->hidden, 1);
    EXPECT_EQ(door->colour, 12);
    EXPECT_EQ(door->brushEntity, 1);  // it owns a solid
    EXPECT_EQ(door->selected, 0);
    ASSERT_EQ(door->pairCount, 3);
    EXPECT_STREQ(door->values[2], "100");

    MapObject* plain = map->objects;
    EXPECT_EQ(plain->vertices[0].x, -64.0f);
    MapObject* owned = FindObjectAt(*map, 128, 0, 0);
    MapObject* stray = FindObjectAt(*map, 0, 128, 0);
    MapObject* rough = FindObjectAt(*map, 1.5f, 2.5f, -0.4f);
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(stray, nullptr);
    ASSERT_NE(rough, nullptr);
    EXPECT_EQ(owned->entity, door);
    ASSERT_EQ(door->brushCount, 1);
    EXPECT_EQ(door->brushes->object, owned);
    EXPECT_EQ(stray->entity, nullptr);
    EXPECT_EQ(rough->vertices[0].selected, 0);  // adding clears the stored flags
    EXPECT_EQ(rough->map, map);
    EXPECT_EQ(rough->group, nullptr);
    ASSERT_EQ(rough->faceCount, 4);
    ASSERT_EQ(rough->faces[0].vertexCount, 3);
    EXPECT_EQ(rough->faces[0].vertices, rough->vertices);
    EXPECT_EQ(rough->faces[0].alignment.soffs, 0.03f);
    EXPECT_EQ(rough->faces[1].indices[1], 3);

    // Textures: found in the WAD, or the default texture; a name the WAD
    // lacks shows the default texture and keeps the name.
    Texture* fallback = GlobalTextureLibrary().FindTexture(kDefaultTextureName);
    ASSERT_NE(rough->faces[0].texture, nullptr);
    EXPECT_STRCASEEQ(rough->faces[0].texture->name, "vsp_brick");
    EXPECT_EQ(rough->faces[0].texture->fromWad, 1);
    EXPECT_EQ(rough->faces[1].texture, fallback);
    ASSERT_NE(rough->faces[2].texture, nullptr);
    EXPECT_STREQ(rough->faces[2].texture->name, "no_such_texture");
    EXPECT_EQ(rough->faces[2].texture->placeholder, 1);
    EXPECT_EQ(rough->faces[2].texture->pixels, fallback->pixels);
    EXPECT_EQ(rough->faces[3].texture, fallback);
    EXPECT_STRCASEEQ(owned->faces[0].texture->name, "vsp_metal1");
    EXPECT_EQ(owned->faces[0].texture, owned->faces[3].texture);  // one record, shared
    EXPECT_TRUE(result.errors().empty());
    delete map;
}

TEST_F(MapFileTest, OwnerReferencesNameEntitiesInFileOrder) {
    // Entity records 0 to 3; every solid refers to one of them, or to none.
    MapRecord record;
    for (const char* name : {"zero", "one", "two", "three"}) record.entities.push_back({{{"classname", name}}});
    const int32_t owners[] = {3, 0, 2, 1, 4, -1, -7, 2147483647, 2};
    const char* const expected[] = {"three", "zero", "two", "one", nullptr, nullptr, nullptr, nullptr, "two"};
    for (size_t i = 0; i < std::size(owners); ++i) {
        SolidRecord solid = fixture::Tetrahedron(16.0f * static_cast<float>(i), 0, 0, 8);
        solid.owner = owners[i];
        record.solids.push_back(solid);
    }
    const std::string path = Path("owners.vsp");
    testsupport::WriteWholeFile(path, fixture::Encode(record).data);
    Result result;
    Map* map = Load(path, result);
    ASSERT_TRUE(result.ok());
    for (size_t i = 0; i < std::size(owners); ++i) {
        SCOPED_TRACE(owners[i]);
        MapObject* solid = FindObjectAt(*map, record.solids[i].vertices[0].x, 0, 0);
        ASSERT_NE(solid, nullptr);
        if (!expected[i]) {
            EXPECT_EQ(solid->entity, nullptr);
            continue;
        }
        ASSERT_NE(solid->entity, nullptr);
        EXPECT_STREQ(solid->entity->classname, expected[i]);
        bool listed = false;
        for (const BrushNode* node = solid->entity->brushes; node; node = node->next) listed |= node->object == solid;
        EXPECT_TRUE(listed);
    }
    EXPECT_EQ(map->FindEntityById(2)->brushCount, 2);
    delete map;
}

TEST_F(MapFileTest, EntitiesThatOwnSolidsLoadAsBrushEntities) {
    // Each with an origin pair: owning a solid, not its pairs, makes the
    // brush entity; an owner reference that names nothing makes none.
    MapRecord record;
    record.entities = {{{{"classname", "func_train"}, {"origin", "16 32 48"}}},
                       {{{"classname", "info_null"}, {"origin", "8 8 8"}}},
                       {{{"classname", "func_door"}, {"origin", "0 0 0"}}},
                       {{{"classname", "worldspawn"}}}};
    const int32_t owners[] = {0, 2, 2, 9, -1};
    for (size_t i = 0; i < std::size(owners); ++i) {
        SolidRecord solid = fixture::Tetrahedron(16.0f * static_cast<float>(i), 0, 0, 8);
        solid.owner = owners[i];
        record.solids.push_back(solid);
    }
    const std::string path = Path("brushentities.vsp");
    testsupport::WriteWholeFile(path, fixture::Encode(record).data);
    Result result;
    Map* map = Load(path, result);
    ASSERT_TRUE(result.ok());
    const struct {
        int32_t id;
        int32_t brushEntity;
    } expected[] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
    for (const auto& entity : expected) {
        Entity* loaded = map->FindEntityById(entity.id);
        ASSERT_NE(loaded, nullptr);
        SCOPED_TRACE(loaded->classname);
        EXPECT_EQ(loaded->brushEntity, entity.brushEntity);
        EXPECT_EQ(loaded->IsPoint(), entity.brushEntity == 0 && loaded->noOrigin == 0);
    }
    EXPECT_EQ(map->FindEntityById(0)->noOrigin, 0);  // the origin pair is still read

    // A save and load keeps the marks as they are.
    ASSERT_TRUE(SaveMap(map, map->name).ok());
    delete map;
    map = Load(path, result);
    ASSERT_TRUE(result.ok());
    int32_t brushEntities = 0;
    for (Entity* entity = map->entities; entity; entity = entity->next) {
        EXPECT_EQ(entity->brushEntity, entity->brushCount > 0 ? 1 : 0) << entity->classname;
        brushEntities += entity->brushEntity;
    }
    EXPECT_EQ(brushEntities, 2);
    delete map;
}

TEST_F(MapFileTest, SaveAfterLoadReversesOrderSnapsAndKeepsOwners) {
    const std::string path = Path("fixture.vsp");
    testsupport::WriteWholeFile(path, fixture::Encode(Fixture()).data);
    Result result;
    Map* map = Load(path, result);
    ASSERT_TRUE(result.ok());
    const std::string saved = Path("saved.vsp");
    ASSERT_TRUE(SaveMap(map, saved.c_str()).ok());
    EXPECT_EQ(Difference(testsupport::ReadWholeFile(saved), fixture::Encode(FixtureAsSaved()).data), "same");

    // The map in memory holds the snapped values too.
    MapObject* rough = FindObjectAt(*map, 2.0f, 2.0f, -0.0f);
    ASSERT_NE(rough, nullptr);
    EXPECT_TRUE(std::signbit(rough->vertices[0].z));
    EXPECT_EQ(rough->faces[0].alignment.soffs, 0.0f);
    EXPECT_EQ(rough->faces[0].alignment.sscale, 1.0f);
    EXPECT_STREQ(map->entities->values[1], "10 20 -30");
    delete map;

    // Reloading reproduces the snapped map, owner and group count included.
    Map* again = Load(saved, result);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(again->groupCount, 3);
    Entity* door = again->entities;  // written last, read last
    EXPECT_STREQ(door->classname, "func_door");
    ASSERT_EQ(door->brushCount, 1);
    EXPECT_EQ(door->brushes->object->vertices[0].x, 128.0f);
    EXPECT_EQ(door->brushes->object->entity, door);
    EXPECT_EQ(door->brushes->object->faces[2].alignment.toffs, -4.25f);
    EXPECT_EQ(door->brushes->object->faces[2].alignment.rot, 90.0f);
    Entity* light = door->next->next;
    EXPECT_EQ(light->origin.x, 10.0f);
    EXPECT_EQ(again->objects->vertices[0].x, 2.0f);  // the rough solid, written last
    int owned = 0;
    for (MapObject* object = again->objects; object; object = object->next) owned += object->entity != nullptr;
    EXPECT_EQ(owned, 1);

    // A second save walks the reversed lists: the original order comes back,
    // and the snapped values no longer change.
    const std::string twice = Path("twice.vsp");
    ASSERT_TRUE(SaveMap(again, twice.c_str()).ok());
    Map* third = Load(twice, result);
    ASSERT_TRUE(result.ok());
    const std::string thrice = Path("thrice.vsp");
    ASSERT_TRUE(SaveMap(third, thrice.c_str()).ok());
    EXPECT_EQ(Difference(testsupport::ReadWholeFile(thrice), testsupport::ReadWholeFile(saved)), "same");
    delete third;
    delete again;
}

TEST_F(MapFileTest, PastedEntitiesAndImportedOwnersSurviveASave) {
    // Entities that never came from a file all have identifier 0; the save
    // numbers them so that each owned solid finds its own entity again.
    Map map(Path("owners.vsp").c_str());
    for (int i = 0; i < 3; ++i) {
        auto* entity = new Entity;
        entity->AddPair("classname", ("func_door" + std::to_string(i)).c_str());
        map.AddEntity(entity);
        MapObject* solid = MakeTetrahedron(16.0f * i);
        map.AddObject(solid);
        solid->entity = entity;
        entity->AddBrush(solid);
    }
    Result result;
    ASSERT_TRUE(SaveMap(&map, map.name).ok());

    Map* loaded = Load(map.name, result);
    ASSERT_TRUE(result.ok());
    int checked = 0;
    for (Entity* entity = loaded->entities; entity; entity = entity->next) {
        ASSERT_EQ(entity->brushCount, 1) << entity->classname;
        const int index = entity->classname[9] - '0';
        EXPECT_EQ(entity->brushes->object->vertices[0].x, 16.0f * index) << entity->classname;
        ++checked;
    }
    EXPECT_EQ(checked, 3);
    delete loaded;
}

TEST_F(MapFileTest, EveryTruncationFailsCleanly) {
    const std::string bytes = fixture::Encode(Fixture()).data;
    const std::string path = Path("cut.vsp");
    for (size_t length = 0; length < bytes.size(); ++length) {
        testsupport::WriteWholeFile(path, bytes.substr(0, length));
        Result result;
        Map* map = Load(path, result);
        EXPECT_FALSE(result.ok()) << length;
        EXPECT_EQ(map->entityCount, 0) << length;
        EXPECT_EQ(map->entities, nullptr) << length;
        EXPECT_EQ(map->objectCount, 0) << length;
        EXPECT_EQ(map->objects, nullptr) << length;
        EXPECT_EQ(MessagesOf(result), kDamaged) << length;
        delete map;
    }
}

TEST_F(MapFileTest, ImpossibleCountsAndCornersFailCleanly) {
    struct Corruption {
        const char* field;
        int32_t value;
    } corruptions[] = {
        {"entityCount", -1},
        {"entityCount", 0x7fffffff},
        {"entityCount", 1000},
        {"pairs1", -1},
        {"pairs1", 0x7fffffff},
        {"pairs2", 40},
        {"solidCount", -1},
        {"solidCount", 0x7fffffff},
        {"solidCount", 200},
        {"vertices1", -1},
        {"vertices1", 0x7fffffff},
        {"vertices1", 0x10000000},
        {"faces1", -1},
        {"faces1", 0x7fffffff},
        {"faces2", 100000},
        {"corners1.2", -1},
        {"corners1.2", 0},
        {"corners1.2", 2},
        {"corners1.2", 0x40000000},
        {"corner1.2.0", -1},
        {"corner1.2.1", 4},
        {"corner3.0.2", 0x7fffffff},
    };
    const fixture::Bytes encoded = fixture::Encode(Fixture());
    const std::string path = Path("corrupt.vsp");
    for (const Corruption& c : corruptions) {
        std::string bytes = encoded.data;
        ASSERT_TRUE(encoded.offsets.count(c.field)) << c.field;
        const size_t at = encoded.offsets.at(c.field);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((static_cast<uint32_t>(c.value) >> (8 * i)) & 0xff);
        testsupport::WriteWholeFile(path, bytes);
        Result result;
        Map* map = Load(path, result);
        EXPECT_FALSE(result.ok()) << c.field << " = " << c.value;
        EXPECT_EQ(map->entityCount, 0) << c.field;
        EXPECT_EQ(map->objectCount, 0) << c.field;
        EXPECT_EQ(map->objects, nullptr) << c.field;
        // The WAD name and group count keep what was read.
        EXPECT_STREQ(map->wadName, wadPath.c_str()) << c.field;
        EXPECT_EQ(map->groupCount, 3) << c.field;
        EXPECT_EQ(MessagesOf(result), kDamaged) << c.field;
        delete map;
    }
}

TEST_F(MapFileTest, FieldsWithoutTerminatorAreCut) {
    MapRecord record;
    record.wad = std::string(128, 'w');
    EntityRecord entity;
    entity.pairs = {{std::string(64, 'k'), std::string(64, 'v')}, {"classname", std::string(64, 'c')}};
    record.entities = {entity};
    const std::string path = Path("long.vsp");
    testsupport::WriteWholeFile(path, fixture::Encode(record).data);
    Result result;
    Map* map = Load(path, result);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(std::string(map->wadName), std::string(127, 'w'));
    EXPECT_EQ(std::string(map->entities->keys[0]), std::string(63, 'k'));
    EXPECT_EQ(std::string(map->entities->values[0]), std::string(63, 'v'));
    EXPECT_EQ(std::string(map->entities->classname), std::string(63, 'c'));
    delete map;
}

// The message is the box's; what the system said is kept beside it for the
// command line. A pipe is refused without waiting for a writer.
TEST_F(MapFileTest, UnopenableFilesFailWithTheOpenMessage) {
    ASSERT_EQ(mkfifo(Path("pipe.vsp").c_str(), 0644), 0);
    const struct {
        std::string path;
        const char* detail;
    } cases[] = {
        {Path("missing.vsp"), "No such file or directory"},
        {folder.path(), "Is a directory"},
        {Path("pipe.vsp"), "not a plain file"},
    };
    for (const auto& c : cases) {
        Result result;
        Map* map = Load(c.path, result);
        EXPECT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(map->objectCount, 0);
        EXPECT_EQ(MessagesOf(result), Messages{"LoadMap: Couldn't open map file"}) << c.path;
        if (!result.errors().empty()) {
            EXPECT_EQ(result.errors()[0].detail, c.detail) << c.path;
        }
        delete map;
    }
}

// One record read from an open file, as a whole map file holds it: a whole
// record is read, one cut anywhere is damaged and says so.
TEST_F(MapFileTest, SingleRecordsReadFromAnOpenFile) {
    MapRecord record;
    record.entities = {{{{"classname", "light"}}}};
    record.solids = {fixture::Tetrahedron(0, 0, 0, 8)};
    const fixture::Bytes encoded = fixture::Encode(record);
    const size_t entityAt = encoded.offsets.at("pairs0");
    const size_t solidAt = encoded.offsets.at("solidCount") + 4;
    const std::string entityBytes = encoded.data.substr(entityAt, solidAt - 4 - entityAt);
    const std::string solidBytes = encoded.data.substr(solidAt);
    const std::string path = Path("record.bin");
    // The record's bytes in a file of their own, read by `reader`.
    auto read = [&](const std::string& bytes, const auto& reader) {
        testsupport::WriteWholeFile(path, bytes);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        Result result = reader(file);
        std::fclose(file);
        return result;
    };
    const auto entity = [](std::FILE* file) {
        Entity into;
        return ReadEntityRecord(&into, file);
    };
    const auto solid = [](std::FILE* file) {
        MapObject into;
        return LoadObject(&into, file);
    };
    for (const Result& whole : {read(entityBytes, entity), read(solidBytes, solid)}) {
        EXPECT_TRUE(whole.ok());
        EXPECT_TRUE(whole.errors().empty());
    }
    for (const size_t cut : {size_t{0}, size_t{3}, entityBytes.size() - 1}) {
        const Result result = read(entityBytes.substr(0, cut), entity);
        EXPECT_FALSE(result.ok()) << cut;
        EXPECT_EQ(MessagesOf(result), kDamaged) << cut;
    }
    for (const size_t cut : {size_t{0}, size_t{9}, solidBytes.size() - 1}) {
        const Result result = read(solidBytes.substr(0, cut), solid);
        EXPECT_FALSE(result.ok()) << cut;
        EXPECT_EQ(MessagesOf(result), kDamaged) << cut;
    }
}

TEST_F(MapFileTest, SaveReplacesTheOldFileAndKeepsItsPermissions) {
    const std::string path = Path("keep.vsp");
    testsupport::WriteWholeFile(path, "old contents");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    Map map(path.c_str());
    ASSERT_TRUE(SaveMap(&map, path.c_str()).ok());
    EXPECT_EQ(testsupport::ReadWholeFile(path).size(), 140u);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing but the WAD and the map is left in the directory.
    EXPECT_EQ(testsupport::FolderEntries(folder.path()).size(), 2u);
}

TEST_F(MapFileTest, UnwritableTargetsFailAndLeaveTheMapUnsnapped) {
    const std::string rough = Path("rough.vsp");
    MapRecord record;
    record.solids = {fixture::Tetrahedron(0, 0, 0, 8)};
    record.solids[0].vertices[0] = {1.5f, 0, 0, 0};
    testsupport::WriteWholeFile(rough, fixture::Encode(record).data);
    Result result;
    Map* map = Load(rough, result);
    ASSERT_TRUE(result.ok());
    // A directory that does not exist, and a directory as the target.
    mkdir(Path("taken").c_str(), 0755);
    for (const std::string& target : {Path("nowhere/map.vsp"), Path("taken"), std::string()}) {
        const Result saved = SaveMap(map, target.c_str());
        EXPECT_FALSE(saved.ok()) << target;
        EXPECT_EQ(MessagesOf(saved), kNotSaved) << target;
    }
    struct stat info {};
    ASSERT_EQ(stat(Path("taken").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(testsupport::FolderEntries(folder.path()).size(),
              3u);  // the WAD, rough.vsp and taken: no temporary files
    EXPECT_EQ(map->objects->vertices[0].x, 1.5f);
    delete map;
}

TEST_F(MapFileTest, WritesThatFailPartWayKeepTheOldFile) {
    const std::string path = Path("big.vsp");
    MapRecord record;
    for (int i = 0; i < 200; ++i) record.solids.push_back(fixture::Tetrahedron(8.0f * i, 0, 0, 8));
    const std::string oldBytes = fixture::Encode(record).data;
    testsupport::WriteWholeFile(path, oldBytes);
    ASSERT_GT(oldBytes.size(), 16384u);

    // The child saves under a file-size limit well below the map's size.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 8192;
        setrlimit(RLIMIT_FSIZE, &limit);
        Result loaded;
        Map* map = Load(path, loaded);
        if (!loaded.ok()) _exit(2);
        const Result saved = SaveMap(map, path.c_str());
        // The writer says why: the file grew past the limit.
        const bool told = MessagesOf(saved) == kNotSaved && saved.errors()[0].detail == std::strerror(EFBIG);
        _exit(saved.ok() ? 3 : !told ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Difference(testsupport::ReadWholeFile(path), oldBytes), "same");
    EXPECT_EQ(testsupport::FolderEntries(folder.path()).size(), 2u);
}

TEST_F(MapFileTest, SavingThroughALinkReplacesTheFileItNames) {
    const std::string real = Path("real.vsp");
    const std::string link = Path("link.vsp");
    testsupport::WriteWholeFile(real, "old contents");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    Map map(link.c_str());
    ASSERT_TRUE(SaveMap(&map, link.c_str()).ok());
    struct stat info {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(testsupport::ReadWholeFile(real).size(), 140u);
}

// The world entity's pairs follow the last solid in a tagged block (tag,
// length, payload) that only a map with world pairs has; every other map is
// written as before. The block of earlier files (tag, count, pairs to the
// end of the file) still loads.
TEST_F(MapFileTest, WorldPairsFollowTheLastSolid) {
    MapRecord record = Fixture();
    record.worldPairs = {{"message", "the Slipgate Complex"}, {"sounds", "6"}, {"worldtype", "2"}};
    const std::string path = Path("world.vsp");
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "the earlier block" : "the framed block");
        MapRecord written = record;
        written.oldWorldPairs = old;
        testsupport::WriteWholeFile(path, fixture::Encode(written).data);
        Result result;
        Map* map = Load(path, result);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(map->worldPairs, record.worldPairs);
        EXPECT_EQ(map->objectCount, static_cast<int32_t>(record.solids.size()));
        // Saved again, the framed block comes back byte for byte after the solids.
        const std::string again = Path("again.vsp");
        ASSERT_TRUE(SaveMap(map, again.c_str()).ok());
        const std::string bytes = testsupport::ReadWholeFile(again);
        const fixture::Bytes encoded = fixture::Encode(record);
        const size_t block = encoded.offsets.at("worldPairs");
        ASSERT_EQ(bytes.size(), encoded.data.size());
        EXPECT_EQ(Difference(bytes.substr(block), encoded.data.substr(block)), "same");
        delete map;
    }

    // The world entity's own keys never go into the block, and are dropped
    // from a file that has them.
    Map keys(Path("keys.vsp").c_str());
    keys.worldPairs = {{"classname", "light"}, {"WAD", "other.wad"}, {"message", "kept"}};
    ASSERT_TRUE(SaveMap(&keys, keys.name).ok());
    MapRecord onlyMessage;
    onlyMessage.worldPairs = {{"message", "kept"}};
    EXPECT_EQ(Difference(testsupport::ReadWholeFile(keys.name), fixture::Encode(onlyMessage).data), "same");
    MapRecord withKeys;
    withKeys.worldPairs = {{"Classname", "light"}, {"message", "kept"}, {"wad", "x.wad"}};
    testsupport::WriteWholeFile(path, fixture::Encode(withKeys).data);
    Result result;
    Map* map = Load(path, result);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(map->worldPairs, onlyMessage.worldPairs);
    delete map;
}

// Values longer than their fields (63 characters, 127 for the WAD list) keep
// their first characters in the field and go whole into a block of their
// own after the last solid, written only when a value needs it.
TEST_F(MapFileTest, LongValuesAreSavedWhole) {
    const std::string message(1023, 'm');
    const std::string target(64, 't');
    const std::string wads = wadPath + ";" + std::string(200, 'w') + ".wad";
    Map map(Path("long.vsp").c_str());
    CopyString(map.wadName, wads.c_str(), kWadNameSize);
    map.worldPairs = {{"message", message}, {"sounds", "6"}, {"classname", std::string(90, 'c')}};
    auto* entity = new Entity;
    entity->AddPair("classname", "trigger_once");
    entity->AddPair("message", std::string(63, 'x').c_str());  // fits its field
    entity->AddPair("target", target.c_str());
    map.AddEntity(entity);
    ASSERT_TRUE(SaveMap(&map, map.name).ok());

    // The fields hold the first 63 (127) characters, as earlier readers see them.
    MapRecord expected;
    expected.wad = wads.substr(0, 127);
    EntityRecord record;
    record.pairs = {{"classname", "trigger_once"}, {"message", std::string(63, 'x')}, {"target", target.substr(0, 63)}};
    expected.entities = {record};
    expected.worldPairs = {{"message", message.substr(0, 63)}, {"sounds", "6"}};
    expected.longValues = {{-2, 0, wads}, {-1, 0, message}, {0, 2, target}};
    const std::string bytes = testsupport::ReadWholeFile(map.name);
    EXPECT_EQ(Difference(bytes, fixture::Encode(expected).data), "same");

    Result result;
    Map* loaded = Load(map.name, result);
    ASSERT_TRUE(result.ok()) << testsupport::MessagesOf(result).size();
    EXPECT_EQ(std::string(loaded->wadName), wads);
    EXPECT_EQ(loaded->worldPairs,
              (std::vector<std::pair<std::string, std::string>>{{"message", message}, {"sounds", "6"}}));
    ASSERT_EQ(loaded->entityCount, 1);
    EXPECT_EQ(std::string(loaded->entities->values[1]), std::string(63, 'x'));
    EXPECT_EQ(std::string(loaded->entities->values[2]), target);
    // Saved again: the same bytes.
    ASSERT_TRUE(SaveMap(loaded, Path("again.vsp").c_str()).ok());
    EXPECT_EQ(Difference(testsupport::ReadWholeFile(Path("again.vsp")), bytes), "same");
    delete loaded;

    // A map whose values all fit their fields gets no such block.
    Map plain(Path("plain.vsp").c_str());
    plain.worldPairs = {{"message", std::string(63, 'm')}};
    ASSERT_TRUE(SaveMap(&plain, plain.name).ok());
    MapRecord plainRecord;
    plainRecord.worldPairs = plain.worldPairs;
    EXPECT_EQ(Difference(testsupport::ReadWholeFile(plain.name), fixture::Encode(plainRecord).data), "same");
}

// The faces of a map whose WAD list is longer than its field take their
// textures from every WAD of the whole list.
TEST_F(MapFileTest, ALongWadListGivesTexturesFromItsLastWad) {
    const std::string farWad = Path(std::string(120, 'f') + ".wad");
    testsupport::WriteWholeFile(farWad, fixture::EncodeWad({{"far_tex", 16}}));
    const std::string list = Path("missing.wad") + ";" + farWad;
    ASSERT_GT(list.size(), 127u);
    MapRecord record;
    record.wad = list;
    record.solids = {fixture::Tetrahedron(0, 0, 0, 32)};
    for (FaceRecord& face : record.solids[0].faces) face.texture = "far_tex";
    record.longValues = {{-2, 0, list}};
    const std::string path = Path("far.vsp");
    testsupport::WriteWholeFile(path, fixture::Encode(record).data);
    Result result;
    Map* map = Load(path, result);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(std::string(map->wadName), list);
    ASSERT_EQ(map->objectCount, 1);
    EXPECT_STREQ(map->objects->faces[0].texture->name, "far_tex");
    EXPECT_EQ(map->objects->faces[0].texture->fromWad, 1);
    delete map;
}

// Each known block at most once, in any order; the earlier world block only
// as the last bytes of the file.
TEST_F(MapFileTest, TrailingBlocksInAnyOrderEachOnce) {
    MapRecord record = Fixture();
    record.worldPairs = {{"message", std::string(80, 'm')}};
    record.longValues = {{-1, 0, std::string(80, 'm')}, {0, 1, std::string(70, 'a')}};
    for (const bool longFirst : {false, true}) {
        record.longValuesFirst = longFirst;
        const std::string path = Path("order.vsp");
        testsupport::WriteWholeFile(path, fixture::Encode(record).data);
        Result result;
        Map* map = Load(path, result);
        ASSERT_TRUE(result.ok()) << longFirst;
        EXPECT_EQ(map->worldPairs[0].second, std::string(80, 'm'));
        // The first entity of the file is the last of the map's list.
        Entity* first = map->entities;
        while (first->next) first = first->next;
        EXPECT_EQ(std::string(first->values[1]), std::string(70, 'a'));
        delete map;
    }
    // The earlier world block after the long values, as the last bytes.
    record.oldWorldPairs = true;
    testsupport::WriteWholeFile(Path("old.vsp"), fixture::Encode(record).data);
    Result result;
    Map* map = Load(Path("old.vsp"), result);
    EXPECT_TRUE(result.ok());
    delete map;
}

// Counts that leave records unread are as damaged as counts that promise too
// many: a solid count one short, or bytes added after the last solid, would
// otherwise load part of the file as if it were all of it. After the last
// solid only whole blocks of known tags may follow, each once.
TEST_F(MapFileTest, BytesAfterTheLastSolidFailCleanly) {
    const fixture::Bytes encoded = fixture::Encode(Fixture());
    const std::string oneShort = [&] {
        std::string bytes = encoded.data;
        bytes[encoded.offsets.at("solidCount")] = 3;  // four solids follow
        return bytes;
    }();
    MapRecord withPairs = Fixture();
    withPairs.worldPairs = {{"message", "m"}, {"sounds", "6"}};
    const fixture::Bytes block = fixture::Encode(withPairs);
    const size_t length = block.offsets.at("worldPairs") + 4;
    const size_t count = length + 4;
    MapRecord oldPairs = withPairs;
    oldPairs.oldWorldPairs = true;
    const fixture::Bytes oldBlock = fixture::Encode(oldPairs);
    const size_t oldCount = oldBlock.offsets.at("worldPairs") + 4;
    MapRecord withLong = Fixture();
    withLong.longValues = {{0, 0, std::string(70, 'v')}};
    const fixture::Bytes longBlock = fixture::Encode(withLong);
    const size_t longRecord = longBlock.offsets.at("longValues") + 12;  // owner, then pair, length, text
    const auto patched = [](const fixture::Bytes& bytes, size_t at, char byte) {
        std::string data = bytes.data;
        data[at] = byte;
        return data;
    };
    auto withLongValue = [&](int32_t owner, int32_t pair, const std::string& text) {
        MapRecord record = Fixture();
        record.longValues = {{owner, pair, text}};
        return fixture::Encode(record).data;
    };
    const std::string blockAgain = block.data.substr(block.offsets.at("worldPairs"));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"solid count one short", oneShort},
        {"one byte more", encoded.data + std::string(1, '\0')},
        {"a record's worth more", encoded.data + std::string(16, '\0')},
        {"the file twice", encoded.data + encoded.data},
        {"a block with another tag", patched(block, block.offsets.at("worldPairs"), 'X')},
        {"a block length one short", patched(block, length, static_cast<char>(block.data[length] - 1))},
        {"a block length one too long", patched(block, length, static_cast<char>(block.data[length] + 1))},
        {"a negative block length", patched(block, length + 3, static_cast<char>(0x80))},
        {"a block count one short", patched(block, count, 1)},
        {"a block count one too many", patched(block, count, 3)},
        {"a block cut in a pair", block.data.substr(0, block.data.size() - 1)},
        {"a block with bytes after it", block.data + std::string(1, '\0')},
        {"a block twice", block.data + blockAgain},
        {"a tag without its length", encoded.data + "WKV2"},
        {"an earlier block count one short", patched(oldBlock, oldCount, 1)},
        {"an earlier block count one too many", patched(oldBlock, oldCount, 3)},
        {"an earlier block cut in a pair", oldBlock.data.substr(0, oldBlock.data.size() - 1)},
        {"an earlier block with bytes after it", oldBlock.data + std::string(1, '\0')},
        {"an earlier block and a framed one", oldBlock.data.substr(0, oldBlock.offsets.at("worldPairs")) + blockAgain +
                                                  oldBlock.data.substr(oldBlock.offsets.at("worldPairs"))},
        {"an earlier tag without its count", encoded.data + "WKV1"},
        {"a long value of no entity", patched(longBlock, longBlock.offsets.at("longValues") + 8, 9)},
        {"a long value of no pair", patched(longBlock, longRecord + 4, 7)},
        {"a long value of no world pair", withLongValue(-1, 0, std::string(70, 'w'))},
        {"a long value of an unknown owner", withLongValue(-3, 0, std::string(70, 'w'))},
        {"a long value that fits its field", withLongValue(0, 0, std::string(63, 'w'))},
        {"a long WAD name that fits its field", withLongValue(-2, 0, std::string(127, 'w'))},
        {"a long value too long for any value", withLongValue(0, 0, std::string(1024, 'w'))},
        {"a long value holding a NUL", withLongValue(0, 0, std::string(70, 'w') + std::string(1, '\0'))},
        {"a pair given two long values",
         [&] {
             MapRecord record = Fixture();
             record.longValues = {{0, 0, std::string(70, 'a')}, {0, 0, std::string(70, 'b')}};
             return fixture::Encode(record).data;
         }()},
    };
    const std::string path = Path("long.vsp");
    for (const auto& c : cases) {
        testsupport::WriteWholeFile(path, c.bytes);
        Result result;
        Map* map = Load(path, result);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(map->entityCount, 0) << c.name;
        EXPECT_EQ(map->objectCount, 0) << c.name;
        EXPECT_EQ(map->objects, nullptr) << c.name;
        EXPECT_TRUE(map->worldPairs.empty()) << c.name;
        EXPECT_EQ(MessagesOf(result), kDamaged) << c.name;
        delete map;
        // The file itself is left as it was.
        EXPECT_EQ(Difference(testsupport::ReadWholeFile(path), c.bytes), "same") << c.name;
    }
}

// A pipe or a device in the target's place is not a map file to replace:
// renaming over it would swap the special file for a plain one, and writing
// into a pipe waits for a reader that may never come.
TEST_F(MapFileTest, SaveRefusesATargetThatIsNotAPlainFile) {
    const std::string pipe = Path("pipe.vsp");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const std::string link = Path("to-pipe.vsp");
    ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
    Map map(pipe.c_str());
    for (const std::string& target : {pipe, link}) {
        const Result saved = SaveMap(&map, target.c_str());
        EXPECT_FALSE(saved.ok()) << target;
        EXPECT_EQ(MessagesOf(saved), kNotSaved) << target;
    }
    struct stat info {};
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(testsupport::FolderEntries(folder.path()).size(),
              3u);  // the WAD, the pipe and the link: no temporary files
}

TEST_F(MapFileTest, AnImageIsTheSaveOfTheMapAsItIsAndChangesNothing) {
    const std::string path = Path("fixture.vsp");
    testsupport::WriteWholeFile(path, fixture::Encode(Fixture()).data);
    Result result;
    Map* map = Load(path, result);
    ASSERT_TRUE(result.ok());
    const std::string before = testsupport::MapFingerprint(*map);
    const int32_t lightIdentifier = map->entities->identifier;

    // What a save writes, but with the values it would snap left as they are.
    MapRecord unsnapped = FixtureAsSaved();
    unsnapped.solids[3].vertices[0] = {1.5f, 2.5f, -0.4f, 0};
    unsnapped.solids[3].faces[0].soffs = 0.03f;
    const std::vector<unsigned char> image = MapFileImage(*map);
    EXPECT_EQ(Difference(std::string(image.begin(), image.end()), fixture::Encode(unsnapped).data), "same");
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    EXPECT_STREQ(map->entities->values[1], "10.7 20 -30") << "the origin pair is written, not rewritten";
    EXPECT_EQ(map->entities->identifier, lightIdentifier);

    // Once a save has snapped the map, its image is the very file written.
    const std::string saved = Path("saved.vsp");
    ASSERT_TRUE(SaveMap(map, saved.c_str()).ok());
    const std::vector<unsigned char> after = MapFileImage(*map);
    EXPECT_EQ(Difference(std::string(after.begin(), after.end()), testsupport::ReadWholeFile(saved)), "same");
    delete map;

    Map empty("empty.vsp");
    EXPECT_EQ(MapFileImage(empty), std::vector<unsigned char>(140, 0));
}

TEST_F(MapFileTest, ACopyReadElsewhereKeepsTheMapsNameAndFindsItsWadFromThere) {
    // The WAD is named relative to the map: it lies beside the map, not beside the copy.
    testsupport::WriteWholeFile(Path("copy.wad"), fixture::EncodeWad({{"vsp_copied", 16}}));
    MapRecord record;
    record.wad = "copy.wad";
    SolidRecord solid = fixture::Tetrahedron(0, 0, 0, 64);
    for (FaceRecord& face : solid.faces) face.texture = "vsp_copied";
    record.solids = {solid};
    testsupport::TemporaryFolder elsewhere("elsewhere");
    const std::string copy = elsewhere.File("autosave.vsp");
    testsupport::WriteWholeFile(copy, fixture::Encode(record).data);

    Map map(Path("map.vsp").c_str());
    ASSERT_TRUE(LoadMapFrom(&map, copy.c_str()).ok());
    EXPECT_EQ(std::string(map.name), Path("map.vsp"));
    ASSERT_EQ(map.objectCount, 1);
    const Texture* texture = map.objects->faces[0].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->fromWad, 1);
    EXPECT_EQ(texture->placeholder, 0);

    // A copy that is not there fails as an open does, and names the copy nowhere.
    Map missing(Path("map.vsp").c_str());
    EXPECT_EQ(MessagesOf(LoadMapFrom(&missing, elsewhere.File("none.vsp").c_str())),
              Messages{"LoadMap: Couldn't open map file"});
}
