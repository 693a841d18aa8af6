// Vertex, edge and face moves in map windows go through the checked moves:
// one that would leave a brush non-convex, flat or with fewer than 4 faces
// is refused with a beep and its reason in the window's status bar, and
// nothing changes; the line stays until the next key or press there, and a
// drag that goes on into the same refusal beeps once. An accepted move is
// one undo step. Keys, the Classic drag and the Mapper drag alike.
#include <gtest/gtest.h>

#include <cmath>

#include "MapFingerprint.h"
#include "MouseTestSupport.h"
#include "document/MapHistory.h"
#include "view/ClickSelect.h"
#include "view/StatusBar.h"

using maptest::MouseFixture;
using platform::MessageType;
using platform::Point;
namespace headless = platform::headless;
namespace vk = platform::vk;

namespace {

constexpr const char* kNotConvex = "The move would leave a brush that is not convex.";

class CheckedMovesTest : public MouseFixture {
protected:
    void SetUp() override {
        MouseFixture::SetUp();
        ForgetLastClick();
        cube = AddBox({0, 0, 0}, 64);
        map->SelectObject(cube);
    }
    // The cube's corner at the point, selected as a vertex.
    void SelectCorner(const Vec3& point) {
        for (int32_t i = 0; i < cube->vertexCount; ++i) {
            const Vertex& v = cube->vertices[i];
            if (v.x == point.x && v.y == point.y && v.z == point.z) map->SelectVertex(&cube->vertices[i], cube);
        }
        ASSERT_NE(map->vertexSelection, nullptr);
    }
    std::string Status(MapView* view) { return platform::GetStatusText(view->window, StatusUnder); }
    MapObject* cube = nullptr;
};

TEST_F(CheckedMovesTest, AKeyMoveOfAVertexThatWouldBendTheBrushIsRefused) {
    MapView* front = Open(ViewKind::Front);
    SelectCorner({64, 64, 64});
    // Down through the bottom: the corner below it would lie inside.
    SetGridStep(256.0f);
    const std::string before = testsupport::MapFingerprint(*map);
    const int32_t beeps = headless::BeepCount();
    Key(front->window, vk::Down, platform::ModControl);
    EXPECT_EQ(headless::BeepCount(), beeps + 1);
    EXPECT_EQ(Status(front), kNotConvex);
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    EXPECT_FALSE(CanUndo(*map));
    // The same key again is a new refusal: another beep.
    Key(front->window, vk::Down, platform::ModControl);
    EXPECT_EQ(headless::BeepCount(), beeps + 2);
    // Up by the grid of 32: the top bends into two triangles, one step.
    SetGridStep(32.0f);
    Key(front->window, vk::Up, platform::ModControl);
    EXPECT_EQ(headless::BeepCount(), beeps + 2);
    EXPECT_NE(Status(front), kNotConvex);  // the next key took the line away
    EXPECT_EQ(cube->faceCount, 7);
    ASSERT_NE(map->vertexSelection, nullptr);
    EXPECT_EQ(map->vertexSelection->vertex->z, 96.0f);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    EXPECT_FALSE(CanUndo(*map));
}

TEST_F(CheckedMovesTest, TurnsAndScalesOfSelectedVerticesGoThroughTheSameCheck) {
    MapView* top = Open(ViewKind::Top);
    // The top edge at x = 64, turned about its middle by the angle step (45):
    // a slanted edge, one undo step.
    SelectCorner({64, 64, 64});
    SelectCorner({64, -64, 64});
    const std::string start = testsupport::MapFingerprint(*map);
    const int32_t beeps = headless::BeepCount();
    Key(top->window, vk::Right, platform::ModShift);
    EXPECT_EQ(headless::BeepCount(), beeps);
    EXPECT_NE(testsupport::MapFingerprint(*map), start);
    ASSERT_TRUE(CanUndo(*map));
    // Another 45: one end would sink into the top face's middle. Refused
    // with a beep and the reason, nothing moves.
    const std::string turned = testsupport::MapFingerprint(*map);
    Key(top->window, vk::Right, platform::ModShift);
    EXPECT_EQ(headless::BeepCount(), beeps + 1);
    EXPECT_EQ(Status(top), kNotConvex);
    EXPECT_EQ(testsupport::MapFingerprint(*map), turned);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(testsupport::MapFingerprint(*map), start);
    EXPECT_FALSE(CanUndo(*map));

    // Two opposite corners scaled in step by step (Shift+Down, 0.8 in the
    // 3D view's three axes): accepted while the brush stays convex, then
    // refused, and no corner ever goes inside the brush's outline.
    map->ClearVertexSelection();
    SelectCorner({64, 64, 64});
    SelectCorner({-64, -64, -64});
    MapView* threeD = Open(ViewKind::ThreeD);
    int32_t refusals = 0;
    for (int32_t i = 0; i < 20 && refusals == 0; ++i) {
        const int32_t before = headless::BeepCount();
        Key(threeD->window, vk::Down, platform::ModShift);
        refusals += headless::BeepCount() - before;
    }
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(Status(threeD), kNotConvex);
    // The corner pulled in still lies beyond the plane through its three
    // neighbours (x + y + z = 64), where it stays a corner of a convex brush.
    for (const VertexSelectionNode* node = map->vertexSelection; node; node = node->next) {
        const Vertex& v = *node->vertex;
        EXPECT_GT(std::fabs(v.x + v.y + v.z), 64.0f);
    }
}

TEST_F(CheckedMovesTest, AnEdgeMovesAsAWholeOrNotAtAll) {
    MapView* top = Open(ViewKind::Top);
    // The top edge along y at x = 64, pulled in by 32: a sloped side.
    SelectCorner({64, 64, 64});
    SelectCorner({64, -64, 64});
    SetGridStep(32.0f);
    Key(top->window, vk::Left, platform::ModControl);
    for (const VertexSelectionNode* node = map->vertexSelection; node; node = node->next)
        EXPECT_EQ(node->vertex->x, 32.0f);
    // On past the far side it is refused, both ends staying.
    SetGridStep(256.0f);
    const std::string before = testsupport::MapFingerprint(*map);
    Key(top->window, vk::Left, platform::ModControl);
    EXPECT_FALSE(Status(top).empty());
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
}

TEST_F(CheckedMovesTest, FacesOfTheFacesScopeMoveByKeyWithTheSameCheck) {
    MapView* front = Open(ViewKind::Front);
    front->setScope(Scope::Faces);
    Face* top = nullptr;
    for (int32_t j = 0; j < cube->faceCount; ++j)
        if (cube->faces[j].normal.z > 0.9f) top = &cube->faces[j];
    ASSERT_NE(top, nullptr);
    map->SelectFace(top);
    Key(front->window, vk::Up, platform::ModControl);
    float high = -1e9f;
    for (int32_t i = 0; i < cube->vertexCount; ++i) high = std::max(high, cube->vertices[i].z);
    EXPECT_EQ(high, 80.0f);
    ASSERT_TRUE(Undo(*map));
    // Down through the bottom: turned inside out, refused.
    SetGridStep(256.0f);
    const std::string before = testsupport::MapFingerprint(*map);
    const int32_t beeps = headless::BeepCount();
    Key(front->window, vk::Down, platform::ModControl);
    EXPECT_EQ(headless::BeepCount(), beeps + 1);
    EXPECT_FALSE(Status(front).empty());
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
}

TEST_F(CheckedMovesTest, ADragIntoARefusalBeepsOnceAndLeavesTheVertexWhereItCanBe) {
    for (Controls scheme : {Controls::Classic, Controls::Mapper}) {
        SCOPED_TRACE(scheme == Controls::Mapper ? "Mapper" : "Classic");
        UseScheme(scheme);
        MapView* front = Open(ViewKind::Front);
        map->ClearVertexSelection();
        SelectCorner({64, 64, 64});
        const std::string before = testsupport::MapFingerprint(*map);
        // Down from the corner, far past the bottom, in several moves.
        const Point from = Shown(front, {64, 0, 64});
        CursorTo(front, from);
        const int32_t beeps = headless::BeepCount();
        Button(front, MessageType::LeftButtonDown);
        for (int32_t i = 1; i <= 6; ++i) {
            // The Classic drag puts the cursor back after every step.
            const Point at = scheme == Controls::Mapper ? Point{from.x, from.y + 80 * i} : Point{from.x, from.y + 80};
            MoveTo(front, at);
        }
        EXPECT_EQ(Status(front), kNotConvex);
        Button(front, MessageType::LeftButtonUp);
        EXPECT_EQ(headless::BeepCount(), beeps + 1);
        // No corner went below the bottom, whatever steps were taken.
        for (int32_t i = 0; i < cube->vertexCount; ++i) EXPECT_GE(cube->vertices[i].z, -64.0f);
        // A press takes the line away.
        Click(front, {5, 5});
        EXPECT_NE(Status(front), kNotConvex);
        while (Undo(*map)) {}
        EXPECT_EQ(testsupport::MapFingerprint(*map), before);
        if (!cube->selected) map->SelectObject(cube);
    }
}

}  // namespace
