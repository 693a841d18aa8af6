// The undo history of a map: the steps in order with the position among
// them, the open step or gesture, the saved position, the saves' in-memory
// changes, and the memory budget. The records themselves are made and
// applied in HistoryRecords.cpp.
#include "document/MapHistory.h"

#include <deque>
#include <map>

#include "document/HistoryRecords.h"
#include "document/ItemState.h"
#include "document/Map.h"

using history::kAfter;
using history::kBefore;
using history::SaveChanges;
using history::Step;

namespace {

constexpr size_t kMaxSteps = 10000;

}  // namespace

class MapHistory {
public:
    history::Shadow shadow;
    std::deque<Step> steps;
    size_t applied = 0;                    // steps[0, applied) can be undone, the others redone
    int64_t position = 0;                  // steps applied since the history began, dropped ones included
    int64_t savedPosition = 0;             // -1 once the saved state can no longer be reached
    std::map<int64_t, SaveChanges> saves;  // by the position they were made at
    size_t bytes = 0;
    int32_t depth = 0;
    bool gestureOpen = false;
    bool previewDrawing = false;
    bool hasPendingSelection = false;
    SelectionRecord pendingSelection;  // the selection as the open step found it

    // The oldest position undo can reach.
    int64_t OldestPosition() const { return position - static_cast<int64_t>(applied); }
};

namespace {

MapHistory& HistoryOf(Map& map) {
    if (!map.history) {
        map.history = new MapHistory;
        map.history->shadow = history::CaptureShadow(map);
    }
    return *map.history;
}

void NotePosition(Map& map, const MapHistory& history) {
    map.unsavedChanges = history.position != history.savedPosition ? 1 : 0;
}

void DropSavesFrom(MapHistory& history, std::map<int64_t, SaveChanges>::iterator first) {
    for (auto it = first; it != history.saves.end(); ++it) history.bytes -= it->second.bytes;
    history.saves.erase(first, history.saves.end());
}

// Makes what changed since the shadow the newest step; false when nothing changed.
bool Commit(Map& map, MapHistory& history) {
    const SelectionRecord before = history.hasPendingSelection ? history.pendingSelection : CaptureSelection(map);
    Step step;
    if (!history::MakeStep(map, history.shadow, before, step)) return false;
    if (!step.objects.empty()) DropBSPTree(map);

    // A new step drops the steps that could have been redone, and what saves
    // did at the positions they led to.
    for (size_t k = history.applied; k < history.steps.size(); ++k) history.bytes -= history.steps[k].bytes;
    history.steps.resize(history.applied);
    DropSavesFrom(history, history.saves.upper_bound(history.position));
    if (history.savedPosition > history.position) history.savedPosition = -1;
    auto here = history.saves.find(history.position);
    if (here != history.saves.end()) here->second.stepsAboveUnsaved = false;

    history.bytes += step.bytes;
    history.steps.push_back(std::move(step));
    ++history.applied;
    ++history.position;
    while ((history.bytes > kHistoryByteBudget || history.steps.size() > kMaxSteps) && history.steps.size() > 1) {
        history.bytes -= history.steps.front().bytes;
        history.steps.pop_front();
        --history.applied;
        for (auto it = history.saves.begin(); it != history.saves.end() && it->first < history.OldestPosition();) {
            history.bytes -= it->second.bytes;
            it = history.saves.erase(it);
        }
    }
    NotePosition(map, history);
    return true;
}

// Takes any change made outside a step into the history as a step of its
// own; an open gesture goes on as a new step.
void Flush(Map& map) {
    MapHistory* history = map.history;
    if (!history || history->depth > 0) return;
    Commit(map, *history);
    history->hasPendingSelection = history->gestureOpen;
    if (history->gestureOpen) history->pendingSelection = CaptureSelection(map);
}

// A save's changes at `position`, or null.
const SaveChanges* SaveAt(const MapHistory& history, int64_t position) {
    auto found = history.saves.find(position);
    return found == history.saves.end() ? nullptr : &found->second;
}

bool Move(Map& map, bool undo) {
    MapHistory* history = map.history;
    if (!history || history->depth > 0 || history->previewDrawing) return false;
    Flush(map);
    if (undo ? history->applied == 0 : history->applied == history->steps.size()) return false;
    const Step& step = history->steps[undo ? history->applied - 1 : history->applied];
    const int64_t from = history->position;
    const int64_t to = undo ? from - 1 : from + 1;

    // The steps were recorded against the map as it was before any save at
    // their ends: a save's changes come off before a step is applied and go
    // back on where one was made.
    const SaveChanges* leaving = SaveAt(*history, from);
    const SaveChanges* arriving = SaveAt(*history, to);
    const bool leaveSave = leaving && (undo || leaving->stepsAboveUnsaved);
    const bool arriveSave = arriving && (!undo || arriving->stepsAboveUnsaved);
    if (leaveSave) history::ApplySave(map, history->shadow, *leaving, false);
    if (!history::ApplyStep(map, history->shadow, step, undo ? kAfter : kBefore, undo ? kBefore : kAfter)) {
        // The map no longer matches its records: they could only do harm now.
        if (leaveSave) history::ApplySave(map, history->shadow, *leaving, true);
        DeleteHistory(map);
        return false;
    }
    if (arriveSave) history::ApplySave(map, history->shadow, *arriving, true);
    // Solids put back, or a save's snap taken off or put on again, may give
    // them other faces than the tree was built from.
    const bool solidsChanged =
        !step.objects.empty() || (leaveSave && !leaving->objects.empty()) || (arriveSave && !arriving->objects.empty());
    if (solidsChanged) DropBSPTree(map);
    if (undo) --history->applied;
    else ++history->applied;
    history->position = to;
    NotePosition(map, *history);
    if (history->gestureOpen) history->pendingSelection = CaptureSelection(map);
    return true;
}

}  // namespace

void BeginEdit(Map& map) {
    MapHistory& history = HistoryOf(map);
    if (history.depth == 0 && !history.gestureOpen) {
        history.pendingSelection = CaptureSelection(map);
        history.hasPendingSelection = true;
    }
    ++history.depth;
}

void EndEdit(Map& map) {
    MapHistory* history = map.history;
    if (!history || history->depth == 0) return;
    if (--history->depth > 0 || history->gestureOpen) return;
    Commit(map, *history);
    history->hasPendingSelection = false;
}

void BeginGesture(Map& map) {
    MapHistory& history = HistoryOf(map);
    if (history.gestureOpen) EndGesture(map);
    if (history.depth == 0) {
        history.pendingSelection = CaptureSelection(map);
        history.hasPendingSelection = true;
    }
    history.gestureOpen = true;
}

void EndGesture(Map& map) {
    MapHistory* history = map.history;
    if (!history || !history->gestureOpen) return;
    history->gestureOpen = false;
    if (history->depth > 0) return;
    Commit(map, *history);
    history->hasPendingSelection = false;
}

void PreviewSessionStarted(Map& map) { BeginGesture(map); }

void PreviewSessionEnded(Map& map) {
    if (map.history) map.history->previewDrawing = false;
    EndGesture(map);
}

void SetPreviewDrawing(Map& map, bool drawing) {
    if (!drawing && !map.history) return;
    HistoryOf(map).previewDrawing = drawing;
}

bool Undo(Map& map) { return Move(map, true); }

bool Redo(Map& map) { return Move(map, false); }

bool CanUndo(const Map& map) { return map.history && map.history->applied > 0; }

bool CanRedo(const Map& map) { return map.history && map.history->applied < map.history->steps.size(); }

bool HasUnsavedChanges(Map& map) {
    Flush(map);
    return map.unsavedChanges != 0;
}

void SaveStarting(Map& map) { Flush(map); }

void SaveFinished(Map& map, bool written) {
    if (MapHistory* history = map.history) {
        // The snap and the origin pairs are no edit: they become part of the
        // state at this position, not a step of their own.
        auto existing = history->saves.find(history->position);
        SaveChanges changes = existing != history->saves.end() ? existing->second : SaveChanges{};
        const size_t oldBytes = existing != history->saves.end() ? existing->second.bytes : 0;
        if (history::RecordSave(map, history->shadow, changes)) {
            if (existing == history->saves.end()) changes.stepsAboveUnsaved = true;
            history->bytes += changes.bytes - oldBytes;
            history->saves[history->position] = std::move(changes);
        }
        if (written) history->savedPosition = history->position;
    }
    if (written) map.unsavedChanges = 0;
}

void MarkSaved(Map& map) {
    if (MapHistory* history = map.history) {
        Flush(map);
        history->savedPosition = history->position;
    }
    map.unsavedChanges = 0;
}

void MarkUnsaved(Map& map) {
    MapHistory& history = HistoryOf(map);
    Flush(map);
    // No position reaches -1, so neither undo nor redo comes back to "saved".
    history.savedPosition = -1;
    map.unsavedChanges = 1;
}

bool EditInProgress(const Map& map) { return map.history && (map.history->depth > 0 || map.history->gestureOpen); }

HistoryStatistics GetHistoryStatistics(const Map& map) {
    HistoryStatistics statistics;
    const MapHistory* history = map.history;
    if (!history) return statistics;
    statistics.undoSteps = static_cast<int32_t>(history->applied);
    statistics.redoSteps = static_cast<int32_t>(history->steps.size() - history->applied);
    statistics.stepBytes = history->bytes;
    if (history->applied > 0) statistics.lastStepBytes = history->steps[history->applied - 1].bytes;
    return statistics;
}

void DeleteHistory(Map& map) {
    delete map.history;
    map.history = nullptr;
}
