// What a plain click does to the selection: it takes what lies under the
// cursor (view/ClickPick.h) by the view's scope, a solid, a face or an
// entity, and a click on empty space empties the selection. A second click
// at the same place steps to the next thing under it.
#pragma once

#include "platform/Platform.h"
#include "view/ClickPick.h"

class MapView;

enum class ClickEffect {
    Replace,  // the selection becomes what was clicked, or nothing
    Toggle,   // what was clicked joins the selection, or leaves it
};

// Changes the selection by a click at the pixel; true when it changed. A
// Replace click at the same place (within 2 pixels) in the same view and
// scope as the last one, while the selection is still what that one chose
// alone, takes the next thing under the pixel, after the last the first. A
// Toggle click in the Brushes scope takes a vertex of a selected solid
// first (its marker within 2 pixels), as the Shift click always has.
bool ClickSelect(MapView& view, platform::Point pixel, ClickEffect effect);
// The first thing under the pixel that is selected now (a selected solid,
// or a solid with a selected vertex, in the Brushes scope; an entity in
// the Entities scope); false when there is none, or in the Faces scope,
// whose selection does not move.
bool SelectedHitAt(const MapView& view, platform::Point pixel, ClickHit& hit);
// Forgets the last click, so that the next one starts again from the first
// thing under its pixel.
void ForgetLastClick();
