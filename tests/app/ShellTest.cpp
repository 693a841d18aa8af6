// The application shell on the headless backend: the main window and its
// menu, the loop and the quit flag, the file choosers and the map commands,
// the About box and the process-wide helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "app/App.h"
#include "document/EntityDefinitions.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "texture/TextureWindow.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace headless = platform::headless;
using platform::MessageType;

namespace {

// Any failure of stat counts as absent, and a directory counts as existing. The tests use it both
// ways: to see that a command wrote its file, and that a refused or cancelled one left nothing
// behind.
bool FileExists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

// A fresh headless platform, an empty shell state and settings whose start
// directory is a new temporary directory; everything is undone afterwards.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        savedConfig_ = GlobalConfig();
        SetGlobalConfig(Config(folder_.path()));
        ResetShell();
    }
    void TearDown() override {
        DestroyMap(App().currentMap);
        ResetShell();
        SetEntityDefinitions(EntityDefinitionTable());
        SetGlobalConfig(savedConfig_);
        headless::Reset();
    }

    // An empty shell state: no map, no quit request, no windows registered.
    static void ResetShell() {
        App() = AppState{};
        SetMainWindow(0);
        // The texture window's handle is kept apart from AppState, so resetting App() does not
        // clear it. A value left over from an earlier test would make CmdTextures open nothing.
        TextureWindowHandle() = 0;
    }
    // Registers the new window as the main window as well as returning it. Command addresses its
    // message to MainWindow(), so a test calls this before its first Command.
    platform::WindowHandle OpenMainWindow() {
        SetMainWindow(CreateMainWindow());
        return MainWindow();
    }
    // Sends the message instead of posting it, so the handler has finished when this returns and
    // the test can check the result on the next line without a loop turn. Choosers and dialogs run
    // inside the call, which is why their answers have to be queued beforehand.
    void Command(int32_t id) {
        platform::Message message;
        message.window = MainWindow();
        message.type = MessageType::Command;
        message.param = id;
        platform::SendAppMessage(message);
    }
    std::string Path(const std::string& name) const { return folder_.File(name); }
    void WriteFile(const std::string& name, const std::string& text) const {
        testsupport::WriteWholeFile(Path(name), text);
    }

    testsupport::TemporaryFolder folder_{"shell"};
    // The editor's start reads the recent maps and writes its session there.
    shelltest::ScopedEnvironment configHome_{"XDG_CONFIG_HOME", folder_.File("config")};
    shelltest::ScopedEnvironment stateHome_{"XDG_STATE_HOME", folder_.File("state")};
    Config savedConfig_;
};

// Depth-first search for the command with this id. The path is put together on the way back out of
// the recursion: "&Top" becomes "&New Map Window > &Top" and then "&Window > &New Map Window >
// &Top". It is written only on success. The returned pointer leads into the given menu, which has
// to outlive it; without a match the result is null.
const platform::MenuItem* FindItem(const platform::MenuBar& items, int32_t id, std::string& path) {
    for (const platform::MenuItem& item : items) {
        // Items with children are headings that open a submenu, so one of them is not taken for a
        // command even if its id happens to match.
        if (item.id == id && item.children.empty()) {
            path = item.label;
            return &item;
        }
        // The submenu's path goes into a string of its own, so a search that fails there leaves
        // the caller's path untouched. For an item without children the recursive call has nothing
        // to loop over and returns null at once.
        std::string inner;
        if (const platform::MenuItem* found = FindItem(item.children, id, inner)) {
            path = item.label + " > " + inner;
            return found;
        }
    }
    return nullptr;
}

// Compares label, id, grayed state and submenus item by item, so the order matters too. The sizes
// are compared first, which keeps b[i] in range, and the recursion ends at items whose child lists
// are both empty.
bool SameMenu(const platform::MenuBar& a, const platform::MenuBar& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].label != b[i].label || a[i].id != b[i].id || a[i].grayed != b[i].grayed ||
            !SameMenu(a[i].children, b[i].children))
            return false;
    return true;
}

}  // namespace

TEST(ShellHelpers, FileExtensionIsWhatFollowsTheLastDot) {
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"", ""},
        {"map", ""},
        {"map.", ""},
        {"e1m1.map", "map"},
        {"a/b.c/e1m1.VSP", "VSP"},
        {"x.tar.gz", "gz"},
        {".vsp", "vsp"},
        {"dir.d/noext", "d/noext"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExtension(c.path), c.extension) << '"' << c.path << '"';
}

// The start directory is the fixture's temporary folder, set through the global settings in SetUp;
// the function is expected to add exactly one slash between it and the name.
TEST_F(ShellTest, PathInStartDirectoryJoinsWithSlash) {
    EXPECT_EQ(PathInStartDirectory("vasp.cfg"), folder_.path() + "/vasp.cfg");
    EXPECT_EQ(PathInStartDirectory("qentity.lst"), folder_.path() + "/qentity.lst");
}

TEST_F(ShellTest, MainWindowIsMaximisedFrameWithMenu) {
    const platform::WindowHandle window = OpenMainWindow();
    ASSERT_NE(window, 0u);
    const headless::WindowInfo info = headless::Info(window);
    EXPECT_EQ(info.className, "VASP");
    EXPECT_EQ(info.title, "VASP");
    EXPECT_EQ(info.show, platform::ShowState::Maximized);
    EXPECT_EQ(info.owner, 0u);
    EXPECT_TRUE(info.hasMenu);
    // Masking with the style and comparing with it again demands that all its bits are set, while
    // further style bits on the window are allowed.
    EXPECT_EQ(info.style & platform::StyleOverlapped, static_cast<uint32_t>(platform::StyleOverlapped));
    const platform::MenuBar* menu = headless::WindowMenu(window);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(SameMenu(*menu, MainWindowMenu()));
    // Shown and updated at once: its first Paint is not left in the queue.
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
}

TEST(ShellMenu, TopLevelMenusInOrder) {
    const platform::MenuBar& menu = MainWindowMenu();
    ASSERT_EQ(menu.size(), 4u);
    const char* labels[] = {"&File", "&Map", "&Window", "&Help"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(menu[i].label, labels[i]);
    // Without recent maps: the map commands, a separator and Exit.
    const char* fileItems[] = {"&New",          "&Open", "&Options", "Co&mpile Options", "&Import", "&Export",
                               "Export &Again", "&Save", "Save&As",  "&Close",           "",        "E&xit"};
    ASSERT_EQ(menu[0].children.size(), 12u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(menu[0].children[i].label, fileItems[i]);
    EXPECT_EQ(menu[0].children[6].shortcut, "Ctrl+Shift+E");
}

TEST(ShellMenu, EveryCommandHasItsLabelAndPlace) {
    const struct {
        int32_t id;
        const char* path;
    } cases[] = {
        {40004, "&File > &New"},
        {40003, "&File > &Open"},
        {40031, "&File > &Options"},
        {40040, "&File > Co&mpile Options"},
        {40016, "&File > &Import"},
        {40024, "&File > &Export"},
        {40060, "&File > Export &Again"},
        {40005, "&File > &Save"},
        {40007, "&File > Save&As"},
        {40009, "&File > &Close"},
        {40001, "&File > E&xit"},
        {40006, "&Map > &Info"},
        {40025, "&Window > &New Map Window > &Top"},
        {40026, "&Window > &New Map Window > &Front"},
        {40027, "&Window > &New Map Window > &Side"},
        {40028, "&Window > &New Map Window > &3D"},
        {40029, "&Window > &Standard 4-View"},
        {40037, "&Window > &Textures"},
        {40002, "&Help > &About"},
    };
    for (const auto& c : cases) {
        std::string path;
        const platform::MenuItem* item = FindItem(MainWindowMenu(), c.id, path);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(path, c.path) << c.id;
        EXPECT_FALSE(item->grayed) << c.id;
    }
}

// There is no map in this test, so it also shows that Save As and Export put up their chooser
// before they care whether there is something to write. New uses the Open style although it names
// a map that need not exist yet.
TEST_F(ShellTest, EachChooserAsksWithItsTitleFilterAndExtension) {
    const struct {
        int32_t command;
        platform::ChooserStyle style;
        const char* title;
        const char* filterLabel;
        const char* pattern;
        const char* extension;
    } cases[] = {
        {CmdOpen, platform::ChooserStyle::Open, "Load Map", "VSP Files (*.VSP)", "*.vsp", "vsp"},
        {CmdNew, platform::ChooserStyle::Open, "Please name this new map", "VSP Files (*.VSP)", "*.vsp", "vsp"},
        {CmdImport, platform::ChooserStyle::Open, "Import Quake Map", "Quake MAP Files (*.MAP)", "*.map", "map"},
        {CmdExport, platform::ChooserStyle::Save, "Export Quake Map", "Quake MAP Files (*.MAP)", "*.map", "map"},
        {CmdSaveAs, platform::ChooserStyle::Save, "Save Map", "VSP Files (*.VSP)", "*.vsp", "vsp"},
    };
    const platform::WindowHandle window = OpenMainWindow();
    // Taken after the main window is open, so the comparison at the end would notice a window that
    // one of the commands left behind.
    const size_t windows = headless::Windows().size();
    for (const auto& c : cases) {
        // The recorded requests pile up during the test, so each command is checked by the growth
        // of the list. The assertion on it also makes sure that back() has an element to return.
        const size_t before = headless::ChooserRequests().size();
        Command(c.command);  // the queue is empty: every chooser is cancelled
        ASSERT_EQ(headless::ChooserRequests().size(), before + 1) << c.title;
        const platform::FileChooserRequest& request = headless::ChooserRequests().back();
        EXPECT_EQ(request.style, c.style) << c.title;
        EXPECT_EQ(request.owner, window) << c.title;
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.filterLabel, c.filterLabel) << c.title;
        EXPECT_EQ(request.pattern, c.pattern) << c.title;
        EXPECT_EQ(request.defaultExtension, c.extension) << c.title;
    }
    // Cancelling changes nothing: no map, no window, no message.
    EXPECT_EQ(App().currentMap, nullptr);
    EXPECT_EQ(headless::Windows().size(), windows);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ShellTest, CloseBoxQuitsOnTheNextTurnWithExitCodeZero) {
    const platform::WindowHandle window = OpenMainWindow();
    platform::Message close;
    close.window = window;
    close.type = MessageType::SysCommand;
    close.param = platform::SysClose;
    // The close box only raises the quit flag; the window survives the handler.
    EXPECT_EQ(platform::SendAppMessage(close), 0);
    EXPECT_EQ(App().quit, 1);
    EXPECT_TRUE(platform::IsWindowAlive(window));

    // Starts at a value the test does not expect, so the zero checked at the end must have been
    // stored by the loop.
    int exitCode = -1;
    // The limit keeps a loop that fails to end from hanging the test run. RunLoopTurn returns
    // false when the loop is over and that turn is not counted, so a count below 100 means the
    // loop ended by itself.
    int turns = 0;
    while (turns < 100 && RunLoopTurn(exitCode)) ++turns;
    EXPECT_LT(turns, 100);
    EXPECT_FALSE(platform::IsWindowAlive(window));
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ShellTest, PostedCloseIsHandledByOneTurnAndTheWindowGoesOnTheNext) {
    const platform::WindowHandle window = OpenMainWindow();
    int exitCode = -1;
    // Drain what creating the window queued.
    while (headless::PendingMessageCount() > 0) ASSERT_TRUE(RunLoopTurn(exitCode));
    platform::Message close;
    close.window = window;
    close.type = MessageType::SysCommand;
    close.param = platform::SysClose;
    // Posted, not sent: the message waits in the queue until a loop turn takes it. The queue was
    // drained above, so the very next turn gets this message and not one left from creating the
    // window.
    platform::PostAppMessage(close);
    ASSERT_TRUE(RunLoopTurn(exitCode));
    EXPECT_EQ(App().quit, 1);
    EXPECT_TRUE(platform::IsWindowAlive(window));
    // The next turn destroys the window; its Destroy posts the quit message,
    // which that same turn takes.
    EXPECT_FALSE(RunLoopTurn(exitCode));
    EXPECT_FALSE(platform::IsWindowAlive(window));
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ShellTest, AltF4InTheMainWindowQuitsLikeTheCloseBox) {
    const platform::WindowHandle window = OpenMainWindow();
    int exitCode = -1;
    while (headless::PendingMessageCount() > 0) ASSERT_TRUE(RunLoopTurn(exitCode));
    // A single turn has to be enough from the key to the raised flag. If the key were first turned
    // into another queued message, the quit flag would still be 0 after the turn below.
    headless::PostKey(window, 115, platform::ModAlt);
    ASSERT_TRUE(RunLoopTurn(exitCode));
    EXPECT_EQ(App().quit, 1);
    EXPECT_TRUE(platform::IsWindowAlive(window));
    int turns = 0;
    while (turns < 100 && RunLoopTurn(exitCode)) ++turns;
    EXPECT_FALSE(platform::IsWindowAlive(window));
    EXPECT_EQ(exitCode, 0);
}

// The harmless command is posted first and Exit second. After one turn one message is left and the
// quit flag is still 0; a turn that emptied the queue would leave no message and a flag of 1. The
// second turn then takes Exit.
TEST_F(ShellTest, OneTurnTakesAtMostOneMessage) {
    const platform::WindowHandle window = OpenMainWindow();
    int exitCode = -1;
    while (headless::PendingMessageCount() > 0) ASSERT_TRUE(RunLoopTurn(exitCode));
    platform::Message command;
    command.window = window;
    command.type = MessageType::Command;
    command.param = CmdInfo;  // nothing to do without a map
    platform::PostAppMessage(command);
    command.param = CmdExit;
    platform::PostAppMessage(command);
    ASSERT_TRUE(RunLoopTurn(exitCode));
    EXPECT_EQ(headless::PendingMessageCount(), 1u);
    EXPECT_EQ(App().quit, 0);
    ASSERT_TRUE(RunLoopTurn(exitCode));
    EXPECT_EQ(App().quit, 1);
}

// No loop turn runs here, so the window is still alive. Exit raises the same flag as the close box
// and leaves destroying the window to the loop.
TEST_F(ShellTest, ExitRaisesTheQuitFlagOnly) {
    const platform::WindowHandle window = OpenMainWindow();
    Command(CmdExit);
    EXPECT_EQ(App().quit, 1);
    EXPECT_TRUE(platform::IsWindowAlive(window));
}

TEST_F(ShellTest, MapCommandsWithoutAMapDoNothing) {
    OpenMainWindow();
    const size_t windows = headless::Windows().size();
    for (int32_t id : std::vector<int32_t>{CmdInfo, CmdNewTopWindow, CmdNewFrontWindow, CmdNewSideWindow,
                                           CmdNew3DWindow, CmdStandardViews, CmdSave, CmdClose, 40000, 40099}) {
        Command(id);
        EXPECT_EQ(headless::Windows().size(), windows) << id;
    }
    EXPECT_EQ(App().currentMap, nullptr);
    EXPECT_EQ(App().quit, 0);
    EXPECT_TRUE(headless::ChooserRequests().empty());
    EXPECT_TRUE(headless::Dialogs().empty());
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ShellTest, WithoutAMapSaveAsAndExportAskAndThenWriteNothing) {
    OpenMainWindow();
    const struct {
        int32_t command;
        const char* name;
    } cases[] = {{CmdSaveAs, "saved.vsp"}, {CmdExport, "exported.map"}};
    for (const auto& c : cases) {
        const size_t before = headless::ChooserRequests().size();
        // The chooser is answered with a usable path, so that the missing map, and not a cancelled
        // chooser, is what keeps the file from being written.
        headless::QueueChooserAnswer(Path(c.name));
        Command(c.command);
        EXPECT_EQ(headless::ChooserRequests().size(), before + 1) << c.name;
        EXPECT_FALSE(FileExists(Path(c.name))) << c.name;
    }
    EXPECT_EQ(App().currentMap, nullptr);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ShellTest, CancelledChoosersLeaveTheCurrentMapAlone) {
    OpenMainWindow();
    headless::QueueChooserAnswer(Path("kept.vsp"));
    Command(CmdNew);
    Map* map = App().currentMap;
    ASSERT_NE(map, nullptr);
    OpenView(*map, ViewKind::Top);
    for (int32_t id : {CmdNew, CmdOpen, CmdImport, CmdExport, CmdSaveAs}) {
        headless::QueueChooserAnswer(std::nullopt);
        Command(id);
        EXPECT_EQ(App().currentMap, map) << id;
        EXPECT_EQ(ViewCount(*map), 1) << id;
    }
    EXPECT_STREQ(map->name, Path("kept.vsp").c_str());
    EXPECT_FALSE(FileExists(Path("kept.vsp")));
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ShellTest, NewMakesAnEmptyMapWithoutWritingAFile) {
    OpenMainWindow();
    const std::string name = Path("fresh.vsp");
    headless::QueueChooserAnswer(name);
    Command(CmdNew);
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_STREQ(App().currentMap->name, name.c_str());
    EXPECT_EQ(App().currentMap->objectCount, 0);
    EXPECT_EQ(ViewCount(*App().currentMap), 0);
    EXPECT_FALSE(FileExists(name));

    Command(CmdClose);
    EXPECT_EQ(App().currentMap, nullptr);
}

// A failed Open still replaces the current map: the new one keeps the chosen name but has no
// objects and no entities. The user is told by exactly one message box, which belongs to the main
// window.
TEST_F(ShellTest, OpenOfAMissingFileLeavesAnEmptyMapOfThatName) {
    OpenMainWindow();
    const std::string name = Path("missing.vsp");
    headless::QueueChooserAnswer(name);
    Command(CmdOpen);
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_STREQ(App().currentMap->name, name.c_str());
    EXPECT_EQ(App().currentMap->objectCount, 0);
    EXPECT_EQ(App().currentMap->entityCount, 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "LoadMap");
    EXPECT_EQ(headless::MessageBoxes()[0].owner, MainWindow());
}

// What the readers and writers say reaches the user as boxes owned by the
// main window, in the order the operation met them.
TEST_F(ShellTest, FileCommandsShowTheReadersAndWritersMessagesInOrder) {
    OpenMainWindow();
    const std::string classList =
        "LoadQuakeEntityNames(): Couldn't find qentity.lst -- Load maps from the vasp directory (temporary, sorry)";
    // A brush of one plane bounds nothing; a "}" too many ends the parse.
    const std::string oneFailedBrush =
        "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) T 0 0 0 1 1\n}\n}\n";
    WriteFile("damaged.vsp", std::string(200, '\x7f'));
    WriteFile("partial.map", oneFailedBrush);
    WriteFile("broken.map", oneFailedBrush + "}\n");
    WriteFile("odd.map", "{\n\"classname\" \"worldspawn\"\n\"message\" \"a\rb\"\n}\n");
    const struct {
        int32_t command;
        std::string chosen;
        testsupport::Messages boxes;
    } cases[] = {
        {CmdOpen, "missing.vsp", {"LoadMap: Couldn't open map file"}},
        {CmdOpen, "damaged.vsp", {std::string("LoadMap: ") + kMapFileDamagedMessage}},
        {CmdImport, "missing.map", {"QuakeMap::Load(): Unable to open Quake Map file"}},
        {CmdImport,
         "broken.map",
         {"QuakeMap::Load(): Error in Quake Map file on line 7: \"}\" without an open entity",
          "QuakeMap::Load(): Error encountered on line  5\n1 brush could not be built."}},
        {CmdImport,
         "partial.map",
         {classList, "QuakeMap::Load(): Error encountered on line  5\n1 brush could not be built."}},
        {CmdSaveAs, "no-such-folder/out.vsp", {"SaveMap: Couldn't save map"}},
        {CmdExport, "no-such-folder/out.map", {"ExportMap: Couldn't save map"}},
        {CmdImport, "odd.map", {classList}},
        {CmdExport,
         "out.map",
         {"ExportMap: The map was exported with these changes:\n1 character in keys, values or the WAD name replaced "
          "(\" by ', control characters in keys by _, other control characters by blanks)."}},
    };
    for (const auto& c : cases) {
        headless::ClearMessageBoxes();
        headless::QueueChooserAnswer(Path(c.chosen));
        Command(c.command);
        testsupport::Messages shown;
        for (const auto& box : headless::MessageBoxes()) {
            shown.push_back(box.caption + ": " + box.text);
            EXPECT_EQ(box.owner, MainWindow()) << c.chosen;
        }
        EXPECT_EQ(shown, c.boxes) << c.chosen;
    }
}

// A damaged map file stays current as an empty map of its name; a plain Save
// must not then replace the file with that empty map.
TEST_F(ShellTest, SaveAfterAFailedOpenAsksInsteadOfOverwritingTheFile) {
    OpenMainWindow();
    const std::string name = Path("damaged.vsp");
    // These bytes cannot be read as a map, yet the file exists. That combination is what makes the
    // later Save ask, while a missing file is written directly.
    const std::string damaged(200, '\x7f');
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before Open reads it.
    std::ofstream(name, std::ios::binary) << damaged;
    headless::QueueChooserAnswer(name);
    Command(CmdOpen);
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_EQ(App().currentMap->objectCount, 0);

    Command(CmdSave);  // the chooser is cancelled
    // Request 0 came from Open and request 1 from Save, which had no answer queued and so was
    // cancelled. The file must still hold its old bytes.
    ASSERT_EQ(headless::ChooserRequests().size(), 2u);
    EXPECT_EQ(headless::ChooserRequests()[1].title, "Save Map");
    EXPECT_EQ(testsupport::ReadWholeFile(name), damaged);

    // A missing file has nothing to lose: Save writes it directly.
    const std::string missing = Path("missing-then-saved.vsp");
    headless::QueueChooserAnswer(missing);
    Command(CmdOpen);
    Command(CmdSave);
    // Two requests from before plus one for the second Open make three; the Save that followed
    // added none.
    EXPECT_EQ(headless::ChooserRequests().size(), 3u);
    EXPECT_TRUE(FileExists(missing));
}

// FileExtension returns "VSP" with its case kept, so Save has to compare extensions without regard
// to case. With an exact comparison it would put up the chooser here instead of writing.
TEST_F(ShellTest, SaveOfAnUpperCaseVspNameWritesDirectly) {
    OpenMainWindow();
    const std::string name = Path("LOUD.VSP");
    App().currentMap = new Map(name.c_str());
    Command(CmdSave);
    EXPECT_TRUE(headless::ChooserRequests().empty());
    EXPECT_TRUE(FileExists(name));
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ShellTest, SaveOfAMapNamedMapAsksTheSaveMapChooser) {
    OpenMainWindow();
    const std::string name = Path("imported.map");
    // Made directly instead of through Import, since Save goes by the extension of the map's name
    // and needs no real Quake file on disk.
    App().currentMap = new Map(name.c_str());
    const std::string chosen = Path("chosen.vsp");
    headless::QueueChooserAnswer(chosen);
    Command(CmdSave);
    ASSERT_EQ(headless::ChooserRequests().size(), 1u);
    EXPECT_EQ(headless::ChooserRequests()[0].title, "Save Map");
    EXPECT_TRUE(FileExists(chosen));
    EXPECT_FALSE(FileExists(name));
    // The map keeps its name, so the next Save asks again.
    EXPECT_STREQ(App().currentMap->name, name.c_str());
    // No answer is queued this time, so the chooser is cancelled; its request is still recorded
    // and brings the count to two.
    Command(CmdSave);
    EXPECT_EQ(headless::ChooserRequests().size(), 2u);
}

// The Save Map chooser answered with a Quake map's name (the imported file
// itself, say) writes nothing there: the .map text is never replaced by the
// editor's binary file, and the commands that wanted the save stop. Export
// to a .vsp name likewise.
TEST_F(ShellTest, SaveToAQuakeMapNameAndExportToAVspNameRefuseAndKeepTheFile) {
    OpenMainWindow();
    const std::string name = Path("imported.map");
    const std::string text = "{\n\"classname\" \"worldspawn\"\n}\n";
    std::ofstream(name) << text;
    App().currentMap = new Map(name.c_str());
    // The first name is that of an existing file, the second does not exist and is in upper case.
    // Both must be refused, so the check has to go by the extension, in either case, and not by
    // whether a file would be overwritten.
    for (const char* chosen : {"imported.map", "OTHER.MAP"}) {
        headless::QueueChooserAnswer(Path(chosen));
        // Called directly because Command throws the handler's result away. False tells a caller
        // that wanted the map saved first that it must not go on.
        EXPECT_FALSE(SaveCurrentMap());
    }
    headless::QueueChooserAnswer(name);
    Command(CmdSaveAs);
    EXPECT_EQ(testsupport::ReadWholeFile(name), text);
    EXPECT_FALSE(FileExists(Path("OTHER.MAP")));
    // Two boxes come from the loop above and the third from Save As, so a refusal is reported
    // whichever way the save was started.
    ASSERT_EQ(headless::MessageBoxes().size(), 3u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "SaveMap");
    EXPECT_EQ(headless::MessageBoxes()[0].text, kSaveAsQuakeMapText);
    // A .vsp name is saved as before.
    headless::QueueChooserAnswer(Path("imported.vsp"));
    EXPECT_TRUE(SaveCurrentMap());
    const std::string saved = testsupport::ReadWholeFile(Path("imported.vsp"));
    EXPECT_FALSE(saved.empty());

    // Export, the other way round, leaves a .vsp file alone.
    headless::QueueChooserAnswer(Path("imported.vsp"));
    Command(CmdExport);
    EXPECT_EQ(testsupport::ReadWholeFile(Path("imported.vsp")), saved);
    // The refused Export adds the fourth box, at index 3; the successful save in between added
    // none.
    ASSERT_EQ(headless::MessageBoxes().size(), 4u);
    EXPECT_EQ(headless::MessageBoxes()[3].caption, "ExportMap");
    EXPECT_EQ(headless::MessageBoxes()[3].text, kExportAsVspText);
}

// Save As writes a copy and leaves the map's name alone. The next Save therefore creates
// original.vsp, and since that name already ends in .vsp it does so without a chooser: the one
// recorded request is the one from Save As.
TEST_F(ShellTest, SaveAsKeepsTheNameSoSaveWritesTheOldFile) {
    OpenMainWindow();
    const std::string original = Path("original.vsp");
    const std::string other = Path("other.vsp");
    App().currentMap = new Map(original.c_str());
    headless::QueueChooserAnswer(other);
    Command(CmdSaveAs);
    EXPECT_TRUE(FileExists(other));
    EXPECT_FALSE(FileExists(original));
    EXPECT_STREQ(App().currentMap->name, original.c_str());

    Command(CmdSave);
    EXPECT_TRUE(FileExists(original));
    EXPECT_EQ(headless::ChooserRequests().size(), 1u);
}

TEST_F(ShellTest, OpenReadsASavedMapAndReplacesTheCurrentOne) {
    OpenMainWindow();
    const std::string name = Path("saved.vsp");
    {
        Map map(name.c_str());
        CopyString(map.wadName, "gfx/base.wad", kWadNameSize);
        ASSERT_TRUE(SaveMap(&map, name.c_str()).ok());
    }
    App().currentMap = new Map("previous.vsp");
    headless::QueueChooserAnswer(name);
    Command(CmdOpen);
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_STREQ(App().currentMap->name, name.c_str());
    EXPECT_STREQ(App().currentMap->wadName, "gfx/base.wad");
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ShellTest, ImportBuildsTheMapAndAFailedImportLeavesNone) {
    OpenMainWindow();
    // One brush under worldspawn, bounded by six planes given by three points each: x = 0 and 64,
    // y = 0 and 64, z = 0 and 64. That is a cube with sides of 64 units, so the import must yield
    // one object, with none for worldspawn itself.
    WriteFile("room.map",
              "{\n\"classname\" \"worldspawn\"\n"
              "{\n"
              "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) base 0 0 0 1 1\n"
              "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) base 0 0 0 1 1\n"
              "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) base 0 0 0 1 1\n"
              "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) base 0 0 0 1 1\n"
              "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) base 0 0 0 1 1\n"
              "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) base 0 0 0 1 1\n"
              "}\n}\n");
    const std::string room = Path("room.map");
    headless::QueueChooserAnswer(room);
    Command(CmdImport);
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_STREQ(App().currentMap->name, room.c_str());
    EXPECT_EQ(App().currentMap->objectCount, 1);

    // Exporting writes the map where the chooser says.
    const std::string exported = Path("out.map");
    headless::QueueChooserAnswer(exported);
    Command(CmdExport);
    EXPECT_TRUE(FileExists(exported));

    // The room map is still current at this point. A failed Import drops it and leaves no map at
    // all, unlike a failed Open, which leaves an empty map under the chosen name.
    headless::QueueChooserAnswer(Path("absent.map"));
    Command(CmdImport);
    EXPECT_EQ(App().currentMap, nullptr);
}

TEST_F(ShellTest, MissingWadsOfAnOpenedOrImportedMapAreNamedInOneBox) {
    OpenMainWindow();
    ASSERT_EQ(::mkdir(Path("gfx").c_str(), 0755), 0);
    WriteFile("gfx/here.wad", std::string("WAD2\0\0\0\0\x0c\0\0\0", 12));
    struct Case {
        const char* wad;
        const char* message;  // "" for no box
    } cases[] = {
        {"gfx/here.wad", ""},
        {"", ""},
        {"gfx/gone.wad", ""},  // a single WAD missing shows only in the faces
        {"gfx/gone.wad;gfx/here.wad", "WAD not found: gfx/gone.wad"},
        {"gfx/a.wad; gfx/here.wad ;gfx\\b.wad", "2 WADs not found: gfx/a.wad, gfx\\b.wad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wad);
        WriteFile("room.map", std::string("{\n\"classname\" \"worldspawn\"\n\"wad\" \"") + c.wad + "\"\n}\n");
        headless::ClearMessageBoxes();
        headless::QueueChooserAnswer(Path("room.map"));
        Command(CmdImport);
        ASSERT_NE(App().currentMap, nullptr);
        // The same map saved and opened again says the same.
        ASSERT_TRUE(SaveMap(App().currentMap, Path("room.vsp").c_str()).ok());
        headless::QueueChooserAnswer(Path("room.vsp"));
        Command(CmdOpen);
        ASSERT_NE(App().currentMap, nullptr);
        // (The import also says that this folder has no entity class list.)
        std::vector<headless::RecordedMessageBox> boxes;
        for (const auto& box : headless::MessageBoxes())
            if (box.caption != "LoadQuakeEntityNames()") boxes.push_back(box);
        if (!*c.message) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, "QuakeMap::Load()");
        EXPECT_EQ(boxes[1].text, c.message);
        EXPECT_EQ(boxes[1].caption, "LoadMap");
    }
    // A map that cannot be opened says only that.
    headless::ClearMessageBoxes();
    WriteFile("broken.vsp", "not a map");
    headless::QueueChooserAnswer(Path("broken.vsp"));
    Command(CmdOpen);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text.find("WAD"), std::string::npos);
}

TEST_F(ShellTest, OptionsOpensTheConfigurationFileOfTheStartDirectory) {
    OpenMainWindow();
    // The headless backend records which file it was asked to open for editing. The path comes
    // from the start directory, here the temporary folder, so the user's own settings file is not
    // involved.
    Command(CmdOptions);
    ASSERT_EQ(headless::EditedFiles().size(), 1u);
    EXPECT_EQ(headless::EditedFiles()[0], folder_.path() + "/vasp.cfg");
}

TEST_F(ShellTest, CompileOptionsOpensTheCompileProfilesOfTheStartDirectory) {
    OpenMainWindow();
    testsupport::WriteWholeFile(folder_.path() + "/compile.cfg", "[profile mine]\nstep s: tool\n");
    Command(CmdCompileOptions);
    ASSERT_EQ(headless::EditedFiles().size(), 1u);
    EXPECT_EQ(headless::EditedFiles()[0], folder_.path() + "/compile.cfg");
}

TEST_F(ShellTest, AboutBoxIsModalCentredWithItsTexts) {
    const platform::WindowHandle window = OpenMainWindow();
    const size_t windows = headless::Windows().size();
    Command(CmdAbout);
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    const headless::RecordedDialog& dialog = headless::Dialogs()[0];
    EXPECT_TRUE(dialog.modal);
    EXPECT_TRUE(dialog.desc.centred);
    EXPECT_EQ(dialog.desc.owner, window);
    EXPECT_EQ(dialog.desc.caption, "Vasp - About");
    int groups = 0, texts = 0, buttons = 0, icons = 0;
    for (const platform::DialogControl& control : dialog.desc.controls) {
        switch (control.kind) {
            case platform::ControlKind::GroupBox:
                ++groups;
                EXPECT_EQ(control.text, "Vasp alpha 17");
                break;
            case platform::ControlKind::Text:
                ++texts;
                EXPECT_EQ(control.text, "Vasp World Editor");
                break;
            case platform::ControlKind::Button:
            case platform::ControlKind::DefaultButton:
                ++buttons;
                EXPECT_EQ(control.text, "OK");
                EXPECT_EQ(control.id, 1);
                break;
            case platform::ControlKind::Icon: ++icons; break;
            default: ADD_FAILURE() << "an unexpected control"; break;
        }
    }
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(icons, 1);
    // OK ended it: no dialog window is left behind.
    EXPECT_EQ(headless::Windows().size(), windows);
}

TEST_F(ShellTest, AboutBoxAlsoEndsOnItsCloseBox) {
    const platform::WindowHandle window = OpenMainWindow();
    const size_t windows = headless::Windows().size();
    // Queued before the command because the box runs inside Command and takes its answer there.
    // Here 2 stands for the close box, where the OK button has the id 1.
    headless::QueueModalCommand(2);
    Command(CmdAbout);
    EXPECT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Windows().size(), windows);
    EXPECT_TRUE(platform::IsWindowAlive(window));
}

namespace {

size_t CountWindowsOfClass(const std::string& className) {
    size_t count = 0;
    for (platform::WindowHandle window : headless::Windows()) count += headless::Info(window).className == className;
    return count;
}

}  // namespace

TEST_F(ShellTest, WindowCommandsOpenViewsOfTheirKind) {
    OpenMainWindow();
    App().currentMap = new Map(Path("views.vsp").c_str());
    const struct {
        int32_t command;
        ViewKind kind;
    } cases[] = {
        {CmdNewTopWindow, ViewKind::Top},
        {CmdNewFrontWindow, ViewKind::Front},
        {CmdNewSideWindow, ViewKind::Side},
        {CmdNew3DWindow, ViewKind::ThreeD},
    };
    int32_t views = 0;
    for (const auto& c : cases) {
        Command(c.command);
        ASSERT_EQ(ViewCount(*App().currentMap), ++views) << c.command;
        ASSERT_NE(FirstView(*App().currentMap), nullptr);
        EXPECT_EQ(FirstView(*App().currentMap)->kind, c.kind) << c.command;
        EXPECT_EQ(headless::Info(FirstView(*App().currentMap)->window).owner, MainWindow());
    }
    Command(CmdStandardViews);
    EXPECT_EQ(ViewCount(*App().currentMap), 8);
    EXPECT_EQ(CountWindowsOfClass("Map Window"), 8u);
}

TEST_F(ShellTest, NewWhileAMapHasFourWindowsClosesThemAndOpensNone) {
    OpenMainWindow();
    App().currentMap = new Map(Path("first.vsp").c_str());
    Command(CmdStandardViews);
    ASSERT_EQ(ViewCount(*App().currentMap), 4);
    ASSERT_EQ(CountWindowsOfClass("Map Window"), 4u);

    headless::QueueChooserAnswer(Path("second.vsp"));
    Command(CmdNew);
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_STREQ(App().currentMap->name, Path("second.vsp").c_str());
    EXPECT_EQ(ViewCount(*App().currentMap), 0);
    EXPECT_EQ(CountWindowsOfClass("Map Window"), 0u);
    EXPECT_TRUE(headless::MessageBoxes().empty());

    // Open, Import and Close close the windows the same way.
    Command(CmdNew3DWindow);
    ASSERT_EQ(CountWindowsOfClass("Map Window"), 1u);
    Command(CmdClose);
    EXPECT_EQ(App().currentMap, nullptr);
    EXPECT_EQ(CountWindowsOfClass("Map Window"), 0u);
}

TEST_F(ShellTest, CloseBoxWithMapWindowsTakesThemAlongAndExitsWithZero) {
    const platform::WindowHandle window = OpenMainWindow();
    App().currentMap = new Map(Path("open.vsp").c_str());
    Command(CmdStandardViews);
    ASSERT_EQ(CountWindowsOfClass("Map Window"), 4u);
    platform::Message close;
    close.window = window;
    close.type = MessageType::SysCommand;
    close.param = platform::SysClose;
    platform::PostAppMessage(close);
    int exitCode = -1;
    int turns = 0;
    while (turns < 1000 && RunLoopTurn(exitCode)) ++turns;
    EXPECT_LT(turns, 1000);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(headless::Windows().empty());
    // Each map window left the map as it went; the map itself stays.
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_EQ(ViewCount(*App().currentMap), 0);
    EXPECT_EQ(FirstView(*App().currentMap), nullptr);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ShellTest, TexturesOpensOneWindowAndNotASecond) {
    OpenMainWindow();
    const size_t mainOnly = headless::Windows().size();
    Command(CmdTextures);
    const size_t windows = headless::Windows().size();
    const platform::WindowHandle textureWindow = TextureWindowHandle();
    EXPECT_EQ(windows, mainOnly + 1);
    ASSERT_NE(textureWindow, 0u);
    EXPECT_TRUE(platform::IsWindowAlive(textureWindow));
    EXPECT_EQ(headless::Info(textureWindow).owner, MainWindow());
    // With the window already open the command must neither open another nor change the stored
    // handle, so both the window count and the handle are compared.
    Command(CmdTextures);
    EXPECT_EQ(headless::Windows().size(), windows);
    EXPECT_EQ(TextureWindowHandle(), textureWindow);

    // While the handle is set nothing is opened, whatever it names.
    TextureWindowHandle() = 12345;
    const size_t before = headless::Windows().size();
    Command(CmdTextures);
    EXPECT_EQ(headless::Windows().size(), before);
    // Puts the real handle back, so the shell state names the window that is actually open when
    // the test ends.
    TextureWindowHandle() = textureWindow;
}

TEST_F(ShellTest, TexturesBringsTheOpenWindowBackWithTheKeys) {
    OpenMainWindow();
    Command(CmdTextures);
    const platform::WindowHandle textureWindow = TextureWindowHandle();
    ASSERT_NE(textureWindow, 0u);
    // Behind the main window, then minimised: each time the command gives it
    // back in front, with the focus.
    platform::SetFocusWindow(MainWindow());
    Command(CmdTextures);
    EXPECT_EQ(platform::GetFocusWindow(), textureWindow);
    platform::ShowAppWindow(textureWindow, platform::ShowState::Minimized);
    platform::SetFocusWindow(MainWindow());
    Command(CmdTextures);
    EXPECT_EQ(headless::Info(textureWindow).show, platform::ShowState::Normal);
    EXPECT_EQ(platform::GetFocusWindow(), textureWindow);
    EXPECT_EQ(TextureWindowHandle(), textureWindow);
}

// The start directory is a new folder without newfont.dat, so loading the font fails and RunEditor
// returns a non-zero code after one message box. It creates the main window itself, and does so
// before the font is loaded, which is why the handle is set although the editor did not start.
TEST_F(ShellTest, EditorEndsBeforeTheLoopWithoutItsFont) {
    const int code = RunEditor();
    EXPECT_NE(code, 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "InitFont");
    EXPECT_NE(MainWindow(), 0u);
}

TEST_F(ShellTest, EditorStartsWithItsFontAndQuitsWithZero) {
    for (const char* name : {"newfont.dat", "quake.fgd"}) {
        std::ifstream asset(std::string(VASP_ASSET_DIR) + "/" + name, std::ios::binary);
        ASSERT_TRUE(asset.good()) << name;
        std::ofstream(Path(name), std::ios::binary) << asset.rdbuf();
    }
    // With the quit flag already up, the first turn destroys the new main
    // window and the loop ends on the quit message its destruction posts.
    App().quit = 1;
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_NE(MainWindow(), 0u);
    EXPECT_FALSE(platform::IsWindowAlive(MainWindow()));
    EXPECT_TRUE(headless::Windows().empty());
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(ShellTest, EditorTellsDamagedDefinitionsOnceAndStartsWithTheClassesRead) {
    std::ifstream font(std::string(VASP_ASSET_DIR) + "/newfont.dat", std::ios::binary);
    ASSERT_TRUE(font.good());
    std::ofstream(Path("newfont.dat"), std::ios::binary) << font.rdbuf();
    WriteFile("quake.fgd", "@PointClass color(255 0 255) = monster_new []\n@PointClass = broken [\n");
    App().quit = 1;
    EXPECT_EQ(RunEditor(), 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, kEntityDefinitionsCaption);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "The entity definitions were not read whole:\n" + Path("quake.fgd") +
                                                    ":3: the file ends inside the keys of broken opened at line 2");
    ASSERT_NE(FindEntityDefinition("monster_new"), nullptr);
    EXPECT_EQ(FindEntityDefinition("broken"), nullptr);
}

TEST_F(ShellTest, ManyDefinitionProblemsShowTheirFirstLines) {
    OpenMainWindow();
    std::vector<std::string> problems;
    for (int i = 1; i <= 20; ++i) problems.push_back("a.fgd:" + std::to_string(i) + ": base class x is not defined");
    ShowEntityDefinitionProblems(problems);
    ShowEntityDefinitionProblems({});
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    const std::string& text = headless::MessageBoxes()[0].text;
    EXPECT_NE(text.find("\na.fgd:12: "), std::string::npos);
    EXPECT_EQ(text.find("a.fgd:13: "), std::string::npos);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "... and 8 more");
}

TEST_F(ShellTest, LoopTranslatesAcceleratorsBeforeKeys) {
    const platform::WindowHandle window = OpenMainWindow();
    int exitCode = -1;
    while (headless::PendingMessageCount() > 0) ASSERT_TRUE(RunLoopTurn(exitCode));
    // Ctrl+C is the Copy accelerator: it becomes a command (which the main
    // window ignores) and is not translated into a character.
    headless::PostKey(window, 'C', platform::ModControl);
    ASSERT_TRUE(RunLoopTurn(exitCode));
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
    // A plain key is translated: its character message follows.
    headless::PostKey(window, 'C');
    ASSERT_TRUE(RunLoopTurn(exitCode));
    // The turn took the key message and queued one character message, so the count is one again.
    // The next turn takes that message and leaves the queue empty.
    EXPECT_EQ(headless::PendingMessageCount(), 1u);
    ASSERT_TRUE(RunLoopTurn(exitCode));
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
    EXPECT_EQ(App().quit, 0);
    EXPECT_TRUE(platform::IsWindowAlive(window));
}

// The queue holds four messages: a key, the Exit command, a key with Alt and another key. With
// keys on both sides of the command, a discard that stopped at the first other message would leave
// the later keys behind.
TEST_F(ShellTest, DiscardPendingKeysDropsOnlyKeyboardMessages) {
    const platform::WindowHandle window = OpenMainWindow();
    int exitCode = -1;
    while (headless::PendingMessageCount() > 0) ASSERT_TRUE(RunLoopTurn(exitCode));
    headless::PostKey(window, platform::vk::Left);
    platform::Message command;
    command.window = window;
    command.type = MessageType::Command;
    command.param = CmdExit;
    platform::PostAppMessage(command);
    // Windows delivers keys pressed with Alt as separate system key messages, so a filter for
    // ordinary key messages alone would miss this one.
    headless::PostKey(window, 'A', platform::ModAlt);
    headless::PostKey(window, platform::vk::Right);
    DiscardPendingKeys();
    ASSERT_EQ(headless::PendingMessageCount(), 1u);
    // Runs the remaining message, because the count alone does not say which one survived. The
    // raised quit flag shows that it was the Exit command.
    ASSERT_TRUE(RunLoopTurn(exitCode));
    EXPECT_EQ(App().quit, 1);
}
