// The map window's status bar: the world position under the cursor in each
// 2D view (on the grid, through zoom and camera), the grid, mode and scope,
// the selection's counts and extent, what lies under the cursor, and the
// window following the mouse without drawing a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AuthoringDefinitions.h"
#include "MapWindowFixture.h"
#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "texture/TextureLibrary.h"
#include "view/EntityCommands.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/StatusBar.h"

using platform::MessageType;
using platform::Point;
namespace headless = platform::headless;

namespace {

// Window-less views of 402 x 300 pixels: at zoom 1 one world unit is one
// pixel, and the camera's point shows at the centre (201, 150).
class StatusBarTest : public ::testing::Test {
protected:
    StatusBarTest() : map("status") {
        saved = GlobalConfig();
        view.map = &map;
        Use(ViewKind::Top);
    }
    ~StatusBarTest() override {
        view.map = nullptr;
        SetGlobalConfig(saved);
        ResetGridStep();
    }
    void Use(ViewKind kind) {
        view.setKind(kind);
        viewtest::SizeFrame(view, 402, 300, view.renderMode);
    }
    // The grid as the settings start it.
    static void SetGrid(float step) {
        Config config = GlobalConfig();
        config.BMoveStep = step;
        SetGlobalConfig(config);
        ResetGridStep();
    }
    MapObject* AddCube(float x, float y, float z) {
        auto* object = new MapObject(kPrimitiveCube);
        object->Move(x, y, z);
        map.AddObject(object);
        return object;
    }
    Entity* AddEntity(const char* classname, const char* origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", classname);
        entity->AddPair("origin", origin);
        map.AddEntity(entity);
        return entity;
    }
    std::string Part(Point cursor, StatusPart part) { return StatusBarTexts(view, cursor)[part]; }

    Config saved;
    Map map;
    MapView view{0};
};

TEST_F(StatusBarTest, ThePositionIsTheWorldPointUnderTheCursorOnTheGrid) {
    struct Case {
        ViewKind kind;
        float zoom;
        Vec3 camera;
        float grid;
        Point cursor;
        const char* text;
    };
    const Case cases[] = {
        // Top: x to the right, y up the window.
        {ViewKind::Top, 1.0f, {0, 0, 0}, 1.0f, {201 + 37, 150 + 25}, "x 37  y -25"},
        {ViewKind::Top, 1.0f, {0, 0, 0}, 16.0f, {201 + 37, 150 + 25}, "x 32  y -32"},
        {ViewKind::Top, 1.0f, {0, 0, 0}, 16.0f, {201 + 24, 150}, "x 32  y 0"},   // halfway: to the even step
        {ViewKind::Top, 1.0f, {0, 0, 0}, 0.0f, {201 + 3, 150 - 5}, "x 3  y 5"},  // no grid: as it is
        {ViewKind::Top, 2.0f, {1000, 500, 64}, 1.0f, {201 + 20, 150 - 10}, "x 1010  y 505"},
        {ViewKind::Top, 0.5f, {0, 0, 0}, 0.0f, {201 + 1, 150}, "x 2  y 0"},
        // Front: x and z; Side: y and z. The depth axis is never shown.
        {ViewKind::Front, 1.0f, {0, 0, 0}, 1.0f, {201 + 10, 150 - 100}, "x 10  z 100"},
        {ViewKind::Front, 1.0f, {0, 999, 32}, 1.0f, {201 - 10, 150}, "x -10  z 32"},
        {ViewKind::Side, 1.0f, {0, 0, 0}, 1.0f, {201 + 10, 150 - 100}, "y 10  z 100"},
        {ViewKind::Side, 1.0f, {0, 0, 0}, 8.0f, {201 - 13, 150 + 13}, "y -16  z -16"},
    };
    for (const Case& c : cases) {
        Use(c.kind);
        view.zoom = c.zoom;
        view.position = c.camera;
        SetGrid(c.grid);
        EXPECT_EQ(Part(c.cursor, StatusPosition), c.text) << static_cast<int>(c.kind) << " " << c.text;
    }
}

TEST_F(StatusBarTest, ThePositionIsWhereNewEntityWouldPlaceAnEntityUnderTheCursor) {
    // The status bar and New Entity invert the same projection: under any
    // pixel of a turned 2D view they name the same world point.
    SetGrid(1.0f);
    struct Case {
        ViewKind kind;
        float pitch, yaw, roll;
        Point cursor;
    };
    const Case cases[] = {
        {ViewKind::Top, 0, 0, 0, {201 + 37, 150 + 25}},
        {ViewKind::Front, 0, 12, 0, {201 - 60, 150 + 40}},
        {ViewKind::Side, 8, 0, 5, {201 + 90, 150 - 70}},
    };
    for (const Case& c : cases) {
        Use(c.kind);
        view.position = {64, -32, 16};
        view.turnCamera(c.pitch, c.yaw, c.roll);
        const Vec3 placed = NewEntityPoint(view, c.cursor);
        const std::string text = Part(c.cursor, StatusPosition);
        ASSERT_NE(text.find("  "), std::string::npos) << "two coordinates: " << text;
        const char names[3] = {'x', 'y', 'z'};
        std::string expected;
        for (int axis = 0; axis < 3; ++axis) {
            const float value = axis == 0 ? placed.x : axis == 1 ? placed.y : placed.z;
            if (text.find(std::string(1, names[axis]) + ' ') == std::string::npos) continue;
            expected += (expected.empty() ? "" : "  ") + std::string(1, names[axis]) + ' ' + FormatUnits(value);
        }
        EXPECT_EQ(text, expected) << static_cast<int>(c.kind);
    }
}

TEST_F(StatusBarTest, TheGridModeAndScopeAreSaidAsTheMenusSayThem) {
    SetGrid(16.0f);
    EXPECT_EQ(Part({10, 10}, StatusGrid), "grid 16");
    SetGrid(0.5f);
    EXPECT_EQ(Part({10, 10}, StatusGrid), "grid 0.5");
    EXPECT_EQ(Part({10, 10}, StatusMode), "2D, Brushes");
    view.applyScope(Scope::Faces);
    view.applyRenderMode(RenderMode::Wireframe);
    EXPECT_EQ(Part({10, 10}, StatusMode), "Wireframe, Faces");
    // A perspective view has no plane under the cursor: it tells the camera's place.
    view.position = {128, -64.5f, 32};
    EXPECT_EQ(Part({10, 10}, StatusPosition), "camera 128 -64.5 32");
    view.applyScope(Scope::Entities);
    view.applyRenderMode(RenderMode::Textured);
    EXPECT_EQ(Part({10, 10}, StatusMode), "Textured, Entities");
}

TEST_F(StatusBarTest, TheSelectionIsCountedAndMeasured) {
    EXPECT_EQ(Part({10, 10}, StatusSelection), "nothing selected");
    MapObject* a = AddCube(0, 0, 0);
    MapObject* b = AddCube(256, 0, 64);
    map.SelectObject(a);
    EXPECT_EQ(Part({10, 10}, StatusSelection), "1 solid: 128 x 128 x 128");
    map.SelectObject(b);
    EXPECT_EQ(Part({10, 10}, StatusSelection), "2 solids: 384 x 128 x 192");
    Entity* light = AddEntity("light", "-200 0 0");
    map.SelectEntity(light);
    map.SelectFace(&b->faces[0]);
    map.SelectVertex(&a->vertices[0], a);
    EXPECT_EQ(Part({10, 10}, StatusSelection), "2 solids, 1 entity, 1 face, 1 vertex: 520 x 128 x 192");
    map.ClearObjectSelection();
    map.ClearFaceSelection();
    map.ClearVertexSelection();
    Entity* torch = AddEntity("light_torch_small_walltorch", "-190 0.5 0");
    map.SelectEntity(torch);
    EXPECT_EQ(Part({10, 10}, StatusSelection), "2 entities: 10 x 0.5 x 0");
}

TEST_F(StatusBarTest, APointEntityWithASizeMeasuresAsItsBox) {
    // As the views draw it and a click picks it: the class's box at the
    // origin; a class without a size still measures as its origin.
    testsupport::ScopedAuthoringDefinitions definitions;
    map.SelectEntity(AddEntity("monster_ogre", "0 0 0"));
    EXPECT_EQ(Part({10, 10}, StatusSelection), "1 entity: 64 x 64 x 88");
    map.SelectEntity(AddEntity("info_null", "100 0 0"));
    EXPECT_EQ(Part({10, 10}, StatusSelection), "2 entities: 132 x 64 x 88");
}

TEST_F(StatusBarTest, WhatLiesUnderTheCursorIsWhatAClickWouldPick) {
    AddCube(0, 0, 0);  // its centre at (201, 150), its outline 64 pixels out
    EXPECT_EQ(Part({201, 151}, StatusUnder), "solid of the world");
    EXPECT_EQ(Part({230, 150}, StatusUnder), "solid of the world") << "inside its outline, off its marker";
    EXPECT_EQ(Part({280, 150}, StatusUnder), "");
    Entity* door = AddEntity("func_door", "0 0 0");
    door->brushEntity = 1;
    map.objects->entity = door;
    EXPECT_EQ(Part({201, 150}, StatusUnder), "solid of func_door");

    view.applyScope(Scope::Entities);
    AddEntity("info_player_start", "40 -20 0");
    EXPECT_EQ(Part({241, 170}, StatusUnder), "entity info_player_start");
    EXPECT_EQ(Part({100, 100}, StatusUnder), "");

    view.applyScope(Scope::Faces);
    // The cube's top face, which a Top view's line of sight enters it through.
    EXPECT_EQ(Part({201 + 30, 150 - 20}, StatusUnder).substr(0, 5), "face ");
    EXPECT_EQ(Part({201 + 70, 150}, StatusUnder), "");

    // A cursor outside the view says nothing of the position or what is under it.
    const StatusTexts outside = StatusBarTexts(view, {-1, 150});
    EXPECT_EQ(outside[StatusPosition], "");
    EXPECT_EQ(outside[StatusUnder], "");
    EXPECT_EQ(outside[StatusGrid], "grid " + FormatUnits(GridStep()));
}

TEST(StatusBarFormat, UnitsAreWholeOrTwoDecimals) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},     {-0.0f, "0"},           {16.0f, "16"},
        {-64.0f, "-64"}, {12.5f, "12.5"},        {0.125f, "0.12"} /* halfway: to even */,
        {-0.001f, "0"},  {1e10f, "10000000000"}, {2.0f / 3.0f, "0.67"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatUnits(c.value), c.text) << c.value;
}

TEST(StatusBarParts, ShareTheWidthAndTheLastTakesTheRest) {
    const std::vector<int32_t> widths = StatusPartWidths(1000);
    ASSERT_EQ(widths.size(), static_cast<size_t>(kStatusPartCount));
    EXPECT_EQ(widths.back(), -1);
    int32_t sum = 0;
    for (size_t i = 0; i + 1 < widths.size(); ++i) {
        EXPECT_GT(widths[i], 0);
        sum += widths[i];
    }
    EXPECT_LT(sum, 1000);
    for (int32_t width : StatusPartWidths(0)) EXPECT_LE(width, 0);
}

// In a map window: the bar follows the mouse without a new frame, and a new
// frame (an edit, a selection) brings it up to date.
using StatusBarWindowTest = maptest::MapWindowFixture;

TEST_F(StatusBarWindowTest, TheBarFollowsTheMouseWithoutDrawingAFrame) {
    AddCube(0, 0, 0);
    OpenView(*map, ViewKind::Top, {100, 100, 100 + 410, 100 + 340});
    MapView* view = FirstView(*map);
    ASSERT_NE(view, nullptr);
    const platform::WindowHandle window = view->window;
    Pump();
    EXPECT_EQ(headless::StatusParts(window), StatusPartWidths(platform::GetClientRect(window).width()));
    EXPECT_EQ(platform::GetStatusText(window, StatusMode), "2D, Brushes");
    EXPECT_EQ(platform::GetStatusText(window, StatusSelection), "nothing selected");

    Scribble(view);
    const int32_t cx = view->client.right / 2, cy = view->client.bottom / 2;
    headless::PostMouse(window, MessageType::MouseMove, cx + 40, cy);
    Pump();
    EXPECT_FALSE(Rendered(view)) << "a cursor move draws no frame";
    // 40 pixels at this width are a little over 40 units: 48 on the 16-unit grid.
    ASSERT_EQ(view->client.right, 400);
    EXPECT_EQ(platform::GetStatusText(window, StatusPosition), "x 48  y 0");
    headless::PostMouse(window, MessageType::MouseMove, cx, cy);
    Pump();
    EXPECT_EQ(platform::GetStatusText(window, StatusUnder), "solid of the world");

    // A selection made through the window's commands shows with its frame.
    platform::SetCursorPosition(platform::ClientToScreen(window, {cx, cy}));
    headless::SetKeyHeld(platform::vk::Control, true);
    headless::PostMouse(window, MessageType::LeftButtonDown, cx, cy, platform::ButtonLeft | platform::ButtonControl);
    Pump();
    headless::PostMouse(window, MessageType::LeftButtonUp, cx, cy, platform::ButtonControl);
    Pump();
    headless::SetKeyHeld(platform::vk::Control, false);
    EXPECT_EQ(platform::GetStatusText(window, StatusSelection), "1 solid: 128 x 128 x 128");

    // A new size divides the bar afresh.
    platform::MoveAppWindow(window, {100, 100, 100 + 610, 100 + 340});
    Pump();
    EXPECT_EQ(headless::StatusParts(window), StatusPartWidths(platform::GetClientRect(window).width()));
}

TEST_F(StatusBarWindowTest, TheCursorLeavingTheViewEmptiesWhatFollowedIt) {
    AddCube(0, 0, 0);
    struct Case {
        ViewKind kind;
        bool keepsPosition;  // a 3D view's position part is its camera's
    };
    for (const Case& c : {Case{ViewKind::Top, false}, Case{ViewKind::ThreeD, true}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        OpenView(*map, c.kind, {100, 100, 100 + 410, 100 + 340});
        MapView* view = FirstView(*map);
        ASSERT_NE(view, nullptr);
        const platform::WindowHandle window = view->window;
        // The 3D camera stands back from the cube, looking at it.
        if (c.kind == ViewKind::ThreeD) view->position = {0, -400, 0};
        RedrawViews(*map);
        Pump();
        const int32_t cx = view->client.right / 2, cy = view->client.bottom / 2;
        headless::PostMouse(window, MessageType::MouseMove, cx, cy);
        Pump();
        const std::string position = platform::GetStatusText(window, StatusPosition);
        EXPECT_NE(position, "");
        EXPECT_EQ(platform::GetStatusText(window, StatusUnder), "solid of the world");
        headless::PostMouse(window, MessageType::MouseLeave, 0, 0);
        Pump();
        EXPECT_EQ(platform::GetStatusText(window, StatusPosition), c.keepsPosition ? position : "");
        EXPECT_EQ(platform::GetStatusText(window, StatusUnder), "");
        EXPECT_EQ(platform::GetStatusText(window, StatusMode),
                  c.kind == ViewKind::Top ? "2D, Brushes" : "Wireframe, Brushes");
        platform::DestroyAppWindow(window);
        Pump();
    }
}

}  // namespace
