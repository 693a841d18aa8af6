// Undo and redo of a map's edits, and whether the map has changed since it
// was last saved.
//
// Every change made to the map between BeginEdit and the matching EndEdit is
// one undo step; pairs nest, and only the outermost one makes the step. A
// gesture (a mouse drag, a preview session) spans many commands and messages
// and is one step as a whole. A step that changed nothing leaves no trace, so
// a command may open one without knowing whether it will change anything;
// selection changes alone are never steps, but every step puts the selection
// back as it was on either side of it.
//
// A step records only what it changed: the solids and entities that differ,
// each with its position in the map's list before and after. Undo puts those
// back exactly (contents, list order, owners, hidden flags, selection); the
// caller redraws the views. The history belongs to its map and goes with it,
// so a new current map starts with none.
#pragma once

#include <cstddef>
#include <cstdint>

class Map;
class MapHistory;

void BeginEdit(Map& map);
void EndEdit(Map& map);

// BeginEdit / EndEdit for the lifetime of a scope.
class EditScope {
public:
    explicit EditScope(Map& map) : map_(map) { BeginEdit(map_); }
    ~EditScope() { EndEdit(map_); }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    Map& map_;
};

// At most one gesture is open; beginning one ends the one before. Ending a
// gesture that is not open does nothing, so a lost button release costs
// only the merging of what follows, until the next gesture, undo, redo or save.
void BeginGesture(Map& map);
void EndGesture(Map& map);

// The preview's seam: everything a preview session changes (the alignment it
// sets on the map's faces, FaceAlignmentEdit.h) is one step. The preview calls
// them itself: StartPreview the first once the session is set up, StopPreview
// the second as it ends. A session is a gesture, so a gesture begun while it
// runs (or a second PreviewSessionStarted) ends its step there and opens the
// next; PreviewSessionEnded without an open session does nothing. While the
// session draws (it has the screen; paused, it does not) the preview says so,
// and undo and redo wait: the picture it shows is of the map as it stands.
void PreviewSessionStarted(Map& map);
void PreviewSessionEnded(Map& map);
void SetPreviewDrawing(Map& map, bool drawing);

// False when there is nothing to undo or redo, or while a preview draws. The
// map's views are not redrawn here.
bool Undo(Map& map);
bool Redo(Map& map);
bool CanUndo(const Map& map);
bool CanRedo(const Map& map);

// True when the map differs from its last save (or, never saved, from how it
// was made): the map's unsavedChanges flag, after any change made outside a
// step has been taken into the history.
bool HasUnsavedChanges(Map& map);

// Saving: the writer snaps the map in memory, which the history takes as the
// map's new state without making a step of it. A written file makes the
// current state the saved one.
void SaveStarting(Map& map);
void SaveFinished(Map& map, bool written);

// A file written without changing the map (an export to the map's working
// Quake map) makes the current state the saved one.
void MarkSaved(Map& map);
// The map differs from every file it could be compared with (one recovered
// from an autosave): it counts as changed until it is saved, whatever undo
// and redo do.
void MarkUnsaved(Map& map);
// True while a step or a gesture is open (a drag, a preview session): the
// map is between two states, not at one.
bool EditInProgress(const Map& map);

// Sizes, for the benchmarks and the tests.
struct HistoryStatistics {
    int32_t undoSteps = 0;
    int32_t redoSteps = 0;
    size_t stepBytes = 0;      // everything the steps hold
    size_t lastStepBytes = 0;  // the newest undo step
};
HistoryStatistics GetHistoryStatistics(const Map& map);
// The steps' memory stays within this; the oldest steps go first.
constexpr size_t kHistoryByteBudget = size_t{48} << 20;

// Frees the map's history (the map's destructor calls it).
void DeleteHistory(Map& map);
