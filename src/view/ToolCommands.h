// The brush tools as map window commands: Subtract, Merge and Hollow on the
// selected brushes (Hollow's walls as thick as the grid), the clip tool's
// keys, the grid's keys, and what a refused edit shows: a beep, and its
// reason in the window's status bar until the next key or press there.
#pragma once

#include <string>

struct BrushEditResult;
class MapView;

// A beep and the reason in the view's status bar. The same reason again
// before the next key or press (a drag going on into the same refusal) is
// shown without another beep.
void ReportRefusal(MapView& view, const std::string& why);
// Redraws the map's views after a change, or reports the refusal; true when
// the map changed.
bool ShowEditResult(MapView& view, const BrushEditResult& result);

void SubtractSelection(MapView& view);
void MergeSelection(MapView& view);
void HollowSelection(MapView& view);

// The clip tool on or off (its check mark in every map window's Edit menu),
// the next side it keeps, and the cut.
void ToggleClipTool(MapView& view);
void NextClipSide(MapView& view);
void ApplyClip(MapView& view);

// Halves (finer) or doubles the grid within its range and redraws the
// views; a beep when it is at the end of the range already.
void ChangeGrid(MapView& view, bool finer);
