// Mouse editing through a map window: camera pan and mouse look, the
// selection drag and its step rule, Ctrl and Shift clicks, rubber bands, the
// cursor's hiding, warping and confinement, and hover names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "MapWindowFixture.h"
#include "texture/TextureLibrary.h"

using maptest::MapWindowFixture;
using platform::MessageType;
using platform::Point;
namespace headless = platform::headless;
namespace vk = platform::vk;

namespace {

class MouseEditingTest : public MapWindowFixture {
protected:
    MapView* Open(ViewKind kind) {
        OpenView(*map, kind);
        return FirstView(*map);
    }
    // The client position where the view shows a world point.
    static Point Shown(MapView* view, const Vec3& point) {
        ProjectedVertex record;
        ViewTransform(view, point, record);
        EXPECT_EQ(record.outcode, 0);
        return {static_cast<int32_t>(std::nearbyint(record.screenX)),
                static_cast<int32_t>(std::nearbyint(record.screenY))};
    }
    static void CursorTo(MapView* view, Point client) {
        platform::SetCursorPosition(platform::ClientToScreen(view->window, client));
    }
    static Point Cursor(MapView* view) { return platform::ScreenToClient(view->window, platform::GetCursorPosition()); }
    void Button(MapView* view, MessageType type, uint32_t modifiers = 0) {
        headless::SetKeyHeld(vk::Shift, (modifiers & platform::ModShift) != 0);
        headless::SetKeyHeld(vk::Control, (modifiers & platform::ModControl) != 0);
        SendAtCursor(view, type);
        headless::SetKeyHeld(vk::Shift, false);
        headless::SetKeyHeld(vk::Control, false);
    }
    void MoveTo(MapView* view, Point client) {
        CursorTo(view, client);
        SendAtCursor(view, MessageType::MouseMove);
    }
    // A mouse message where the cursor is, as a backend posts it.
    static void SendAtCursor(MapView* view, MessageType type) {
        platform::Message message;
        message.window = view->window;
        message.type = type;
        const Point at = Cursor(view);
        message.x = at.x;
        message.y = at.y;
        platform::SendAppMessage(message);
    }
    static platform::Rect ClientOnScreen(MapView* view) {
        const platform::Rect client = platform::GetClientRect(view->window);
        const Point corner = platform::ClientToScreen(view->window, {0, 0});
        return {corner.x, corner.y, corner.x + client.width(), corner.y + client.height()};
    }
    static void ExpectConfinedTo(const platform::Rect& rect) {
        const platform::Rect* confinement = headless::CursorConfinement();
        ASSERT_NE(confinement, nullptr);
        EXPECT_EQ(confinement->left, rect.left);
        EXPECT_EQ(confinement->top, rect.top);
        EXPECT_EQ(confinement->right, rect.right);
        EXPECT_EQ(confinement->bottom, rect.bottom);
    }
    static uint32_t PixelAt(MapView* view, Point p) {
        const platform::Rect client = platform::GetClientRect(view->window);
        return headless::ClientPixels(view->window)[static_cast<size_t>(p.y) * client.width() + p.x];
    }
};

TEST_F(MouseEditingTest, SelectionDragMovesInWholeStepsOfBMoveStep) {
    struct Case {
        int32_t dx, dy;      // cursor motion in pixels, y down
        float moveX, moveY;  // world motion of the selection in a Top view
        bool warped;
    };
    const Case cases[] = {
        {16, 0, 0, 0, false},   {16, -16, 0, 0, false}, {17, 0, 16, 0, true},  {40, 0, 32, 0, true},
        {-40, 0, -32, 0, true}, {0, -17, 0, 16, true},  {5, 47, 0, -32, true}, {33, -50, 32, 48, true},
    };
    MapView* view = Open(ViewKind::Top);
    MapObject* cube = AddCube(0, 0, 0);
    map->SelectObject(cube);
    const Point anchor{100, 100};
    for (const Case& c : cases) {
        const Vertex before = cube->centre;
        CursorTo(view, anchor);
        Button(view, MessageType::LeftButtonDown);
        MoveTo(view, {anchor.x + c.dx, anchor.y + c.dy});
        EXPECT_EQ(cube->centre.x - before.x, c.moveX) << c.dx << "," << c.dy;
        EXPECT_EQ(cube->centre.y - before.y, c.moveY) << c.dx << "," << c.dy;
        const Point cursor = Cursor(view);
        EXPECT_EQ(cursor.x == anchor.x && cursor.y == anchor.y, c.warped) << c.dx << "," << c.dy;
        Button(view, MessageType::LeftButtonUp);
    }
}

TEST_F(MouseEditingTest, RemainderOfADragStepIsDroppedAndSmallMovesWait) {
    MapView* view = Open(ViewKind::Top);
    MapObject* cube = AddCube(0, 0, 0);
    map->SelectObject(cube);
    CursorTo(view, {100, 100});
    Button(view, MessageType::LeftButtonDown);
    MoveTo(view, {140, 100});
    EXPECT_EQ(cube->centre.x, 32.0f);
    // The 40 pixels moved the cube by 32 and the cursor went back to 100, dropping 8. Had those 8
    // been kept, 8 + 10 = 18 would pass the step and move the cube again.
    MoveTo(view, {110, 100});  // from the anchor again: 10 pixels
    EXPECT_EQ(cube->centre.x, 32.0f);
    EXPECT_EQ(Cursor(view).x, 110);
    Button(view, MessageType::LeftButtonUp);
}

TEST_F(MouseEditingTest, BMoveStepBelowOneMovesNothing) {
    // NaN is in the list because every ordered comparison with it is false, so a check written the
    // wrong way round would let it through.
    for (float step : {0.5f, 0.0f, -16.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SetBMoveStep(step);
        MapView* view = Open(ViewKind::Front);
        MapObject* cube = AddCube(0, 0, 0);
        map->SelectObject(cube);
        CursorTo(view, {100, 100});
        Button(view, MessageType::LeftButtonDown);
        // Both axes travel 40 pixels, far more than any of these steps. A Front view drags along x
        // and z, so those are the coordinates checked.
        MoveTo(view, {140, 60});
        EXPECT_EQ(cube->centre.x, 0.0f) << step;
        EXPECT_EQ(cube->centre.z, 0.0f) << step;
        // The cursor still returns to the anchor, although the selection stays put.
        EXPECT_EQ(Cursor(view).x, 100) << step;
        Button(view, MessageType::LeftButtonUp);
        // Without this the old cube would stay selected and be dragged along with the next one.
        map->ClearObjectSelection();
    }
}

TEST_F(MouseEditingTest, RightDragPansOneUnitPerPixelWithTheCursorHiddenAndConfined) {
    MapView* view = Open(ViewKind::Top);
    view->zoom = 3.0f;  // the pan ignores the zoom
    CursorTo(view, {100, 100});
    Button(view, MessageType::RightButtonDown);
    EXPECT_EQ(view->rightDragActive, 1);
    // The show count rests at 0, and one hide takes it to -1.
    EXPECT_EQ(headless::CursorShowCount(), -1);
    ExpectConfinedTo(ClientOnScreen(view));

    MoveTo(view, {110, 95});  // right and up
    EXPECT_EQ(view->position.x, 10.0f);
    EXPECT_EQ(view->position.y, 5.0f);
    EXPECT_EQ(Cursor(view).x, 100);
    EXPECT_EQ(Cursor(view).y, 100);
    // Measured from the anchor at 100, 100 again, this is -3 and +4 pixels: x goes from 10 to 7,
    // and y from 5 to 1 because moving down lowers world y.
    MoveTo(view, {97, 104});
    EXPECT_EQ(view->position.x, 7.0f);
    EXPECT_EQ(view->position.y, 1.0f);

    Button(view, MessageType::RightButtonUp);
    EXPECT_EQ(view->rightDragActive, 0);
    EXPECT_EQ(headless::CursorShowCount(), 0);
    EXPECT_EQ(headless::CursorConfinement(), nullptr);
}

TEST_F(MouseEditingTest, MouseLookTurnsOneDegreePerPixel) {
    struct Case {
        int32_t xInvert, yInvert;
        int32_t dx, dy;
        float pitch, yaw;
    };
    const Case cases[] = {
        {0, 0, 10, 0, 0, -10}, {0, 0, 0, 5, 5, 0}, {0, 1, 0, 5, -5, 0}, {1, 0, 10, 0, 0, 10}, {1, 1, -3, -4, 4, -3}};
    for (const Case& c : cases) {
        Config config = GlobalConfig();
        config.XInvertMlook = c.xInvert;
        config.YInvertMlook = c.yInvert;
        SetGlobalConfig(config);
        MapView* view = Open(ViewKind::ThreeD);
        CursorTo(view, {100, 100});
        Button(view, MessageType::LeftButtonDown);
        EXPECT_EQ(headless::CursorShowCount(), -1);
        MoveTo(view, {100 + c.dx, 100 + c.dy});
        EXPECT_EQ(view->pitch, c.pitch) << c.dx << "," << c.dy;
        EXPECT_EQ(view->yaw, c.yaw) << c.dx << "," << c.dy;
        EXPECT_EQ(Cursor(view).x, 100);
        EXPECT_EQ(Cursor(view).y, 100);
        Button(view, MessageType::LeftButtonUp);
        EXPECT_EQ(headless::CursorShowCount(), 0);
        EXPECT_EQ(headless::CursorConfinement(), nullptr);
    }
}

TEST_F(MouseEditingTest, LeftAndRightDragsExcludeEachOther) {
    MapView* view = Open(ViewKind::Top);
    CursorTo(view, {100, 100});
    Button(view, MessageType::LeftButtonDown);
    Button(view, MessageType::RightButtonDown);
    EXPECT_EQ(view->rightDragActive, 0);
    // Still one hide: a second drag starting here would bring the count to -2, and the left
    // release alone could not restore it.
    EXPECT_EQ(headless::CursorShowCount(), -1);
    Button(view, MessageType::RightButtonUp);
    // The release of the ignored button must not end the drag that is running.
    EXPECT_EQ(headless::CursorShowCount(), -1);
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(headless::CursorShowCount(), 0);

    Button(view, MessageType::RightButtonDown);
    // With Ctrl held the press could also have toggled an object or begun a band; during a right
    // drag it starts no left drag.
    Button(view, MessageType::LeftButtonDown, platform::ModControl);
    EXPECT_EQ(view->leftDragActive, 0);
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(headless::CursorShowCount(), -1);
    Button(view, MessageType::RightButtonUp);
    EXPECT_EQ(headless::CursorShowCount(), 0);
    EXPECT_EQ(headless::CursorConfinement(), nullptr);
}

TEST_F(MouseEditingTest, CtrlClickTogglesTheObjectAndConsumesThePress) {
    MapView* view = Open(ViewKind::Top);
    MapObject* cube = AddCube(0, 0, 0);
    RedrawViews(*map);
    const Point centre = Shown(view, {0, 0, 0});
    // The first pass selects the cube and the second deselects it, so both directions of the
    // toggle are covered.
    for (int32_t expected : {1, 0}) {
        CursorTo(view, centre);
        Button(view, MessageType::LeftButtonDown, platform::ModControl);
        EXPECT_EQ(cube->selected, expected);
        EXPECT_EQ(headless::CursorShowCount(), 0);
        EXPECT_EQ(headless::CursorConfinement(), nullptr);
        // The consumed press does not drag.
        MoveTo(view, {centre.x + 60, centre.y});
        EXPECT_EQ(cube->centre.x, 0.0f);
        Button(view, MessageType::LeftButtonUp);
        EXPECT_EQ(headless::CursorShowCount(), 0);
    }
}

TEST_F(MouseEditingTest, ShiftClickTogglesAVertexOfASelectedObject) {
    MapView* view = Open(ViewKind::Top);
    MapObject* cube = AddCube(0, 0, 0);
    // Seen from above, the two corners share one screen position, and the pick must settle on
    // corner 1. The cursor stays on this spot through the three clicks that follow.
    const Point corner = Shown(view, {64, 64, 64});  // corner 1, over corner 6
    CursorTo(view, corner);
    Button(view, MessageType::LeftButtonDown, platform::ModShift);  // not selected: no vertex to pick
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(map->vertexSelection, nullptr);

    map->SelectObject(cube);
    Button(view, MessageType::LeftButtonDown, platform::ModShift);
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(cube->vertices[1].selected, 1);
    ASSERT_NE(map->vertexSelection, nullptr);
    EXPECT_EQ(map->vertexSelection->object, cube);
    // Ctrl+Shift: the Ctrl pick finds no centre here, so the vertex is tried.
    Button(view, MessageType::LeftButtonDown, platform::ModShift | platform::ModControl);
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(cube->vertices[1].selected, 0);
    // Taking the vertex out of the selection leaves its object selected.
    EXPECT_EQ(cube->selected, 1);
}

TEST_F(MouseEditingTest, CtrlClickOnNothingThenReleaseKeepsTheSelection) {
    MapView* view = Open(ViewKind::Top);
    MapObject* cube = AddCube(0, 0, 0);
    map->SelectObject(cube);
    CursorTo(view, {10, 10});
    Button(view, MessageType::LeftButtonDown, platform::ModControl);
    EXPECT_EQ(headless::CursorShowCount(), 0);  // a band keeps the cursor visible
    ExpectConfinedTo(ClientOnScreen(view));
    // The cursor has not moved, so the band has no size and is dropped. A real band around nothing
    // would have cleared the selection.
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(cube->selected, 1);
    EXPECT_EQ(headless::CursorConfinement(), nullptr);
}

TEST_F(MouseEditingTest, CtrlBandTogglesWhatItEnclosesAndIsDrawnInWhite) {
    MapView* view = Open(ViewKind::Top);
    MapObject* inside = AddCube(0, 0, 0);
    MapObject* outside = AddCube(200, 0, 0);
    map->SelectObject(outside);
    const Point centre = Shown(view, {0, 0, 0});
    const Point start{centre.x - 20, centre.y - 15};
    const Point end{centre.x + 25, centre.y + 10};
    CursorTo(view, start);
    Button(view, MessageType::LeftButtonDown, platform::ModControl);
    MoveTo(view, end);
    // The five-point outline runs through the cursor and the anchor corners.
    EXPECT_EQ(PixelAt(view, end), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(view, start), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(view, {start.x, end.y}), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(view, {end.x, start.y}), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(view, {(start.x + end.x) / 2, start.y}), 0xFFFFFFu);
    EXPECT_EQ(inside->selected, 0);  // nothing changes before the release
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(inside->selected, 1);
    EXPECT_EQ(outside->selected, 1);
    EXPECT_EQ(headless::CursorConfinement(), nullptr);
    EXPECT_EQ(headless::CursorShowCount(), 0);
    // The redraw removed the band.
    EXPECT_NE(PixelAt(view, {(start.x + end.x) / 2, start.y}), 0xFFFFFFu);

    // A band around nothing clears the objects and the vertices.
    map->SelectVertex(&outside->vertices[0], outside);
    CursorTo(view, {5, 5});
    Button(view, MessageType::LeftButtonDown, platform::ModControl);
    MoveTo(view, {20, 30});
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(map->vertexSelection, nullptr);
}

TEST_F(MouseEditingTest, ShiftBandChangesNothingInEntitiesScope) {
    MapView* view = Open(ViewKind::Top);
    view->setScope(Scope::Entities);
    Entity* light = AddEntity("light", "0 0 0");
    Entity* other = AddEntity("light", "300 0 0");
    map->SelectEntity(other);
    const Point centre = Shown(view, {0, 0, 0});
    CursorTo(view, {centre.x - 20, centre.y - 20});
    // The band is started and drawn as usual; it is the release that has no effect on entities.
    Button(view, MessageType::LeftButtonDown, platform::ModShift);
    MoveTo(view, {centre.x + 20, centre.y + 20});
    EXPECT_EQ(PixelAt(view, {centre.x + 20, centre.y + 20}), 0xFFFFFFu);
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(light->selected, 0);
    EXPECT_EQ(other->selected, 1);

    // The same band with Ctrl selects the entity.
    CursorTo(view, {centre.x - 20, centre.y - 20});
    Button(view, MessageType::LeftButtonDown, platform::ModControl);
    MoveTo(view, {centre.x + 20, centre.y + 20});
    Button(view, MessageType::LeftButtonUp);
    EXPECT_EQ(light->selected, 1);
}

TEST_F(MouseEditingTest, BandEndsInTheViewThatReceivesTheRelease) {
    MapView* top = Open(ViewKind::Top);
    MapView* front = Open(ViewKind::Front);
    MapObject* cube = AddCube(0, 0, 0);
    map->SelectObject(cube);
    CursorTo(top, {10, 10});
    Button(top, MessageType::LeftButtonDown, platform::ModControl);
    MoveTo(top, {12, 12});
    // The press went to the top view but the release goes to the front view, so the band cannot be
    // state that just the pressed view knows about. At 2 by 2 pixels it is dropped, where a larger
    // empty band would clear the cube's selection.
    Button(front, MessageType::LeftButtonUp);  // the band is too small to change anything
    EXPECT_EQ(cube->selected, 1);
    // No band remains: a plain press in the first view drags the selection.
    Button(top, MessageType::LeftButtonUp);
    CursorTo(top, {100, 100});
    Button(top, MessageType::LeftButtonDown);
    MoveTo(top, {120, 100});
    // 20 pixels hold one whole step of 16. A band left over from before would have kept the cube
    // at 0.
    EXPECT_EQ(cube->centre.x, 16.0f);
    Button(top, MessageType::LeftButtonUp);
}

TEST_F(MouseEditingTest, HoverNamesTheEntityOrFaceUnderTheCursor) {
    MapView* view = Open(ViewKind::Top);
    AddEntity("info_player_start", "0 0 200");
    MapObject* cube = AddCube(100, 0, 0);
    RedrawViews(*map);
    const Point entity = Shown(view, {0, 0, 200});
    // The centre of the cube's upper face, which lies 64 above the cube's own centre; the check
    // below expects it to be faces[0].
    const Point face = Shown(view, {100, 0, 64});

    MoveTo(view, entity);  // Brushes scope: no hover names
    EXPECT_EQ(platform::GetWindowTitle(view->window), "Top - Brushes");

    view->setScope(Scope::Entities);
    MoveTo(view, entity);
    EXPECT_EQ(platform::GetWindowTitle(view->window), "Top - Entities - info_player_start");
    MoveTo(view, {5, 5});  // nothing there: the name stays
    EXPECT_EQ(platform::GetWindowTitle(view->window), "Top - Entities - info_player_start");

    view->setScope(Scope::Faces);
    // Changing the scope rebuilds the title at once and drops the hover name, leaving a trailing
    // space until a face is found.
    EXPECT_EQ(platform::GetWindowTitle(view->window), "Top - Faces ");
    MoveTo(view, face);
    // Stops the test before the texture's name is read through a null pointer.
    ASSERT_NE(cube->faces[0].texture, nullptr);
    EXPECT_EQ(platform::GetWindowTitle(view->window), std::string("Top - Faces - ") + cube->faces[0].texture->name);
}

}  // namespace
