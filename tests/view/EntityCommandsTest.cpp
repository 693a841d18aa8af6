// The map window's entity commands: where New Entity puts an entity (under
// the cursor on the grid, the depth from the selection or the camera), the
// class chooser it and Tie to Entity open, and Move to World.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AuthoringDefinitions.h"
#include "MapWindowFixture.h"
#include "document/EntityDefinitionReader.h"
#include "document/EntityEdits.h"
#include "document/MapHistory.h"
#include "view/EntityCommands.h"
#include "view/Grid.h"
#include "view/PropertiesWindow.h"

using maptest::MapWindowFixture;
using platform::MessageType;
using platform::Point;
using platform::WindowHandle;
namespace headless = platform::headless;

namespace {

class EntityCommandsTest : public MapWindowFixture {
protected:
    void SetUp() override {
        MapWindowFixture::SetUp();
        ResetGridStep();
    }
    MapView* OpenOf(ViewKind kind) {
        OpenView(*map, kind, {100, 100, 100 + 500, 100 + 400});
        return FirstView(*map);
    }
    // Puts the cursor at a client point of the view's window.
    void CursorAt(const MapView* view, Point client) {
        platform::SetCursorPosition(platform::ClientToScreen(view->window, client));
    }
    // The class chooser's answer for the next modal dialog: the filter typed
    // and then OK, or Cancel.
    void ChooseClass(const std::string& typed, bool ok = true) {
        headless::QueueModalStep([typed](WindowHandle dialog) {
            if (!typed.empty()) headless::TypeText(dialog, kClassChooserId, typed);
        });
        headless::QueueModalCommand(ok ? 1 : 2);
    }
    const headless::RecordedDialog* LastDialog() const {
        return headless::Dialogs().empty() ? nullptr : &headless::Dialogs().back();
    }

    testsupport::ScopedAuthoringDefinitions definitions;
};

TEST_F(EntityCommandsTest, ANewEntityGoesUnderTheCursorOnTheGrid) {
    struct Case {
        ViewKind kind;
        int depthAxis;  // the coordinate along the line of sight
    };
    const Case cases[] = {{ViewKind::Top, 2}, {ViewKind::Front, 1}, {ViewKind::Side, 0}};
    for (const Case& c : cases) {
        MapView* view = OpenOf(c.kind);
        view->position = {100, 200, 300};
        view->zoom = 1.5f;
        view->render();
        const Point cursor{97, 211};
        const Vec3 point = NewEntityPoint(*view, cursor);
        const float coords[3] = {point.x, point.y, point.z};
        const float camera[3] = {100, 200, 300};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(coords[axis], SnapToGrid(coords[axis])) << axis;  // on the grid of 16
            if (axis == c.depthAxis) {
                EXPECT_EQ(coords[axis], SnapToGrid(camera[axis])) << axis;
            }
        }
        // Within half a grid step of the cursor on the screen.
        ProjectedVertex record;
        ViewTransform(view, point, record);
        const float halfStep = 8.0f * (static_cast<float>(view->width()) - 2.0f) * view->zoom * 0.0025f;
        EXPECT_LE(std::fabs(record.screenX - static_cast<float>(cursor.x)), halfStep + 1.0f)
            << static_cast<int>(c.kind);
        EXPECT_LE(std::fabs(record.screenY - static_cast<float>(cursor.y)), halfStep + 1.0f)
            << static_cast<int>(c.kind);
    }
}

TEST_F(EntityCommandsTest, TheDepthComesFromTheSelectionAndTheMiddleStandsInForACursorOutside) {
    MapView* view = OpenOf(ViewKind::Top);
    view->position = {0, 0, 512};
    AddCube(256, 256, -100);
    map->SelectObject(map->objects);
    const Point middle{view->width() / 2, view->height() / 2};
    const Vec3 point = NewEntityPoint(*view, {-5, 40});
    EXPECT_EQ(point.z, SnapToGrid(-100.0f));
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_EQ(NewEntityPoint(*view, middle).x, point.x);

    // A perspective view puts it where the camera looks.
    MapView* camera = OpenOf(ViewKind::ThreeD);
    camera->position = {10, 20, 30};
    camera->updateTarget();
    const Vec3 ahead = NewEntityPoint(*camera, {3, 3});
    EXPECT_EQ(ahead.x, SnapToGrid(camera->target.x));
    EXPECT_EQ(ahead.y, SnapToGrid(camera->target.y));
    EXPECT_EQ(ahead.z, SnapToGrid(camera->target.z));
}

TEST_F(EntityCommandsTest, NewEntityPlacesTheChosenClassSelectedInTheEntitiesScope) {
    MapView* view = OpenOf(ViewKind::Top);
    view->position = {0, 0, 64};
    CursorAt(view, {view->width() / 2 + 64, view->height() / 2});
    ChooseClass("ogre");
    Key(view->window, 'N', platform::ModControl | platform::ModShift);

    const headless::RecordedDialog* chooser = LastDialog();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->desc.caption, kNewEntityCaption);
    ASSERT_EQ(map->entityCount, 1);
    const Entity* placed = map->entities;
    EXPECT_STREQ(placed->classname, "monster_ogre");
    EXPECT_EQ(placed->selected, 1);
    EXPECT_EQ(placed->origin.z, 64.0f);
    EXPECT_GT(placed->origin.x, 0.0f);
    EXPECT_EQ(placed->origin.y, 0.0f);
    EXPECT_EQ(ListPairs(*map, placed)[2], (KeyValue{"angle", "0"}));
    EXPECT_EQ(view->scope, Scope::Entities);
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 1);

    // Cancelled, nothing is placed; a name no class has is placed as typed.
    ChooseClass("", false);
    Send(view->window, MessageType::Command, CmdNewEntity);
    EXPECT_EQ(map->entityCount, 1);
    ChooseClass("my_marker");
    Send(view->window, MessageType::Command, CmdNewEntity);
    ASSERT_EQ(map->entityCount, 2);
    EXPECT_STREQ(map->entities->classname, "my_marker");
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(EntityCommandsTest, TheChooserOffersTheClassesOfTheKindByNameWithTheirDescriptions) {
    MapView* view = OpenOf(ViewKind::Top);
    ChooseClass("light");
    Send(view->window, MessageType::Command, CmdNewEntity);
    ASSERT_EQ(map->entityCount, 1);
    std::vector<std::string> items;
    std::string description;
    headless::QueueModalStep([&](WindowHandle dialog) {
        const headless::ControlInfo chooser = headless::Control(dialog, kClassChooserId);
        items = chooser.items;
        description = chooser.description;
    });
    headless::QueueModalCommand(2);
    Send(view->window, MessageType::Command, CmdNewEntity);
    EXPECT_EQ(items, (std::vector<std::string>{"info_null", "light", "monster_ogre"}));
    EXPECT_EQ(description, "A light source.");  // the class placed last is offered first

    // Tie offers the brush classes, never the world.
    AddCube(0, 0, 0);
    map->SelectObject(map->objects);
    headless::QueueModalStep([&](WindowHandle dialog) { items = headless::Control(dialog, kClassChooserId).items; });
    headless::QueueModalCommand(2);
    Send(view->window, MessageType::Command, CmdTieToEntity);
    EXPECT_EQ(items, (std::vector<std::string>{"func_door", "trigger_once"}));
}

TEST_F(EntityCommandsTest, TheChooserShowsADescriptionWholeAndCutsOnlyAVeryLongOne) {
    const std::string sentence = "A plate that rises when a player stands on it and sinks back when left alone,";
    const std::string paragraph = sentence + " " + sentence;  // 150 characters: shown whole, wrapped
    const std::string longest = paragraph + " " + paragraph;  // cut at a blank, with an ellipsis
    EntityDefinitionReader reader;
    ASSERT_TRUE(reader.ReadText(
        "@PointClass = plate_a : \"" + paragraph + "\" []\n" + "@PointClass = plate_b : \"" + longest + "\" []\n",
        "plates.fgd"));
    SetEntityDefinitions(EntityDefinitionTable(reader.Take().classes));
    MapView* view = OpenOf(ViewKind::Top);
    std::vector<std::string> descriptions;
    headless::QueueModalStep([&](WindowHandle dialog) {
        for (int32_t item = 0; item < 2; ++item) {
            headless::SelectItem(dialog, kClassChooserId, item);
            descriptions.push_back(headless::Control(dialog, kClassChooserId).description);
        }
    });
    headless::QueueModalCommand(2);
    Send(view->window, MessageType::Command, CmdNewEntity);
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(descriptions[0], paragraph);
    EXPECT_LT(descriptions[1].size(), longest.size());
    EXPECT_GT(descriptions[1].size(), paragraph.size());
    EXPECT_EQ(descriptions[1].substr(descriptions[1].size() - 3), "...");
    EXPECT_EQ(longest.rfind(descriptions[1].substr(0, descriptions[1].size() - 3), 0), 0u);
}

TEST_F(EntityCommandsTest, TheMapWindowHasTheKeysAgainAfterTheChooser) {
    // Placed from one view of two, the new entity is moved at once with that
    // view's keys: the chooser, owned by the main window, gives them back.
    OpenOf(ViewKind::Front);
    MapView* view = OpenOf(ViewKind::Top);
    for (const bool ok : {true, false}) {
        platform::SetFocusWindow(view->window);
        ChooseClass("light", ok);
        Send(view->window, MessageType::Command, CmdNewEntity);
        EXPECT_EQ(platform::GetFocusWindow(), view->window) << (ok ? "placed" : "cancelled");
    }
    // A refusal's box gives them back too.
    platform::SetFocusWindow(view->window);
    Send(view->window, MessageType::Command, CmdTieToEntity);  // nothing selected: a box
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(platform::GetFocusWindow(), view->window);
}

TEST_F(EntityCommandsTest, TieMakesABrushEntityAndMoveToWorldUndoesIt) {
    MapView* view = OpenOf(ViewKind::Top);
    // Without a selected solid Tie says so and opens no chooser.
    Send(view->window, MessageType::Command, CmdTieToEntity);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, kTieToEntityCaption);
    EXPECT_TRUE(headless::Dialogs().empty());
    headless::ClearMessageBoxes();

    MapObject* a = AddCube(0, 0, 0);
    MapObject* b = AddCube(256, 0, 0);
    map->SelectObject(a);
    map->SelectObject(b);
    ChooseClass("func_door");
    Send(view->window, MessageType::Command, CmdTieToEntity);
    ASSERT_NE(a->entity, nullptr);
    EXPECT_EQ(a->entity, b->entity);
    EXPECT_STREQ(a->entity->classname, "func_door");
    ASSERT_NE(map->entitySelection, nullptr);
    EXPECT_EQ(map->entitySelection->entity, a->entity);

    // The door's properties, set from its window.
    view->setScope(Scope::Entities);
    Send(view->window, MessageType::Command, CmdProperties);
    ASSERT_EQ(PropertiesWindowCount(*map), 1);

    Send(view->window, MessageType::Command, CmdMoveToWorld);
    EXPECT_EQ(a->entity, nullptr);
    EXPECT_EQ(b->entity, nullptr);
    EXPECT_EQ(map->entityCount, 0);
    // The door went, and its window with it.
    EXPECT_EQ(PropertiesWindowCount(*map), 0);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

}  // namespace
