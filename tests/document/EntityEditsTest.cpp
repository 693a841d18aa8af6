// Entity authoring in the document: the pair edits of an entity and of the
// world with what they refuse, the classname and origin they interpret,
// placing a point entity, tying solids to a brush entity and giving them
// back, and each edit as one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AuthoringDefinitions.h"
#include "BrushEntity.h"
#include "MapFileFixture.h"
#include "MapFingerprint.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/EntityDefinitions.h"
#include "document/EntityEdits.h"
#include "document/FaceTextureLookup.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

using testsupport::MapFingerprint;

namespace {

class EntityEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        map = std::make_unique<Map>("edits.vsp");
        light = AddPointEntity("light", "0 0 0");
        light->AddPair("light", "300");
    }

    Entity* AddPointEntity(const char* classname, const char* origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", classname);
        entity->AddPair("origin", origin);
        entity->map = map.get();
        map->AddEntity(entity);
        return entity;
    }

    MapObject* AddCube(float x) {
        auto* cube = new MapObject(kPrimitiveCube);
        cube->Move(x, 0, 0);
        map->AddObject(cube);
        return cube;
    }

    std::vector<KeyValue> Pairs(const Entity* entity) const { return ListPairs(*map, entity); }
    int32_t Steps() const { return GetHistoryStatistics(*map).undoSteps; }

    testsupport::ScopedAuthoringDefinitions definitions;
    std::unique_ptr<Map> map;
    Entity* light = nullptr;
};

TEST_F(EntityEditsTest, RefusedEditsChangeNothingAndSayWhy) {
    const std::string longest(kMaxEntityValueLength, 'v');
    struct Case {
        const char* what;
        std::string (*edit)(Map&, Entity*, const std::string&);
        std::string argument;
        const char* message;  // a part of the refusal
    };
    const Case cases[] = {
        {"value one past the limit", [](Map& m, Entity* e, const std::string& v) { return SetPairValue(m, e, 2, v); },
         longest + "v", "holds at most"},
        {"value of 1,024 characters", [](Map& m, Entity* e, const std::string& v) { return SetPairValue(m, e, 2, v); },
         std::string(1024, 'x'), "this one has 1024"},
        {"double quote", [](Map& m, Entity* e, const std::string& v) { return SetPairValue(m, e, 2, v); }, "say \"hi\"",
         "double quotes"},
        {"line break", [](Map& m, Entity* e, const std::string& v) { return SetPairValue(m, e, 2, v); }, "a\nb",
         "control characters"},
        {"empty classname", [](Map& m, Entity* e, const std::string& v) { return SetPairValue(m, e, 0, v); }, "",
         "classname cannot be empty"},
        {"origin of two numbers", [](Map& m, Entity* e, const std::string& v) { return SetPairValue(m, e, 1, v); },
         "1 2", "three numbers"},
        {"origin of words", [](Map& m, Entity* e, const std::string& v) { return SetPairValue(m, e, 1, v); }, "a b c",
         "three numbers"},
        {"pair past the end", [](Map& m, Entity* e, const std::string& v) { return SetPairValue(m, e, 3, v); }, "1",
         "no pair 4"},
        {"empty key", [](Map& m, Entity* e, const std::string& k) { return RenamePairKey(m, e, 2, k); }, "",
         "cannot be empty"},
        {"key with a blank", [](Map& m, Entity* e, const std::string& k) { return RenamePairKey(m, e, 2, k); },
         "my key", "blanks"},
        {"key of 64 characters", [](Map& m, Entity* e, const std::string& k) { return RenamePairKey(m, e, 2, k); },
         std::string(64, 'k'), "at most 63"},
        {"renamed to origin with a number",
         [](Map& m, Entity* e, const std::string& k) { return RenamePairKey(m, e, 2, k); }, "origin", "three numbers"},
        {"classname renamed away", [](Map& m, Entity* e, const std::string& k) { return RenamePairKey(m, e, 0, k); },
         "kind", "keeps its classname"},
        {"classname deleted", [](Map& m, Entity* e, const std::string&) { return DeletePair(m, e, 0); }, "",
         "keeps its classname"},
        {"origin deleted", [](Map& m, Entity* e, const std::string&) { return DeletePair(m, e, 1); }, "",
         "keeps its origin"},
        {"unset of a key it lacks", [](Map& m, Entity* e, const std::string& k) { return UnsetKey(m, e, k); }, "target",
         "no pair with the key \"target\""},
    };
    const std::string before = MapFingerprint(*map);
    for (const Case& c : cases) {
        const std::string problem = c.edit(*map, light, c.argument);
        EXPECT_NE(problem.find(c.message), std::string::npos) << c.what << ": " << problem;
        EXPECT_EQ(MapFingerprint(*map), before) << c.what;
    }
    EXPECT_FALSE(CanUndo(*map));

    // The longest value that fits is taken whole.
    EXPECT_EQ(SetPairValue(*map, light, 2, longest), "");
    EXPECT_EQ(std::string(light->values[2]), longest);
}

TEST_F(EntityEditsTest, AClassnameChangeGivesTheClassAndItsColour) {
    EXPECT_EQ(light->colour, 255);
    ASSERT_EQ(SetPairValue(*map, light, 0, "monster_ogre"), "");
    EXPECT_STREQ(light->classname, "monster_ogre");
    EXPECT_EQ(light->colour, NearestMarkerColour(255, 0, 0));

    // The entity class list's colour wins over the definition's.
    std::vector<EntityClass> list(1);
    std::strcpy(list[0].name, "info_null");
    list[0].colour = 77;
    SetEntityClasses(std::move(list));
    ASSERT_EQ(SetKeyValue(*map, light, "classname", "info_null"), "");
    EXPECT_EQ(light->colour, 77);
    ASSERT_EQ(SetKeyValue(*map, light, "classname", "no_such_class"), "");
    EXPECT_EQ(light->colour, 255);

    ASSERT_TRUE(Undo(*map));
    ASSERT_TRUE(Undo(*map));
    ASSERT_TRUE(Undo(*map));
    EXPECT_STREQ(light->classname, "light");
    EXPECT_EQ(light->colour, 255);
}

TEST_F(EntityEditsTest, AnOriginChangeMovesTheEntityAndUndoPutsItBack) {
    const std::string before = MapFingerprint(*map);
    ASSERT_EQ(SetPairValue(*map, light, 1, "16 -32 8.5"), "");
    EXPECT_EQ(light->origin.x, 16.0f);
    EXPECT_EQ(light->origin.y, -32.0f);
    EXPECT_EQ(light->origin.z, 8.5f);
    const std::string after = MapFingerprint(*map);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), before);
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(MapFingerprint(*map), after);
}

TEST_F(EntityEditsTest, SetReplacesTheFirstPairOrAppendsAndUnsetRemovesEveryOne) {
    light->AddPair("target", "t1");
    light->AddPair("target", "t2");
    ASSERT_EQ(SetKeyValue(*map, light, "target", "door"), "");
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(SetKeyValue(*map, light, "wait", "2"), "");
    const std::vector<KeyValue> expected = {
        {"classname", "light"}, {"origin", "0 0 0"}, {"light", "300"},
        {"target", "door"},     {"target", "t2"},    {"wait", "2"},
    };
    EXPECT_EQ(Pairs(light), expected);
    // The same value again is no step.
    ASSERT_EQ(SetKeyValue(*map, light, "wait", "2"), "");
    EXPECT_EQ(Steps(), 2);
    // "classname" and "origin" are found in any case, as the model reads them.
    ASSERT_EQ(SetKeyValue(*map, light, "ORIGIN", "8 8 8"), "");
    EXPECT_EQ(Pairs(light)[1].value, "8 8 8");
    EXPECT_EQ(light->origin.x, 8.0f);

    ASSERT_EQ(UnsetKey(*map, light, "target"), "");
    EXPECT_EQ(Pairs(light).size(), 4u);
    EXPECT_EQ(Steps(), 4);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(Pairs(light).size(), 6u);
}

TEST_F(EntityEditsTest, TheWorldsPairsKeepTheWadFirstAndUndo) {
    CopyString(map->wadName, "gfx/base.wad", kWadNameSize);
    map->worldPairs = {{"message", "The Slipgate"}};
    const std::string start = MapFingerprint(*map);
    EXPECT_EQ(Pairs(nullptr), (std::vector<KeyValue>{{"wad", "gfx/base.wad"}, {"message", "The Slipgate"}}));

    ASSERT_EQ(SetKeyValue(*map, nullptr, "sounds", "4"), "");
    ASSERT_EQ(SetPairValue(*map, nullptr, 0, "a.wad;b.wad"), "");
    EXPECT_STREQ(map->wadName, "a.wad;b.wad");
    ASSERT_EQ(RenamePairKey(*map, nullptr, 1, "netname"), "");
    EXPECT_EQ(map->worldPairs,
              (std::vector<std::pair<std::string, std::string>>{{"netname", "The Slipgate"}, {"sounds", "4"}}));

    struct Refusal {
        std::string problem;
        const char* message;
    };
    const std::string before = MapFingerprint(*map);
    const Refusal refusals[] = {
        {SetKeyValue(*map, nullptr, "classname", "func_wall"), "always worldspawn"},
        {RenamePairKey(*map, nullptr, 1, "wad"), "one wad pair"},
        {SetPairValue(*map, nullptr, 0, std::string(kWadNameSize, 'w')), "at most 1023"},
    };
    for (const Refusal& refusal : refusals)
        EXPECT_NE(refusal.problem.find(refusal.message), std::string::npos) << refusal.problem;
    EXPECT_EQ(MapFingerprint(*map), before);

    // Deleting the wad pair leaves the map without WADs; setting it again
    // brings it back first.
    ASSERT_EQ(DeletePair(*map, nullptr, 0), "");
    EXPECT_STREQ(map->wadName, "");
    EXPECT_EQ(Pairs(nullptr).front().key, "netname");
    ASSERT_EQ(SetKeyValue(*map, nullptr, "wad", std::string(kWadNameSize - 1, 'w')), "");
    EXPECT_EQ(Pairs(nullptr).front().key, "wad");

    // Each was a step of its own, the world alone.
    EXPECT_EQ(Steps(), 5);
    while (Undo(*map)) {}
    EXPECT_EQ(MapFingerprint(*map), start);
    while (Redo(*map)) {}
    EXPECT_EQ(map->worldPairs.size(), 2u);
    EXPECT_EQ(std::strlen(map->wadName), static_cast<size_t>(kWadNameSize - 1));
}

TEST_F(EntityEditsTest, ANewWadListGivesTheFacesItsTexturesAndUndoTheOldOnes) {
    testsupport::TemporaryFolder folder{"wad-change"};
    const std::string wad = folder.File("walls.wad");
    testsupport::WriteWholeFile(wad, fixture::EncodeWad({{"qa_lookup_wall", 16}}));
    MapObject* cube = AddCube(0);
    TextureLibrary& library = GlobalTextureLibrary();
    // Read without the WAD: the faces keep their names over the default texture.
    for (int32_t j = 0; j < cube->faceCount; ++j)
        cube->faces[j].texture = library.PlaceholderTexture(j == 0 ? "qa_lookup_elsewhere" : "qa_lookup_wall");
    Texture* const placeholder = cube->faces[1].texture;

    const std::string list = folder.File("gone.wad") + ";" + wad;
    ASSERT_EQ(SetKeyValue(*map, nullptr, "wad", list), "");
    EXPECT_STREQ(map->wadName, list.c_str());
    for (int32_t j = 1; j < cube->faceCount; ++j) {
        ASSERT_NE(cube->faces[j].texture, nullptr);
        EXPECT_STREQ(cube->faces[j].texture->name, "qa_lookup_wall");
        EXPECT_EQ(cube->faces[j].texture->placeholder, 0) << "face " << j;
    }
    // A name the new list does not hold keeps its name over the default.
    EXPECT_STREQ(cube->faces[0].texture->name, "qa_lookup_elsewhere");
    EXPECT_EQ(cube->faces[0].texture->placeholder, 1);
    // The notice of the list's WADs that are not there, as a reader gives it.
    EXPECT_NE(LookUpFaceTexturesAgain(*map).find("gone.wad"), std::string::npos);

    // One step: undo gives back the old list with the old textures.
    ASSERT_TRUE(Undo(*map));
    EXPECT_STREQ(map->wadName, "");
    EXPECT_EQ(cube->faces[1].texture, placeholder);
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(cube->faces[1].texture->placeholder, 0);
    // Another pair of the world leaves the faces alone.
    Texture* const wall = cube->faces[1].texture;
    ASSERT_EQ(SetKeyValue(*map, nullptr, "message", "the lookup"), "");
    EXPECT_EQ(cube->faces[1].texture, wall);
}

TEST_F(EntityEditsTest, APlacedEntityHasItsDefaultsAndIsTheSelection) {
    MapObject* cube = AddCube(0);
    map->SelectObject(cube);
    std::string error;
    Entity* placed = PlacePointEntity(*map, "light", {16.0f, 32.0f, 48.5f}, error);
    ASSERT_NE(placed, nullptr) << error;
    EXPECT_EQ(Pairs(placed), (std::vector<KeyValue>{
                                 {"classname", "light"}, {"origin", "16 32 48.5"}, {"light", "300"}, {"style", "0"}}));
    EXPECT_STREQ(placed->classname, "light");
    EXPECT_EQ(placed->origin.z, 48.5f);
    EXPECT_EQ(placed->noOrigin, 0);
    EXPECT_EQ(placed->colour, NearestMarkerColour(255, 255, 0));
    EXPECT_EQ(placed->map, map.get());
    ASSERT_NE(map->entitySelection, nullptr);
    EXPECT_EQ(map->entitySelection->entity, placed);
    EXPECT_EQ(map->entitySelection->next, nullptr);
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(Steps(), 1);

    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(map->entityCount, 1);
    EXPECT_EQ(map->objectSelection->object, cube);
    ASSERT_TRUE(Redo(*map));
    ASSERT_EQ(map->entityCount, 2);
    EXPECT_EQ(map->entitySelection->entity->origin.y, 32.0f);

    // A class the definitions lack gets its classname and origin alone.
    Entity* own = PlacePointEntity(*map, "my_thing", {-8.0f, 0.0f, 0.25f}, error);
    ASSERT_NE(own, nullptr) << error;
    EXPECT_EQ(Pairs(own), (std::vector<KeyValue>{{"classname", "my_thing"}, {"origin", "-8 0 0.25"}}));
}

TEST_F(EntityEditsTest, PlacingIsRefusedForWhatNoEntityCouldBe) {
    struct Case {
        std::string className;
        Vec3 origin;
        const char* message;
    };
    const Case cases[] = {
        {"", {}, "needs a class"},
        {"func_door", {}, "brush entity class"},
        {"my light", {}, "blanks"},
        {std::string(64, 'c'), {}, "at most 63"},
        {"light", {200000.0f, 0.0f, 0.0f}, "beyond"},
        {"light", {0.0f, std::nanf(""), 0.0f}, "beyond"},
    };
    const std::string before = MapFingerprint(*map);
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(PlacePointEntity(*map, c.className, c.origin, error), nullptr) << c.className;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.className << ": " << error;
    }
    EXPECT_EQ(MapFingerprint(*map), before);
    EXPECT_FALSE(CanUndo(*map));
}

TEST_F(EntityEditsTest, TiedSolidsBecomeTheBrushesOfANewEntity) {
    MapObject* a = AddCube(0);
    MapObject* b = AddCube(256);
    MapObject* c = AddCube(512);
    // c belongs to a trigger that it alone makes: the trigger goes with it.
    Entity* trigger = testsupport::AddBrushEntity(*map, "trigger_once", {c});
    map->SelectObject(a);
    map->SelectObject(c);
    const std::string before = MapFingerprint(*map);

    std::string error;
    Entity* door = TieSelectionToEntity(*map, "func_door", error);
    ASSERT_NE(door, nullptr) << error;
    EXPECT_EQ(Pairs(door), (std::vector<KeyValue>{{"classname", "func_door"}}));
    EXPECT_EQ(door->brushEntity, 1);
    EXPECT_EQ(door->noOrigin, 1);
    EXPECT_EQ(door->brushCount, 2);
    EXPECT_EQ(a->entity, door);
    EXPECT_EQ(c->entity, door);
    EXPECT_EQ(b->entity, nullptr);
    // The brush list follows the map's list of solids.
    ASSERT_NE(door->brushes, nullptr);
    EXPECT_EQ(door->brushes->object, c);
    EXPECT_EQ(door->brushes->next->object, a);
    for (const Entity* entity = map->entities; entity; entity = entity->next) EXPECT_NE(entity, trigger);
    EXPECT_EQ(map->entityCount, 2);
    ASSERT_NE(map->entitySelection, nullptr);
    EXPECT_EQ(map->entitySelection->entity, door);
    EXPECT_EQ(map->objectSelectionCount, 2);
    EXPECT_EQ(Steps(), 1);

    const std::string tied = MapFingerprint(*map);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), before);
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(MapFingerprint(*map), tied);
}

TEST_F(EntityEditsTest, TyingIsRefusedWithoutSolidsOrForAClassThatOwnsNone) {
    std::string error;
    EXPECT_EQ(TieSelectionToEntity(*map, "func_door", error), nullptr);
    EXPECT_EQ(error, "No solid is selected");
    map->SelectObject(AddCube(0));
    const std::string before = MapFingerprint(*map);
    const std::pair<const char*, const char*> cases[] = {{"light", "point entity class"},
                                                         {"worldspawn", "the world itself"},
                                                         {"WorldSpawn", "the world itself"},
                                                         {"", "needs a class"}};
    for (const auto& [className, message] : cases) {
        EXPECT_EQ(TieSelectionToEntity(*map, className, error), nullptr) << className;
        EXPECT_NE(error.find(message), std::string::npos) << className << ": " << error;
    }
    EXPECT_EQ(MapFingerprint(*map), before);
}

TEST_F(EntityEditsTest, MoveToWorldGivesSolidsBackAndRemovesEmptiedEntities) {
    MapObject* a = AddCube(0);
    MapObject* b = AddCube(256);
    MapObject* c = AddCube(512);
    Entity* door = testsupport::AddBrushEntity(*map, "func_door", {a, b});
    Entity* wall = testsupport::AddBrushEntity(*map, "func_wall", {c});
    EXPECT_EQ(MoveSelectionToWorld(*map), 0);
    EXPECT_FALSE(CanUndo(*map));

    // One of the door's two solids: the door stays with the other.
    map->SelectObject(a);
    EXPECT_EQ(MoveSelectionToWorld(*map), 1);
    EXPECT_EQ(a->entity, nullptr);
    EXPECT_EQ(door->brushCount, 1);
    EXPECT_EQ(map->entityCount, 3);

    // A selected brush entity gives all its solids back, and goes.
    map->ClearObjectSelection();
    map->SelectEntity(wall);
    EXPECT_EQ(MoveSelectionToWorld(*map), 1);
    EXPECT_EQ(c->entity, nullptr);
    EXPECT_EQ(map->entityCount, 2);
    EXPECT_EQ(map->entitySelection, nullptr);
    EXPECT_EQ(Steps(), 2);

    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(map->entityCount, 3);
    EXPECT_NE(c->entity, nullptr);
    EXPECT_STREQ(c->entity->classname, "func_wall");
}

TEST_F(EntityEditsTest, EditsOfTheSelectedEntitiesAreAllOrNothing) {
    Entity* other = AddPointEntity("info_null", "64 0 0");
    MapObject* cube = AddCube(0);
    Entity* door = testsupport::AddBrushEntity(*map, "func_door", {cube});
    EXPECT_EQ(SetKeyOnSelectedEntities(*map, "target", "t"), "No entity is selected");
    map->SelectEntity(light);
    map->SelectEntity(door);
    map->SelectEntity(other);

    ASSERT_EQ(SetKeyOnSelectedEntities(*map, "targetname", "t1"), "");
    for (const Entity* entity : {light, door, other}) EXPECT_EQ(Pairs(entity).back(), (KeyValue{"targetname", "t1"}));
    EXPECT_EQ(Steps(), 1);

    // The light keeps its origin, so the door keeps its pairs too.
    const std::string before = MapFingerprint(*map);
    const std::string problem = UnsetKeyOnSelectedEntities(*map, "origin");
    EXPECT_NE(problem.find("keeps its origin"), std::string::npos) << problem;
    EXPECT_EQ(MapFingerprint(*map), before);
    EXPECT_NE(SetKeyOnSelectedEntities(*map, "message", std::string(1024, 'm')), "");
    EXPECT_EQ(MapFingerprint(*map), before);

    ASSERT_EQ(UnsetKeyOnSelectedEntities(*map, "targetname"), "");
    EXPECT_EQ(Steps(), 2);
}

TEST_F(EntityEditsTest, SpawnflagsAreTheFirstPairsWholeNumber) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"5", 5}, {"5.9", 5}, {" 768", 768}, {"abc", 0}, {"-3", 0}, {"1e12", 0}, {"", 0},
    };
    for (const auto& [value, flags] : cases) {
        ASSERT_EQ(SetKeyValue(*map, light, "spawnflags", value), "") << value;
        EXPECT_EQ(EntitySpawnflags(*light), flags) << value;
    }
    ASSERT_EQ(SetKeyValue(*map, light, "spawnflags", "5"), "");
    ASSERT_EQ(SetSpawnflag(*map, *light, 2, true), "");
    ASSERT_EQ(SetSpawnflag(*map, *light, 1, false), "");
    EXPECT_EQ(Pairs(light).back(), (KeyValue{"spawnflags", "6"}));
}

TEST(EntitySerial, EveryEntityHasItsOwn) {
    Entity first;
    Entity copy(first);
    const char* keys[] = {"classname"};
    const char* values[] = {"light"};
    Entity parsed(keys, values, 1, 0);
    EXPECT_NE(first.serial, copy.serial);
    EXPECT_NE(copy.serial, parsed.serial);
    EXPECT_NE(first.serial, parsed.serial);
}

TEST(OriginText, WritesWholeNumbersPlainlyAndOthersShortestExact) {
    EXPECT_EQ(OriginText({16.0f, -32.0f, 0.0f}), "16 -32 0");
    EXPECT_EQ(OriginText({0.1f, -0.5f, 131072.0f}), "0.1 -0.5 131072");
}

}  // namespace
