// Unsaved edits are never thrown away without asking: every command that
// destroys the current map (Close, New, Open, Import, Exit, the close box)
// asks "Save changes to NAME?" when the map has changed, after its chooser,
// and goes on or stops as the answer and the save say. A new current map
// starts with an empty undo history.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "TestSupport.h"
#include "app/App.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "texture/TextureWindow.h"
#include "view/MapWindow.h"

namespace headless = platform::headless;
using platform::BoxAnswer;
using platform::MessageType;

namespace {

class UnsavedChangesTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        savedConfig = GlobalConfig();
        SetGlobalConfig(Config(folder.path()));
        App() = AppState{};
        TextureWindowHandle() = 0;
        SetMainWindow(CreateMainWindow());
        Map empty("other.vsp");
        ASSERT_TRUE(SaveMap(&empty, Path("other.vsp").c_str()).ok());
        testsupport::WriteWholeFile(
            Path("other.map"), testsupport::ReadWholeFile(std::string(VASP_TEST_DIR) + "/quake/fixtures/small.map"));
    }
    void TearDown() override {
        DestroyMap(App().currentMap);
        App() = AppState{};
        SetMainWindow(0);
        SetGlobalConfig(savedConfig);
        headless::Reset();
    }

    std::string Path(const std::string& name) const { return folder.File(name); }
    bool Exists(const std::string& name) const {
        struct stat status;
        return ::stat(Path(name).c_str(), &status) == 0;
    }
    // The message is handled before this returns, so a test can check the outcome on its next
    // line. A message that should wait for the loop goes through PostAppMessage instead.
    void Send(MessageType type, int32_t param) {
        platform::Message message;
        message.window = MainWindow();
        message.type = type;
        message.param = param;
        platform::SendAppMessage(message);
    }
    // A current map of the name with one cube, made without a step: unchanged.
    Map* MakeCurrent(const std::string& name) {
        // App().currentMap owns the map from here on. A command that closes or replaces it leaves
        // the returned pointer dangling, so after such a command the pointer may be compared but
        // not read through.
        Map* map = new Map(name.c_str());
        map->AddObject(new MapObject(kPrimitiveCube));
        App().currentMap = map;
        return map;
    }
    // An edit as the map windows make it: one undo step.
    static void Edit(Map& map) {
        // The move happens while the scope object is alive, which makes it one undo step and marks
        // the map as changed.
        EditScope edit(map);
        map.objects->Move(16, 0, 0);
    }

    testsupport::TemporaryFolder folder{"unsaved"};
    Config savedConfig;
};

struct Command {
    const char* name;
    std::function<void(UnsavedChangesTest&)> run;     // with its chooser answered
    std::function<bool(UnsavedChangesTest&)> wentOn;  // the command did its work
};

// The table is built before any fixture exists, so each entry receives the running test as an
// argument. The entries stand outside the class, which is why the fixture's helpers are public.
const Command kCommands[] = {
    {"Close", [](UnsavedChangesTest& t) { t.Send(MessageType::Command, CmdClose); },
     [](UnsavedChangesTest&) { return App().currentMap == nullptr; }},
    {"New",
     [](UnsavedChangesTest& t) {
         // Queued first, because the chooser opens and takes its answer while Send is still
         // running.
         headless::QueueChooserAnswer(t.Path("new.vsp"));
         t.Send(MessageType::Command, CmdNew);
     },
     [](UnsavedChangesTest& t) { return App().currentMap && App().currentMap->name == t.Path("new.vsp"); }},
    {"Open",
     [](UnsavedChangesTest& t) {
         headless::QueueChooserAnswer(t.Path("other.vsp"));
         t.Send(MessageType::Command, CmdOpen);
     },
     [](UnsavedChangesTest& t) { return App().currentMap && App().currentMap->name == t.Path("other.vsp"); }},
    {"Import",
     [](UnsavedChangesTest& t) {
         // Import names the new map after the .map file, which is also how a map without a .vsp
         // name comes about.
         headless::QueueChooserAnswer(t.Path("other.map"));
         t.Send(MessageType::Command, CmdImport);
     },
     [](UnsavedChangesTest& t) { return App().currentMap && App().currentMap->name == t.Path("other.map"); }},
    {"Exit", [](UnsavedChangesTest& t) { t.Send(MessageType::Command, CmdExit); },
     [](UnsavedChangesTest&) { return App().quit == 1; }},
    {"CloseBox", [](UnsavedChangesTest& t) { t.Send(MessageType::SysCommand, platform::SysClose); },
     [](UnsavedChangesTest&) { return App().quit == 1; }},
};

// The trace prints the situation as its number, counted from 0: "New / missing/edit.vsp / 5" is
// ChangedYesSaveFails.
enum class Situation { Unchanged, ChangedYes, ChangedNo, ChangedCancel, ChangedYesSaveCancelled, ChangedYesSaveFails };

TEST_F(UnsavedChangesTest, EveryCommandThatDestroysTheMapAsksFirstWhenItChanged) {
    struct Case {
        Situation situation;
        const char* mapName;  // in the folder
        bool asks;
        bool goesOn;
        bool writesTheMap;
    };
    const Case cases[] = {
        {Situation::Unchanged, "edit.vsp", false, true, false},
        {Situation::ChangedYes, "edit.vsp", true, true, true},
        {Situation::ChangedNo, "edit.vsp", true, true, false},
        {Situation::ChangedCancel, "edit.vsp", true, false, false},
        // An imported map has no .vsp name: Save asks for one, and the user cancels.
        {Situation::ChangedYesSaveCancelled, "edit.map", true, false, false},
        {Situation::ChangedYesSaveFails, "missing/edit.vsp", true, false, false},
    };
    for (const Command& command : kCommands) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command.name) + " / " + c.mapName + " / " +
                         std::to_string(static_cast<int>(c.situation)));
            DestroyMap(App().currentMap);
            App() = AppState{};
            headless::Reset();
            testsupport::ResetQuietHeadless();
            SetMainWindow(CreateMainWindow());
            ::unlink(Path(c.mapName).c_str());

            Map* map = MakeCurrent(Path(c.mapName));
            if (c.situation != Situation::Unchanged) Edit(*map);
            switch (c.situation) {
                case Situation::ChangedYes:
                case Situation::ChangedYesSaveCancelled:
                case Situation::ChangedYesSaveFails: headless::QueueQuestionAnswer(BoxAnswer::Yes); break;
                case Situation::ChangedNo: headless::QueueQuestionAnswer(BoxAnswer::No); break;
                case Situation::ChangedCancel: headless::QueueQuestionAnswer(BoxAnswer::Cancel); break;
                case Situation::Unchanged: break;
            }
            const size_t choosersBefore = headless::ChooserRequests().size();

            command.run(*this);

            ASSERT_EQ(headless::Questions().size(), c.asks ? 1u : 0u);
            if (c.asks) {
                EXPECT_EQ(headless::Questions()[0].text, "Save changes to " + Path(c.mapName) + "?");
                EXPECT_EQ(headless::Questions()[0].caption, "VASP");
                EXPECT_EQ(headless::Questions()[0].owner, MainWindow());
            }
            EXPECT_EQ(command.wentOn(*this), c.goesOn);
            EXPECT_EQ(Exists(c.mapName), c.writesTheMap);
            if (c.situation == Situation::ChangedYesSaveCancelled) {
                ASSERT_GT(headless::ChooserRequests().size(), choosersBefore);
                EXPECT_EQ(headless::ChooserRequests().back().title, "Save Map");
            }
            if (!c.goesOn) {
                // Stopped: everything as it was, the edit still unsaved and undoable.
                EXPECT_EQ(App().currentMap, map);
                EXPECT_EQ(App().quit, 0);
                EXPECT_EQ(map->unsavedChanges, 1);
                EXPECT_TRUE(CanUndo(*map));
            } else if (App().currentMap && App().currentMap != map) {
                // A new current map: no changes, nothing to undo.
                EXPECT_EQ(App().currentMap->unsavedChanges, 0);
                EXPECT_FALSE(CanUndo(*App().currentMap));
            }
            if (c.writesTheMap) {
                // What was written is the edited map.
                Map check(Path(c.mapName).c_str());
                ASSERT_TRUE(LoadMap(&check).ok());
                EXPECT_EQ(check.objects->centre.x, 16.0f);
            }
        }
    }
}

TEST_F(UnsavedChangesTest, ACancelledChooserAsksNothingAndChangesNothing) {
    Map* map = MakeCurrent(Path("edit.vsp"));
    Edit(*map);
    for (int32_t id : {CmdNew, CmdOpen, CmdImport}) {
        Send(MessageType::Command, id);  // the chooser queue is empty: cancelled
        EXPECT_TRUE(headless::Questions().empty()) << id;
        EXPECT_EQ(App().currentMap, map) << id;
    }
    // One chooser for each of the three commands, so each did get as far as asking for a file.
    EXPECT_EQ(headless::ChooserRequests().size(), 3u);
}

TEST_F(UnsavedChangesTest, SavedUndoneAndUnsavedAgainDecideWhetherToAsk) {
    Map* map = MakeCurrent(Path("edit.vsp"));
    Edit(*map);
    // The name already ends in .vsp, so this save needs no chooser answer.
    Send(MessageType::Command, CmdSave);
    EXPECT_EQ(map->unsavedChanges, 0);
    Send(MessageType::Command, CmdClose);  // saved: closes without a word
    EXPECT_TRUE(headless::Questions().empty());
    EXPECT_EQ(App().currentMap, nullptr);

    // Save As clears the flag too; undoing past it sets it again.
    map = MakeCurrent(Path("edit.vsp"));
    Edit(*map);
    headless::QueueChooserAnswer(Path("copy.vsp"));
    Send(MessageType::Command, CmdSaveAs);
    EXPECT_EQ(map->unsavedChanges, 0);
    // Undo leaves the state that was saved, so the map differs from its file again and Exit has to
    // ask.
    ASSERT_TRUE(Undo(*map));
    Send(MessageType::Command, CmdExit);
    EXPECT_EQ(headless::Questions().size(), 1u);  // unscripted: Cancel
    EXPECT_EQ(App().quit, 0);
    // Redo returns to exactly the saved state. The question count stays at 1, left from the first
    // Exit, and this time the program quits.
    ASSERT_TRUE(Redo(*map));
    Send(MessageType::Command, CmdExit);
    EXPECT_EQ(headless::Questions().size(), 1u);
    EXPECT_EQ(App().quit, 1);
}

TEST_F(UnsavedChangesTest, TheCloseBoxWithAChangedMapQuitsOnlyAfterNo) {
    Map* map = MakeCurrent(Path("edit.vsp"));
    Edit(*map);
    // Starts at -1 so that the 0 expected at the end must have been set by the loop.
    int exitCode = -1;
    platform::Message close;
    close.window = MainWindow();
    close.type = MessageType::SysCommand;
    close.param = platform::SysClose;
    platform::PostAppMessage(close);  // unscripted: Cancel
    // RunLoopTurn returns false once the program is to end, so ten true results show that Cancel
    // kept it running.
    for (int turn = 0; turn < 10; ++turn) ASSERT_TRUE(RunLoopTurn(exitCode));
    EXPECT_TRUE(platform::IsWindowAlive(MainWindow()));

    headless::QueueQuestionAnswer(BoxAnswer::No);
    platform::PostAppMessage(close);
    int turns = 0;
    while (turns < 100 && RunLoopTurn(exitCode)) ++turns;
    // The limit of 100 turns makes a program that never quits fail here instead of hanging the
    // test.
    EXPECT_LT(turns, 100);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(headless::Questions().size(), 2u);
    EXPECT_FALSE(Exists("edit.vsp"));
}

}  // namespace
