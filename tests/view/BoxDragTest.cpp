// Drawing a box brush and resizing the selection with the mouse in map
// windows, in both control schemes: the Mapper scheme's plain drag on empty
// space draws and on a side of the selection's box resizes, the Classic
// scheme's needs Ctrl+Shift (its plain drag still moves the selection);
// every corner on the grid, the depth of a new box from the selection, the
// last box drawn or the grid, a side that never crosses the opposite one,
// the box shown in every view while it is drawn, one undo step each.
#include <gtest/gtest.h>

#include <cstring>

#include "MapFingerprint.h"
#include "MouseTestSupport.h"
#include "document/BrushCommands.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "texture/TextureLibrary.h"
#include "view/BoxDrag.h"
#include "view/ClickSelect.h"
#include "view/ToolShapes.h"

using maptest::MouseFixture;
using platform::MessageType;
using platform::Point;
namespace headless = platform::headless;

namespace {

class BoxDragTest : public MouseFixture {
protected:
    void SetUp() override {
        MouseFixture::SetUp();
        ForgetLastClick();
        ResetBoxDrags();
    }
    void TearDown() override {
        ResetBoxDrags();
        MouseFixture::TearDown();
    }
    // A map window zoomed out to show 1,600 units across.
    MapView* Open(ViewKind kind) {
        MapView* view = MouseFixture::Open(kind);
        view->zoom = 0.25f;
        view->render();
        return view;
    }
    // A pixel a little off where the view shows the point, so that only the
    // grid puts it back there.
    static Point Near(MapView* view, const Vec3& point) {
        const Point shown = Shown(view, point);
        return {shown.x + 2, shown.y - 1};
    }
    // A drag with the modifiers held while the button goes down.
    void DragWith(MapView* view, Point from, Point to, uint32_t modifiers) {
        CursorTo(view, from);
        Button(view, MessageType::LeftButtonDown, modifiers);
        for (int32_t i = 1; i <= 4; ++i)
            MoveTo(view, {from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
        Button(view, MessageType::LeftButtonUp);
    }
    static void ExpectBox(const Map& map, const Vec3& low, const Vec3& high) {
        Vec3 l, h;
        ASSERT_TRUE(SelectedBrushBounds(map, l, h));
        EXPECT_EQ(l.x, low.x);
        EXPECT_EQ(l.y, low.y);
        EXPECT_EQ(l.z, low.z);
        EXPECT_EQ(h.x, high.x);
        EXPECT_EQ(h.y, high.y);
        EXPECT_EQ(h.z, high.z);
    }
    // The drag's box in each scheme's way of drawing.
    uint32_t DrawKeys(Controls scheme) const {
        return scheme == Controls::Mapper ? 0 : platform::ModControl | platform::ModShift;
    }
};

TEST_F(BoxDragTest, ADragOnEmptySpaceDrawsABoxOnTheGridInEitherScheme) {
    for (Controls scheme : {Controls::Mapper, Controls::Classic}) {
        SCOPED_TRACE(scheme == Controls::Mapper ? "Mapper" : "Classic");
        UseScheme(scheme);
        ResetBoxDrags();
        MapView* top = Open(ViewKind::Top);
        const int32_t before = map->objectCount;
        DragWith(top, Near(top, {-192, -192, 0}), Near(top, {-96, -128, 0}), DrawKeys(scheme));
        ASSERT_EQ(map->objectCount, before + 1);
        ASSERT_EQ(map->objectSelectionCount, 1);
        // Nothing selected, nothing drawn before: 64 up from the grid line
        // under the depth the view shows (the camera's, z = 0).
        ExpectBox(*map, {-192, -192, 0}, {-96, -128, 64});
        MapObject* box = map->objectSelection->object;
        EXPECT_EQ(box->entity, nullptr);
        ASSERT_NE(box->faces[0].texture, nullptr);
        EXPECT_STREQ(box->faces[0].texture->name, kDefaultTextureName);
        // One step.
        ASSERT_TRUE(Undo(*map));
        EXPECT_EQ(map->objectCount, before);
        EXPECT_FALSE(CanUndo(*map));
        DestroyMap(map);
        map = new Map("test");
        current.Set(map);
    }
}

TEST_F(BoxDragTest, AQuickDragStartsWhereTheButtonWentDownNotWhereTheCursorWentOn) {
    // The press message says where the button went down; by the time it is
    // handled the hand has gone on. The box starts under the press in either
    // scheme, and a plain Mapper press there still finds the empty space.
    for (Controls scheme : {Controls::Mapper, Controls::Classic}) {
        SCOPED_TRACE(scheme == Controls::Mapper ? "Mapper" : "Classic");
        UseScheme(scheme);
        ResetBoxDrags();
        MapView* top = Open(ViewKind::Top);
        const Point press = Near(top, {-192, -192, 0});
        const Point end = Near(top, {-96, -128, 0});
        CursorTo(top, {press.x + 40, press.y - 30});  // the cursor is already further on
        const uint32_t keys = DrawKeys(scheme);
        headless::SetKeyHeld(platform::vk::Shift, (keys & platform::ModShift) != 0);
        headless::SetKeyHeld(platform::vk::Control, (keys & platform::ModControl) != 0);
        platform::Message down;
        down.window = top->window;
        down.type = MessageType::LeftButtonDown;
        down.x = press.x;
        down.y = press.y;
        down.modifiers = keys;
        platform::SendAppMessage(down);
        MoveTo(top, end);
        Button(top, MessageType::LeftButtonUp);
        ExpectBox(*map, {-192, -192, 0}, {-96, -128, 64});
        DestroyMap(map);
        map = new Map("test");
        current.Set(map);
    }
}

TEST_F(BoxDragTest, TheNewBoxIsAsDeepAsTheSelectionElseTheLastBoxDrawn) {
    UseScheme(Controls::Mapper);
    MapView* top = Open(ViewKind::Top);
    MapView* front = Open(ViewKind::Front);
    MapObject* high = AddBox({0, 0, 200}, 32);  // z 168 to 232
    map->SelectObject(high);
    DragWith(top, Near(top, {-320, -320, 0}), Near(top, {-256, -288, 0}), 0);
    ExpectBox(*map, {-320, -320, 168}, {-256, -288, 232});
    // Nothing selected now (Escape): the last box's depth.
    Key(top->window, platform::vk::Escape);
    ASSERT_EQ(map->objectSelection, nullptr);
    DragWith(top, Near(top, {160, 160, 0}), Near(top, {192, 224, 0}), 0);
    ExpectBox(*map, {160, 160, 168}, {192, 224, 232});
    // In the Front view the depth is y: the selection's y.
    DragWith(front, Near(front, {-320, 0, -320}), Near(front, {-256, 0, -288}), 0);
    ExpectBox(*map, {-320, 160, -320}, {-256, 224, -288});
}

TEST_F(BoxDragTest, EveryViewShowsTheBoxWhileItIsDrawn) {
    UseScheme(Controls::Mapper);
    MapView* top = Open(ViewKind::Top);
    MapView* front = Open(ViewKind::Front);
    const Point from = Near(top, {-192, -192, 0});
    CursorTo(top, from);
    Button(top, MessageType::LeftButtonDown);
    // Within a click's slack nothing shows yet.
    MoveTo(top, {from.x + 1, from.y});
    EXPECT_EQ(BoxDragShape(*map), nullptr);
    MoveTo(top, Near(top, {-64, -128, 0}));
    const ToolShape* shape = BoxDragShape(*map);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->lines.size(), 12u);
    // The Front view draws it: its bottom edge (z = 0) from x = -192 to -64.
    const Point edge = Shown(front, {-128, 0, 0});
    bool drawn = false;
    for (int32_t dy = -1; dy <= 1; ++dy)
        drawn = drawn || viewtest::Pixel(*front, edge.x, edge.y + dy) == kSelectionColour;
    EXPECT_TRUE(drawn);
    EXPECT_EQ(map->objectCount, 0);  // the brush comes with the release
    Button(top, MessageType::LeftButtonUp);
    EXPECT_EQ(BoxDragShape(*map), nullptr);
    EXPECT_EQ(map->objectCount, 1);
}

TEST_F(BoxDragTest, AClickOrABoxWithoutASizeDrawsNothing) {
    UseScheme(Controls::Mapper);
    MapView* top = Open(ViewKind::Top);
    MapObject* cube = AddBox({0, 0, 0}, 64);
    map->SelectObject(cube);
    // A click on empty space empties the selection, as ever.
    Click(top, Near(top, {-300, -300, 0}));
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(map->objectCount, 1);
    // A drag along one grid line has no size across it.
    DragWith(top, Near(top, {-320, -320, 0}), Near(top, {-160, -320, 0}), 0);
    EXPECT_EQ(map->objectCount, 1);
    EXPECT_FALSE(CanUndo(*map));
}

TEST_F(BoxDragTest, OtherScopesAndThePlainClassicDragDrawNothing) {
    UseScheme(Controls::Mapper);
    MapView* top = Open(ViewKind::Top);
    for (Scope scope : {Scope::Entities, Scope::Faces}) {
        top->setScope(scope);
        DragWith(top, Near(top, {-320, -320, 0}), Near(top, {-160, -160, 0}), 0);
        EXPECT_EQ(map->objectCount, 0);
    }
    top->setScope(Scope::Brushes);
    UseScheme(Controls::Classic);
    MapObject* cube = AddBox({0, 0, 0}, 64);
    map->SelectObject(cube);
    // The Classic plain drag moves the selection in grid steps, as before:
    // 40 pixels are two steps.
    const Point from = Near(top, {-320, -320, 0});
    CursorTo(top, from);
    Button(top, MessageType::LeftButtonDown);
    MoveTo(top, {from.x + 40, from.y});
    Button(top, MessageType::LeftButtonUp);
    EXPECT_EQ(map->objectCount, 1);
    EXPECT_EQ(cube->centre.x, 32.0f);
}

TEST_F(BoxDragTest, CtrlShiftDrawsOverOtherBrushesInEitherScheme) {
    for (Controls scheme : {Controls::Mapper, Controls::Classic}) {
        SCOPED_TRACE(scheme == Controls::Mapper ? "Mapper" : "Classic");
        UseScheme(scheme);
        MapView* top = Open(ViewKind::Top);
        MapObject* floor = AddBox({0, 0, -32}, 128);  // under the whole drag
        DragWith(top, Near(top, {-64, -64, 0}), Near(top, {32, 0, 0}), platform::ModControl | platform::ModShift);
        ASSERT_EQ(map->objectCount, 2);
        EXPECT_FALSE(floor->selected);
        ExpectBox(*map, {-64, -64, 0}, {32, 0, 64});
        DestroyMap(map);
        map = new Map("test");
        current.Set(map);
    }
}

TEST_F(BoxDragTest, ADragOnASideOrCornerOfTheSelectionsBoxResizesIt) {
    for (Controls scheme : {Controls::Mapper, Controls::Classic}) {
        SCOPED_TRACE(scheme == Controls::Mapper ? "Mapper" : "Classic");
        UseScheme(scheme);
        MapView* top = Open(ViewKind::Top);
        MapObject* cube = AddBox({0, 0, 0}, 64);
        MapObject* other = AddBox({0, 0, 0}, 32);  // inside, not selected
        map->SelectObject(cube);
        struct Case {
            const char* what;
            Vec3 press, release;
            Vec3 low, high;
        } cases[] = {
            {"the +x side out", {64, 0, 0}, {125, 5, 0}, {-64, -64, -64}, {128, 64, 64}},
            {"the -y side in", {0, -64, 0}, {0, -20, 0}, {-64, -16, -64}, {128, 64, 64}},
            {"the +x, +y corner", {128, 64, 0}, {97, 100, 0}, {-64, -16, -64}, {96, 96, 64}},
            // Past the opposite side: the first grid line beyond it.
            {"the -x side over the +x one", {-64, 0, 0}, {300, 0, 0}, {80, -16, -64}, {96, 96, 64}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string before = testsupport::MapFingerprint(*map);
            DragWith(top, Shown(top, c.press), Near(top, c.release), DrawKeys(scheme));
            ExpectBox(*map, c.low, c.high);
            EXPECT_TRUE(cube->selected);
            // One step each, however many moves it took.
            const std::string after = testsupport::MapFingerprint(*map);
            ASSERT_TRUE(Undo(*map));
            EXPECT_EQ(testsupport::MapFingerprint(*map), before);
            ASSERT_TRUE(Redo(*map));
            EXPECT_EQ(testsupport::MapFingerprint(*map), after);
        }
        // The unselected brush inside was never touched.
        EXPECT_EQ(other->vertices[0].x * other->vertices[0].x, 32.0f * 32.0f);
        DestroyMap(map);
        map = new Map("test");
        current.Set(map);
    }
}

TEST_F(BoxDragTest, TheMapperPressInsideTheBoxStillMovesIt) {
    UseScheme(Controls::Mapper);
    MapView* top = Open(ViewKind::Top);
    MapObject* cube = AddBox({0, 0, 0}, 64);
    map->SelectObject(cube);
    EXPECT_FALSE(OnSelectionBoxSide(*top, Shown(top, {0, 0, 0})));
    EXPECT_TRUE(OnSelectionBoxSide(*top, Shown(top, {64, 0, 0})));
    EXPECT_TRUE(OnSelectionBoxSide(*top, {Shown(top, {64, 0, 0}).x + kSideOutside - 1, Shown(top, {64, 0, 0}).y}));
    EXPECT_FALSE(OnSelectionBoxSide(*top, {Shown(top, {64, 0, 0}).x + kSideOutside + 2, Shown(top, {64, 0, 0}).y}));
    // A click on a side (a pixel inside it) is a click as any other: again
    // at the same place it steps to the next brush under the cursor, a
    // floor under the cube.
    MapObject* floor = AddBox({0, 0, -200}, 100);
    const Point side{Shown(top, {64, 0, 0}).x - 1, Shown(top, {64, 0, 0}).y};
    ASSERT_TRUE(OnSelectionBoxSide(*top, side));
    Click(top, side);
    Click(top, side);
    EXPECT_TRUE(floor->selected);
    EXPECT_FALSE(cube->selected);
    Click(top, side);
    EXPECT_TRUE(cube->selected);
    EXPECT_FALSE(floor->selected);
    DragWith(top, Shown(top, {0, 0, 0}), Near(top, {32, 16, 0}), 0);
    EXPECT_EQ(cube->centre.x, 32.0f);
    EXPECT_EQ(cube->centre.y, 16.0f);
    ExpectBox(*map, {-32, -48, -64}, {96, 80, 64});
}

}  // namespace
