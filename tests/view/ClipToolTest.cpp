// The clip tool in map windows: X turns it on and off (a check mark in every
// window, Escape puts it away before it lets go of the selection), plain
// presses place and drag its points on the grid, Shift+X chooses the side
// kept, Enter cuts every selected brush the plane crosses as one undo step
// with the new faces in the texture window's texture, and a cut without a
// plane is refused with a beep and a line in the status bar.
#include <gtest/gtest.h>

#include <cstring>

#include "MapFingerprint.h"
#include "MouseTestSupport.h"
#include "document/BrushCommands.h"
#include "document/MapHistory.h"
#include "geometry/ConvexSolid.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureWindow.h"
#include "view/ClickSelect.h"
#include "view/ClipTool.h"
#include "view/StatusBar.h"
#include "view/ToolShapes.h"

using maptest::MouseFixture;
using platform::MessageType;
using platform::Point;
namespace headless = platform::headless;
namespace vk = platform::vk;

namespace {

class ClipToolTest : public MouseFixture {
protected:
    void SetUp() override {
        MouseFixture::SetUp();
        UseScheme(Controls::Mapper);
        ForgetLastClick();
        SetClipToolOn(false);
        std::strcpy(picked.name, "qa_clip_cap");
        picked.width = picked.height = picked.sourceWidth = picked.sourceHeight = 64;
        picked.fromWad = 1;
    }
    void TearDown() override {
        SetClipToolOn(false);
        GlobalTextureWindow().selected = nullptr;
        MouseFixture::TearDown();
    }
    MapView* Open(ViewKind kind) {
        MapView* view = MouseFixture::Open(kind);
        view->zoom = 0.5f;
        view->render();
        return view;
    }
    static float Volume(const MapObject* object) { return SolidVolume(SolidFromObject(*object)); }
    float TotalVolume() const {
        float sum = 0.0f;
        for (const MapObject* object = map->objects; object; object = object->next) sum += Volume(object);
        return sum;
    }
    Texture picked;  // a texture of the browser, not of the map
};

TEST_F(ClipToolTest, XTurnsTheToolOnAndOffInEveryWindowAndEscapePutsItAwayFirst) {
    MapView* top = Open(ViewKind::Top);
    MapView* front = Open(ViewKind::Front);
    MapObject* cube = AddBox({0, 0, 0}, 64);
    map->SelectObject(cube);
    Key(top->window, 'X');
    EXPECT_TRUE(ClipToolOn());
    EXPECT_TRUE(headless::MenuItemChecked(top->window, CmdClipTool));
    EXPECT_TRUE(headless::MenuItemChecked(front->window, CmdClipTool));
    EXPECT_EQ(platform::GetStatusText(front->window, StatusUnder), "Clip: click 2 points in a 2D view, or 3");
    Key(front->window, 'X');
    EXPECT_FALSE(ClipToolOn());
    EXPECT_FALSE(headless::MenuItemChecked(top->window, CmdClipTool));
    Key(top->window, 'X');
    Key(top->window, vk::Escape);
    EXPECT_FALSE(ClipToolOn());
    EXPECT_TRUE(cube->selected);
    Key(top->window, vk::Escape);
    EXPECT_FALSE(cube->selected);
}

TEST_F(ClipToolTest, TwoPointsInA2DViewCutAlongItsLineOfSightOnTheSideChosen) {
    MapView* top = Open(ViewKind::Top);
    MapObject* crossed = AddBox({0, 0, 0}, 64);
    MapObject* missed = AddBox({300, 0, 0}, 32);
    map->SelectObject(crossed);
    map->SelectObject(missed);
    GlobalTextureWindow().selected = &picked;
    Key(top->window, 'X');
    // The line x = 16, from y = -96 up to y = 96 (off the grid by a little).
    Click(top, {Shown(top, {16, -96, 0}).x + 2, Shown(top, {16, -96, 0}).y});
    Click(top, {Shown(top, {16, 96, 0}).x - 2, Shown(top, {16, 96, 0}).y});
    ASSERT_EQ(ClipPointCount(*map), 2);
    EXPECT_EQ(ClipPoint(0).x, 16.0f);
    EXPECT_EQ(ClipPoint(1).y, 96.0f);
    CutPlane plane;
    ASSERT_TRUE(ClipToolPlane(*map, plane));
    // Front is to the right of the way from the first point to the second.
    EXPECT_NEAR(plane.normal.x, 1.0f, 1e-6f);
    EXPECT_NEAR(plane.dist, 16.0f, 1e-4f);
    EXPECT_EQ(platform::GetStatusText(top->window, StatusUnder), "Clip: keeps front (Shift+X), Enter cuts");
    ASSERT_NE(ClipToolShape(*map), nullptr);
    const size_t frontLines = ClipToolShape(*map)->lines.size();
    // Front, back, both: the parts shown follow.
    Key(top->window, 'X', platform::ModShift);
    EXPECT_EQ(ClipToolSide(), ClipSide::Back);
    Key(top->window, 'X', platform::ModShift);
    EXPECT_EQ(ClipToolSide(), ClipSide::Both);
    EXPECT_GT(ClipToolShape(*map)->lines.size(), frontLines);
    Key(top->window, 'X', platform::ModShift);
    EXPECT_EQ(ClipToolSide(), ClipSide::Front);

    const std::string before = testsupport::MapFingerprint(*map);
    const float missedVolume = Volume(missed);
    Key(top->window, vk::Return);
    // The crossed cube keeps x 16 to 64; the other is as it was.
    EXPECT_EQ(map->objectCount, 2);
    EXPECT_NEAR(TotalVolume(), 48.0f * 128.0f * 128.0f + missedVolume, 1.0f);
    int capped = 0;
    for (const MapObject* object = map->objects; object; object = object->next)
        for (int32_t j = 0; j < object->faceCount; ++j)
            if (object->faces[j].texture == &picked) {
                ++capped;
                EXPECT_NEAR(object->faces[j].normal.x, -1.0f, 1e-5f);
            }
    EXPECT_EQ(capped, 1);
    // The points go with the cut; the tool stays on for the next.
    EXPECT_EQ(ClipPointCount(*map), 0);
    EXPECT_TRUE(ClipToolOn());
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    EXPECT_FALSE(CanUndo(*map));
}

TEST_F(ClipToolTest, AThirdPointInAnotherViewGivesThePlaneThroughAllThree) {
    MapView* top = Open(ViewKind::Top);
    MapView* front = Open(ViewKind::Front);
    MapObject* cube = AddBox({0, 0, 0}, 64);
    map->SelectObject(cube);
    Key(top->window, 'X');
    // In the Top view at the selection's middle depth (z = 0), then a point
    // of the Front view at the selection's middle y.
    Click(top, Shown(top, {-64, -64, 0}));
    Click(top, Shown(top, {64, -64, 0}));
    Click(front, Shown(front, {-64, 0, 64}));
    ASSERT_EQ(ClipPointCount(*map), 3);
    EXPECT_EQ(ClipPoint(0).z, 0.0f);
    EXPECT_EQ(ClipPoint(2).y, 0.0f);
    CutPlane plane;
    ASSERT_TRUE(ClipToolPlane(*map, plane));
    // (128, 0, 0) x (0, 64, 64): the normal (0, -1, 1) / sqrt 2.
    EXPECT_NEAR(plane.normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(plane.normal.y, -0.70710677f, 1e-5f);
    EXPECT_NEAR(plane.normal.z, 0.70710677f, 1e-5f);
    Key(front->window, vk::Return);
    // The front is the wedge where z - y > 64: 64 x 64 / 2 of the cube's
    // 128 x 128 section.
    EXPECT_NEAR(TotalVolume(), 128.0f * 64.0f * 64.0f / 2.0f, 1.0f);
    // A fourth press starts a new set of points.
    Click(top, Shown(top, {0, 32, 0}));
    Click(top, Shown(top, {32, 32, 0}));
    Click(top, Shown(top, {32, 64, 0}));
    Click(top, Shown(top, {-32, -32, 0}));
    EXPECT_EQ(ClipPointCount(*map), 1);
}

TEST_F(ClipToolTest, APressNearAPointDragsItOnTheGrid) {
    MapView* top = Open(ViewKind::Top);
    MapObject* cube = AddBox({0, 0, 0}, 64);
    map->SelectObject(cube);
    Key(top->window, 'X');
    Click(top, Shown(top, {0, -96, 0}));
    Click(top, Shown(top, {0, 96, 0}));
    const Point from = {Shown(top, {0, 96, 0}).x + 3, Shown(top, {0, 96, 0}).y + 2};
    CursorTo(top, from);
    Button(top, MessageType::LeftButtonDown);
    MoveTo(top, {Shown(top, {40, 96, 0}).x + 3, from.y});
    Button(top, MessageType::LeftButtonUp);
    ASSERT_EQ(ClipPointCount(*map), 2);
    EXPECT_EQ(ClipPoint(1).x, 48.0f);  // 40 + a few pixels, on the grid of 16
    EXPECT_EQ(ClipPoint(1).y, 96.0f);
    EXPECT_EQ(map->objectCount, 1);  // nothing cut by placing
}

TEST_F(ClipToolTest, ACutWithoutAPlaneIsRefusedWithABeepAndAStatusLine) {
    MapView* top = Open(ViewKind::Top);
    MapObject* cube = AddBox({0, 0, 0}, 64);
    map->SelectObject(cube);
    Key(top->window, 'X');
    const std::string before = testsupport::MapFingerprint(*map);
    int32_t beeps = headless::BeepCount();
    Key(top->window, vk::Return);
    EXPECT_EQ(headless::BeepCount(), beeps + 1);
    EXPECT_EQ(platform::GetStatusText(top->window, StatusUnder), "Place the clip tool's points first.");
    // A plane that misses every selected brush.
    Click(top, Shown(top, {200, -96, 0}));
    EXPECT_EQ(platform::GetStatusText(top->window, StatusUnder), "Clip: 1 point, click the next");
    Click(top, Shown(top, {200, 96, 0}));
    beeps = headless::BeepCount();
    Key(top->window, vk::Return);
    EXPECT_EQ(headless::BeepCount(), beeps + 1);
    EXPECT_EQ(platform::GetStatusText(top->window, StatusUnder), "The plane cuts none of the selected brushes.");
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    EXPECT_FALSE(CanUndo(*map));
    // Shift+X with the tool off says so.
    Key(top->window, 'X');
    beeps = headless::BeepCount();
    Key(top->window, 'X', platform::ModShift);
    EXPECT_EQ(headless::BeepCount(), beeps + 1);
}

TEST_F(ClipToolTest, A3DViewPlacesAPointOnTheSurfaceUnderTheCursor) {
    MapView* view = MouseFixture::Open(ViewKind::ThreeD);
    MapObject* cube = AddBox({0, 256, 0}, 64);  // ahead of the camera at the origin
    map->SelectObject(cube);
    view->render();
    Key(view->window, 'X');
    Click(view, {view->width() / 2 + 3, view->height() / 2 + 2});
    ASSERT_EQ(ClipPointCount(*map), 1);
    EXPECT_EQ(ClipPoint(0).y, 192.0f);  // the near face, on the grid
    // Empty sky places nothing: the click goes on as a click (it empties
    // the selection).
    Click(view, {2, 2});
    EXPECT_EQ(ClipPointCount(*map), 1);
}

}  // namespace
