// Map windows: the layouts, the view list, closing and redrawing, the menu
// and accelerator tables and the routing of keys, commands and system commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MapWindowFixture.h"
#include "view/EditCommands.h"

using maptest::MapWindowFixture;
using platform::MessageType;
using platform::Rect;
namespace headless = platform::headless;
namespace vk = platform::vk;

namespace {

using MapWindowTest = MapWindowFixture;

TEST_F(MapWindowTest, StandardViewsTileTheMainWindowsClientArea) {
    ASSERT_EQ(platform::GetClientRect(main).width(), 1001);
    ASSERT_EQ(platform::GetClientRect(main).height(), 601);
    const platform::Point origin = platform::ClientToScreen(main, {0, 0});
    OpenStandardViews(*map);
    ASSERT_EQ(ViewCount(*map), 4);

    struct Expected {
        ViewKind kind;
        int32_t x, y;
        const char* title;
    };
    // The list runs newest first.
    const Expected expected[] = {{ViewKind::ThreeD, 500, 300, "3D - Brushes"},
                                 {ViewKind::Front, 0, 300, "Front - Brushes"},
                                 {ViewKind::Side, 500, 0, "Side - Brushes"},
                                 {ViewKind::Top, 0, 0, "Top - Brushes"}};
    const std::vector<MapView*> views = Views();
    ASSERT_EQ(views.size(), 4u);
    for (size_t i = 0; i < views.size(); ++i) {
        const Expected& e = expected[i];
        const headless::WindowInfo info = headless::Info(views[i]->window);
        EXPECT_EQ(views[i]->kind, e.kind) << i;
        EXPECT_EQ(views[i]->map, map);
        EXPECT_EQ(info.outer.left, origin.x + e.x) << i;
        EXPECT_EQ(info.outer.top, origin.y + e.y) << i;
        EXPECT_EQ(info.outer.width(), 500) << i;
        EXPECT_EQ(info.outer.height(), 300) << i;
        EXPECT_EQ(info.className, "Map Window");
        EXPECT_EQ(info.title, e.title);
        EXPECT_EQ(info.owner, main);
        EXPECT_TRUE(info.hasMenu);
        EXPECT_EQ(info.style, platform::StyleOverlapped | platform::StyleVisible | platform::StyleStatusBar);
        EXPECT_EQ(info.show, platform::ShowState::Normal);
    }

    // A second layout opens four more windows in front of the first four.
    OpenStandardViews(*map);
    EXPECT_EQ(ViewCount(*map), 8);
    EXPECT_EQ(Views()[4], views[0]);
}

TEST_F(MapWindowTest, AStandardViewReportingAnEarlierPlacementLateGoesOnFollowingTheClientArea) {
    OpenStandardViews(*map);
    const std::vector<MapView*> views = Views();  // 3D, Front, Side, Top
    ASSERT_EQ(views.size(), 4u);
    const Rect opened = platform::GetWindowRect(views[1]->window);
    const auto moveMain = [this](int32_t down) {
        const Rect outer = platform::GetWindowRect(main);
        platform::MoveAppWindow(main, {outer.left, outer.top + down, outer.right, outer.bottom + down});
        FollowMainClientArea();
    };
    // The window manager frames the main window: its client area moves down
    // and the views follow. The Front window's report of where it opened
    // arrives only after that, as the window system confirms placements late.
    moveMain(20);
    platform::MoveAppWindow(views[1]->window, opened);
    // A second shift of the client area takes all four along, the late one too.
    moveMain(10);
    const platform::Point origin = platform::ClientToScreen(main, {0, 0});
    const Rect client = platform::GetClientRect(main);
    const int32_t w = client.width() / 2, h = client.height() / 2;
    const platform::Point corners[] = {{w, h}, {0, h}, {w, 0}, {0, 0}};
    for (size_t i = 0; i < views.size(); ++i) {
        const Rect now = platform::GetWindowRect(views[i]->window);
        EXPECT_EQ(now.left, origin.x + corners[i].x) << i;
        EXPECT_EQ(now.top, origin.y + corners[i].y) << i;
        EXPECT_EQ(now.height(), h) << i;
    }

    // One the user put somewhere new stays there.
    const Rect moved{700, 500, 900, 650};
    platform::MoveAppWindow(views[1]->window, moved);
    moveMain(10);
    const Rect front = platform::GetWindowRect(views[1]->window);
    EXPECT_EQ(front.left, moved.left);
    EXPECT_EQ(front.top, moved.top);
    EXPECT_EQ(platform::GetWindowRect(views[3]->window).top, platform::ClientToScreen(main, {0, 0}).y);
}

TEST_F(MapWindowTest, OnlyTheThreeDViewOfTheLayoutTakesTheStartYaw) {
    map->startYaw = 90.0f;
    map->startPosition = {100, 200, 300};
    OpenStandardViews(*map);
    struct Expected {
        ViewKind kind;
        float pitch, yaw;
    };
    const Expected expected[] = {
        {ViewKind::ThreeD, 0, 90}, {ViewKind::Front, 0, 0}, {ViewKind::Side, 0, 90}, {ViewKind::Top, 90, 0}};
    const std::vector<MapView*> views = Views();
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i]->kind, expected[i].kind);
        EXPECT_EQ(views[i]->pitch, expected[i].pitch) << i;
        EXPECT_EQ(views[i]->yaw, expected[i].yaw) << i;
        EXPECT_EQ(views[i]->position.x, 100.0f);
        EXPECT_EQ(views[i]->position.z, 300.0f);
    }

    // A single 3D window does not take it.
    OpenView(*map, ViewKind::ThreeD);
    MapView* single = FirstView(*map);
    EXPECT_EQ(single->yaw, 0.0f);
    EXPECT_EQ(single->position.y, 200.0f);
    const headless::WindowInfo info = headless::Info(single->window);
    EXPECT_EQ(info.outer.left, 0);
    EXPECT_EQ(info.outer.top, 0);
    EXPECT_EQ(info.outer.width(), 256);
    EXPECT_EQ(info.outer.height(), 256);
    EXPECT_EQ(info.title, "3D - Brushes");
    EXPECT_EQ(ViewCount(*map), 5);
}

// The lookup goes by window handle. A live window that shows no view, such as the main window,
// gives null, and so does handle 0.
TEST_F(MapWindowTest, FindViewNamesTheViewOfAWindowOnly) {
    OpenView(*map, ViewKind::Top);
    OpenView(*map, ViewKind::Side);
    const std::vector<MapView*> views = Views();
    EXPECT_EQ(FindView(*map, views[0]->window), views[0]);
    EXPECT_EQ(FindView(*map, views[1]->window), views[1]);
    EXPECT_EQ(FindView(*map, main), nullptr);
    EXPECT_EQ(FindView(*map, 0), nullptr);
}

TEST_F(MapWindowTest, CloseBoxRemovesTheViewAndReturnsFocusToTheMainWindow) {
    OpenView(*map, ViewKind::Top);
    OpenView(*map, ViewKind::Front);
    MapView* front = FirstView(*map);
    MapView* top = front->next;
    const platform::WindowHandle window = front->window;
    platform::SetFocusWindow(window);
    Send(window, MessageType::SysCommand, platform::SysClose);
    EXPECT_FALSE(platform::IsWindowAlive(window));
    EXPECT_EQ(ViewCount(*map), 1);
    EXPECT_EQ(FirstView(*map), top);
    EXPECT_EQ(top->prev, nullptr);
    EXPECT_EQ(platform::GetFocusWindow(), main);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(MapWindowTest, ClosingAWindowWhenTheMapHasNoViewsIsReported) {
    // A map window whose view is not in the current map.
    const platform::WindowHandle stray = CreateMapWindow({0, 0, 256, 256});
    ASSERT_NE(stray, 0u);
    platform::DestroyAppWindow(stray);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Tried to delete a window when none exist");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Error");
    EXPECT_EQ(headless::MessageBoxes()[0].owner, main);

    // With views present, a window that is not one of them closes silently.
    OpenView(*map, ViewKind::Top);
    headless::ClearMessageBoxes();
    const platform::WindowHandle other = CreateMapWindow({0, 0, 256, 256});
    platform::DestroyAppWindow(other);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_EQ(ViewCount(*map), 1);
}

TEST_F(MapWindowTest, CloseAllViewsAndDestroyMapCloseEveryWindow) {
    OpenStandardViews(*map);
    std::vector<platform::WindowHandle> windows;
    for (MapView* view : Views()) windows.push_back(view->window);
    CloseAllViews(*map);
    EXPECT_EQ(ViewCount(*map), 0);
    EXPECT_EQ(FirstView(*map), nullptr);
    for (platform::WindowHandle window : windows) EXPECT_FALSE(platform::IsWindowAlive(window));

    OpenView(*map, ViewKind::Top);
    OpenView(*map, ViewKind::Front);
    windows.clear();
    for (MapView* view : Views()) windows.push_back(view->window);
    DestroyMap(map);
    map = nullptr;
    current.Set(nullptr);
    for (platform::WindowHandle window : windows) EXPECT_FALSE(platform::IsWindowAlive(window));
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(MapWindowTest, MaximisedViewIsTheOnlyOneRedrawnUntilRestored) {
    OpenView(*map, ViewKind::Top);
    OpenView(*map, ViewKind::Front);
    MapView* front = FirstView(*map);  // head of the list
    MapView* top = front->next;

    Send(front->window, MessageType::SysCommand, platform::SysMaximize);
    EXPECT_EQ(front->maximized, 1);
    EXPECT_EQ(platform::GetShowState(front->window), platform::ShowState::Maximized);
    Scribble(front);
    Scribble(top);
    RedrawViews(*map);
    EXPECT_TRUE(Rendered(front));
    EXPECT_FALSE(Rendered(top));

    // Restoring clears the mark and redraws every view.
    Scribble(top);
    Send(front->window, MessageType::SysCommand, platform::SysRestore);
    EXPECT_EQ(front->maximized, 0);
    EXPECT_TRUE(Rendered(top));
    Scribble(front);
    Scribble(top);
    RedrawViews(*map);
    EXPECT_TRUE(Rendered(front));
    EXPECT_TRUE(Rendered(top));

    // So does minimising a maximised window (its own frame is then empty).
    Send(front->window, MessageType::SysCommand, platform::SysMaximize);
    Scribble(top);
    Send(front->window, MessageType::SysCommand, platform::SysMinimize);
    EXPECT_EQ(front->maximized, 0);
    EXPECT_EQ(platform::GetShowState(front->window), platform::ShowState::Minimized);
    EXPECT_TRUE(Rendered(top));
}

TEST_F(MapWindowTest, PaintShowsTheLastFrameWithoutRendering) {
    OpenView(*map, ViewKind::Top);
    MapView* view = FirstView(*map);
    Scribble(view);
    Send(view->window, MessageType::Paint);
    EXPECT_FALSE(Rendered(view));
    // Frame row 0 is the bottom screen row; index 77 comes through the colour table.
    const std::vector<uint32_t>& pixels = headless::ClientPixels(view->window);
    const Rect client = platform::GetClientRect(view->window);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(client.width()) * client.height());
    const uint8_t* entry = view->bitmapHeader->colours[77];
    const uint32_t colour = (uint32_t(entry[2]) << 16) | (uint32_t(entry[1]) << 8) | entry[0];
    EXPECT_EQ(pixels[static_cast<size_t>(client.height() - 1) * client.width()], colour);
}

TEST_F(MapWindowTest, CameraKeysMoveTheCameraSixteenUnits) {
    struct Case {
        int32_t key;
        Vec3 delta;  // in a Front view: right = x, in = y, up = z
    };
    const Case cases[] = {{vk::Left, {-16, 0, 0}}, {vk::Right, {16, 0, 0}}, {vk::Up, {0, 0, 16}},
                          {vk::Down, {0, 0, -16}}, {'A', {0, 16, 0}},       {'Z', {0, -16, 0}}};
    OpenView(*map, ViewKind::Front);
    MapView* view = FirstView(*map);
    for (const Case& c : cases) {
        const Vec3 before = view->position;
        Scribble(view);
        Key(view->window, c.key);
        EXPECT_EQ(view->position.x - before.x, c.delta.x) << c.key;
        EXPECT_EQ(view->position.y - before.y, c.delta.y) << c.key;
        EXPECT_EQ(view->position.z - before.z, c.delta.z) << c.key;
        EXPECT_TRUE(Rendered(view)) << c.key;
    }
    // Unbound keys do nothing.
    const Vec3 before = view->position;
    Key(view->window, 'Q');
    EXPECT_EQ(view->position.x, before.x);
    EXPECT_EQ(view->position.y, before.y);
    EXPECT_EQ(view->position.z, before.z);
}

TEST_F(MapWindowTest, RemappedCameraKeysAreHonouredInTheirOrder) {
    Config config = GlobalConfig();
    config.keys.camera_in = 'W';
    config.keys.camera_out = 'W';  // the first binding wins
    config.keys.camera_left = 0;   // unbound
    SetGlobalConfig(config);
    OpenView(*map, ViewKind::Front);
    MapView* view = FirstView(*map);
    Key(view->window, 'W');
    EXPECT_EQ(view->position.y, 16.0f);
    Key(view->window, vk::Left);
    EXPECT_EQ(view->position.x, 0.0f);
    Key(view->window, 'A');
    EXPECT_EQ(view->position.y, 16.0f);
}

TEST_F(MapWindowTest, CtrlKeysMoveTheSelectionByBMoveStep) {
    struct Case {
        int32_t key;
        Vec3 delta;  // in a Top view: right = x, up = y, in = -z
    };
    const Case cases[] = {{vk::Left, {-16, 0, 0}}, {vk::Right, {16, 0, 0}}, {vk::Up, {0, 16, 0}},
                          {vk::Down, {0, -16, 0}}, {'A', {0, 0, -16}},      {'Z', {0, 0, 16}}};
    OpenView(*map, ViewKind::Top);
    MapView* view = FirstView(*map);
    MapObject* cube = AddCube(0, 0, 0);
    map->SelectObject(cube);
    for (const Case& c : cases) {
        const Vertex before = cube->centre;
        const Vec3 camera = view->position;
        Key(view->window, c.key, platform::ModControl);
        EXPECT_EQ(cube->centre.x - before.x, c.delta.x) << c.key;
        EXPECT_EQ(cube->centre.y - before.y, c.delta.y) << c.key;
        EXPECT_EQ(cube->centre.z - before.z, c.delta.z) << c.key;
        EXPECT_EQ(view->position.x, camera.x);
        EXPECT_EQ(view->position.y, camera.y);
    }
    // Other keys with Ctrl do nothing, not even move the camera.
    const Vertex before = cube->centre;
    Key(view->window, 'Q', platform::ModControl);
    Key(view->window, vk::PageUp, platform::ModControl);
    EXPECT_EQ(cube->centre.x, before.x);
    EXPECT_EQ(view->position.x, 0.0f);
}

TEST_F(MapWindowTest, ShiftKeysRotateAndScaleAndShiftWinsOverCtrl) {
    Config config = GlobalConfig();
    config.AngleStep = 30.0f;
    SetGlobalConfig(config);
    OpenView(*map, ViewKind::Top);
    MapView* view = FirstView(*map);
    MapObject* cube = AddCube(0, 0, 0);
    map->SelectObject(cube);
    std::vector<Vertex> original(cube->vertices, cube->vertices + cube->vertexCount);
    auto restore = [&] {
        std::copy(original.begin(), original.end(), cube->vertices);
        cube->Update();
    };
    struct Case {
        int32_t key;
        uint32_t modifiers;
        void (*direct)(MapView&);
    };
    const Case cases[] = {
        {vk::Left, platform::ModShift, [](MapView& v) { RotateSelection(v, -30.0f); }},
        {vk::Right, platform::ModShift, [](MapView& v) { RotateSelection(v, 30.0f); }},
        {vk::Up, platform::ModShift, [](MapView& v) { ScaleSelection(v, 1.25f); }},
        {vk::Down, platform::ModShift, [](MapView& v) { ScaleSelection(v, 0.8f); }},
        {vk::Up, platform::ModShift | platform::ModControl, [](MapView& v) { ScaleSelection(v, 1.25f); }},
        {vk::Left, platform::ModShift | platform::ModControl, [](MapView& v) { RotateSelection(v, -30.0f); }},
    };
    for (const Case& c : cases) {
        restore();
        Key(view->window, c.key, c.modifiers);
        std::vector<Vertex> byKey(cube->vertices, cube->vertices + cube->vertexCount);
        restore();
        c.direct(*view);
        bool changed = false;
        for (int32_t i = 0; i < cube->vertexCount; ++i) {
            EXPECT_EQ(byKey[i].x, cube->vertices[i].x) << c.key << " " << i;
            EXPECT_EQ(byKey[i].y, cube->vertices[i].y) << c.key << " " << i;
            EXPECT_EQ(byKey[i].z, cube->vertices[i].z) << c.key << " " << i;
            changed = changed || byKey[i].x != original[i].x || byKey[i].y != original[i].y;
        }
        EXPECT_TRUE(changed) << c.key;
    }
    restore();
    Key(view->window, vk::Up, platform::ModShift | platform::ModControl);
    EXPECT_EQ(cube->vertices[1].x, 80.0f);  // scaled about the centre, not moved
    EXPECT_EQ(cube->centre.y, 0.0f);
    // Other keys with Shift do nothing.
    restore();
    Key(view->window, 'A', platform::ModShift);
    EXPECT_EQ(cube->vertices[1].z, 64.0f);
    EXPECT_EQ(view->position.y, 0.0f);
}

TEST_F(MapWindowTest, DeleteKeyDeletesTheSelectionThroughTheAcceleratorTable) {
    OpenView(*map, ViewKind::Top);
    MapView* view = FirstView(*map);
    MapObject* kept = AddCube(0, 0, 0);
    map->SelectObject(AddCube(200, 0, 0));
    ASSERT_EQ(map->objectCount, 2);
    // As a plain key-down message the key means nothing to the window.
    headless::PostKey(view->window, vk::Delete);
    headless::PumpPending(nullptr);
    EXPECT_EQ(map->objectCount, 2);
    Key(view->window, vk::Delete);
    EXPECT_EQ(map->objectCount, 1);
    EXPECT_EQ(map->objects, kept);
}

TEST_F(MapWindowTest, PrimitiveCommandsAddObjectsAndCurveAndRampDoNothing) {
    struct Case {
        int32_t id;
        int32_t added;
    };
    const Case cases[] = {{CmdCube, 1}, {CmdStraightRun, 1}, {CmdCurve, 0}, {CmdRamp, 0}};
    OpenView(*map, ViewKind::Front);
    MapView* view = FirstView(*map);
    const size_t windows = headless::Windows().size();
    for (const Case& c : cases) {
        const int32_t before = map->objectCount;
        Send(view->window, MessageType::Command, c.id);
        EXPECT_EQ(map->objectCount - before, c.added) << c.id;
    }
    EXPECT_EQ(map->objects->primitiveType, kPrimitiveStraightRun);
    EXPECT_EQ(headless::Windows().size(), windows);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_EQ(ViewCount(*map), 1);
}

TEST_F(MapWindowTest, AcceleratorsChangeModeAndScopeOfTheFocusedWindowsView) {
    struct Case {
        uint32_t modifiers;
        int32_t key;
        RenderMode mode;
        Scope scope;
    };
    const Case cases[] = {
        {platform::ModAlt, '3', RenderMode::Wireframe, Scope::Brushes},
        {platform::ModAlt, 'S', RenderMode::Solid, Scope::Brushes},
        {platform::ModAlt, 'T', RenderMode::Textured, Scope::Brushes},
        {platform::ModAlt, '2', RenderMode::TwoD, Scope::Brushes},
        {platform::ModControl, 'E', RenderMode::TwoD, Scope::Entities},
        {platform::ModControl, 'F', RenderMode::TwoD, Scope::Faces},
        {platform::ModControl, 'B', RenderMode::TwoD, Scope::Brushes},
    };
    OpenView(*map, ViewKind::Top);
    OpenView(*map, ViewKind::Side);
    MapView* side = FirstView(*map);
    MapView* top = side->next;
    for (const Case& c : cases) {
        Key(top->window, c.key, c.modifiers);
        EXPECT_EQ(top->renderMode, c.mode) << c.key;
        EXPECT_EQ(top->scope, c.scope) << c.key;
        EXPECT_EQ(side->renderMode, RenderMode::TwoD);
        EXPECT_EQ(side->scope, Scope::Brushes);
    }
    // In the main window the same keys are ignored.
    Key(main, 'S', platform::ModAlt);
    EXPECT_EQ(top->renderMode, RenderMode::TwoD);
}

TEST_F(MapWindowTest, MenuCommandsReachTheViewOfTheirWindow) {
    struct Case {
        int32_t id;
        RenderMode mode;
        Scope scope;
    };
    const Case cases[] = {{CmdWireframe, RenderMode::Wireframe, Scope::Brushes},
                          {CmdSolid, RenderMode::Solid, Scope::Brushes},
                          {CmdTextured, RenderMode::Textured, Scope::Brushes},
                          {Cmd2D, RenderMode::TwoD, Scope::Brushes},
                          {CmdScopeFaces, RenderMode::TwoD, Scope::Faces},
                          {CmdScopeEntities, RenderMode::TwoD, Scope::Entities},
                          {CmdScopeBrushes, RenderMode::TwoD, Scope::Brushes},
                          {CmdFullPreview, RenderMode::TwoD, Scope::Brushes},
                          {12345, RenderMode::TwoD, Scope::Brushes}};
    OpenView(*map, ViewKind::Top);
    MapView* view = FirstView(*map);
    for (const Case& c : cases) {
        EXPECT_EQ(Send(view->window, MessageType::Command, c.id), 0);
        EXPECT_EQ(view->renderMode, c.mode) << c.id;
        EXPECT_EQ(view->scope, c.scope) << c.id;
    }
}

// RecordPreview is a plain function without state of its own, so it leaves its arguments in these
// two variables for the test to read.
Map* gPreviewedMap = nullptr;
platform::WindowHandle gPreviewWindow = 0;
void RecordPreview(Map& previewed, platform::WindowHandle window) {
    gPreviewedMap = &previewed;
    gPreviewWindow = window;
}

TEST_F(MapWindowTest, FullPreviewGoesToTheInstalledHandlerWithTheMapAndWindow) {
    OpenView(*map, ViewKind::ThreeD);
    const platform::WindowHandle window = FirstView(*map)->window;
    const FullPreviewHandler previous = SetFullPreviewHandler(RecordPreview);
    gPreviewedMap = nullptr;
    gPreviewWindow = 0;
    Key(window, 'F', platform::ModAlt);  // the accelerator
    EXPECT_EQ(gPreviewedMap, map);
    EXPECT_EQ(gPreviewWindow, window);
    SetFullPreviewHandler(nullptr);
    gPreviewedMap = nullptr;
    Send(window, MessageType::Command, CmdFullPreview);  // no handler: nothing happens
    EXPECT_EQ(gPreviewedMap, nullptr);
    SetFullPreviewHandler(previous);
}

TEST_F(MapWindowTest, MenuCarriesEveryCommandWithItsLabel) {
    struct Entry {
        const char* path;
        int32_t id;
        bool grayed;
    };
    const Entry expected[] = {
        {"New/Primitive Object/&Cube", 40019, false},
        {"New/Track Segment/&Straight Run", 40020, false},
        {"New/Track Segment/&Curve", 40021, false},
        {"New/Track Segment/&Ramp", 40022, false},
        {"Edit/&Undo", 40048, false},
        {"Edit/&Redo", 40049, false},
        {"Edit/", 0, false},  // separator
        {"Edit/&Hide Selected", 40017, false},
        {"Edit/Hide &Unselected", 40042, false},
        {"Edit/&Show All", 40018, false},
        {"Edit/&Copy", 40033, false},
        {"Edit/&Paste Absolute", 40034, false},
        {"Edit/&Paste Relative", 40036, false},
        {"Edit/&Delete", 40035, false},
        {"Edit/&Properties", 40046, false},
        {"Edit/&Apply Texture", 40047, false},
        {"Edit/", 0, false},
        {"Edit/New &Entity...", 40056, false},
        {"Edit/&Tie to Entity...", 40057, false},
        {"Edit/Move to &World", 40058, false},
        {"Edit/", 0, false},
        {"Edit/Texture &Lock", 40241, false},
        {"Edit/", 0, false},
        {"Edit/Su&btract", 40242, false},
        {"Edit/&Merge", 40243, false},
        {"Edit/H&ollow", 40244, false},
        {"Edit/Cl&ip Tool", 40245, false},
        {"Edit/Clip Si&de", 40246, false},
        {"Edit/Apply Cli&p", 40247, false},
        {"View/&Wireframe", 40012, false},
        {"View/&Solid", 40013, false},
        {"View/&Textured", 40032, false},
        {"View/&Full Preview", 40014, false},
        {"View/&2D", 40015, false},
        {"View/", 0, false},
        {"View/&Finer Grid", 40248, false},
        {"View/&Coarser Grid", 40249, false},
        {"Scope/&Brushes", 40043, false},
        {"Scope/&Entities", 40044, false},
        {"Scope/&Faces", 40045, false},
        {"Preprocessing/&Build BSP Tree", 40023, true},
    };
    std::vector<Entry> found;
    std::vector<std::string> paths;
    struct Walker {
        std::vector<std::string>& paths;
        std::vector<Entry>& found;
        void walk(const std::vector<platform::MenuItem>& items, const std::string& prefix) {
            for (const platform::MenuItem& item : items) {
                const std::string path = prefix.empty() ? item.label : prefix + "/" + item.label;
                if (!item.children.empty()) {
                    walk(item.children, path);
                    continue;
                }
                paths.push_back(path);
                found.push_back({nullptr, item.id, item.grayed});
            }
        }
    } walker{paths, found};
    walker.walk(MapWindowMenu(), "");
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(paths[i], expected[i].path);
        EXPECT_EQ(found[i].id, expected[i].id) << expected[i].path;
        EXPECT_EQ(found[i].grayed, expected[i].grayed) << expected[i].path;
    }

    OpenView(*map, ViewKind::Top);
    const platform::MenuBar* menu = headless::WindowMenu(FirstView(*map)->window);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->size(), MapWindowMenu().size());
    EXPECT_EQ((*menu)[4].label, "Preprocessing");
    EXPECT_TRUE(headless::MenuItemGrayed(FirstView(*map)->window, CmdBuildBSP));
    EXPECT_FALSE(headless::MenuItemGrayed(FirstView(*map)->window, CmdDelete));
}

TEST_F(MapWindowTest, AcceleratorTableHoldsTheEditorsKeys) {
    using platform::ModAlt;
    using platform::ModControl;
    using platform::ModShift;
    const platform::Accelerator expected[] = {
        {ModAlt, '2', 40015},
        {ModAlt, '3', 40012},
        {ModAlt, 'S', 40013},
        {ModAlt, 'T', 40032},
        {ModAlt, 'F', 40014},
        {ModControl, 'B', 40043},
        {ModControl, 'E', 40044},
        {ModControl, 'F', 40045},
        {ModControl, 'C', 40033},
        {ModControl, vk::Insert, 40033},
        {ModControl, 'V', 40034},
        {ModShift, vk::Insert, 40034},
        {0, vk::Delete, 40035},
        {ModControl, 'T', 40047},
        {ModAlt, 'L', 40241},
        // Undo and redo, on keys no other command uses.
        {ModAlt, vk::Back, 40048},
        {ModAlt | ModShift, vk::Back, 40049},
        {ModControl, 'Y', 40049},
        // New Entity.
        {ModControl | ModShift, 'N', 40056},
        // Next and previous leak point.
        {ModControl, 'L', 40050},
        {ModControl | ModShift, 'L', 40051},
        // Subtract, Merge, Hollow; the clip tool, its side and the cut.
        {ModControl | ModShift, 'S', 40242},
        {ModControl | ModShift, 'M', 40243},
        {ModControl | ModShift, 'H', 40244},
        {0, 'X', 40245},
        {ModShift, 'X', 40246},
        {0, vk::Return, 40247},
        // The grid, finer and coarser.
        {0, vk::OpenBracket, 40248},
        {0, vk::CloseBracket, 40249},
    };
    const platform::AcceleratorTable& table = EditorAccelerators();
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].modifiers, expected[i].modifiers) << i;
        EXPECT_EQ(table[i].key, expected[i].key) << i;
        EXPECT_EQ(table[i].command, expected[i].command) << i;
    }
    // Paste Relative has no key.
    for (const platform::Accelerator& a : table) EXPECT_NE(a.command, CmdPasteRelative);
    // No key stands for two commands.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            EXPECT_FALSE(table[i].modifiers == table[j].modifiers && table[i].key == table[j].key) << i << " " << j;
}

TEST_F(MapWindowTest, BuildBspIdRunsTheBuildThoughTheItemIsGrayed) {
    AddCube(0, 0, 0);
    OpenView(*map, ViewKind::Top);
    EXPECT_EQ(map->bspTree, nullptr);
    Send(FirstView(*map)->window, MessageType::Command, CmdBuildBSP);
    EXPECT_NE(map->bspTree, nullptr);
}

TEST_F(MapWindowTest, DeleteAndUndoDropTheBSPTreeThatReferredToTheFaces) {
    OpenView(*map, ViewKind::Top);
    const platform::WindowHandle window = FirstView(*map)->window;
    AddCube(0, 0, 0);
    map->SelectObject(AddCube(200, 0, 0));
    Send(window, MessageType::Command, CmdBuildBSP);
    ASSERT_NE(map->bspTree, nullptr);
    Key(window, vk::Delete);
    EXPECT_EQ(map->objectCount, 1);
    EXPECT_EQ(map->bspTree, nullptr);
    Send(window, MessageType::Command, CmdBuildBSP);
    ASSERT_NE(map->bspTree, nullptr);
    Send(window, MessageType::Command, CmdUndo);
    EXPECT_EQ(map->objectCount, 2);
    EXPECT_EQ(map->bspTree, nullptr);
}

TEST_F(MapWindowTest, WithoutACurrentMapAWindowsInputDoesNothing) {
    OpenView(*map, ViewKind::Top);
    MapView* view = FirstView(*map);
    const platform::WindowHandle window = view->window;
    current.Set(nullptr);
    Key(window, vk::Left);
    Send(window, MessageType::Command, CmdScopeFaces);
    Send(window, MessageType::SysCommand, platform::SysMaximize);
    EXPECT_EQ(view->position.x, 0.0f);
    EXPECT_EQ(view->scope, Scope::Brushes);
    EXPECT_EQ(view->maximized, 0);
    current.Set(map);
}

TEST_F(MapWindowTest, DestroyingACurrentMapOfItsOwnClosesItsMapWindows) {
    auto* other = new Map("two.vsp");
    current.Set(other);
    OpenView(*other, ViewKind::Top);
    OpenView(*other, ViewKind::ThreeD);
    ASSERT_EQ(ViewCount(*other), 2);
    const platform::WindowHandle first = FirstView(*other)->window;
    const platform::WindowHandle second = FirstView(*other)->next->window;
    ASSERT_TRUE(platform::IsWindowAlive(first));
    ASSERT_TRUE(platform::IsWindowAlive(second));
    DestroyMap(other);
    current.Set(map);
    EXPECT_FALSE(platform::IsWindowAlive(first));
    EXPECT_FALSE(platform::IsWindowAlive(second));
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());  // no "Tried to delete a window" complaint
}

}  // namespace
