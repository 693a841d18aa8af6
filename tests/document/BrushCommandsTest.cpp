// The brush tools as map edits: what each takes from the selection, owners,
// hidden brushes, selections afterwards, refusals that change nothing, and
// one undo step each.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BrushEntity.h"
#include "MapFingerprint.h"
#include "document/BrushCommands.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

class BrushCommands : public testing::Test {
protected:
    BrushCommands() {
        std::strcpy(wall_.name, "wall");
        std::strcpy(cut_.name, "cut");
    }

    MapObject* AddBox(Vec3 a, Vec3 b, bool select = false) {
        MapObject* box = MakeBoxBrush(a, b, &wall_).release();
        map_.AddObject(box);
        if (select) map_.SelectObject(box);
        return box;
    }

    std::vector<MapObject*> Objects() const {
        std::vector<MapObject*> objects;
        for (MapObject* object = map_.objects; object; object = object->next) objects.push_back(object);
        return objects;
    }

    float TotalVolume() const {
        float sum = 0;
        for (MapObject* object : Objects()) sum += SolidVolume(SolidFromObject(*object));
        return sum;
    }

    // A refused command leaves the map as it was, with no step to undo.
    void ExpectRefused(const BrushEditResult& result, const std::string& before) {
        EXPECT_FALSE(result.changed);
        EXPECT_FALSE(result.refusal.empty());
        EXPECT_EQ(testsupport::MapFingerprint(map_), before);
        EXPECT_FALSE(CanUndo(map_));
    }

    // One undo step that undo takes back whole and redo brings again.
    void ExpectOneStep(const std::string& before) {
        const std::string after = testsupport::MapFingerprint(map_);
        ASSERT_TRUE(Undo(map_));
        EXPECT_EQ(testsupport::MapFingerprint(map_), before);
        EXPECT_FALSE(CanUndo(map_));
        ASSERT_TRUE(Redo(map_));
        EXPECT_EQ(testsupport::MapFingerprint(map_), after);
    }

    Texture wall_;
    Texture cut_;
    Map map_{"brushes"};
};

TEST_F(BrushCommands, ClipReplacesTheSelectedBrushesItCutsAndSelectsTheParts) {
    AddBox({-64, -64, -64}, {64, 64, 64}, true);
    MapObject* missed = AddBox({200, 0, 0}, {264, 64, 64}, true);
    MapObject* unselected = AddBox({-64, 100, -64}, {64, 164, 64});
    const std::string before = testsupport::MapFingerprint(map_);
    const BrushEditResult result = ClipSelection(map_, {{0, 1, 0}, 0}, ClipSide::Both, &cut_);
    ASSERT_TRUE(result) << result.refusal;
    const std::vector<MapObject*> objects = Objects();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(map_.objectSelectionCount, 3);
    EXPECT_TRUE(missed->selected);
    EXPECT_FALSE(unselected->selected);
    // The two halves at the head, as new solids are linked.
    EXPECT_EQ(objects[0]->faceCount, 6);
    EXPECT_EQ(objects[1]->faceCount, 6);
    EXPECT_NEAR(SolidVolume(SolidFromObject(*objects[0])), 1048576.0f, 1.0f);
    ExpectOneStep(before);
}

TEST_F(BrushCommands, ClipRefusesWhenNothingIsCut) {
    AddBox({-64, -64, -64}, {64, 64, 64}, true);
    const std::string before = testsupport::MapFingerprint(map_);
    ExpectRefused(ClipSelection(map_, {{1, 0, 0}, 64}, ClipSide::Front, nullptr), before);
    map_.ClearObjectSelection();
    const std::string none = testsupport::MapFingerprint(map_);
    ExpectRefused(ClipSelection(map_, {{1, 0, 0}, 0}, ClipSide::Front, nullptr), none);
}

TEST_F(BrushCommands, HiddenBrushesAreNeverChanged) {
    MapObject* hiddenSelected = AddBox({-64, -64, -64}, {64, 64, 64}, true);
    hiddenSelected->hidden = 1;
    const std::string before = testsupport::MapFingerprint(map_);
    ExpectRefused(ClipSelection(map_, {{1, 0, 0}, 0}, ClipSide::Both, nullptr), before);
    ExpectRefused(HollowSelection(map_, 8), before);
    ExpectRefused(SubtractSelection(map_), before);

    // A hidden brush in the carver's way is not carved.
    map_.ClearObjectSelection();
    hiddenSelected->hidden = 0;
    MapObject* hiddenTarget = AddBox({0, 0, 0}, {128, 128, 128});
    hiddenTarget->hidden = 1;
    AddBox({0, -128, 0}, {128, 0, 128});
    map_.SelectObject(hiddenSelected);
    ASSERT_TRUE(SubtractSelection(map_));
    // The shown one became 3 pieces; the hidden one is still there, whole.
    EXPECT_EQ(map_.objectCount, 5);
    bool hiddenKept = false;
    for (MapObject* object : Objects()) hiddenKept = hiddenKept || object == hiddenTarget;
    EXPECT_TRUE(hiddenKept);
    EXPECT_EQ(hiddenTarget->vertexCount, 8);
}

TEST_F(BrushCommands, SubtractCarvesOtherBrushesKeepsTheSelectionAndTheOwner) {
    AddBox({-64, -64, -64}, {64, 64, 64});
    MapObject* door = AddBox({64, -64, -64}, {192, 64, 64});
    Entity* entity = testsupport::AddBrushEntity(map_, "func_door", {door});
    MapObject* carver = AddBox({32, -16, -16}, {96, 16, 16}, true);
    const std::string before = testsupport::MapFingerprint(map_);
    const BrushEditResult result = SubtractSelection(map_);
    ASSERT_TRUE(result) << result.refusal;
    EXPECT_EQ(map_.objectSelectionCount, 1);
    EXPECT_TRUE(carver->selected);
    const float carved = 2.0f * 2097152.0f - 2.0f * 32.0f * 32.0f * 32.0f;
    EXPECT_NEAR(TotalVolume() - 64.0f * 32.0f * 32.0f, carved, 4.0f);
    int worldPieces = 0;
    int doorPieces = 0;
    // Both carved brushes went (a new piece may reuse an old one's memory).
    EXPECT_EQ(map_.objectCount, 11);
    for (MapObject* object : Objects()) {
        if (object == carver) continue;
        if (object->entity == entity) {
            ++doorPieces;
        } else {
            EXPECT_EQ(object->entity, nullptr);
            ++worldPieces;
        }
    }
    EXPECT_EQ(worldPieces, 5);  // the carver pokes into one side: 4 around it and 1 behind
    EXPECT_EQ(doorPieces, 5);
    EXPECT_EQ(entity->brushCount, 5);
    for (BrushNode* node = entity->brushes; node; node = node->next) EXPECT_EQ(node->object->entity, entity);
    ExpectOneStep(before);
}

TEST_F(BrushCommands, SubtractTakesAwayAnEntityItLeavesWithNoBrushes) {
    MapObject* wall = AddBox({-128, -128, -128}, {128, 128, 128});
    MapObject* inside = AddBox({-16, -16, -16}, {16, 16, 16});
    MapObject* door = AddBox({-32, -32, 64}, {32, 32, 96});
    MapObject* far = AddBox({500, 0, 0}, {564, 64, 64});
    Entity* trigger = testsupport::AddBrushEntity(map_, "trigger_once", {inside});
    // A door with a brush the carver misses keeps that brush and stays.
    Entity* doorEntity = testsupport::AddBrushEntity(map_, "func_door", {door, far});
    map_.SelectEntity(trigger);
    AddBox({-64, -64, -64}, {64, 128, 128}, true);
    (void)wall;
    const std::string before = testsupport::MapFingerprint(map_);
    ASSERT_TRUE(SubtractSelection(map_));
    bool triggerLeft = false, doorLeft = false;
    for (const Entity* entity = map_.entities; entity; entity = entity->next) {
        triggerLeft = triggerLeft || entity == trigger;
        doorLeft = doorLeft || entity == doorEntity;
    }
    EXPECT_FALSE(triggerLeft);
    EXPECT_TRUE(doorLeft);
    EXPECT_EQ(map_.entitySelection, nullptr);
    EXPECT_EQ(map_.entityCount, 1);
    ExpectOneStep(before);
}

TEST_F(BrushCommands, ResizeMovesTheSidesOfTheSelectionsBoxAndTheBrushesWithThem) {
    struct Case {
        const char* what;
        Vec3 low, high;  // the new box
        Vec3 ridge;      // where the sloped brush's ridge corner lands
    } cases[] = {
        {"the +x side out", {0, 0, 0}, {192, 64, 64}, {192, 64, 64}},
        {"the -x side in", {64, 0, 0}, {128, 64, 64}, {128, 64, 64}},
        {"a corner: -y and +z", {0, -64, 0}, {128, 64, 128}, {128, 64, 128}},
        {"every side at once", {-8, -8, -8}, {8, 8, 8}, {8, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map_.ClearObjectSelection();
        map_.DeleteAllObjects();
        MapObject* box = AddBox({0, 0, 0}, {64, 64, 64}, true);
        // A wedge beside it: its corners keep their shares of the box.
        MapObject* wedge = AddBox({64, 0, 0}, {128, 64, 64}, true);
        ASSERT_TRUE(MoveVerticesAt(map_, {{128, 0, 64}}, {0, 0, -32}));
        const std::string before = testsupport::MapFingerprint(map_);
        ASSERT_TRUE(ResizeSelection(map_, c.low, c.high));
        Vec3 low, high;
        ASSERT_TRUE(SelectedBrushBounds(map_, low, high));
        EXPECT_EQ(low.x, c.low.x);
        EXPECT_EQ(low.y, c.low.y);
        EXPECT_EQ(low.z, c.low.z);
        EXPECT_EQ(high.x, c.high.x);
        EXPECT_EQ(high.y, c.high.y);
        EXPECT_EQ(high.z, c.high.z);
        // The corner on the far sides lands on them exactly.
        bool found = false;
        for (int32_t i = 0; i < wedge->vertexCount; ++i) {
            const Vertex& v = wedge->vertices[i];
            found = found || (v.x == c.ridge.x && v.y == c.ridge.y && v.z == c.ridge.z);
        }
        EXPECT_TRUE(found);
        EXPECT_TRUE(box->selected && wedge->selected);
        // One step, after the vertex move's.
        const std::string after = testsupport::MapFingerprint(map_);
        ASSERT_TRUE(Undo(map_));
        EXPECT_EQ(testsupport::MapFingerprint(map_), before);
        ASSERT_TRUE(Redo(map_));
        EXPECT_EQ(testsupport::MapFingerprint(map_), after);
    }
}

TEST_F(BrushCommands, ResizeKeepsAnAxisThatDoesNotChangeAndRefusesAFlatBox) {
    MapObject* box = AddBox({0, 0, 0}, {64, 64, 64}, true);
    ASSERT_TRUE(ResizeSelection(map_, {0, 0, 0}, {64, 64, 100}));
    for (int32_t i = 0; i < box->vertexCount; ++i) {
        EXPECT_TRUE(box->vertices[i].x == 0 || box->vertices[i].x == 64);
        EXPECT_TRUE(box->vertices[i].z == 0 || box->vertices[i].z == 100);
    }
    // Any order of the corners.
    ASSERT_TRUE(ResizeSelection(map_, {64, 64, 100}, {-64, 0, 0}));
    Vec3 low, high;
    ASSERT_TRUE(SelectedBrushBounds(map_, low, high));
    EXPECT_EQ(low.x, -64.0f);
    EXPECT_EQ(high.x, 64.0f);
    const std::string before = testsupport::MapFingerprint(map_);
    for (const Vec3& flat : {Vec3{0, 0, 0}, Vec3{0, 64, 100}, Vec3{64, 0.05f, 100}}) {
        const BrushEditResult result = ResizeSelection(map_, {0, 0, 0}, flat);
        EXPECT_FALSE(result.changed);
        EXPECT_FALSE(result.refusal.empty());
        EXPECT_EQ(testsupport::MapFingerprint(map_), before);
    }
    EXPECT_FALSE(ResizeSelection(map_, low, high).changed);  // where it was
    map_.ClearObjectSelection();
    EXPECT_EQ(ResizeSelection(map_, {0, 0, 0}, {1, 1, 1}).refusal, "No brushes are selected.");
}

TEST_F(BrushCommands, SubtractWithNoOverlapIsRefused) {
    AddBox({-64, -64, -64}, {64, 64, 64});
    AddBox({64, -64, -64}, {128, 64, 64}, true);  // touching only
    ExpectRefused(SubtractSelection(map_), testsupport::MapFingerprint(map_));
}

TEST_F(BrushCommands, MergeTakesBrushesOfOneOwnerOnly) {
    AddBox({0, 0, 0}, {64, 64, 64}, true);
    MapObject* b = AddBox({64, 0, 0}, {128, 64, 64}, true);
    MapObject* c = AddBox({0, 0, 64}, {64, 64, 128});
    testsupport::AddBrushEntity(map_, "func_wall", {c});
    map_.SelectObject(c);
    const std::string mixed = testsupport::MapFingerprint(map_);
    ExpectRefused(MergeSelection(map_), mixed);

    map_.DeselectObject(c);
    map_.DeselectObject(b);
    const std::string one = testsupport::MapFingerprint(map_);
    ExpectRefused(MergeSelection(map_), one);

    map_.SelectObject(b);
    const std::string before = testsupport::MapFingerprint(map_);
    ASSERT_TRUE(MergeSelection(map_));
    const std::vector<MapObject*> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1], c);
    EXPECT_EQ(map_.objectSelectionCount, 1);
    EXPECT_TRUE(objects[0]->selected);
    EXPECT_EQ(objects[0]->faceCount, 6);
    EXPECT_FLOAT_EQ(SolidVolume(SolidFromObject(*objects[0])), 128.0f * 64.0f * 64.0f);
    ExpectOneStep(before);
}

TEST_F(BrushCommands, MergeOfAnEntitysBrushesStaysWithTheEntity) {
    MapObject* a = AddBox({0, 0, 0}, {64, 64, 64}, true);
    MapObject* b = AddBox({0, 0, 64}, {32, 32, 96}, true);
    Entity* entity = testsupport::AddBrushEntity(map_, "func_door", {a, b});
    ASSERT_TRUE(MergeSelection(map_));
    EXPECT_EQ(entity->brushCount, 1);
    EXPECT_EQ(map_.objects->entity, entity);
    EXPECT_EQ(entity->brushes->object, map_.objects);
}

TEST_F(BrushCommands, HollowMakesSelectedWallsOrRefusesTheWholeSelection) {
    AddBox({0, 0, 0}, {1024, 1024, 512}, true);
    MapObject* thin = AddBox({2000, 0, 0}, {2064, 64, 16}, true);
    const std::string before = testsupport::MapFingerprint(map_);
    ExpectRefused(HollowSelection(map_, 16), before);
    ExpectRefused(HollowSelection(map_, 0), before);

    map_.DeselectObject(thin);
    const std::string room = testsupport::MapFingerprint(map_);
    ASSERT_TRUE(HollowSelection(map_, 16));
    EXPECT_EQ(map_.objectCount, 7);
    EXPECT_EQ(map_.objectSelectionCount, 6);
    EXPECT_NEAR(TotalVolume() - 64.0f * 64.0f * 16.0f, 1024.0f * 1024.0f * 512.0f - 992.0f * 992.0f * 480.0f, 64.0f);
    ExpectOneStep(room);
}

TEST_F(BrushCommands, DrawBoxBrushBecomesTheSelectionWithItsOwner) {
    MapObject* old = AddBox({0, 0, 0}, {64, 64, 64}, true);
    Entity* entity = testsupport::AddBrushEntity(map_, "func_wall", {});
    const std::string before = testsupport::MapFingerprint(map_);
    ASSERT_TRUE(DrawBoxBrush(map_, {128, 0, 0}, {64, 64, 32}, &cut_, entity));
    EXPECT_FALSE(old->selected);
    ASSERT_EQ(map_.objectSelectionCount, 1);
    MapObject* box = map_.objectSelection->object;
    EXPECT_EQ(box, map_.objects);
    EXPECT_EQ(box->entity, entity);
    EXPECT_EQ(entity->brushCount, 1);
    EXPECT_EQ(box->faces[0].texture, &cut_);
    ExpectOneStep(before);

    Entity stranger;
    const std::string now = testsupport::MapFingerprint(map_);
    EXPECT_FALSE(DrawBoxBrush(map_, {0, 0, 0}, {64, 64, 64}, nullptr, &stranger));
    EXPECT_FALSE(DrawBoxBrush(map_, {0, 0, 0}, {64, 64, 0}, nullptr));
    EXPECT_EQ(testsupport::MapFingerprint(map_), now);
}

TEST_F(BrushCommands, RefusedVertexMoveChangesNothing) {
    MapObject* box = AddBox({-64, -64, -64}, {64, 64, 64}, true);
    map_.SelectVertex(&box->vertices[1], box);  // (64, 64, 64)
    const std::string before = testsupport::MapFingerprint(map_);
    const BrushEditResult result = MoveSelectedVertices(map_, {-64, -64, -64});
    EXPECT_EQ(result.refusal, "The move would leave a brush that is not convex.");
    ExpectRefused(result, before);
    ExpectRefused(MoveVerticesAt(map_, {{1, 2, 3}}, {0, 0, 8}), before);
}

TEST_F(BrushCommands, VertexMoveThatSplitsAFaceKeepsTheVertexSelected) {
    MapObject* box = AddBox({-64, -64, -64}, {64, 64, 64}, true);
    map_.SelectVertex(&box->vertices[1], box);
    map_.SelectFace(&box->faces[2]);
    const std::string before = testsupport::MapFingerprint(map_);
    ASSERT_TRUE(MoveSelectedVertices(map_, {0, 0, 32}));
    EXPECT_EQ(box->faceCount, 7);
    ASSERT_TRUE(map_.vertexSelection);
    EXPECT_EQ(map_.vertexSelection->next, nullptr);
    EXPECT_EQ(map_.vertexSelection->object, box);
    EXPECT_EQ(map_.vertexSelection->vertex->z, 96.0f);
    EXPECT_TRUE(map_.vertexSelection->vertex->selected);
    ASSERT_TRUE(map_.faceSelection);
    EXPECT_TRUE(map_.faceSelection->face >= box->faces && map_.faceSelection->face < box->faces + box->faceCount);
    EXPECT_TRUE(box->selected);
    ExpectOneStep(before);
}

TEST_F(BrushCommands, EdgeAndFaceMovesByPointsAndByFaceSelection) {
    MapObject* box = AddBox({-64, -64, -64}, {64, 64, 64}, true);
    // The top edge at y = 64 onto the one at y = -64: a wedge.
    ASSERT_TRUE(MoveVerticesAt(map_, {{-64, 64, 64}, {64, 64, 64}}, {0, -128, 0}));
    EXPECT_EQ(box->faceCount, 5);
    EXPECT_EQ(box->vertexCount, 6);
    EXPECT_NEAR(SolidVolume(SolidFromObject(*box)), 1048576.0f, 1.0f);

    MapObject* other = AddBox({200, -64, -64}, {328, 64, 64});
    map_.SelectFace(&other->faces[0]);  // its top
    ASSERT_TRUE(MoveSelectedFaces(map_, {0, 0, 64}));
    EXPECT_NEAR(SolidVolume(SolidFromObject(*other)), 128.0f * 128.0f * 192.0f, 1.0f);
    EXPECT_EQ(map_.faceSelection->face, &other->faces[0]);
}

}  // namespace
