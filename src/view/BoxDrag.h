// Drawing a box brush and resizing the selection by dragging in a 2D view
// of the Brushes scope. A press on a side or corner of the box around the
// selected brushes moves those sides with the cursor, on the grid (the
// brushes scale to fit; a side never crosses the one opposite); a press
// elsewhere may draw a new box brush from the press to the cursor, on the
// grid, as deep along the view's line of sight as the selection, else as
// the last brush drawn, else 64 units from the grid line below the depth
// the other 2D views show. Each drag is one undo step. Which presses start
// them is the mouse handling's choice (the control scheme's).
#pragma once

#include "platform/Platform.h"

class Map;
class MapView;
struct ToolShape;

// The pixels around a side of the selection's box that take a press: this
// many outside it, and up to kSideInside inside (at most a quarter of the
// box's size on the screen, so that a thin brush can still be grabbed).
constexpr int32_t kSideOutside = 5;
constexpr int32_t kSideInside = 2;
// Depth of a box drawn with nothing to take it from.
constexpr float kDefaultDrawDepth = 64.0f;

// Whether the view takes the drags: an orthographic view along world axes
// in the Brushes scope.
bool TakesBoxDrags(const MapView& view);
// Whether the pixel lies on a side or corner of the selection's box (never
// while vertices are selected: a press on the selection moves them).
bool OnSelectionBoxSide(const MapView& view, platform::Point pixel);
// A press on a side or corner of the selection's box begins a resize; true
// when it did.
bool BeginResizeDrag(MapView& view, platform::Point pixel);
// A press that may draw a box; the box shows once the cursor moves away
// from the press. False when the view takes no drags.
bool BeginDrawDrag(MapView& view, platform::Point pixel);
// Whether a resize or a draw is under way.
bool BoxDragUnderWay();
// The cursor moved to the pixel of the view the drag began in.
void ContinueBoxDrag(MapView& view, platform::Point pixel);
// The button came up: a draw adds its brush, selected, when the box has a
// size across and up the screen. True when the drag resized the brushes or
// showed a box; false when it stayed a click.
bool EndBoxDrag(MapView& view);
// Forgets a drag under way (its window went) and the last brush drawn.
void ResetBoxDrags();

// The box being drawn, for the map's frames; null when there is none.
const ToolShape* BoxDragShape(const Map& map);
