// The Mapper scheme's mouse and keys in map windows: a 2D view grabbed with
// the right button, the selection dragged with the point grabbed under the
// cursor on the grid, the 3D view's right-drag look, middle-drag pan,
// left-drag along the floor and camera-relative keys; and the wheel of both
// schemes. The Classic scheme's own behaviour is in MouseEditingTest.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "MouseTestSupport.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "view/CameraGestures.h"
#include "view/ClickPick.h"
#include "view/ClickSelect.h"

using maptest::MouseFixture;
using platform::MessageType;
using platform::Point;
namespace headless = platform::headless;
namespace vk = platform::vk;

namespace {

class MapperControlsTest : public MouseFixture {
protected:
    void SetUp() override {
        MouseFixture::SetUp();
        UseScheme(Controls::Mapper);
        ForgetLastClick();
    }
    // The world point a 2D view shows at a pixel, in the view's plane.
    static Vec3 WorldAt(MapView* view, Point pixel) {
        ViewRay ray;
        EXPECT_TRUE(RayThroughPixel(*view, pixel, ray));
        return ray.origin;
    }
};

TEST_F(MapperControlsTest, RightDragGrabsTheTwoDViewAtAnyZoom) {
    for (float zoom : {0.25f, 1.0f, 3.5f}) {
        MapView* top = Open(ViewKind::Top);
        top->zoom = zoom;
        top->position = {100, 50, 0};
        const Point from{200, 150};
        const Vec3 grabbed = WorldAt(top, from);
        for (Point to : {Point{260, 110}, Point{140, 222}, Point{201, 151}}) {
            CursorTo(top, from);
            const Vec3 start = top->position;
            Button(top, MessageType::RightButtonDown);
            EXPECT_EQ(headless::CursorShowCount(), 0) << "the cursor stays";
            MoveTo(top, {(from.x + to.x) / 2, (from.y + to.y) / 2});
            MoveTo(top, to);
            EXPECT_EQ(Cursor(top).x, to.x) << "and is not warped";
            const Vec3 under = WorldAt(top, to);
            EXPECT_NEAR(under.x, grabbed.x, 1e-3f * std::fabs(grabbed.x) + 1e-3f) << zoom;
            EXPECT_NEAR(under.y, grabbed.y, 1e-3f * std::fabs(grabbed.y) + 1e-3f) << zoom;
            // A pixel is a pixel: the camera moved by the drag over the zoom's scale.
            EXPECT_NEAR(top->position.x - start.x, -(to.x - from.x) * UnitsPerPixel(*top), 1e-3f);
            Button(top, MessageType::RightButtonUp);
            EXPECT_EQ(top->rightDragActive, 0);
            top->position = start;
        }
        EXPECT_EQ(headless::CursorConfinement(), nullptr);
        DestroyMap(map);
        map = new Map("test");
        current.Set(map);
    }
}

TEST_F(MapperControlsTest, LeftDragMovesTheSelectionWithTheGrabbedPointOnTheGrid) {
    MapObject* box = AddBox({0, 0, 0}, 32);
    MapView* top = Open(ViewKind::Top);
    top->zoom = 0.5f;
    map->SelectObject(box);
    SetGridStep(16.0f);
    const float perPixel = UnitsPerPixel(*top);
    struct Case {
        int32_t dx, dy;  // pixels, y down
    };
    for (const Case c : {Case{40, 0}, Case{13, -7}, Case{-3, 61}, Case{0, 0}}) {
        const Vertex before = box->centre;
        const Point from = Shown(top, {before.x + 10, before.y + 10, 0});
        CursorTo(top, from);
        Button(top, MessageType::LeftButtonDown);
        MoveTo(top, {from.x + c.dx / 2, from.y + c.dy / 2});
        MoveTo(top, {from.x + c.dx, from.y + c.dy});
        EXPECT_EQ(Cursor(top).x, from.x + c.dx) << "never warped";
        EXPECT_EQ(headless::CursorShowCount(), 0);
        Button(top, MessageType::LeftButtonUp);
        // The grabbed point follows the cursor to the nearest step of the grid.
        const float wantX = SnapToGrid(c.dx * perPixel), wantY = SnapToGrid(-c.dy * perPixel);
        EXPECT_EQ(box->centre.x - before.x, wantX) << c.dx << "," << c.dy;
        EXPECT_EQ(box->centre.y - before.y, wantY) << c.dx << "," << c.dy;
        EXPECT_EQ(box->centre.z, before.z);
        EXPECT_EQ(std::fmod(box->vertices[0].x, 16.0f), 0.0f) << "it stays on the grid";
    }
    // Each drag was one step of the history, however many moves it made.
    ASSERT_TRUE(Undo(*map));
    EXPECT_TRUE(Undo(*map));
    EXPECT_TRUE(Undo(*map));
    EXPECT_FALSE(Undo(*map)) << "the drag of no distance moved nothing";
    EXPECT_EQ(box->centre.x, 0.0f);
}

TEST_F(MapperControlsTest, LeftDragOnAnotherSolidSelectsAndMovesIt) {
    MapObject* a = AddBox({0, 0, 0}, 32);
    MapObject* b = AddBox({200, 0, 0}, 32);
    MapView* front = Open(ViewKind::Front);
    front->position = {100, 0, 0};
    front->zoom = 0.5f;
    map->SelectObject(a);
    const float perPixel = UnitsPerPixel(*front);
    const Point from = Shown(front, {200, 0, 0});
    Drag(front, MessageType::LeftButtonDown, MessageType::LeftButtonUp, from, {from.x, from.y - 40});
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(b->centre.z, SnapToGrid(40 * perPixel)) << "up the Front view is +z";
    EXPECT_EQ(a->centre.z, 0.0f);
    // A drag from empty space moves nothing; its release empties the selection only if it was a click.
    Drag(front, MessageType::LeftButtonDown, MessageType::LeftButtonUp, Shown(front, {100, 0, 150}),
         Shown(front, {150, 0, 150}));
    EXPECT_EQ(b->selected, 1);
}

TEST_F(MapperControlsTest, EntitiesAreDraggedInTheEntitiesScope) {
    Entity* light = AddEntity("light", "0 0 0");
    MapView* top = Open(ViewKind::Top);
    top->setScope(Scope::Entities);
    const float perPixel = UnitsPerPixel(*top);
    const Point from = Shown(top, {0, 0, 0});
    Drag(top, MessageType::LeftButtonDown, MessageType::LeftButtonUp, from, {from.x + 30, from.y});
    EXPECT_EQ(light->selected, 1);
    EXPECT_EQ(light->origin.x, SnapToGrid(30 * perPixel));
    EXPECT_EQ(light->origin.y, 0.0f);
}

TEST_F(MapperControlsTest, ThreeDRightDragLooksMiddleDragPansAndLeftDragMovesAlongTheFloor) {
    MapObject* box = AddBox({0, 300, 0}, 64);
    MapView* view = Open(ViewKind::ThreeD);
    const Point middle{view->width() / 2, view->height() / 2};
    // The right button looks around, one degree a pixel, the cursor held.
    CursorTo(view, middle);
    Button(view, MessageType::RightButtonDown);
    EXPECT_EQ(headless::CursorShowCount(), -1);
    MoveTo(view, {middle.x + 10, middle.y + 4});
    EXPECT_EQ(view->yaw, -10.0f);
    EXPECT_EQ(view->pitch, 4.0f);
    EXPECT_EQ(Cursor(view).x, middle.x);
    Button(view, MessageType::RightButtonUp);
    EXPECT_EQ(headless::CursorShowCount(), 0);
    view->setAngles(0.0f, 0.0f, 0.0f);

    // The middle button pans: the box's face under the cursor follows it.
    const Vec3 start = view->position;
    CursorTo(view, middle);
    Button(view, MessageType::MiddleButtonDown);
    MoveTo(view, {middle.x + 20, middle.y - 10});
    Button(view, MessageType::MiddleButtonUp);
    EXPECT_LT(view->position.x, start.x) << "the scene moved right";
    EXPECT_LT(view->position.z, start.z) << "and up";
    EXPECT_EQ(view->position.y, start.y);
    const Point shown = Shown(view, {0, 236, 0});
    EXPECT_NEAR(shown.x, middle.x + 20, 1);
    EXPECT_NEAR(shown.y, middle.y - 10, 1);
    view->position = start;
    view->updateTarget();

    // The left button drags the box along the floor, level with the point grabbed.
    view->setAngles(30.0f, 0.0f, 0.0f);  // looking down at it
    view->position = {0, 0, 200};
    view->updateAngles();
    view->render();
    const Vec3 top{0, 300, 64};
    const Point from = Shown(view, top);
    Drag(view, MessageType::LeftButtonDown, MessageType::LeftButtonUp, from, {from.x + 40, from.y + 30});
    EXPECT_EQ(box->selected, 1);
    EXPECT_EQ(box->centre.z, 0.0f) << "along the floor";
    EXPECT_GT(box->centre.x, 0.0f);
    EXPECT_LT(box->centre.y, 300.0f) << "towards the camera";
    EXPECT_EQ(std::fmod(box->centre.x, 16.0f), 0.0f);
}

TEST_F(MapperControlsTest, ThreeDCameraKeysFollowTheCamerasFacing) {
    MapView* view = Open(ViewKind::ThreeD);
    view->setAngles(0.0f, 90.0f, 0.0f);  // facing -x
    view->position = {};
    view->updateTarget();
    struct Case {
        int32_t key;
        Vec3 moved;
    };
    const Case cases[] = {
        // Facing -x, the camera's right is +y.
        {'A', {-16, 0, 0}},      {'Z', {16, 0, 0}},    {vk::Left, {0, -16, 0}},
        {vk::Right, {0, 16, 0}}, {vk::Up, {0, 0, 16}}, {vk::Down, {0, 0, -16}},
    };
    for (const Case& c : cases) {
        view->position = {};
        Key(view->window, c.key);
        EXPECT_NEAR(view->position.x, c.moved.x, 1e-4f) << c.key;
        EXPECT_NEAR(view->position.y, c.moved.y, 1e-4f) << c.key;
        EXPECT_NEAR(view->position.z, c.moved.z, 1e-4f) << c.key;
    }
    // A 2D view's keys are the Classic ones: A zooms.
    MapView* top = Open(ViewKind::Top);
    Key(top->window, 'A');
    EXPECT_FLOAT_EQ(top->zoom, 1.1f);
}

TEST_F(MapperControlsTest, CtrlZUndoesAndCtrlShiftZRedoes) {
    MapObject* box = AddBox({0, 0, 0}, 32);
    MapView* top = Open(ViewKind::Top);
    map->SelectObject(box);
    Key(top->window, vk::Right, platform::ModControl);  // moves by BMoveStep
    ASSERT_EQ(box->centre.x, 16.0f);
    Key(top->window, 'Z', platform::ModControl);
    EXPECT_EQ(box->centre.x, 0.0f) << "undone";
    EXPECT_EQ(box->centre.y, 0.0f) << "not moved out";
    Key(top->window, 'Z', platform::ModControl | platform::ModShift);
    EXPECT_EQ(box->centre.x, 16.0f) << "redone";
    // The Classic scheme's Ctrl+Z is still the move out of the screen.
    UseScheme(Controls::Classic);
    Key(top->window, 'Z', platform::ModControl);
    EXPECT_EQ(box->centre.x, 16.0f);
    EXPECT_EQ(box->centre.z, 16.0f) << "out of a Top view is up, towards its camera";
}

TEST_F(MapperControlsTest, EachSchemeHasItsKeysAndTheMenusShowThem) {
    // The Mapper table is the Classic one with the desktop's undo and redo first.
    const platform::AcceleratorTable& classic = EditorAccelerators(Controls::Classic);
    const platform::AcceleratorTable& mapper = EditorAccelerators(Controls::Mapper);
    ASSERT_EQ(mapper.size(), classic.size() + 2);
    EXPECT_EQ(mapper[0].key, 'Z');
    EXPECT_EQ(mapper[0].modifiers, platform::ModControl);
    EXPECT_EQ(mapper[0].command, CmdUndo);
    EXPECT_EQ(mapper[1].modifiers, platform::ModControl | platform::ModShift);
    EXPECT_EQ(mapper[1].command, CmdRedo);
    for (size_t i = 0; i < classic.size(); ++i) EXPECT_EQ(mapper[i + 2].command, classic[i].command) << i;
    EXPECT_EQ(&EditorAccelerators(), &mapper) << "the scheme in force";

    auto keyOf = [](const platform::MenuBar& menu, int32_t id) {
        std::string text = "(none)";
        std::function<void(const std::vector<platform::MenuItem>&)> walk = [&](const auto& items) {
            for (const platform::MenuItem& item : items) {
                if (item.id == id) text = item.shortcut;
                walk(item.children);
            }
        };
        walk(menu);
        return text;
    };
    struct Case {
        int32_t id;
        const char* mapper;
        const char* classic;
    };
    const Case cases[] = {
        {CmdUndo, "Ctrl+Z", "Alt+Backspace"}, {CmdRedo, "Ctrl+Shift+Z", "Alt+Shift+Backspace"},
        {CmdCopy, "Ctrl+C", "Ctrl+C"},        {CmdPasteAbsolute, "Ctrl+V", "Ctrl+V"},
        {CmdPasteRelative, "", ""},           {CmdDelete, "Delete", "Delete"},
        {CmdWireframe, "Alt+3", "Alt+3"},     {CmdFullPreview, "Alt+F", "Alt+F"},
        {CmdScopeFaces, "Ctrl+F", "Ctrl+F"},  {CmdApplyTexture, "Ctrl+T", "Ctrl+T"},
    };
    const platform::MenuBar& mapperMenu = MapWindowMenu();
    UseScheme(Controls::Classic);
    const platform::MenuBar& classicMenu = MapWindowMenu();
    for (const Case& c : cases) {
        EXPECT_EQ(keyOf(mapperMenu, c.id), c.mapper) << c.id;
        EXPECT_EQ(keyOf(classicMenu, c.id), c.classic) << c.id;
    }
    // A window's menu is its scheme's.
    MapView* view = Open(ViewKind::Top);
    EXPECT_EQ(keyOf(*headless::WindowMenu(view->window), CmdUndo), "Alt+Backspace");
}

TEST_F(MapperControlsTest, NewSolidsLandOnTheGridWhereTheViewsLook) {
    // A Top view: the middle of the view, at the height of the Front view used last.
    MapView* front = Open(ViewKind::Front);
    front->position = {0, -500, 70};
    MapView* top = Open(ViewKind::Top);
    top->position = {203, -91, 9999};
    Send(front->window, MessageType::Command, CmdScopeBrushes);  // the Front view used
    Send(top->window, MessageType::Command, CmdCube);
    MapObject* cube = map->objects;
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->selected, 1);
    EXPECT_EQ(SelectedSolidCount(), 1);
    // Low corner on the grid of 16 nearest (203 - 64, -91 - 64, 70 - 64).
    EXPECT_EQ(cube->centre.x, 208.0f);
    EXPECT_EQ(cube->centre.y, -96.0f);
    EXPECT_EQ(cube->centre.z, 64.0f);
    // One undo step takes it away.
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(map->objectCount, 0);

    // A 3D view: the first free place ahead, past a wall across its sight.
    MapObject* wall = AddBox({0, 300, 0}, 64);
    MapView* view = Open(ViewKind::ThreeD);
    view->position = {0, 200, 0};  // too near the wall for a cube before it
    view->updateTarget();
    Send(view->window, MessageType::Command, CmdCube);
    cube = map->objects;
    ASSERT_NE(cube, wall);
    EXPECT_EQ(cube->selected, 1);
    EXPECT_EQ(cube->centre.x, 0.0f);
    EXPECT_EQ(cube->centre.z, 0.0f);
    EXPECT_EQ(cube->centre.y - 64.0f, 368.0f) << "the first step of the grid beyond the wall";
    // Room right in front: the first step that leaves the camera outside it.
    Undo(*map);
    view->position = {0, -1000, 0};
    view->updateTarget();
    Send(view->window, MessageType::Command, CmdCube);
    cube = map->objects;
    EXPECT_GT(cube->centre.y - 64.0f, -1000.0f);
    EXPECT_LE(cube->centre.y - 64.0f, -1000.0f + 16.0f);
}

TEST_F(MapperControlsTest, PasteLandsAGridStepOffAlongTheLastTwoDView) {
    MapObject* box = AddBox({0, 0, 0}, 32);
    MapView* side = Open(ViewKind::Side);
    MapView* view = Open(ViewKind::ThreeD);
    map->SelectObject(box);
    Key(side->window, 'C', platform::ModControl);
    Key(view->window, 'V', platform::ModControl);  // from the 3D view: the Side view's axes
    MapObject* first = map->objects;
    ASSERT_NE(first, box);
    EXPECT_EQ(first->centre.x, 0.0f);
    EXPECT_EQ(first->centre.y, 16.0f) << "a Side view's right is +y";
    EXPECT_EQ(first->centre.z, -16.0f);
    EXPECT_EQ(first->selected, 1);
    Key(side->window, 'V', platform::ModControl);
    EXPECT_EQ(map->objects->centre.y, 32.0f) << "the next paste one step further";
    // A new copy starts again at one step.
    Key(side->window, 'C', platform::ModControl);
    Key(side->window, 'V', platform::ModControl);
    EXPECT_EQ(map->objects->centre.y, 48.0f);
    EXPECT_EQ(map->objects->centre.z, -48.0f);
    // The Classic scheme pastes where the original was.
    UseScheme(Controls::Classic);
    map->ClearObjectSelection();
    map->SelectObject(box);
    Key(side->window, 'C', platform::ModControl);
    Key(side->window, 'V', platform::ModControl);
    EXPECT_EQ(map->objects->centre.y, 0.0f);
}

TEST_F(MapperControlsTest, TheViewTheKeysGoToWearsAFrameLineThatFollowsClicks) {
    const uint32_t line =
        (uint32_t(kFocusLineRgb[0]) << 16) | (uint32_t(kFocusLineRgb[1]) << 8) | uint32_t(kFocusLineRgb[2]);
    auto framed = [&](MapView* view) {
        const platform::Rect client = platform::GetClientRect(view->window);
        // The corners and the middle of each side, and never the inside.
        for (Point p : {Point{0, 0}, Point{client.width() - 1, client.height() - 1}, Point{client.width() / 2, 1},
                        Point{1, client.height() / 2}})
            if (headless::ClientPixel(view->window, p.x, p.y) != line) return false;
        return headless::ClientPixel(view->window, client.width() / 2, client.height() / 2) != line;
    };
    auto bare = [&](MapView* view) {
        const platform::Rect client = platform::GetClientRect(view->window);
        return headless::ClientPixel(view->window, 0, 0) != line &&
               headless::ClientPixel(view->window, client.width() / 2, 1) != line;
    };
    MapView* top = Open(ViewKind::Top);
    MapView* side = Open(ViewKind::Side);
    ASSERT_EQ(platform::GetFocusWindow(), side->window) << "the window opened last";
    EXPECT_TRUE(framed(side));
    EXPECT_TRUE(bare(top));
    // A click in the other view takes the keys there, and the line with them.
    Click(top, {40, 40});
    EXPECT_EQ(platform::GetFocusWindow(), top->window);
    EXPECT_TRUE(framed(top));
    EXPECT_TRUE(bare(side));
    Key(top->window, vk::Left);
    EXPECT_EQ(top->position.x, -16.0f) << "the keys go to it";
    // The middle button does the same.
    CursorTo(side, {30, 30});
    Button(side, MessageType::MiddleButtonDown);
    Button(side, MessageType::MiddleButtonUp);
    EXPECT_EQ(platform::GetFocusWindow(), side->window);
    EXPECT_TRUE(framed(side));
    // The Classic scheme shows the frame alone.
    UseScheme(Controls::Classic);
    side->render();
    EXPECT_TRUE(bare(side));
}

// The wheel, in both schemes: a 2D view zooms about the point under the
// cursor, within its limits; a perspective view moves its camera.
class WheelTest : public MouseFixture, public ::testing::WithParamInterface<Controls> {
protected:
    void SetUp() override {
        MouseFixture::SetUp();
        UseScheme(GetParam());
    }
};

TEST_P(WheelTest, TwoDViewsZoomAboutThePointUnderTheCursor) {
    MapView* side = Open(ViewKind::Side);
    side->position = {0, 40, 20};
    const Point at{90, 170};
    ViewRay before;
    ASSERT_TRUE(RayThroughPixel(*side, at, before));
    Wheel(side, at, 120);
    EXPECT_FLOAT_EQ(side->zoom, kWheelZoomStep);
    Wheel(side, at, 60);  // half a notch
    EXPECT_NEAR(side->zoom, kWheelZoomStep * std::sqrt(kWheelZoomStep), 1e-5f);
    Wheel(side, at, -360);
    ViewRay after;
    ASSERT_TRUE(RayThroughPixel(*side, at, after));
    EXPECT_NEAR(after.origin.y, before.origin.y, 1e-3f);
    EXPECT_NEAR(after.origin.z, before.origin.z, 1e-3f);
    // Within the limits, however far it turns.
    for (int i = 0; i < 200; ++i) Wheel(side, at, 120);
    EXPECT_EQ(side->zoom, kMaxWheelZoom);
    for (int i = 0; i < 400; ++i) Wheel(side, at, -120);
    EXPECT_EQ(side->zoom, kMinWheelZoom);
    ASSERT_TRUE(RayThroughPixel(*side, at, after));
    EXPECT_NEAR(after.origin.y, before.origin.y, 0.5f);
}

TEST_P(WheelTest, PerspectiveViewsMoveTheCameraByTheCameraStep) {
    MapView* view = Open(ViewKind::ThreeD);
    view->setAngles(0.0f, 90.0f, 0.0f);  // facing -x
    view->position = {};
    Wheel(view, {10, 10}, 120);
    EXPECT_NEAR(view->position.x, -16.0f, 1e-4f);
    Wheel(view, {10, 10}, -240);
    EXPECT_NEAR(view->position.x, 16.0f, 1e-4f);
    EXPECT_NEAR(view->position.y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(view->zoom, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, WheelTest, ::testing::Values(Controls::Classic, Controls::Mapper),
                         [](const ::testing::TestParamInfo<Controls>& scheme) {
                             return std::string(scheme.param == Controls::Mapper ? "Mapper" : "Classic");
                         });

}  // namespace
