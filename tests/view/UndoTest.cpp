// Undo and redo in map windows: every editing command of the map windows
// and of the properties windows, done, undone with Alt+Backspace (the map as
// it was: the .vsp bytes of a save and the whole map with its selection) and
// redone with Alt+Shift+Backspace or Ctrl+Y; a drag is one step; selection
// and camera are no steps; Ctrl+Z keeps moving the selection.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "BrushEntity.h"
#include "MapFingerprint.h"
#include "MapWindowFixture.h"
#include "document/FaceAlignmentEdit.h"
#include "document/MapFile.h"
#include "document/MapHistory.h"
#include "texture/TextureWindow.h"
#include "view/EditCommands.h"
#include "view/EntityCommands.h"
#include "view/PropertiesWindow.h"

using maptest::MapWindowFixture;
using platform::MessageType;
using platform::ModAlt;
using platform::ModControl;
using platform::ModShift;
using testsupport::MapFingerprint;
namespace vk = platform::vk;
namespace headless = platform::headless;

namespace {

class UndoTest : public MapWindowFixture {
public:
    // The actions below drive the fixture from outside it.
    using MapWindowFixture::Key;
    using MapWindowFixture::map;
    using MapWindowFixture::Pump;
    using MapWindowFixture::Send;

    // The base fixture is set up first because everything added here goes into its map. The
    // clipboard is emptied so that a paste row sees only what its own preparation copied.
    void SetUp() override {
        MapWindowFixture::SetUp();
        ClearClipboard();
        std::strcpy(picked.name, "picked");
        // The global texture window now points at a member of this fixture, so TearDown must clear
        // the pointer before the fixture is destroyed.
        GlobalTextureWindow().selected = &picked;
        // Three world cubes, a door owning a fourth, a light and a player start.
        a = AddCube(0, 0, 0);
        b = AddCube(256, 0, 0);
        c = AddCube(0, 256, 0);
        d = AddCube(512, 0, 0);
        // The door takes d as its brush. Selecting a and d together therefore edits a world solid
        // and an entity's solid in one step.
        door = testsupport::AddBrushEntity(*map, "func_door", {d});
        door->AddPair("speed", "100");
        light = AddEntity("light", "16 32 48");
        start = AddEntity("info_player_start", "-64 0 24");
    }
    void TearDown() override {
        GlobalTextureWindow().selected = nullptr;
        ClearClipboard();
        MapWindowFixture::TearDown();
    }

    MapView* Open(ViewKind kind, Scope scope) {
        OpenView(*map, kind);
        MapView* view = FirstView(*map);
        view->setScope(scope);
        return view;
    }
    std::string SaveBytes() {
        EXPECT_TRUE(SaveMap(map, path.c_str()).ok());
        return testsupport::ReadWholeFile(path);
    }
    void SelectVertices(MapObject* object) {
        for (int32_t i = 0; i < 4; ++i) map->SelectVertex(&object->vertices[i], object);
    }
    void CursorTo(MapView* view, platform::Point client) {
        platform::SetCursorPosition(platform::ClientToScreen(view->window, client));
    }
    // A plain left drag in the view through the given cursor positions.
    void Drag(MapView* view, std::initializer_list<platform::Point> moves) {
        CursorTo(view, {200, 200});
        Send(view->window, MessageType::LeftButtonDown);
        for (platform::Point point : moves) {
            CursorTo(view, point);
            Send(view->window, MessageType::MouseMove);
        }
        Send(view->window, MessageType::LeftButtonUp);
    }
    void Undo(MapView* view) { Key(view->window, vk::Back, ModAlt); }
    void Redo(MapView* view) { Key(view->window, vk::Back, ModAlt | ModShift); }

    Texture picked;
    // Must stay declared before path: members are initialized in declaration order, and path is
    // built from the folder.
    testsupport::TemporaryFolder folder{"undo"};
    std::string path = folder.File("undo.vsp");
    // Pointers into the map, filled by SetUp. The last test reads a->centre through them after
    // undo and redo, so those steps must keep the object at its address.
    MapObject* a = nullptr;
    MapObject* b = nullptr;
    MapObject* c = nullptr;
    MapObject* d = nullptr;
    Entity* door = nullptr;
    Entity* light = nullptr;
    Entity* start = nullptr;
};

struct Action {
    const char* name;
    ViewKind kind;
    Scope scope;
    std::function<void(UndoTest&, MapView*)> prepare;  // selection and clipboard, not a step
    // Has to change the fingerprint and make exactly one step, or the test of the row fails.
    std::function<void(UndoTest&, MapView*)> act;
};

// Test listings show a case by its name.
void PrintTo(const Action& c, std::ostream* os) { *os << c.name; }

// Stands in where a row needs no preparation; calling an empty std::function would throw.
void Nothing(UndoTest&, MapView*) {}

// Runs while the table is being initialized, before any window exists. The lambda therefore keeps
// copies of the key and modifiers and receives the fixture and view only when it is called.
std::function<void(UndoTest&, MapView*)> KeyPress(int32_t key, uint32_t modifiers) {
    return [key, modifiers](UndoTest& t, MapView* view) { t.Key(view->window, key, modifiers); };
}

std::function<void(UndoTest&, MapView*)> MenuCommand(int32_t id) {
    return [id](UndoTest& t, MapView* view) { t.Send(view->window, MessageType::Command, id); };
}

// `first`, then `then`: a selection and what is done with it before the step.
std::function<void(UndoTest&, MapView*)> After(void (*first)(UndoTest&, MapView*),
                                               std::function<void(UndoTest&, MapView*)> then) {
    // The second part may itself be an edit: ShowAllSolids hides solids here, so that there is
    // something to show again.
    return [first, then](UndoTest& t, MapView* view) {
        first(t, view);
        then(t, view);
    };
}

// The class chooser's answer for the command that follows: `typed` in its
// filter, then OK.
std::function<void(UndoTest&, MapView*)> Choosing(const char* typed, std::function<void(UndoTest&, MapView*)> then) {
    return [typed, then](UndoTest& t, MapView* view) {
        headless::QueueModalStep(
            [typed](platform::WindowHandle dialog) { headless::TypeText(dialog, kClassChooserId, typed); });
        headless::QueueModalCommand(1);
        then(t, view);
    };
}

// What a user does in a properties window: an edit, delivered as the main loop delivers it.
std::function<void(UndoTest&, MapView*)> InWindow(std::function<void(platform::WindowHandle)> edit) {
    return [edit](UndoTest& t, MapView*) {
        ASSERT_EQ(PropertiesWindowCount(*t.map), 1);
        for (platform::WindowHandle window : headless::Windows())
            if (headless::Control(window, kPropertiesTable).exists) edit(window);
        t.Pump();
    };
}

void OpenLightsProperties(UndoTest& t, MapView* view) {
    t.map->SelectEntity(t.light);
    t.Send(view->window, MessageType::Command, CmdProperties);
    t.Pump();
}
void OpenWorldProperties(UndoTest& t, MapView*) {
    OpenWorldPropertiesWindow(*t.map);
    t.Pump();
}

void SelectAAndDoor(UndoTest& t, MapView*) {
    t.map->SelectObject(t.a);
    t.map->SelectObject(t.d);
}
void SelectVerticesOfA(UndoTest& t, MapView*) { t.SelectVertices(t.a); }
void SelectLight(UndoTest& t, MapView*) { t.map->SelectEntity(t.light); }

const Action kActions[] = {
    {"MoveSolids", ViewKind::Top, Scope::Brushes, SelectAAndDoor, KeyPress(vk::Right, ModControl)},
    {"MoveSolidsAwayWithCtrlZ", ViewKind::Front, Scope::Brushes, SelectAAndDoor, KeyPress('Z', ModControl)},
    {"MoveVertices", ViewKind::Side, Scope::Brushes, SelectVerticesOfA, KeyPress(vk::Up, ModControl)},
    {"MoveEntity", ViewKind::Top, Scope::Entities, SelectLight, KeyPress('A', ModControl)},
    {"RotateSolids", ViewKind::Top, Scope::Brushes, SelectAAndDoor, KeyPress(vk::Right, ModShift)},
    {"RotateVertices", ViewKind::ThreeD, Scope::Brushes, SelectVerticesOfA, KeyPress(vk::Left, ModShift)},
    {"ScaleSolids", ViewKind::Front, Scope::Brushes, SelectAAndDoor, KeyPress(vk::Up, ModShift)},
    {"ScaleVertices", ViewKind::Top, Scope::Brushes, SelectVerticesOfA, KeyPress(vk::Down, ModShift)},
    {"DragSolids", ViewKind::Top, Scope::Brushes, SelectAAndDoor,
     [](UndoTest& t, MapView* view) {
         t.Drag(view, {{240, 200}, {200, 150}, {150, 230}});
     }},
    {"DragVertices", ViewKind::Side, Scope::Brushes, SelectVerticesOfA,
     [](UndoTest& t, MapView* view) {
         t.Drag(view, {{240, 200}, {240, 240}});
     }},
    {"DragEntity", ViewKind::Front, Scope::Entities, SelectLight,
     [](UndoTest& t, MapView* view) {
         t.Drag(view, {{160, 200}, {200, 240}});
     }},
    {"ApplyTextureToSolids", ViewKind::Top, Scope::Brushes, SelectAAndDoor, KeyPress('T', ModControl)},
    {"ApplyTextureToFaces", ViewKind::Top, Scope::Faces,
     [](UndoTest& t, MapView*) {
         t.map->SelectFace(&t.b->faces[2]);
         t.map->SelectFace(&t.d->faces[0]);
     },
     MenuCommand(CmdApplyTexture)},
    {"NewCube", ViewKind::ThreeD, Scope::Brushes, Nothing, MenuCommand(CmdCube)},
    {"NewStraightRun", ViewKind::Side, Scope::Brushes, SelectAAndDoor, MenuCommand(CmdStraightRun)},
    {"PasteAbsoluteSolids", ViewKind::Top, Scope::Brushes, After(SelectAAndDoor, KeyPress('C', ModControl)),
     KeyPress('V', ModControl)},
    {"PasteRelativeSolids", ViewKind::Front, Scope::Brushes, After(SelectAAndDoor, KeyPress(vk::Insert, ModControl)),
     MenuCommand(CmdPasteRelative)},
    {"PasteEntities", ViewKind::Top, Scope::Entities,
     [](UndoTest& t, MapView* view) {
         SelectLight(t, view);
         t.map->SelectEntity(t.start);
         t.Key(view->window, 'C', ModControl);
     },
     KeyPress(vk::Insert, ModShift)},
    {"DeleteSolids", ViewKind::Top, Scope::Brushes,
     [](UndoTest& t, MapView* view) {
         SelectAAndDoor(t, view);
         t.map->SelectFace(&t.c->faces[1]);
     },
     KeyPress(vk::Delete, 0)},
    {"DeleteEntities", ViewKind::Top, Scope::Entities,
     [](UndoTest& t, MapView*) {
         t.map->SelectEntity(t.door);  // its cube stays, as a world solid
         t.map->SelectEntity(t.light);
     },
     MenuCommand(CmdDelete)},
    {"HideSelectedSolids", ViewKind::Top, Scope::Brushes, SelectAAndDoor, MenuCommand(CmdHideSelected)},
    {"HideUnselectedEntities", ViewKind::Top, Scope::Entities, SelectLight, MenuCommand(CmdHideUnselected)},
    {"ShowAllSolids", ViewKind::Top, Scope::Brushes, After(SelectAAndDoor, MenuCommand(CmdHideUnselected)),
     MenuCommand(CmdShowAll)},
    {"NewEntity", ViewKind::Top, Scope::Entities, Nothing, Choosing("light", MenuCommand(CmdNewEntity))},
    {"TieToEntity", ViewKind::Top, Scope::Brushes, SelectAAndDoor, Choosing("func_wall", MenuCommand(CmdTieToEntity))},
    {"MoveToWorld", ViewKind::Top, Scope::Brushes, SelectAAndDoor, MenuCommand(CmdMoveToWorld)},
    {"EntityPropertiesValue", ViewKind::Top, Scope::Entities, OpenLightsProperties,
     InWindow([](platform::WindowHandle window) { headless::EditCell(window, kPropertiesTable, 1, 1, "0 0 0"); })},
    {"EntityPropertiesSpawnflag", ViewKind::Top, Scope::Entities, OpenLightsProperties,
     InWindow([](platform::WindowHandle window) {
         headless::TypeText(window, kPropertiesNewKey, "spawnflags");
         headless::TypeText(window, kPropertiesNewValue, "1");
         headless::Click(window, kPropertiesSet);
     })},
    {"WorldProperties", ViewKind::Top, Scope::Brushes, OpenWorldProperties, InWindow([](platform::WindowHandle window) {
         headless::TypeText(window, kPropertiesNewKey, "message");
         headless::TypeText(window, kPropertiesNewValue, "The Gate");
         headless::Click(window, kPropertiesSet);
     })},
    {"PreviewAlignment", ViewKind::ThreeD, Scope::Brushes, Nothing,
     [](UndoTest& t, MapView*) {
         // What a preview session sets on the map's faces.
         PreviewSessionStarted(*t.map);
         for (float step : {2.0f, 4.0f, 8.0f}) {
             TextureAlignment a = t.a->faces[0].alignment, c = t.c->faces[3].alignment, d = t.d->faces[5].alignment;
             a.soffs = a.soffs + step;
             c.rot = c.rot + step;
             d.sscale = d.sscale * 2.0f;
             SetFaceAlignment(*t.map, t.a->faces[0], a);
             SetFaceAlignment(*t.map, t.c->faces[3], c);
             SetFaceAlignment(*t.map, t.d->faces[5], d);
         }
         PreviewSessionEnded(*t.map);
     }},
};

class UndoEveryAction : public UndoTest, public ::testing::WithParamInterface<Action> {};

TEST_P(UndoEveryAction, UndoPutsTheMapBackAndRedoDoesItAgain) {
    const Action& action = GetParam();
    MapView* view = Open(action.kind, action.scope);
    action.prepare(*this, view);
    const std::string before = MapFingerprint(*map);
    const std::string beforeBytes = SaveBytes();
    const int32_t stepsBefore = GetHistoryStatistics(*map).undoSteps;

    action.act(*this, view);
    const std::string after = MapFingerprint(*map);
    ASSERT_NE(after, before) << "the action changed nothing";
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, stepsBefore + 1) << "one action, one step";
    EXPECT_EQ(map->unsavedChanges, 1);
    Scribble(view);
    Undo(view);
    EXPECT_TRUE(Rendered(view)) << "undo redraws the views";
    EXPECT_EQ(MapFingerprint(*map), before);
    Scribble(view);
    Redo(view);
    EXPECT_TRUE(Rendered(view)) << "redo redraws the views";
    EXPECT_EQ(MapFingerprint(*map), after);

    // Saved after the action (which snaps the map in memory), then undone
    // and redone, by both redo keys: the saved map each time.
    const std::string afterBytes = SaveBytes();
    const std::string saved = MapFingerprint(*map);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Undo(view);
        EXPECT_EQ(MapFingerprint(*map), before);
        EXPECT_EQ(SaveBytes(), beforeBytes);
        if (round == 0) Redo(view);
        else Key(view->window, 'Y', ModControl);
        EXPECT_EQ(MapFingerprint(*map), saved);
        EXPECT_EQ(SaveBytes(), afterBytes);
    }
}

// GoogleTest puts this into the test's name, so each row needs a unique name of letters and
// digits.
std::string ActionName(const ::testing::TestParamInfo<Action>& action) { return action.param.name; }

INSTANTIATE_TEST_SUITE_P(MapWindowCommands, UndoEveryAction, ::testing::ValuesIn(kActions), ActionName);

TEST_F(UndoTest, ADragIsOneStepHoweverManyMovesItMade) {
    MapView* view = Open(ViewKind::Top, Scope::Brushes);
    map->SelectObject(a);
    const std::string before = MapFingerprint(*map);
    Drag(view, {{240, 200}, {240, 200}, {240, 150}, {160, 150}, {200, 260}});
    // The last position has the same x as the start, 200, yet a sideways shift is expected. The
    // offset therefore cannot be just the end position minus the start position.
    EXPECT_NE(a->centre.x, 0.0f);
    // Exactly 1 also shows that building the map in SetUp made no steps.
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 1);
    Undo(view);
    EXPECT_EQ(MapFingerprint(*map), before);
    EXPECT_FALSE(CanUndo(*map));

    // Closing the window in the middle of a drag still ends its step.
    CursorTo(view, {200, 200});
    Send(view->window, MessageType::LeftButtonDown);
    CursorTo(view, {240, 200});
    Send(view->window, MessageType::MouseMove);
    platform::DestroyAppWindow(view->window);
    // The first drag was undone above, so the one step counted here is the interrupted drag.
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 1);
}

TEST_F(UndoTest, SelectionAndCameraAreNoSteps) {
    MapView* view = Open(ViewKind::ThreeD, Scope::Brushes);
    map->SelectObject(a);
    Key(view->window, vk::Left);                       // camera key
    Drag(view, {{240, 200}, {200, 260}});              // mouse look
    Send(view->window, MessageType::RightButtonDown);  // pan
    CursorTo(view, {260, 180});
    Send(view->window, MessageType::MouseMove);
    Send(view->window, MessageType::RightButtonUp);
    Send(view->window, MessageType::Command, CmdScopeFaces);
    Send(view->window, MessageType::Command, CmdSolid);
    Send(view->window, MessageType::Command, CmdCopy);
    map->ClearObjectSelection();
    Send(view->window, MessageType::Command, CmdHideSelected);  // nothing selected: nothing hidden
    EXPECT_FALSE(CanUndo(*map));
    EXPECT_EQ(map->unsavedChanges, 0);
    Undo(view);  // nothing to undo: nothing happens
    EXPECT_EQ(map->objectSelection, nullptr);
}

// The history belongs to the map, not to a window: moves made in the top view are undone from the
// side view and redone from the top view.
TEST_F(UndoTest, UndoAndRedoAreInEveryMapWindowsEditMenuAndActOnTheCurrentMap) {
    MapView* top = Open(ViewKind::Top, Scope::Brushes);
    MapView* side = Open(ViewKind::Side, Scope::Brushes);
    map->SelectObject(a);
    Key(top->window, vk::Right, ModControl);
    Key(top->window, vk::Right, ModControl);
    // Each Ctrl+Right moves the solid by 16, so the two steps lead from 0 over 16 to 32, and the
    // undos below go back the same way.
    EXPECT_EQ(a->centre.x, 32.0f);
    Send(side->window, MessageType::Command, CmdUndo);
    EXPECT_EQ(a->centre.x, 16.0f);
    Send(side->window, MessageType::Command, CmdUndo);
    EXPECT_EQ(a->centre.x, 0.0f);
    Send(top->window, MessageType::Command, CmdRedo);
    EXPECT_EQ(a->centre.x, 16.0f);
    // A new edit drops what could have been redone.
    Key(top->window, vk::Up, ModControl);
    // Before the Up key, the move from 16 to 32 was waiting to be redone. Had it survived, Ctrl+Y
    // would bring x to 32.
    Key(top->window, 'Y', ModControl);
    EXPECT_EQ(a->centre.x, 16.0f);
    EXPECT_FALSE(CanRedo(*map));
}

}  // namespace
