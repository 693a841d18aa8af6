// Process entry of the editor: the process-wide state, start-up in its fixed
// order, and the main loop with its idle hook.
#include "app/App.h"

#include "app/EditorCompile.h"
#include "app/MapFileKinds.h"
#include "app/RecentMaps.h"
#include "app/ShellAutosave.h"
#include "board/Board.h"
#include "document/AutosaveFiles.h"
#include "document/AutosaveSession.h"
#include "document/EntityDefinitions.h"
#include "document/Map.h"
#include "preview/Font.h"
#include "preview/Preview.h"
#include "quake/MapTextClipboard.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureWindow.h"
#include "view/EditCommands.h"
#include "view/MapWindow.h"

AppState& App() {
    static AppState state;
    return state;
}

namespace {

Map* ShellCurrentMap() { return App().currentMap; }

// A board that does not open says so in its boxes.
void StartShellPreview(Map& map, platform::WindowHandle mapWindow) { ShowErrors(StartPreview(map, mapWindow)); }

// The map windows and their commands act on the shell's current map, and
// their Full Preview command starts the preview (whose session, start to
// stop, is one undo step); both are in place before the entry point runs.
// Copy and Paste carry .MAP text on the system clipboard.
[[maybe_unused]] const bool kMapWindowHooksInstalled =
    (SetCurrentMapSource(ShellCurrentMap), SetFullPreviewHandler(StartShellPreview),
     SetMapTextClipboard({SelectionMapText, PasteMapText}), true);

// The idle hook: drives the hardware preview of the current map, one frame
// per loop turn, and stops it when a frame reports that the user ended it.
void RunIdleHook() {
    // A compile's tools are looked at every turn, without waiting for them.
    PollEditorCompile();
    Map* map = App().currentMap;
    if (map == nullptr || !PreviewDrawing(*map)) return;
    if (PreviewFrame(*map) == 0) StopPreview(*map);
}

// Frames of the current map's preview are being drawn: it is running and not paused.
bool CurrentPreviewDrawing() {
    const Map* map = App().currentMap;
    return map != nullptr && PreviewDrawing(*map);
}

}  // namespace

void ShowEntityDefinitionProblems(const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    // A box the size of the screen tells no more than its first lines.
    constexpr size_t kShownLines = 12;
    std::string text = "The entity definitions were not read whole:";
    for (size_t i = 0; i < problems.size() && i < kShownLines; ++i) text += "\n" + problems[i];
    if (problems.size() > kShownLines) text += "\n... and " + std::to_string(problems.size() - kShownLines) + " more";
    ShowError(text, kEntityDefinitionsCaption);
}

bool RunLoopTurn(int& exitCode) {
    AppState& app = App();
    // Destroying a window that is already gone does nothing, so this repeats
    // harmlessly until the quit message posted by the destruction is taken.
    if (app.quit) platform::DestroyAppWindow(MainWindow());

    platform::Message message;
    if (platform::PeekAppMessage(message)) {
        if (message.type == platform::MessageType::Quit) {
            exitCode = message.param;
            return false;
        }
        if (!platform::TranslateAcceleratorKey(ShellAccelerators(), message)) {
            platform::TranslateKeyMessage(message);
            platform::DispatchAppMessage(message);
        }
    }
    RunIdleHook();
    RunAutosaveTurn(SteadyMillisNow());
    return true;
}

int RunEditor(const char* mapFile) {
    // The process-wide objects come up in this order: the global texture
    // library, the texture window with its own library, then the settings
    // (which record the start directory and read both configuration files).
    GlobalTextureLibrary();
    GlobalTextureWindow();
    GlobalConfig();

    AppState& app = App();
    TextureWindowHandle() = 0;
    SetMainWindow(0);
    SetMainWindow(CreateMainWindow());
    if (MainWindow() == 0) return 1;

    // The preview's board draws with a thread per core, up to its limit.
    board::SharedBoard().SetThreadCount(board::EditorThreadCount());

    // The accelerator table is data (EditorAccelerators), applied every turn.
    // All arithmetic is IEEE single precision by construction of the build.
    if (!ShowErrors(InitFont())) return 1;
    // Read once for the whole session; what cannot be read is told, and
    // the editor goes on with the classes that could.
    ShowEntityDefinitionProblems(LoadConfiguredEntityDefinitions());

    // The user's recent maps fill the File menu.
    SetRecentMapsFile(DefaultRecentMapsFile());
    platform::SetWindowMenu(MainWindow(), MainWindowMenu());
    // Sessions that did not end cleanly are found before this one's marker
    // is written; what they left is offered before any map is opened.
    const std::string autosaveFolder = DefaultAutosaveFolder();
    const std::vector<EndedSession> ended = FindEndedSessions(autosaveFolder);
    StartShellAutosave(autosaveFolder, GlobalConfig().AutosaveMinutes, SteadyMillisNow());
    const bool recovered = OfferRecovery(autosaveFolder, ended);
    ForgetSessions(ended);
    if (mapFile != nullptr && !recovered) {
        if (IsOfKind(mapFile, QuakeMapFiles())) ImportMap(mapFile);
        else OpenMap(mapFile);
    }

    int exitCode = 0;
    while (RunLoopTurn(exitCode)) {
        // Without a running preview the idle hook has nothing to do, so the
        // loop sleeps until the next event (or the next autosave) instead of
        // spinning. After the quit flag is set the next turn must run at once
        // to destroy the window. A running compile has the loop look at its
        // tools now and then.
        if (CurrentPreviewDrawing() || app.quit) continue;
        int32_t wait = AutosaveWaitMillis(SteadyMillisNow());
        if (EditorCompileRunning() && (wait < 0 || wait > kCompilePollMs)) wait = kCompilePollMs;
        if (wait < 0) platform::WaitAppMessage();
        else platform::WaitAppMessageFor(wait);
    }
    EndEditorCompile();
    // A clean end: the autosaves under way are finished and the session is
    // marked closed.
    EndShellAutosave();
    return exitCode;
}
