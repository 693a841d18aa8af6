// Copy and Paste of the editor through the system clipboard on the headless
// backend, with the shell's own .MAP text functions: Ctrl+C puts the
// selection there as .MAP text, Ctrl+V pastes text another program put
// there (one undo step), and text that is not a map is refused in a box.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "app/App.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/BrushTools.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "quake/MapTextClipboard.h"
#include "quake/QuakeMap.h"
#include "view/EditCommands.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace headless = platform::headless;

namespace {

class ClipboardShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        savedConfig = GlobalConfig();
        SetGlobalConfig(Config(folder.path()));
        App() = AppState{};
        SetMainWindow(CreateMainWindow());
        ForgetOwnClipboardCopy();
        ClearClipboard();
        App().currentMap = new Map(folder.File("clip.vsp").c_str());
        OpenView(*App().currentMap, ViewKind::Top);
        window = FirstView(*App().currentMap)->window;
    }
    void TearDown() override {
        DestroyMap(App().currentMap);
        App() = AppState{};
        SetMainWindow(0);
        ClearClipboard();
        ForgetOwnClipboardCopy();
        SetGlobalConfig(savedConfig);
        headless::Reset();
    }

    // A key stroke through the main loop, accelerators first.
    void Key(int32_t key, uint32_t modifiers) {
        headless::PostKey(window, key, modifiers);
        int exitCode = 0;
        while (headless::PendingMessageCount() > 0) ASSERT_TRUE(RunLoopTurn(exitCode));
    }

    Map& map() { return *App().currentMap; }

    testsupport::TemporaryFolder folder{"clipshell"};
    Config savedConfig;
    platform::WindowHandle window = 0;
};

const char* const kBareBrush =
    "// brush 0\n{\n"
    "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) sky1 0 0 0 1 1\n"
    "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) sky1 0 0 0 1 1\n"
    "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) sky1 0 0 0 1 1\n"
    "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) sky1 0 0 0 1 1\n"
    "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) sky1 0 0 0 1 1\n"
    "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) sky1 0 0 0 1 1\n"
    "}\n";

}  // namespace

TEST_F(ClipboardShellTest, TheShellGivesTheViewsTheQuakeText) {
    const MapTextClipboard installed = SetMapTextClipboard({});
    EXPECT_EQ(installed.copy, &SelectionMapText);
    EXPECT_EQ(installed.paste, &PasteMapText);
    SetMapTextClipboard(installed);
}

TEST_F(ClipboardShellTest, CtrlCPutsTheSelectionThereAsMapText) {
    MapObject* box = MakeBoxBrush({0, 0, 0}, {64, 32, 16}, nullptr).release();
    map().AddObject(box);
    map().SelectObject(box);
    Key('C', platform::ModControl);
    const std::string text = platform::GetClipboardText();
    QuakeMap read("");
    ASSERT_TRUE(read.Parse(text).ok()) << text;
    EXPECT_EQ(read.entityCount, 1);
    EXPECT_EQ(read.brushCount, 1);
    EXPECT_EQ(text.find("{\n\"classname\" \"worldspawn\"\n\"wad\" \"\"\n{\n"), 0u) << text;
    // Pasted in the same editor, the editor's copy comes back.
    Key('V', platform::ModControl);
    EXPECT_EQ(map().objectCount, 2);
}

TEST_F(ClipboardShellTest, CtrlVPastesAnotherProgramsTextAsOneStep) {
    headless::CopyFromOtherProgram(kBareBrush);
    Key('V', platform::ModControl);
    ASSERT_EQ(map().objectCount, 1);
    EXPECT_EQ(map().objectSelectionCount, 1);
    EXPECT_EQ(map().objects->entity, nullptr);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    Key(platform::vk::Back, platform::ModAlt);  // undo
    EXPECT_EQ(map().objectCount, 0);
    EXPECT_FALSE(CanUndo(map()));
}

TEST_F(ClipboardShellTest, TextThatIsNotAMapIsRefusedInABox) {
    headless::CopyFromOtherProgram("Meet at noon.\n");
    Key('V', platform::ModControl);
    EXPECT_EQ(map().objectCount, 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Error in Quake Map file: no entity in the file");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "QuakeMap::Load()");
}
