// The grid of a 2D view: a line at every multiple of the grid step across
// the frame, a stronger one every 8 steps and at the axes, under everything
// the view draws. Lines that would lie closer than 4 pixels are left out, so
// that a view zoomed far out stays readable.
#pragma once

#include <cstdint>

class MapView;
struct RasterTarget;

// Fewest pixels between two lines of the grid that are drawn.
constexpr float kGridLineSpacing = 4.0f;
// Every this many steps a grid line is a stronger one.
constexpr int32_t kGridMajorEvery = 8;

// Whether a view shows a grid: an orthographic view whose screen axes run
// along world axes, in a line mode.
bool ShowsGridLines(const MapView& view);
// Draws the grid of `step` world units into the frame (the editor palette's
// grid entries); nothing for a view that shows none or a step that is not
// positive.
void DrawGridLines(const MapView& view, const RasterTarget& target, float step);
