// The shell's side of the control schemes: Ctrl+S saves from any window in
// both, the menus show their keys, the Mapper scheme opens the Standard
// 4-View for a map that was opened, imported or made (its windows naming
// it) while the Classic one opens none, and the choosers start where the
// map is, offering its name.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ShellTestSupport.h"
#include "document/EditCommands.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

using shelltest::ShellFixture;
namespace headless = platform::headless;

namespace {

class ShellControlsTest : public ShellFixture, public ::testing::WithParamInterface<Controls> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Config config = GlobalConfig();
        config.ControlScheme = GetParam();
        SetGlobalConfig(config);
        ForgetLastChosenFolder();
    }
    bool Mapper() const { return GetParam() == Controls::Mapper; }
    // A change the history sees, as a command makes it.
    static void Edit(Map& map) {
        PrimitivePlacement placement;
        NewPrimitive(map, kPrimitiveCube, placement);
    }
    static std::string KeyOf(const platform::MenuBar& menu, int32_t id) {
        std::string text = "(none)";
        std::function<void(const std::vector<platform::MenuItem>&)> walk = [&](const auto& items) {
            for (const platform::MenuItem& item : items) {
                if (item.id == id) text = item.shortcut;
                walk(item.children);
            }
        };
        walk(menu);
        return text;
    }
};

TEST_P(ShellControlsTest, CtrlSSavesFromTheMainWindowAndFromAMapWindow) {
    NewMap(Path("keys.vsp"));
    Map* map = App().currentMap;
    ASSERT_NE(map, nullptr);
    if (ViewCount(*map) == 0) OpenView(*map, ViewKind::Top);
    for (platform::WindowHandle window : {FirstView(*map)->window, MainWindow()}) {
        Edit(*map);
        ASSERT_TRUE(HasUnsavedChanges(*map));
        std::remove(Path("keys.vsp").c_str());
        headless::PostKey(window, 'S', platform::ModControl);
        headless::PumpPending(&ShellAccelerators());
        EXPECT_FALSE(testsupport::ReadWholeFile(Path("keys.vsp")).empty()) << window;
        EXPECT_FALSE(HasUnsavedChanges(*map)) << window;
    }
    EXPECT_TRUE(headless::ChooserRequests().empty()) << "the map has its own name";
    EXPECT_EQ(KeyOf(MainWindowMenu(), CmdSave), "Ctrl+S");
    EXPECT_EQ(KeyOf(MainWindowMenu(), CmdExportAgain), "Ctrl+Shift+E");
    EXPECT_EQ(KeyOf(MainWindowMenu(), CmdNextLeakPoint), "Ctrl+L");
    EXPECT_EQ(KeyOf(MainWindowMenu(), CmdOpen), "");
}

TEST_P(ShellControlsTest, AMapOpenedShowsItsStandardViewsInTheMapperScheme) {
    const std::string quake = CopySmallMap("small.map");
    ImportMap(quake);
    Map* map = App().currentMap;
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(ViewCount(*map), Mapper() ? 4 : 0);
    if (Mapper()) {
        EXPECT_EQ(platform::GetWindowTitle(FirstView(*map)->window), "small.map - 3D - Brushes");
        EXPECT_EQ(platform::GetFocusWindow(), FirstView(*map)->window) << "the 3D view, opened last, has the keys";
    }
    // Saved, opened again and made new: the same.
    ASSERT_TRUE(SaveCurrentMapAs(Path("small.vsp")));
    OpenMap(Path("small.vsp"));
    map = App().currentMap;
    EXPECT_EQ(ViewCount(*map), Mapper() ? 4 : 0);
    if (Mapper()) {
        MapView* top = FirstView(*map)->next->next->next;
        EXPECT_EQ(top->kind, ViewKind::Top);
        EXPECT_EQ(platform::GetWindowTitle(top->window), "small.vsp - Top - Brushes");
    }
    NewMap(Path("fresh.vsp"));
    EXPECT_EQ(ViewCount(*App().currentMap), Mapper() ? 4 : 0);
    // The Classic titles stay as they always were.
    if (!Mapper()) {
        OpenView(*App().currentMap, ViewKind::Side);
        EXPECT_EQ(platform::GetWindowTitle(FirstView(*App().currentMap)->window), "Side - Brushes");
    }
}

TEST_P(ShellControlsTest, TheStandardViewsFollowTheMainWindowsClientAreaUntilMoved) {
    // A window manager framing the main window after the views opened moves
    // its client area below the menu bar: views left where they were put
    // follow it, so that the menu bar stays in sight; one the user moved stays.
    NewMap(Path("tiles.vsp"));
    Map* map = App().currentMap;
    ASSERT_NE(map, nullptr);
    if (ViewCount(*map) == 0) RunMainCommand(CmdStandardViews);
    ASSERT_EQ(ViewCount(*map), 4);
    MapView* threeD = FirstView(*map);
    MapView* side = threeD->next->next;
    MapView* top = side->next;
    ASSERT_EQ(top->kind, ViewKind::Top);
    const platform::Rect moved{700, 500, 900, 650};
    platform::MoveAppWindow(side->window, moved);

    const platform::Rect before = platform::GetWindowRect(MainWindow());
    platform::MoveAppWindow(MainWindow(), {before.left, before.top + 40, before.right, before.bottom});
    const platform::Point origin = platform::ClientToScreen(MainWindow(), {0, 0});
    const platform::Rect client = platform::GetClientRect(MainWindow());
    const platform::Rect topNow = platform::GetWindowRect(top->window);
    EXPECT_EQ(topNow.left, origin.x);
    EXPECT_EQ(topNow.top, origin.y);
    EXPECT_EQ(topNow.width(), client.width() / 2);
    EXPECT_EQ(topNow.height(), client.height() / 2);
    const platform::Rect threeDNow = platform::GetWindowRect(threeD->window);
    EXPECT_EQ(threeDNow.left, origin.x + client.width() / 2);
    EXPECT_EQ(threeDNow.top, origin.y + client.height() / 2);
    const platform::Rect sideNow = platform::GetWindowRect(side->window);
    EXPECT_EQ(sideNow.left, moved.left);
    EXPECT_EQ(sideNow.top, moved.top);
    EXPECT_EQ(sideNow.width(), moved.width());
}

TEST_P(ShellControlsTest, ChoosersStartWhereTheMapIsAndOfferItsName) {
    // Without a map: where the toolkit starts, then the folder last chosen.
    platform::FileChooserRequest request = MakeChooserRequest(FileChooser::Open);
    EXPECT_EQ(request.startFolder, "");
    EXPECT_EQ(request.fileName, "");
    headless::QueueChooserAnswer(Path("maps/e1m1.map"));
    ASSERT_TRUE(ChooseMapFile(FileChooser::Import).has_value());
    EXPECT_EQ(MakeChooserRequest(FileChooser::Open).startFolder, Path("maps"));

    const std::string quake = CopySmallMap("e1m1.map");
    ImportMap(quake);
    ASSERT_NE(App().currentMap, nullptr);
    struct Case {
        FileChooser chooser;
        const char* name;
    };
    const Case cases[] = {
        {FileChooser::SaveAs, "e1m1.vsp"},
        {FileChooser::Export, "e1m1.map"},
        {FileChooser::Import, ""},
        {FileChooser::Open, ""},
        {FileChooser::New, ""},
    };
    for (const Case& c : cases) {
        request = MakeChooserRequest(c.chooser);
        EXPECT_EQ(request.startFolder, folder.path()) << static_cast<int>(c.chooser);
        EXPECT_EQ(request.fileName, c.name) << static_cast<int>(c.chooser);
    }
    // An export elsewhere makes that the Export chooser's place; Save As
    // stays with the map's own.
    App().currentMap->workingMapFile = Path("out/e1m1-final.map");
    request = MakeChooserRequest(FileChooser::Export);
    EXPECT_EQ(request.startFolder, Path("out"));
    EXPECT_EQ(request.fileName, "e1m1-final.map");
    EXPECT_EQ(MakeChooserRequest(FileChooser::SaveAs).startFolder, folder.path());
    // The Save As a Save of an unsaved map asks with is placed the same way.
    headless::QueueChooserAnswer(std::nullopt);
    SaveCurrentMap();
    ASSERT_FALSE(headless::ChooserRequests().empty());
    EXPECT_EQ(headless::ChooserRequests().back().fileName, "e1m1.vsp");
    EXPECT_EQ(headless::ChooserRequests().back().startFolder, folder.path());
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, ShellControlsTest, ::testing::Values(Controls::Classic, Controls::Mapper),
                         [](const ::testing::TestParamInfo<Controls>& scheme) {
                             return std::string(scheme.param == Controls::Mapper ? "Mapper" : "Classic");
                         });

}  // namespace
