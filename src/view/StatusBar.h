// The status bar of a map window: where the cursor is in the world, the
// grid, the render mode and scope, the selection and what lies under the
// cursor. Its texts are a plain function of the view, its map and the
// cursor; setting them redraws no frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

class MapView;

enum StatusPart : int32_t {
    StatusPosition,   // 2D views: the two world coordinates under the cursor, on the grid
    StatusGrid,       // "grid 16"
    StatusMode,       // "2D, Brushes"
    StatusSelection,  // "3 solids, 1 entity: 256 x 128 x 64", or "nothing selected"
    StatusUnder,      // the solid, entity or face under the cursor; a refused edit's reason, the clip tool
    kStatusPartCount
};
using StatusTexts = std::array<std::string, kStatusPartCount>;

// The texts for the cursor at `cursor` (client pixels). A cursor outside the
// view leaves the position and what is under it empty; a 3D view's
// position part gives the camera's place. Picks as the mouse handlers do
// (marker points within 2 pixels), so the view's cached projections may be
// refreshed.
StatusTexts StatusBarTexts(MapView& view, platform::Point cursor);
// The parts' widths for a window of this client width.
std::vector<int32_t> StatusPartWidths(int32_t clientWidth);
// Sets the texts in the view's window (nothing for a view without one).
void UpdateStatusBar(MapView& view, platform::Point cursor);
// The same with the cursor where it is now.
void UpdateStatusBar(MapView& view);
// A length in world units as the status bar writes it: whole numbers as
// they are, others with at most two decimals ("12.5").
std::string FormatUnits(float value);
