// Selection changes on the document: click toggles, the end of a rubber band,
// and the selections scripts make (all, by class, by owner, by box), which
// replace the selection and never take hidden items or brush entities.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "BrushEntity.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "geometry/MapObject.h"

namespace {

class SelectionTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        map = std::make_unique<Map>("select.vsp");
        // Two world cubes, a door owning a third, two lights, a player start
        // and an entity without an origin.
        world1 = AddCube({0, 0, 0});
        world2 = AddCube({512, 0, 0});
        panel = AddCube({0, 512, 0});
        door = testsupport::AddBrushEntity(*map, "func_door", {panel});
        light1 = AddEntity("light", "16 16 16");
        light2 = AddEntity("LIGHT", "600 0 0");
        start = AddEntity("info_player_start", "-32 0 24");
        auto* bare = new Entity;
        bare->AddPair("classname", "light");  // no origin: no point
        map->AddEntity(bare);
    }

    MapObject* AddCube(Vec3 c) {
        auto* cube = new MapObject(kPrimitiveCube);
        cube->Move(c.x, c.y, c.z);
        map->AddObject(cube);
        return cube;
    }
    Entity* AddEntity(const char* classname, const char* origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", classname);
        entity->AddPair("origin", origin);
        map->AddEntity(entity);
        return entity;
    }

    std::vector<const MapObject*> SelectedSolids() const {
        std::vector<const MapObject*> list;
        for (const ObjectSelectionNode* node = map->objectSelection; node; node = node->next)
            list.push_back(node->object);
        return list;
    }
    std::vector<const Entity*> SelectedEntities() const {
        std::vector<const Entity*> list;
        for (const EntitySelectionNode* node = map->entitySelection; node; node = node->next)
            list.push_back(node->entity);
        return list;
    }

    std::unique_ptr<Map> map;
    MapObject *world1 = nullptr, *world2 = nullptr, *panel = nullptr;
    Entity *door = nullptr, *light1 = nullptr, *light2 = nullptr, *start = nullptr;
};

using Solids = std::vector<const MapObject*>;
using Entities = std::vector<const Entity*>;

}  // namespace

TEST_F(SelectionTest, AClickTogglesWhatItPicked) {
    ToggleObject(*map, world1);
    ToggleEntity(*map, light1);
    ToggleFace(*map, &world2->faces[3]);
    ToggleVertex(*map, &world1->vertices[2], world1);
    EXPECT_EQ(world1->selected, 1);
    EXPECT_EQ(light1->selected, 1);
    EXPECT_EQ(world2->faces[3].selected, 1);
    EXPECT_EQ(world1->vertices[2].selected, 1);
    ASSERT_NE(map->vertexSelection, nullptr);
    EXPECT_EQ(map->vertexSelection->object, world1);

    ToggleObject(*map, world1);
    ToggleEntity(*map, light1);
    ToggleFace(*map, &world2->faces[3]);
    ToggleVertex(*map, &world1->vertices[2], world1);
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(map->entitySelection, nullptr);
    EXPECT_EQ(map->faceSelection, nullptr);
    EXPECT_EQ(map->vertexSelection, nullptr);
    EXPECT_EQ(world1->vertices[2].selected, 0);
}

TEST_F(SelectionTest, APlainClickSelectsOnlyWhatItPickedAndMakesNoStep) {
    map->SelectObject(world2);
    map->SelectEntity(light2);
    map->SelectFace(&world2->faces[1]);
    map->SelectVertex(&world2->vertices[0], world2);
    EXPECT_EQ(SelectionSize(*map), 4);
    SelectOnly(*map, world1);
    EXPECT_EQ(SelectedSolids(), Solids{world1});
    EXPECT_EQ(SelectionSize(*map), 1);
    EXPECT_EQ(world2->selected, 0);
    EXPECT_EQ(world2->faces[1].selected, 0);
    EXPECT_EQ(world2->vertices[0].selected, 0);
    SelectOnly(*map, light1);
    EXPECT_EQ(SelectedEntities(), Entities{light1});
    EXPECT_EQ(SelectionSize(*map), 1);
    SelectOnly(*map, &world1->faces[2]);
    EXPECT_EQ(map->faceSelection->face, &world1->faces[2]);
    EXPECT_EQ(SelectionSize(*map), 1);
    SelectOnly(*map, static_cast<MapObject*>(nullptr));
    EXPECT_EQ(SelectionSize(*map), 0);
    // Selection changes alone leave nothing to undo.
    EXPECT_FALSE(CanUndo(*map));
}

TEST_F(SelectionTest, ABandTogglesWhatItEnclosedOrEmptiesItsSet) {
    map->SelectObject(world1);
    map->SelectVertex(&world1->vertices[0], world1);
    ToggleObjectsInBand(*map, {world1, world2});
    EXPECT_EQ(SelectedSolids(), (Solids{world2}));
    EXPECT_NE(map->vertexSelection, nullptr);  // a band that found solids leaves the vertices

    ToggleObjectsInBand(*map, {});
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(map->vertexSelection, nullptr);  // an empty band takes the vertices too

    ToggleEntitiesInBand(*map, {light1, start});
    ToggleEntitiesInBand(*map, {light1});
    EXPECT_EQ(SelectedEntities(), (Entities{start}));
    ToggleEntitiesInBand(*map, {});
    EXPECT_EQ(map->entitySelection, nullptr);

    ToggleFacesInBand(*map, {&world1->faces[0], &world1->faces[1]});
    EXPECT_EQ(world1->faces[1].selected, 1);
    ToggleFacesInBand(*map, {});
    EXPECT_EQ(map->faceSelection, nullptr);

    ToggleVerticesInBand(*map, {{&world2->vertices[1], world2}});
    ASSERT_NE(map->vertexSelection, nullptr);
    EXPECT_EQ(map->vertexSelection->vertex, &world2->vertices[1]);
    ToggleVerticesInBand(*map, {});
    EXPECT_EQ(map->vertexSelection, nullptr);
    EXPECT_FALSE(CanUndo(*map));  // selection alone is no step
}

TEST_F(SelectionTest, ScriptSelectionsReplaceTheSelection) {
    struct Case {
        const char* name;
        std::function<int32_t(Map&)> select;
        // In the order made, which is the selection's: the lists run newest
        // first, and each item selected goes to the head of its set.
        Solids solids;
        Entities entities;
    };
    const std::vector<Case> cases = {
        {"all", [](Map& m) { return SelectAll(m); }, {world1, world2, panel}, {light1, light2, start}},
        {"class light, any case", [](Map& m) { return SelectEntitiesOfClass(m, "light"); }, {}, {light1, light2}},
        {"class of a brush entity", [](Map& m) { return SelectEntitiesOfClass(m, "func_door"); }, {}, {}},
        {"class nobody has", [](Map& m) { return SelectEntitiesOfClass(m, "monster_army"); }, {}, {}},
        {"brushes of the door", [](Map& m) { return SelectBrushesOf(m, "FUNC_DOOR"); }, {panel}, {}},
        {"brushes of the world", [](Map& m) { return SelectBrushesOf(m, "worldspawn"); }, {world1, world2}, {}},
        {"brushes of a point class", [](Map& m) { return SelectBrushesOf(m, "light"); }, {}, {}},
        // The first cube spans -64..64; the first light and the player start are inside too.
        {"box",
         [](Map& m) {
             return SelectInBox(m, {-64, -64, -64}, {64, 64, 64});
         },
         {world1},
         {light1, start}},
        {"box, corners in any order",
         [](Map& m) {
             return SelectInBox(m, {64, 64, 64}, {-64, -64, -100});
         },
         {world1},
         {light1, start}},
        {"box one unit short",
         [](Map& m) {
             return SelectInBox(m, {-64, -64, -64}, {64, 64, 63});
         },
         {},
         {light1, start}},
        {"box around everything",
         [](Map& m) {
             return SelectInBox(m, {-1000, -1000, -1000}, {1000, 1000, 1000});
         },
         {world1, world2, panel},
         {light1, light2, start}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever was selected before goes.
        map->SelectObject(world2);
        map->SelectEntity(door);
        map->SelectFace(&world1->faces[0]);
        map->SelectVertex(&world2->vertices[0], world2);
        const int32_t count = c.select(*map);
        EXPECT_EQ(count, static_cast<int32_t>(c.solids.size() + c.entities.size()));
        EXPECT_EQ(SelectedSolids(), c.solids);
        EXPECT_EQ(SelectedEntities(), c.entities);
        EXPECT_EQ(map->faceSelection, nullptr);
        EXPECT_EQ(map->vertexSelection, nullptr);
    }
}

TEST_F(SelectionTest, HiddenItemsAreNeverSelected) {
    world1->hidden = 1;
    light1->hidden = 1;
    EXPECT_EQ(SelectAll(*map), 4);  // world2, panel, light2, start
    EXPECT_EQ(world1->selected, 0);
    EXPECT_EQ(light1->selected, 0);
    EXPECT_EQ(SelectEntitiesOfClass(*map, "light"), 1);
    EXPECT_EQ(SelectBrushesOf(*map, "worldspawn"), 1);
    EXPECT_EQ(SelectInBox(*map, {-64, -64, -64}, {64, 64, 64}), 1);  // the player start alone
    ClearSelection(*map);
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(map->entitySelection, nullptr);
}
