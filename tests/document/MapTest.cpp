// The map document: list order and counts, selection sets in step with the
// flags, centres, statistics, entity deletion and the Map Information lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/BSP.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"

namespace {

// A bare solid with the given vertex and face counts and a set centre.
MapObject* MakeSolid(int32_t vertexCount, int32_t faceCount, Vec3 centre = {}) {
    auto* object = new MapObject;
    object->vertexCount = vertexCount;
    object->vertices = new Vertex[vertexCount];
    for (int32_t i = 0; i < vertexCount; ++i) object->vertices[i].selected = 1;
    object->faceCount = faceCount;
    object->faces = new Face[faceCount];
    object->centre.x = centre.x;
    object->centre.y = centre.y;
    object->centre.z = centre.z;
    return object;
}

std::vector<MapObject*> WalkObjects(const Map& map) {
    std::vector<MapObject*> walk;
    // Only the next links are followed, so a broken prev link goes unseen here; the tests check
    // prev on its own after a deletion.
    for (MapObject* object = map.objects; object; object = object->next) walk.push_back(object);
    return walk;
}

}  // namespace

TEST(Map, NewMapIsEmptyAndKeepsItsName) {
    Map map("/maps/start.vsp");
    EXPECT_STREQ(map.name, "/maps/start.vsp");
    EXPECT_EQ(map.objectCount, 0);
    EXPECT_EQ(map.entityCount, 0);
    EXPECT_EQ(map.wadName[0], 0);
    EXPECT_EQ(map.bspTree, nullptr);

    // A name holds any path the system opens: 4,095 characters.
    const std::string longName(5000, 'n');
    Map longMap(longName.c_str());
    EXPECT_EQ(std::string(longMap.name), longName.substr(0, 4095));
}

// Three solids with different counts go in as a, b, c and are found as c, b, a. The deletions then
// take out a middle node and the head, the two cases that relink the list differently, before the
// rest goes in one call.
TEST(Map, ObjectsRunNewestFirstAndDeleteKeepsCountAndLinks) {
    Map map("m");
    MapObject* a = MakeSolid(8, 6);
    MapObject* b = MakeSolid(4, 4);
    MapObject* c = MakeSolid(3, 2);
    map.AddObject(a);
    map.AddObject(b);
    map.AddObject(c);
    EXPECT_EQ(WalkObjects(map), (std::vector<MapObject*>{c, b, a}));
    EXPECT_EQ(map.objectCount, 3);
    EXPECT_EQ(a->map, &map);
    for (int i = 0; i < a->vertexCount; ++i) EXPECT_EQ(a->vertices[i].selected, 0);
    // 8 + 4 + 3 vertices make 15, and 6 + 4 + 2 faces make 12.
    EXPECT_EQ(map.CountVertices(), 15);
    EXPECT_EQ(map.CountFaces(), 12);

    b->hidden = 1;
    // Hiding b takes its 4 faces out of the visible count, 12 - 4 = 8, though b stays in the list.
    EXPECT_EQ(map.CountVisibleFaces(), 8);

    map.DeleteObject(b);  // middle
    EXPECT_EQ(WalkObjects(map), (std::vector<MapObject*>{c, a}));
    // With b gone, a must point back to c; a stale prev would lead into the deleted solid.
    EXPECT_EQ(a->prev, c);
    map.DeleteObject(c);  // head
    EXPECT_EQ(WalkObjects(map), (std::vector<MapObject*>{a}));
    EXPECT_EQ(a->prev, nullptr);
    EXPECT_EQ(map.objectCount, 1);

    // A second solid joins a, so that DeleteAllObjects has to step from one node to another while
    // deleting.
    map.AddObject(MakeSolid(1, 1));
    map.DeleteAllObjects();
    EXPECT_EQ(map.objectCount, 0);
    EXPECT_EQ(map.objects, nullptr);
    EXPECT_EQ(map.CountVertices(), 0);
}

TEST(Map, DeletingAnOwnedSolidTakesItOutOfItsEntity) {
    Map map("m");
    auto* door = new Entity;
    map.AddEntity(door);
    MapObject* solid = MakeSolid(3, 1);
    MapObject* other = MakeSolid(3, 1);
    map.AddObject(solid);
    map.AddObject(other);
    // Membership is recorded twice: the solid points to its entity, and the entity's brush list
    // holds the solid. The test sets both, and DeleteObject has to undo the list side, or the door
    // would keep a pointer to a deleted solid.
    solid->entity = door;
    other->entity = door;
    door->AddBrush(solid);
    door->AddBrush(other);
    map.DeleteObject(solid);
    // An assertion that stops the test, because the next line reads through the head of the brush
    // list.
    ASSERT_EQ(door->brushCount, 1);
    EXPECT_EQ(door->brushes->object, other);
}

TEST(Map, DeletingAnEntityLeavesItsBrushesAsWorldSolids) {
    Map map("m");
    auto* first = new Entity;
    auto* door = new Entity;
    auto* last = new Entity;
    // Entities also run newest first, so the list is last, door, first and the deletion below
    // takes the middle one.
    map.AddEntity(first);
    map.AddEntity(door);
    map.AddEntity(last);
    MapObject* solid = MakeSolid(3, 1);
    map.AddObject(solid);
    solid->entity = door;
    // Any colour other than 1 would do: it makes the return to 1 visible once the entity is gone.
    solid->colour = 5;
    door->AddBrush(solid);

    map.DeleteEntity(door);
    EXPECT_EQ(map.entityCount, 2);
    EXPECT_EQ(map.entities, last);
    EXPECT_EQ(last->next, first);
    EXPECT_EQ(first->prev, last);
    // Deleting the entity drops only its hold on the solid, which stays in the map's object list
    // with a null entity pointer.
    EXPECT_EQ(map.objectCount, 1);
    EXPECT_EQ(solid->entity, nullptr);
    EXPECT_EQ(solid->colour, 1);

    map.DeleteAllEntities();
    EXPECT_EQ(map.entityCount, 0);
    EXPECT_EQ(map.entities, nullptr);
}

TEST(Map, FindEntityByIdTakesTheFirstFromTheHead) {
    Map map("m");
    // An empty list gives null even for identifier 0.
    EXPECT_EQ(map.FindEntityById(0), nullptr);
    auto* older = new Entity;
    auto* newer = new Entity;
    older->identifier = 4;
    newer->identifier = 4;
    map.AddEntity(older);
    map.AddEntity(newer);
    // Both entities carry identifier 4; the one added last stands at the head and is found first.
    EXPECT_EQ(map.FindEntityById(4), newer);
    EXPECT_EQ(map.FindEntityById(5), nullptr);
}

TEST(Map, ObjectSelectionKeepsFlagsCountAndColourInStep) {
    Map map("m");
    MapObject* a = MakeSolid(3, 1, {0, 0, 0});
    MapObject* b = MakeSolid(3, 1, {10, 20, 30});
    map.AddObject(a);
    map.AddObject(b);
    // A colour other than 1 shows that SelectObject changes it.
    a->colour = 7;

    map.SelectObject(a);
    map.SelectObject(b);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(a->colour, 1);
    EXPECT_EQ(map.objectSelectionCount, 2);
    EXPECT_EQ(map.objectSelection->object, b);
    // The centre lies halfway between (0, 0, 0) and (10, 20, 30), which is (5, 10, 15).
    Vec3 centre = map.ObjectSelectionCentre();
    EXPECT_EQ(centre.x, 5.0f);
    EXPECT_EQ(centre.y, 10.0f);
    EXPECT_EQ(centre.z, 15.0f);

    map.DeselectObject(a);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(map.objectSelectionCount, 1);
    map.DeselectObject(a);  // no longer in the set
    EXPECT_EQ(map.objectSelectionCount, 1);

    // The set holds two objects again, so the clear must reset the flag of each and not just of
    // the head.
    map.SelectObject(a);
    map.ClearObjectSelection();
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 0);
    EXPECT_EQ(map.objectSelectionCount, 0);
    EXPECT_EQ(map.objectSelection, nullptr);
    // An empty set gives the origin; a mean taken over zero objects would have no value.
    centre = map.ObjectSelectionCentre();
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_EQ(centre.z, 0.0f);
}

TEST(Map, VertexEntityAndFaceSelectionsKeepFlagsInStep) {
    Map map("m");
    MapObject* solid = MakeSolid(3, 2);
    map.AddObject(solid);
    solid->vertices[0] = {2, 4, 6, 0};
    solid->vertices[2] = {4, 8, 10, 0};
    map.SelectVertex(&solid->vertices[0], solid);
    map.SelectVertex(&solid->vertices[2], solid);
    EXPECT_EQ(solid->vertices[0].selected, 1);
    ASSERT_NE(map.vertexSelection, nullptr);
    EXPECT_EQ(map.vertexSelection->vertex, &solid->vertices[2]);
    EXPECT_EQ(map.vertexSelection->object, solid);
    Vec3 centre = map.VertexSelectionCentre();
    EXPECT_EQ(centre.x, 3.0f);
    EXPECT_EQ(centre.y, 6.0f);
    EXPECT_EQ(centre.z, 8.0f);
    map.DeselectVertex(&solid->vertices[0]);
    EXPECT_EQ(solid->vertices[0].selected, 0);
    EXPECT_EQ(map.vertexSelection->next, nullptr);
    map.ClearVertexSelection();
    EXPECT_EQ(solid->vertices[2].selected, 0);
    EXPECT_EQ(map.vertexSelection, nullptr);
    EXPECT_EQ(map.VertexSelectionCentre().x, 0.0f);

    auto* entity = new Entity;
    map.AddEntity(entity);
    map.SelectEntity(entity);
    EXPECT_EQ(entity->selected, 1);
    map.DeselectEntity(entity);
    EXPECT_EQ(entity->selected, 0);
    EXPECT_EQ(map.entitySelection, nullptr);
    map.SelectEntity(entity);
    map.ClearEntitySelection();
    EXPECT_EQ(entity->selected, 0);

    map.SelectFace(&solid->faces[0]);
    map.SelectFace(&solid->faces[1]);
    EXPECT_EQ(solid->faces[1].selected, 1);
    map.DeselectFace(&solid->faces[0]);
    EXPECT_EQ(solid->faces[0].selected, 0);
    EXPECT_EQ(map.faceSelection->face, &solid->faces[1]);
    map.ClearFaceSelection();
    EXPECT_EQ(solid->faces[1].selected, 0);
    EXPECT_EQ(map.faceSelection, nullptr);
}

TEST(Map, DestroyingASelectedMapFreesEverything) {
    // Runs under the sanitizers: every node, entity and solid goes exactly once.
    auto* map = new Map("m");
    auto* door = new Entity;
    map->AddEntity(door);
    MapObject* solid = MakeSolid(3, 1);
    map->AddObject(solid);
    solid->entity = door;
    door->AddBrush(solid);
    map->SelectObject(solid);
    map->SelectEntity(door);
    map->SelectFace(&solid->faces[0]);
    map->SelectVertex(&solid->vertices[1], solid);
    delete map;
}

TEST(Map, BuildingTheTreeAgainReplacesIt) {
    Map map("bsp.vsp");
    map.AddObject(new MapObject(kPrimitiveCube));
    BuildBSP(map);
    ASSERT_NE(map.bspTree, nullptr);
    EXPECT_EQ(MeasureBSPTree(map.bspTree).nodes, 6);
    auto* second = new MapObject(kPrimitiveCube);
    // The move is along x only, so the second cube's four y and z faces stay in planes of the
    // first. Only its two x faces add nodes: 6 + 2 = 8.
    second->Move(256, 0, 0);
    map.AddObject(second);
    BuildBSP(map);
    EXPECT_EQ(MeasureBSPTree(map.bspTree).nodes, 8);
}

class MapInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        testsupport::OpenTestMainWindow();
    }
    void TearDown() override {
        // The main window handle is global, so it is cleared here to keep a later test from using
        // this window as an owner.
        SetMainWindow(0);
        platform::headless::Reset();
    }
};

TEST_F(MapInfoTest, LinesAreFormattedWithTheirSpacing) {
    Map map("C:/maps/e1m1.vsp");
    map.AddObject(MakeSolid(8, 6));
    map.AddObject(MakeSolid(4, 4));
    const auto lines = MapInfoLines(map);
    EXPECT_EQ(lines[0], "NumObjects : 2");
    EXPECT_EQ(lines[1], "NumVertices: 12");
    EXPECT_EQ(lines[2], "NumFaces   : 10");
    EXPECT_EQ(lines[3], "Map Name   : C:/maps/e1m1.vsp");
}
