// Turning and scaling the selected solids and point entities together about
// a point: the selection's bounds, right-handed turns about each axis (exact
// for quarter turns), scaling, and that each is one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "BrushEntity.h"
#include "MapFingerprint.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/SelectionTransforms.h"
#include "geometry/MapObject.h"

namespace {

class SelectionTransformsTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        map = std::make_unique<Map>("turn.vsp");
    }

    MapObject* AddCube(Vec3 c) {
        auto* cube = new MapObject(kPrimitiveCube);
        cube->Move(c.x, c.y, c.z);
        map->AddObject(cube);
        return cube;
    }
    Entity* AddEntity(const char* origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", "light");
        entity->AddPair("origin", origin);
        map->AddEntity(entity);
        return entity;
    }

    std::unique_ptr<Map> map;
};

}  // namespace

TEST_F(SelectionTransformsTest, BoundsHoldEveryVertexAndPointOrigin) {
    Vec3 low, high;
    EXPECT_FALSE(SelectionBounds(*map, low, high));
    const Vec3 none = SelectionBoundsCentre(*map);
    EXPECT_EQ(none.x, 0.0f);

    MapObject* cube = AddCube({100, 0, 0});  // 36..164, -64..64, -64..64
    Entity* light = AddEntity("0 0 200");
    MapObject* panel = AddCube({0, 0, -1000});
    Entity* door = testsupport::AddBrushEntity(*map, "func_door", {panel});
    door->AddPair("origin", "-5000 0 0");  // a brush entity's origin is no place of the selection
    map->SelectObject(cube);
    map->SelectEntity(light);
    map->SelectEntity(door);
    ASSERT_TRUE(SelectionBounds(*map, low, high));
    EXPECT_EQ(low.x, 0.0f);
    EXPECT_EQ(high.x, 164.0f);
    EXPECT_EQ(low.z, -64.0f);
    EXPECT_EQ(high.z, 200.0f);
    const Vec3 centre = SelectionBoundsCentre(*map);
    EXPECT_EQ(centre.x, 82.0f);
    EXPECT_EQ(centre.y, 0.0f);
    EXPECT_EQ(centre.z, 68.0f);
}

TEST_F(SelectionTransformsTest, TurnsAreRightHandedAndQuarterTurnsExact) {
    struct Case {
        Axis axis;
        float degrees;
        Vec3 from, to;  // a point relative to the pivot
    } cases[] = {
        {Axis::Z, 90, {1, 0, 0}, {0, 1, 0}},   {Axis::Z, 90, {0, 1, 0}, {-1, 0, 0}},
        {Axis::X, 90, {0, 1, 0}, {0, 0, 1}},   {Axis::Y, 90, {0, 0, 1}, {1, 0, 0}},
        {Axis::Z, -90, {1, 0, 0}, {0, -1, 0}}, {Axis::Z, 180, {1, 2, 3}, {-1, -2, 3}},
        {Axis::Z, 450, {1, 0, 0}, {0, 1, 0}},  {Axis::X, -270, {0, 1, 0}, {0, 0, 1}},
        {Axis::Y, 360, {5, 6, 7}, {5, 6, 7}},
    };
    const Vec3 pivot{1000, -2000, 3000};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << static_cast<int>(c.axis) << " by " << c.degrees);
        map = std::make_unique<Map>("turn.vsp");
        Entity* light = AddEntity("0 0 0");
        light->origin = Vec3{pivot.x + 64 * c.from.x, pivot.y + 64 * c.from.y, pivot.z + 64 * c.from.z};
        MapObject* cube = AddCube(pivot);
        // Vertex 1 of a cube is (+64, +64, +64) from its centre: put it on the case's point.
        cube->vertices[1] = {pivot.x + 64 * c.from.x, pivot.y + 64 * c.from.y, pivot.z + 64 * c.from.z, 0};
        map->SelectObject(cube);
        map->SelectEntity(light);
        TurnSelection(*map, c.axis, c.degrees, pivot);
        // Exactly, not nearly: a quarter turn keeps whole coordinates whole.
        EXPECT_EQ(light->origin.x, pivot.x + 64 * c.to.x);
        EXPECT_EQ(light->origin.y, pivot.y + 64 * c.to.y);
        EXPECT_EQ(light->origin.z, pivot.z + 64 * c.to.z);
        EXPECT_EQ(cube->vertices[1].x, pivot.x + 64 * c.to.x);
        EXPECT_EQ(cube->vertices[1].y, pivot.y + 64 * c.to.y);
        EXPECT_EQ(cube->vertices[1].z, pivot.z + 64 * c.to.z);
    }
}

TEST_F(SelectionTransformsTest, OtherAnglesTurnByTheirCosineAndSine) {
    Entity* light = AddEntity("10 0 5");
    map->SelectEntity(light);
    TurnSelection(*map, Axis::Z, 30.0f, Vec3{});
    EXPECT_NEAR(light->origin.x, 10 * std::cos(0.5235988f), 1e-5f);
    EXPECT_NEAR(light->origin.y, 10 * std::sin(0.5235988f), 1e-5f);
    EXPECT_EQ(light->origin.z, 5.0f);  // along the axis nothing changes
}

TEST_F(SelectionTransformsTest, ScaleAboutAPointMovesSolidsAndOrigins) {
    MapObject* cube = AddCube({100, 0, 0});
    Entity* light = AddEntity("0 0 50");
    map->SelectObject(cube);
    map->SelectEntity(light);
    ScaleSelectionAbout(*map, 0.5f, Vec3{0, 0, 0});
    EXPECT_EQ(cube->centre.x, 50.0f);
    EXPECT_EQ(cube->vertices[1].x, 82.0f);  // 164 / 2
    EXPECT_EQ(cube->vertices[1].y, 32.0f);
    EXPECT_EQ(cube->vertices[1].z, 32.0f);
    EXPECT_EQ(light->origin.z, 25.0f);
    // The planes follow the vertices, and the pair follows the origin.
    EXPECT_EQ(cube->faces[0].dist, 32.0f);
    int32_t origin = -1;
    for (int32_t i = 0; i < light->pairCount; ++i)
        if (std::strcmp(light->keys[i], "origin") == 0) origin = i;
    ASSERT_GE(origin, 0);
    EXPECT_STREQ(light->values[origin], "0 0 25");
}

TEST_F(SelectionTransformsTest, EachIsOneUndoStep) {
    MapObject* cube = AddCube({100, 0, 0});
    Entity* light = AddEntity("0 0 50");
    map->SelectObject(cube);
    map->SelectEntity(light);
    const std::string before = testsupport::MapFingerprint(*map);
    TurnSelection(*map, Axis::Y, 90, SelectionBoundsCentre(*map));
    ScaleSelectionAbout(*map, 2, SelectionBoundsCentre(*map));
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 2);
    ASSERT_TRUE(Undo(*map));
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
}
