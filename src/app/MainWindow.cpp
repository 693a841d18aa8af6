// The main frame window: its menu and its window procedure.
#include "app/App.h"
#include "view/MapWindowCommands.h"

#include <string>
#include <vector>

#include "app/RecentMaps.h"
#include "platform/MenuKeys.h"
#include "view/MapWindow.h"

using platform::MenuItem;

namespace {

// The File menu: the map commands, then the recent maps between separators.
std::vector<MenuItem> FileMenu() {
    std::vector<MenuItem> items = {
        {"&New", CmdNew, false, {}},
        {"&Open", CmdOpen, false, {}},
        {"&Options", CmdOptions, false, {}},
        {"Co&mpile Options", CmdCompileOptions, false, {}},
        {"&Import", CmdImport, false, {}},
        {"&Export", CmdExport, false, {}},
        {"Export &Again", CmdExportAgain, false, {}, kExportAgainKey},
        {"&Save", CmdSave, false, {}},
        {"Save&As", CmdSaveAs, false, {}},
        {"&Close", CmdClose, false, {}},
    };
    const std::vector<std::string> recent = RecentMaps();
    if (!recent.empty()) {
        items.emplace_back();
        for (size_t i = 0; i < recent.size(); ++i) {
            const auto index = static_cast<int32_t>(i);
            items.emplace_back(RecentMapLabel(index, recent[i]), CmdRecentMapFirst + index);
        }
    }
    items.emplace_back();
    items.emplace_back("E&xit", CmdExit);
    return items;
}

}  // namespace

const platform::MenuBar& MainWindowMenu() {
    // Built afresh each time: the recent maps change while the editor runs.
    static platform::MenuBar menu;
    menu = {
        MenuItem{"&File", 0, false, FileMenu()},
        MenuItem{"&Map",
                 0,
                 false,
                 {
                     {"&Info", CmdInfo, false, {}},
                     {"&World Properties...", CmdWorldProperties, false, {}},
                     {},
                     {"&Compile...", CmdCompile, false, {}},
                     {"&Run", CmdRun, false, {}},
                     {},
                     {"&Next Leak Point", CmdNextLeakPoint, false, {}, "Ctrl+L"},
                     {"&Previous Leak Point", CmdPreviousLeakPoint, false, {}, "Ctrl+Shift+L"},
                     {"&Load Pointfile...", CmdLoadPointFile, false, {}},
                     {"C&lear Pointfile", CmdClearPointFile, false, {}},
                 }},
        MenuItem{"&Window",
                 0,
                 false,
                 {
                     {"&New Map Window",
                      0,
                      false,
                      {
                          {"&Top", CmdNewTopWindow, false, {}},
                          {"&Front", CmdNewFrontWindow, false, {}},
                          {"&Side", CmdNewSideWindow, false, {}},
                          {"&3D", CmdNew3DWindow, false, {}},
                      }},
                     {"&Standard 4-View", CmdStandardViews, false, {}},
                     {"&Textures", CmdTextures, false, {}},
                 }},
        MenuItem{"&Help", 0, false, {{"&About", CmdAbout, false, {}}}},
    };
    // Each item shows the key of the scheme in force that chooses it.
    platform::ShowAcceleratorKeys(menu, ShellAccelerators());
    return menu;
}

namespace {

platform::AcceleratorTable BuildShellAccelerators(Controls scheme) {
    platform::AcceleratorTable keys = EditorAccelerators(scheme);
    keys.push_back({platform::ModControl | platform::ModShift, 'E', CmdExportAgain});
    // File > Save in every window (Ctrl+S moves nothing in either scheme).
    keys.push_back({platform::ModControl, 'S', CmdSave});
    return keys;
}

}  // namespace

const platform::AcceleratorTable& ShellAccelerators() {
    static const platform::AcceleratorTable classic = BuildShellAccelerators(Controls::Classic);
    static const platform::AcceleratorTable mapper = BuildShellAccelerators(Controls::Mapper);
    return MapperControls() ? mapper : classic;
}

int32_t MainWindowProc(platform::WindowHandle window, const platform::Message& message) {
    using platform::MessageType;
    switch (message.type) {
        case MessageType::Command: RunMainCommand(message.param); return 0;
        case MessageType::SysCommand:
            // The close box only asks to quit; the loop destroys the window on
            // its next turn.
            if (message.param == platform::SysClose) {
                if (!App().quit) RequestExit();
                return 0;
            }
            break;
        case MessageType::Paint: platform::ValidateWindow(window); break;
        case MessageType::Move:
        case MessageType::Size:
            // The Standard 4-View keeps tiling the client area: the window
            // manager frames the main window after a map given at start has
            // opened it, and moves the client area below the menu bar.
            FollowMainClientArea();
            break;
        case MessageType::Destroy: platform::PostQuitMessage(0); break;
        default: break;
    }
    return platform::DefaultWindowProc(window, message);
}

platform::WindowHandle CreateMainWindow() {
    platform::WindowDesc desc;
    desc.className = "VASP";
    desc.title = "VASP";
    desc.style = platform::StyleOverlapped | platform::StyleVisible;
    const platform::Rect screen = platform::ScreenRect();
    desc.outer = {0, 0, screen.width(), screen.height()};
    desc.owner = 0;
    desc.menu = &MainWindowMenu();
    desc.proc = MainWindowProc;
    desc.show = platform::ShowState::Maximized;
    const platform::WindowHandle window = platform::CreateAppWindow(desc);
    // A zero handle means that no window was made. It skips the showing and painting and goes back
    // to the caller, who must test for it.
    if (window != 0) {
        platform::ShowAppWindow(window, platform::ShowState::Maximized);
        platform::InvalidateWindow(window);
        platform::UpdateAppWindow(window);
    }
    return window;
}
