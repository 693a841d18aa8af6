// Autosaving in the shell: the timer's turn of the main loop, its messages,
// and the recovery offer at start.
#include "app/ShellAutosave.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <memory>

#include "app/App.h"
#include "document/AutosaveFiles.h"
#include "document/Autosaver.h"
#include "document/Map.h"
#include "document/MapHistory.h"

namespace {

// While a write is under way the loop looks for its end this often; while a
// map in mid-edit keeps an autosave waiting, for the edit's end.
constexpr int32_t kWritingPollMillis = 100;
constexpr int32_t kEditPollMillis = 500;

struct ShellAutosaveState {
    std::unique_ptr<Autosaver> autosaver;
    bool problemShown = false;
};
ShellAutosaveState& State() {
    static ShellAutosaveState state;
    return state;
}

// One box a session, however many writes fail: the next interval tries again.
void ReportProblems() {
    ShellAutosaveState& state = State();
    if (!state.autosaver) return;
    state.autosaver->TakeWritten();
    const std::vector<std::string> problems = state.autosaver->TakeProblems();
    if (problems.empty() || state.problemShown) return;
    state.problemShown = true;
    ShowError("Autosave could not write into " + state.autosaver->folder() + ": " + problems.front() +
                  ". The maps themselves are unchanged; autosave tries again at each interval, "
                  "without this message.",
              kAutosaveCaption);
}

std::string LocalTime(int64_t unixMillis) {
    const time_t seconds = static_cast<time_t>(unixMillis / 1000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string MapNameOf(const RecoveryCandidate& candidate) {
    return candidate.origin.mapName.empty() ? std::string("A map whose name was not kept") : candidate.origin.mapName;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

}  // namespace

int64_t SteadyMillisNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void StartShellAutosave(const std::string& folder, int32_t minutes, int64_t nowMillis) {
    ShellAutosaveState& state = State();
    state.autosaver.reset();
    state.problemShown = false;
    if (minutes <= 0) return;
    if (folder.empty()) {
        ShowError("Autosave is off: there is no folder to keep autosaves in (HOME is not set).", kAutosaveCaption);
        return;
    }
    state.autosaver = std::make_unique<Autosaver>(folder, minutes);
    state.autosaver->Open(nowMillis);
    ReportProblems();
}

Autosaver* ShellAutosaver() { return State().autosaver.get(); }

void RunAutosaveTurn(int64_t nowMillis) {
    Autosaver* autosaver = ShellAutosaver();
    if (!autosaver) return;
    autosaver->Tick({App().currentMap}, nowMillis);
    ReportProblems();
}

int32_t AutosaveWaitMillis(int64_t nowMillis) {
    Autosaver* autosaver = ShellAutosaver();
    if (!autosaver) return -1;
    if (autosaver->Writing()) return kWritingPollMillis;
    const int64_t due = autosaver->MillisecondsUntilDue(nowMillis);
    if (due < 0) return -1;
    if (due == 0) return kEditPollMillis;
    return due > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(due);
}

void EndShellAutosave() {
    ShellAutosaveState& state = State();
    if (state.autosaver) state.autosaver->Close();
    state.autosaver.reset();
}

std::string RecoveryQuestion(const RecoveryCandidate& candidate, const AutosaveFile& offered,
                             const std::vector<std::string>& damaged) {
    std::string text = "VASP did not end cleanly last time. " + MapNameOf(candidate) + " has ";
    if (damaged.empty()) {
        text += "an autosave from " + LocalTime(offered.time) + " with changes that were never saved.";
    } else {
        text += "newer autosaves that are damaged (" + Joined(damaged) + "); the one from " + LocalTime(offered.time) +
                " holds changes that were never saved.";
    }
    return text + " Open it?";
}

bool OfferRecovery(const std::string& folder, const std::vector<EndedSession>& ended) {
    if (App().currentMap != nullptr) return false;
    const std::vector<RecoveryCandidate> candidates = FindRecoverableMaps(folder, ended);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const RecoveryCandidate& candidate = candidates[i];
        // Each autosave is read whole before it is offered; a damaged one is
        // named with its reason, and the one before it is tried.
        std::vector<std::string> damaged;
        std::unique_ptr<Map> map;
        const AutosaveFile* offered = nullptr;
        for (const AutosaveFile& file : candidate.autosaves) {
            std::string reason;
            map.reset(LoadAutosave(file.path, candidate.origin.mapName, reason));
            if (map) {
                offered = &file;
                break;
            }
            damaged.push_back("from " + LocalTime(file.time) + ": " + reason);
        }
        if (!map) {
            ShowError("VASP did not end cleanly last time. " + MapNameOf(candidate) +
                          " has autosaves, but none can be opened (" + Joined(damaged) + "). They are kept in " +
                          folder + ".",
                      kAutosaveCaption);
            continue;
        }
        const platform::BoxAnswer answer =
            platform::AskYesNoCancel(MainWindow(), RecoveryQuestion(candidate, *offered, damaged), kAutosaveCaption);
        if (answer == platform::BoxAnswer::Cancel) return false;
        if (answer == platform::BoxAnswer::No) continue;
        map->workingMapFile = candidate.origin.workingMapFile;
        // Without the note of its map there is no name to save to: Save asks.
        if (candidate.origin.mapName.empty()) map->keepsUnreadFile = 1;
        MarkUnsaved(*map);
        App().currentMap = map.release();
        ShowCurrentMap();
        if (i + 1 < candidates.size())
            ShowError("Autosaves of " + std::to_string(candidates.size() - i - 1) +
                          " more map(s) that were never saved are kept in " + folder + ".",
                      kAutosaveCaption);
        return true;
    }
    return false;
}
