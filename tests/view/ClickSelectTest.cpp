// A plain click in a map window, in both control schemes: it selects what
// lies under the cursor by the view's scope (a solid, a face, an entity),
// steps through what lies under one place when clicked again, empties the
// selection on empty space; Escape empties it too. The Ctrl click keeps its
// marker toggle; Shift picks vertices in the Classic scheme and adds in the
// Mapper one. None of it is an undo step.
#include <gtest/gtest.h>

#include "MouseTestSupport.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "view/ClickSelect.h"

using maptest::MouseFixture;
using platform::MessageType;
using platform::Point;
namespace vk = platform::vk;

namespace {

class ClickSelectTest : public MouseFixture, public ::testing::WithParamInterface<Controls> {
protected:
    void SetUp() override {
        MouseFixture::SetUp();
        UseScheme(GetParam());
        ForgetLastClick();
    }
};

TEST_P(ClickSelectTest, AClickSelectsTheSolidUnderTheCursorAloneAndEmptySpaceClears) {
    MapObject* a = AddBox({0, 0, 0}, 32);
    MapObject* b = AddBox({160, 0, 0}, 32);
    MapView* top = Open(ViewKind::Top);
    top->position = {80, 0, 0};
    top->zoom = 0.5f;
    Click(top, Shown(top, {0, 10, 0}));
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(SelectedSolidCount(), 1);
    Click(top, Shown(top, {150, -20, 0}));
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(SelectedSolidCount(), 1);
    // The click was on the solid's outline, not its centre marker: no Ctrl needed.
    Click(top, Shown(top, {80, 0, 0}));
    EXPECT_EQ(SelectionSize(*map), 0) << "empty space";
    EXPECT_FALSE(CanUndo(*map)) << "selection changes alone are no steps";
}

TEST_P(ClickSelectTest, ASecondClickAtTheSamePlaceStepsToTheNextSolidUnderIt) {
    MapObject* room = AddBox({0, 0, 0}, 256);
    MapObject* crate = AddBox({40, 0, 0}, 24);
    MapObject* pillar = AddBox({40, 0, 100}, 48);  // above the crate, larger
    MapView* top = Open(ViewKind::Top);
    top->zoom = 0.5f;
    const Point at = Shown(top, {40, 4, 0});
    MapObject* const expected[] = {crate, pillar, room, crate};
    for (MapObject* solid : expected) {
        Click(top, at);
        EXPECT_EQ(solid->selected, 1);
        EXPECT_EQ(SelectedSolidCount(), 1);
    }
    // Elsewhere, or after the selection changed, it starts from the smallest again.
    Click(top, Shown(top, {-100, 0, 0}));
    EXPECT_EQ(room->selected, 1);
    Click(top, at);
    EXPECT_EQ(crate->selected, 1);
    map->SelectObject(room);  // no longer the click's choice alone
    Click(top, at);
    EXPECT_EQ(crate->selected, 1);
    EXPECT_EQ(SelectedSolidCount(), 1);
}

TEST_P(ClickSelectTest, ThreeDClicksTakeTheSolidTheRayMeetsFirst) {
    MapObject* far = AddBox({0, 600, 0}, 64);
    MapObject* near = AddBox({0, 300, 0}, 64);
    MapView* view = Open(ViewKind::ThreeD);
    view->setRenderMode(RenderMode::Textured);
    const Point middle{view->width() / 2, view->height() / 2};
    Click(view, middle);
    EXPECT_EQ(near->selected, 1);
    EXPECT_EQ(far->selected, 0);
    Click(view, middle);
    EXPECT_EQ(far->selected, 1) << "stepped behind";
    Click(view, {5, 5});
    EXPECT_EQ(SelectionSize(*map), 0);
}

TEST_P(ClickSelectTest, FacesAndEntitiesScopesPickFacesAndEntities) {
    MapObject* box = AddBox({0, 300, 0}, 64);
    Entity* light = AddEntity("light", "0 0 0");
    MapView* view = Open(ViewKind::ThreeD);
    view->setScope(Scope::Faces);
    Click(view, {view->width() / 2, view->height() / 2});
    ASSERT_NE(map->faceSelection, nullptr);
    EXPECT_EQ(map->faceSelection->face, &box->faces[2]) << "the face turned to the camera";
    EXPECT_EQ(box->selected, 0);

    MapView* top = Open(ViewKind::Top);
    top->setScope(Scope::Entities);
    Click(top, Shown(top, {0, 0, 0}));
    EXPECT_EQ(light->selected, 1);
    EXPECT_EQ(map->faceSelection, nullptr) << "a click's choice is the whole selection";
    Click(top, Shown(top, {60, 60, 0}));
    EXPECT_EQ(light->selected, 0);
}

TEST_P(ClickSelectTest, EscapeEmptiesTheSelection) {
    MapObject* box = AddBox({0, 0, 0}, 32);
    Entity* light = AddEntity("light", "100 0 0");
    MapView* top = Open(ViewKind::Top);
    map->SelectObject(box);
    map->SelectEntity(light);
    map->SelectFace(&box->faces[0]);
    Key(top->window, vk::Escape);
    EXPECT_EQ(SelectionSize(*map), 0);
    EXPECT_FALSE(CanUndo(*map));
}

TEST_P(ClickSelectTest, CtrlClickStillTogglesByTheCentreMarker) {
    MapObject* a = AddBox({0, 0, 0}, 32);
    MapObject* b = AddBox({100, 0, 0}, 32);
    MapView* top = Open(ViewKind::Top);
    Click(top, Shown(top, {0, 0, 0}), platform::ModControl);
    Click(top, Shown(top, {100, 0, 0}), platform::ModControl);
    EXPECT_EQ(SelectedSolidCount(), 2);
    // Off the marker a Ctrl click starts a band, which a click leaves as it is.
    Click(top, Shown(top, {110, 10, 0}), platform::ModControl);
    EXPECT_EQ(SelectedSolidCount(), 2);
    Click(top, Shown(top, {0, 0, 0}), platform::ModControl);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
}

TEST_P(ClickSelectTest, ShiftPicksVerticesInClassicAndAddsInMapper) {
    MapObject* a = AddBox({0, 0, 0}, 32);
    MapObject* b = AddBox({100, 0, 0}, 32);
    MapView* top = Open(ViewKind::Top);
    Click(top, Shown(top, {0, 10, 0}));
    ASSERT_EQ(a->selected, 1);
    Click(top, Shown(top, {110, -5, 0}), platform::ModShift);
    if (GetParam() == Controls::Mapper) {
        EXPECT_EQ(SelectedSolidCount(), 2) << "added";
        Click(top, Shown(top, {0, 10, 0}), platform::ModShift);
        EXPECT_EQ(a->selected, 0) << "and taken away again";
        EXPECT_EQ(b->selected, 1);
    } else {
        EXPECT_EQ(SelectedSolidCount(), 1) << "no vertex there: a band, which a click leaves as it is";
        EXPECT_EQ(b->selected, 0);
    }
    // Both: Shift on a corner of a selected solid takes the vertex.
    map->ClearObjectSelection();
    map->SelectObject(b);
    Click(top, Shown(top, {132, 32, 32}), platform::ModShift);
    ASSERT_NE(map->vertexSelection, nullptr);
    EXPECT_EQ(map->vertexSelection->object, b);
}

TEST_P(ClickSelectTest, APressThatTravelsIsNoClick) {
    MapObject* a = AddBox({0, 0, 0}, 32);
    MapView* top = Open(ViewKind::Top);
    const Point at = Shown(top, {0, 0, 0});
    CursorTo(top, at);
    Button(top, MessageType::LeftButtonDown);
    MoveTo(top, {at.x + 6, at.y});
    MoveTo(top, {at.x + 1, at.y});
    Button(top, MessageType::LeftButtonUp);
    if (GetParam() == Controls::Mapper) EXPECT_EQ(a->selected, 1) << "the press selected it, to be dragged";
    else EXPECT_EQ(a->selected, 0) << "a Classic drag";
    // A press that stays within two pixels is still a click.
    map->ClearObjectSelection();
    CursorTo(top, at);
    Button(top, MessageType::LeftButtonDown);
    MoveTo(top, {at.x + 2, at.y - 2});
    Button(top, MessageType::LeftButtonUp);
    EXPECT_EQ(a->selected, 1);
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, ClickSelectTest, ::testing::Values(Controls::Classic, Controls::Mapper),
                         [](const ::testing::TestParamInfo<Controls>& scheme) {
                             return std::string(scheme.param == Controls::Mapper ? "Mapper" : "Classic");
                         });

}  // namespace
