// The colours a view marks the selection with, as indices of its own colour
// table: the editor palette's selection entry in the line modes, the nearest
// colours of the texture palette in the filled ones, and the map of the
// filled modes' tint of selected faces.
#pragma once

#include <cstdint>

class MapView;

// The index of the selection's colour in the view's table.
uint8_t SelectionColour(const MapView& view);
// For each index of the editor palette (an entity's colour, a marker's),
// the index of the view's table that shows it most nearly: itself in the
// line modes, the nearest texture palette colour in the filled ones.
// Valid until the next call of any of these for another colour table.
const uint8_t* EditorColoursIn(const MapView& view);
// For each index of the view's table, the index nearest the halfway mix of
// its colour and the selection's: what a selected face's pixels become.
// Valid as EditorColoursIn is.
const uint8_t* SelectionTint(const MapView& view);
