// The map window's editing commands: each turns what the window knows (its
// view's kind, scope and camera, the settings' BMoveStep, the texture
// window's pick) into the arguments of the document's command
// (document/EditCommands.h, document/Clipboard.h), calls it on the view's
// map and redraws the map's views.
#pragma once

#include <cstdint>
#include <string>

#include "document/Clipboard.h"
#include "document/EditCommands.h"
#include "platform/Error.h"

class MapView;

// The system clipboard's .MAP text, which the Quake interchange (above the
// views) writes and reads; the shell installs its two functions at start.
// Without them Copy and Paste go through the editor's clipboard alone.
struct MapTextClipboard {
    // The scope's selection as .MAP text (empty: nothing to put there), with
    // the notices of writing it.
    Result (*copy)(Map& map, Scope scope, std::string& text) = nullptr;
    // Adds the text's items to the map as one undo step (moved rigidly onto
    // `target` when there is one), or fails, adding nothing.
    Result (*paste)(Map& map, const std::string& text, const Vec3* target) = nullptr;
};
// Installs the functions and returns the ones they replace.
MapTextClipboard SetMapTextClipboard(const MapTextClipboard& functions);
// Forgets the editor's last copy to the system clipboard, as at start.
void ForgetOwnClipboardCopy();

// The texture the texture window's pick hands out to faces: the map's own
// texture of that name (the default texture when nothing is picked).
Texture* TextureWindowTexture(const Map& map);
// The middle of a 2D view, at the depth the map's other 2D views show: of
// the one used last whose line of sight crosses this one's, else the
// camera's own.
Vec3 MiddleOfTwoDView(const MapView& view);

void HideSelected(MapView& view);
void HideUnselected(MapView& view);
void ShowAll(MapView& view);
// Moves by whole steps of the grid (view/Grid.h) along the view's screen
// axes: each of right, in and up times the step, rounded to whole units
// (halfway cases to even). Redraws only when the set it walked held
// something. Selected vertices (Brushes) and selected faces (Faces) move
// through the checked moves of document/BrushCommands.h: a move that would
// leave a brush non-convex, flat or with fewer than 4 faces is refused with
// a beep and its reason in the window's status bar.
void MoveSelection(MapView& view, float right, float in, float up);
// By `angle` degrees (the keys give +-AngleStep) and by `factor`.
void RotateSelection(MapView& view, float angle);
void ScaleSelection(MapView& view, float factor);
// The texture window's pick as the map's own texture of that name; nothing,
// not even a redraw, without a solid (Brushes) or face (Faces) to texture.
void ApplyTexture(MapView& view);
// A primitive in front of the camera at the view's target, turned like the
// view. The Mapper scheme puts it unturned on the grid, in the middle of a
// 2D view (at the depth of the 2D view used last that shows it) or at the
// first place along a perspective view's line of sight where it overlaps
// nothing, and selects it.
void NewPrimitive(MapView& view, int32_t primitiveType);
// Through the editor's clipboard (GlobalClipboard). Copy also puts the
// selection on the system clipboard as .MAP text; Paste takes the system
// clipboard's text instead of the editor's copies when something else has
// put text there since the editor's last copy (or the editor has made none),
// showing the reader's message in a box, and adding nothing, when the text
// is not a map. Faces: neither.
void CopySelection(MapView& view);
// The Mapper scheme's paste lands a grid step right and down the 2D view
// used last (a Top view's axes without one), one step further for each
// paste of the same copy.
void PasteAbsolute(MapView& view);
// Centred on the view's target point.
void PasteRelative(MapView& view);
void DeleteSelection(MapView& view);
