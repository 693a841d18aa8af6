// Map > Compile... and Run: the profile chooser, the one compile pipeline of
// the editor, polled from the main loop, and what its events do to the log,
// the status line and the leak trail the views draw.
#include "app/EditorCompile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "app/App.h"
#include "app/CompileLog.h"
#include "document/Map.h"
#include "document/PointFile.h"
#include "platform/CompileProfiles.h"
#include "platform/Services.h"
#include "quake/CompilePipeline.h"
#include "view/MapWindow.h"

namespace {

enum class SessionKind { Compile, Run };

// The editor's compile: the pipeline while one runs or has run, its log,
// and what it was started for.
struct CompileSession {
    std::unique_ptr<CompilePipeline> pipeline;
    SessionKind kind = SessionKind::Compile;
    std::string mapName;      // the map compiled, as Map::name holds it
    std::string profileName;  // the profile it runs
    std::string title;
    CompileLog log;
    std::chrono::steady_clock::time_point start;
    int32_t stepsDone = 0;
    bool leakSeen = false;
    std::string shownStatus;
    // The profile each map was last compiled with, for Run and for the
    // chooser's first offer.
    std::string lastMapName, lastProfileName;
    // How each map's last compile in this session ended: Run starts no
    // .bsp that a failed or cancelled compile may have left half made, or
    // left from before.
    std::map<std::string, CompileState> lastOutcome;
};

CompileSession& Session() {
    static CompileSession session;
    return session;
}

std::string StepNames(const std::vector<CompileStep>& steps) {
    std::string names;
    for (const CompileStep& step : steps) names += (names.empty() ? "" : ", ") + step.name;
    return names.empty() ? "none" : names;
}

// The chosen profile's index, -1 when the chooser was cancelled.
int32_t ChooseProfile(const CompileProfiles& profiles, int32_t offered) {
    using namespace platform;
    std::vector<ChooserItem> items;
    for (const CompileProfile& profile : profiles.profiles)
        items.push_back({profile.name, "steps: " + StepNames(profile.steps) + "; run: " + StepNames(profile.run)});
    DialogDesc desc;
    desc.caption = kCompileCaption;
    desc.width = 240;
    desc.height = 150;
    desc.centred = true;
    desc.owner = MainWindow();
    desc.controls = {
        DialogControl(ControlKind::Text, "Compile the map with the profile:", 0, {7, 7, 233, 17}),
        DialogControl(ControlKind::ListChooser, "", kCompileProfileChooserId, {7, 20, 233, 122}),
        DialogControl(ControlKind::DefaultButton, "Compile", 1, {127, 129, 177, 143}),
        DialogControl(ControlKind::Button, "Cancel", 2, {183, 129, 233, 143}),
    };
    int32_t chosen = -1;
    auto proc = [&](WindowHandle dialog, const Message& message) -> int32_t {
        if (message.type == MessageType::InitDialog) {
            SetChooserItems(dialog, kCompileProfileChooserId, items);
            SetControlSelection(dialog, kCompileProfileChooserId, offered);
            FocusControl(dialog, kCompileProfileChooserId);
            return 0;
        }
        if (message.type == MessageType::Command && message.param == 1)
            chosen = GetControlSelection(dialog, kCompileProfileChooserId);
        return DefaultWindowProc(dialog, message);
    };
    if (RunModalDialog(desc, proc) != 1) return -1;
    return chosen;
}

// compile.cfg as every compile reads it: afresh, with the game folder
// vasp.cfg names when it leaves its own empty. False after a message box.
bool ReadProfilesForCompile(CompileProfiles& profiles, const char* caption) {
    const std::string path = FindStartDirectoryFile(kCompileProfilesFileName);
    std::string error;
    if (!ReadCompileProfiles(path, profiles, error)) {
        ShowError(error, caption);
        return false;
    }
    if (profiles.profiles.empty()) {
        ShowError(path + " holds no [profile NAME]: File > Compile Options opens it.", caption);
        return false;
    }
    UseQuakeDirAsGameFolder(profiles, GlobalConfig().QuakeDir);
    return true;
}

std::string StepLabel(const CompileEvent& event, int32_t count) {
    return "step " + std::to_string(event.step + 1) + "/" + std::to_string(count) + " " + event.name;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

void Show(const std::string& text) { AppendCompileLog(text); }

void AddLine(const std::string& line) { Show(Session().log.AddLine(line)); }

// The current map when it is the one the compile was started for: its leak
// trail belongs in its views, not in those of a map opened since.
Map* CompiledMap() {
    Map* map = App().currentMap;
    return map != nullptr && Session().mapName == map->name ? map : nullptr;
}

void ShowTrail(const LeakTrail* trail) {
    if (trail) SetCurrentLeakTrail(*trail);
    else ClearCurrentLeakTrail();
    if (Map* map = App().currentMap) RedrawViews(*map);
}

void UpdateStatus() {
    CompileSession& session = Session();
    const CompilePipeline& pipeline = *session.pipeline;
    const int32_t count = pipeline.StepCount();
    std::string status;
    const bool running = pipeline.State() == CompileState::Running;
    const bool run = session.kind == SessionKind::Run;
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - session.start).count();
    switch (pipeline.State()) {
        case CompileState::Running:
            if (pipeline.CurrentStep() >= 0)
                status = std::string(run ? "Run step " : "Step ") + std::to_string(pipeline.CurrentStep() + 1) +
                         " of " + std::to_string(count) + ": " + pipeline.CurrentStepName() + ", " +
                         Seconds(pipeline.CurrentStepSeconds());
            else status = run ? "Starting" : "Exported; starting";
            break;
        case CompileState::Succeeded:
            status = run ? "The game was started" : "Compiled in " + Seconds(total);
            if (!run && session.leakSeen) status += "; the map leaks";
            break;
        case CompileState::Failed:
            status = (run ? "Run failed: " : "Failed: ") + pipeline.Failure();
            // The leak is why the tools after qbsp fail (vis finds no portals).
            if (!run && session.leakSeen) status += "; the map leaks";
            break;
        case CompileState::Cancelled: status = "Cancelled"; break;
        case CompileState::Idle: break;
    }
    if (status == session.shownStatus && running) return;
    session.shownStatus = status;
    SetCompileStatus(status, session.stepsDone, count, running);
}

void HandleEvent(const CompileEvent& event) {
    CompileSession& session = Session();
    const CompilePipeline& pipeline = *session.pipeline;
    const int32_t count = pipeline.StepCount();
    switch (event.kind) {
        case CompileEvent::Kind::Note: AddLine("--- " + event.text); break;
        case CompileEvent::Kind::StepStarted: AddLine("--- " + StepLabel(event, count) + ": " + event.text); break;
        case CompileEvent::Kind::Output: Show(session.log.AddOutput(event.text)); break;
        case CompileEvent::Kind::StepEnded:
            if (event.succeeded) ++session.stepsDone;
            AddLine("--- " + StepLabel(event, count) + ": " + event.text + " (" + Seconds(event.seconds) + ")" +
                    (event.succeeded || pipeline.State() == CompileState::Cancelled ? "" : "; the compile stops"));
            break;
        case CompileEvent::Kind::Leak:
            session.leakSeen = true;
            if (CompiledMap()) {
                ShowTrail(&event.trail);
                AddLine("--- leak: " + event.text + ", " + std::to_string(event.trail.points.size()) +
                        " points, drawn in the views; Map > Next Leak Point (Ctrl+L) walks along it");
            } else {
                AddLine("--- leak: " + event.text + " (the map is no longer open; Map > Load Pointfile shows it)");
            }
            break;
        case CompileEvent::Kind::LeakUnreadable:
            session.leakSeen = true;
            AddLine("--- leak: " + event.text + "; no trail is drawn");
            if (CompiledMap()) ShowTrail(nullptr);
            break;
        case CompileEvent::Kind::Finished:
            if (session.kind == SessionKind::Compile) session.lastOutcome[session.mapName] = pipeline.State();
            if (pipeline.State() == CompileState::Succeeded) {
                if (session.kind == SessionKind::Compile) {
                    AddLine("--- compiled: " + pipeline.Paths().bsp);
                    // A map that no longer leaks leaves no new pointfile:
                    // the trail of its earlier leak is gone.
                    if (!session.leakSeen && CompiledMap() && CurrentLeakTrail().path == pipeline.Paths().pointFile &&
                        !CurrentLeakTrail().points.empty()) {
                        ShowTrail(nullptr);
                        AddLine("--- no leak: the earlier leak trail is cleared");
                    }
                } else {
                    AddLine("--- the game runs on its own");
                }
            } else if (pipeline.State() == CompileState::Failed) {
                const bool leaked = session.kind == SessionKind::Compile && session.leakSeen;
                AddLine(std::string("--- ") + (session.kind == SessionKind::Run ? "Run" : "the compile") +
                        " failed: " + event.text + (leaked ? "; the map leaks" : ""));
            } else {
                AddLine("--- cancelled");
            }
            break;
    }
}

// Starts a compile or a Run of the current map with `profile`; false after
// a message box.
bool StartSession(SessionKind kind, Map& map, const CompileProfiles& profiles, const CompileProfile& profile) {
    CompileSession& session = Session();
    auto pipeline = std::make_unique<CompilePipeline>();
    std::string error;
    const bool begun = kind == SessionKind::Compile ? pipeline->Begin(map, profiles, profile, "", error)
                                                    : pipeline->BeginRun(map, profiles, profile, "", error);
    const char* caption = kind == SessionKind::Compile ? kCompileCaption : kRunCaption;
    if (!begun) {
        ShowError(error, caption);
        return false;
    }
    session.pipeline = std::move(pipeline);
    session.kind = kind;
    session.mapName = map.name;
    session.profileName = profile.name;
    session.log = CompileLog();
    session.start = std::chrono::steady_clock::now();
    session.stepsDone = 0;
    session.leakSeen = false;
    session.shownStatus.clear();
    const CompilePaths& paths = session.pipeline->Paths();
    session.title = std::string(caption) + " " + paths.name + " (" + profile.name + ")";
    session.log.AddLine(std::string(kind == SessionKind::Compile ? "--- compiling " : "--- running ") + map.name +
                        " with profile " + profile.name + " in " + paths.workFolder);
    ShowCompileWindow(session.title, session.log.Text());
    UpdateStatus();
    if (kind == SessionKind::Compile) {
        session.lastMapName = map.name;
        session.lastProfileName = profile.name;
    }
    // The first steps start at once rather than at the next loop turn.
    PollEditorCompile();
    return true;
}

// A second compile is refused while one runs; its window is shown again.
bool RefuseWhileRunning(const char* caption) {
    if (!EditorCompileRunning()) return false;
    CompileSession& session = Session();
    if (CompileWindowHandle() == 0) ShowCompileWindow(session.title, session.log.Text());
    ShowError(kCompileBusyText, caption);
    return true;
}

}  // namespace

bool EditorCompileRunning() {
    const CompileSession& session = Session();
    return session.pipeline && session.pipeline->State() == CompileState::Running;
}

void CompileCurrentMap() {
    Map* map = App().currentMap;
    if (map == nullptr || RefuseWhileRunning(kCompileCaption)) return;
    CompileProfiles profiles;
    if (!ReadProfilesForCompile(profiles, kCompileCaption)) return;
    const CompileSession& session = Session();
    int32_t offered = 0;
    for (size_t i = 0; i < profiles.profiles.size(); ++i)
        if (profiles.profiles[i].name == session.lastProfileName) offered = static_cast<int32_t>(i);
    const int32_t chosen = ChooseProfile(profiles, offered);
    if (chosen < 0 || chosen >= static_cast<int32_t>(profiles.profiles.size())) return;
    // The chooser was modal: the map may have gone meanwhile.
    map = App().currentMap;
    if (map == nullptr) return;
    StartSession(SessionKind::Compile, *map, profiles, profiles.profiles[static_cast<size_t>(chosen)]);
}

namespace {

// The profile the map was last compiled with in this session, else the first.
const CompileProfile& ProfileOfMap(const Map& map, const CompileProfiles& profiles) {
    const CompileSession& session = Session();
    const CompileProfile* profile = nullptr;
    if (session.lastMapName == map.name) profile = profiles.Find(session.lastProfileName);
    return profile ? *profile : profiles.profiles[0];
}

}  // namespace

void RunCompiledMap() {
    Map* map = App().currentMap;
    if (map == nullptr || RefuseWhileRunning(kRunCaption)) return;
    const CompileSession& session = Session();
    const auto outcome = session.lastOutcome.find(map->name);
    if (outcome != session.lastOutcome.end() && outcome->second != CompileState::Succeeded) {
        ShowError("The last compile of " + std::filesystem::path(map->name).filename().string() +
                      (outcome->second == CompileState::Cancelled ? " was cancelled" : " failed") +
                      ": compile the map again before running it.",
                  kRunCaption);
        return;
    }
    CompileProfiles profiles;
    if (!ReadProfilesForCompile(profiles, kRunCaption)) return;
    StartSession(SessionKind::Run, *map, profiles, ProfileOfMap(*map, profiles));
}

std::string CurrentMapWorkFolder() {
    const Map* map = App().currentMap;
    if (map == nullptr) return {};
    CompileProfiles profiles;
    std::string error;
    // Only asked to know where to look: a damaged file is told by the next compile.
    if (!ReadCompileProfiles(FindStartDirectoryFile(kCompileProfilesFileName), profiles, error) ||
        profiles.profiles.empty())
        return {};
    CompilePaths paths;
    if (!ResolveCompilePaths(profiles, ProfileOfMap(*map, profiles), map->name, "", paths, error)) return {};
    return paths.workFolder;
}

void PollEditorCompile() {
    CompileSession& session = Session();
    if (!session.pipeline || session.pipeline->State() != CompileState::Running) return;
    std::vector<CompileEvent> events;
    session.pipeline->Poll(events);
    for (const CompileEvent& event : events) {
        // A step's unfinished last line ends with the step.
        if (event.kind == CompileEvent::Kind::StepEnded) Show(session.log.Flush());
        HandleEvent(event);
    }
    UpdateStatus();
}

void CancelEditorCompile() {
    CompileSession& session = Session();
    if (!EditorCompileRunning()) return;
    session.pipeline->Cancel();
    AddLine("--- cancelling: the running step is ended and no other runs");
    PollEditorCompile();
}

void EndEditorCompile() {
    CompileSession& session = Session();
    // The pipeline ends its running tool's whole group as it goes.
    session.pipeline.reset();
    CloseCompileWindow();
}
