// The 2D views' grid: lines at the grid step under the map, a strong line
// every 8 steps and at the axes, lines closer than 4 pixels left out, none
// in perspective or filled views or where the screen runs along no world
// axis, and none unless the view asks for it; the keys that halve and
// double the grid in a map window, within 1 to 256, and the status bar and
// keyboard moves that follow it.
#include <gtest/gtest.h>

#include "MapWindowFixture.h"
#include "ViewTestSupport.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "texture/TextureLibrary.h"
#include "view/Grid.h"
#include "view/GridLines.h"
#include "view/MapView.h"
#include "view/StatusBar.h"

namespace {

namespace vk = platform::vk;
namespace headless = platform::headless;

// A window-less Top view of 402 x 300 pixels: at zoom 1 a world unit is a
// pixel, world x = 0 at column 201 and world y = 0 at row 150 (y grows up).
class GridLinesTest : public ::testing::Test {
protected:
    GridLinesTest() : map("grid") {
        saved = GlobalConfig();
        Config config = saved;
        config.BMoveStep = 16.0f;
        SetGlobalConfig(config);
        ResetGridStep();
        view.map = &map;
        view.setKind(ViewKind::Top);
        viewtest::SizeFrame(view, 402, 300, RenderMode::TwoD);
        view.position = {0, 0, 0};
        view.showGrid = true;
    }
    ~GridLinesTest() override {
        view.map = nullptr;
        SetGlobalConfig(saved);
        ResetGridStep();
    }
    uint8_t At(int32_t x, int32_t y) {
        drawClearedFrame(&view);
        return viewtest::Pixel(view, x, y);
    }
    Config saved;
    Map map;
    MapView view{0};
};

TEST_F(GridLinesTest, LinesAtTheStepStrongEveryEighthAndAtTheAxes) {
    struct Case {
        const char* what;
        float step, zoom;
        int32_t x, y;
        uint8_t colour;
    } cases[] = {
        {"the axes cross", 16, 1, 201, 150, kGridMajorColour},
        {"x = 16", 16, 1, 217, 10, kGridColour},
        {"y = -16", 16, 1, 5, 166, kGridColour},
        {"x = 128, the eighth line", 16, 1, 329, 10, kGridMajorColour},
        {"y = -128", 16, 1, 5, 278, kGridMajorColour},
        {"a strong column over a plain row", 16, 1, 329, 134, kGridMajorColour},
        {"between lines", 16, 1, 209, 10, 0},
        // 2 units are 2 pixels: only the strong lines, 16 apart, are drawn.
        {"plain lines too close", 2, 1, 203, 10, 0},
        {"strong lines of a fine grid", 2, 1, 217, 10, kGridMajorColour},
        // Zoomed out 64 times even the strong lines are 2 pixels apart.
        {"strong lines too close", 16, 1.0f / 64.0f, 203, 10, 0},
        {"the axis zoomed out", 16, 1.0f / 64.0f, 201, 10, kGridMajorColour},
        // Zoomed in 4 times, x = 4 is 16 pixels off.
        {"zoomed in", 4, 4, 217, 10, kGridColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetGridStep(c.step);
        view.zoom = c.zoom;
        EXPECT_EQ(At(c.x, c.y), c.colour);
    }
}

TEST_F(GridLinesTest, AnEdgeOnTheGridLiesOnItsLineAndTheMapGoesOverTheGrid) {
    auto* cube = new MapObject(kPrimitiveCube);  // -64 to 64 on each axis
    cube->Move(128, 0, 0);                       // x 64 to 192
    map.AddObject(cube);
    drawClearedFrame(&view);
    // Column 265 (x = 64): the cube's edge where it is, the grid elsewhere.
    EXPECT_EQ(viewtest::Pixel(view, 265, 150), 1);
    EXPECT_EQ(viewtest::Pixel(view, 265, 120), 1);
    EXPECT_EQ(viewtest::Pixel(view, 265, 10), kGridColour);
    EXPECT_EQ(viewtest::Pixel(view, 264, 120), 0);
}

TEST_F(GridLinesTest, OnlyOrthographicLineViewsAlongWorldAxesThatAskForItShowOne) {
    // Without the flag (vasp render without --grid) the frame is as before.
    view.showGrid = false;
    EXPECT_EQ(At(201, 150), 0);
    EXPECT_EQ(At(217, 10), 0);
    view.showGrid = true;
    for (ViewKind kind : {ViewKind::Front, ViewKind::Side}) {
        view.setKind(kind);
        viewtest::SizeFrame(view, 402, 300, RenderMode::TwoD);
        EXPECT_TRUE(ShowsGridLines(view));
        EXPECT_EQ(At(201, 150), kGridMajorColour);
    }
    // A 3D view in the 2D mode, turned off the axes.
    view.setKind(ViewKind::ThreeD);
    viewtest::SizeFrame(view, 402, 300, RenderMode::TwoD);
    view.setAngles(0.0f, 30.0f, 0.0f);
    EXPECT_FALSE(ShowsGridLines(view));
    EXPECT_EQ(At(201, 150), 0);
    // Perspective views have none, lines or filled.
    for (RenderMode mode : {RenderMode::Wireframe, RenderMode::Solid, RenderMode::Textured}) {
        view.setKind(ViewKind::Top);
        view.applyRenderMode(mode);
        viewtest::SizeFrame(view, 400, 300, mode);
        EXPECT_FALSE(ShowsGridLines(view));
        EXPECT_EQ(At(200, 150), 0);
    }
}

TEST_F(GridLinesTest, AFarCameraDrawsItsFewLinesOnly) {
    // Far out a step of 1 must not walk millions of lines.
    SetGridStep(1.0f);
    view.position = {100000.0f, -100000.0f, 0.0f};
    view.zoom = 1.0f / 1024.0f;
    EXPECT_EQ(At(200, 10), 0);
    // At zoom 4 the steps of 1 are 4 pixels apart: x = 100002 is a plain
    // line, x = 100008 a strong one (row 12 lies between rows of the grid).
    view.zoom = 4.0f;
    EXPECT_EQ(At(209, 12), kGridColour);
    EXPECT_EQ(At(233, 12), kGridMajorColour);
    EXPECT_EQ(At(211, 12), 0);
}

class GridKeysTest : public maptest::MapWindowFixture {
protected:
    void TearDown() override {
        ResetGridStep();
        MapWindowFixture::TearDown();
    }
};

TEST_F(GridKeysTest, BracketsHalveAndDoubleTheGridWithinItsRangeInEveryView) {
    MapView* top = OpenView(*map, ViewKind::Top, {0, 0, 600, 500});
    MapView* front = OpenView(*map, ViewKind::Front, {0, 0, 600, 500});
    EXPECT_EQ(GridStep(), 16.0f);
    EXPECT_EQ(platform::GetStatusText(top->window, StatusGrid), "grid 16");
    struct Step {
        int32_t key;
        float grid;
        bool beep;
    } steps[] = {
        {vk::OpenBracket, 8, false},    {vk::OpenBracket, 4, false},   {vk::OpenBracket, 2, false},
        {vk::OpenBracket, 1, false},    {vk::OpenBracket, 1, true},    {vk::CloseBracket, 2, false},
        {vk::CloseBracket, 4, false},   {vk::CloseBracket, 8, false},  {vk::CloseBracket, 16, false},
        {vk::CloseBracket, 32, false},  {vk::CloseBracket, 64, false}, {vk::CloseBracket, 128, false},
        {vk::CloseBracket, 256, false}, {vk::CloseBracket, 256, true},
    };
    for (const Step& step : steps) {
        const int32_t beeps = headless::BeepCount();
        Key(top->window, step.key);
        EXPECT_EQ(GridStep(), step.grid);
        EXPECT_EQ(headless::BeepCount() - beeps, step.beep ? 1 : 0);
        // Both views say it, and show it.
        EXPECT_EQ(platform::GetStatusText(front->window, StatusGrid), "grid " + FormatUnits(step.grid));
    }
    EXPECT_TRUE(top->showGrid && front->showGrid);
}

TEST_F(GridKeysTest, KeyboardMovesStepByTheGrid) {
    MapView* top = OpenView(*map, ViewKind::Top, {0, 0, 600, 500});
    MapObject* cube = AddCube(0, 0, 0);
    map->SelectObject(cube);
    Key(top->window, vk::Right, platform::ModControl);
    EXPECT_EQ(cube->centre.x, 16.0f);  // BMoveStep, as before the grid changes
    Key(top->window, vk::OpenBracket);
    Key(top->window, vk::OpenBracket);
    Key(top->window, vk::Right, platform::ModControl);
    EXPECT_EQ(cube->centre.x, 20.0f);
    Key(top->window, vk::Up, platform::ModControl);
    EXPECT_EQ(cube->centre.y, 4.0f);
}

}  // namespace
