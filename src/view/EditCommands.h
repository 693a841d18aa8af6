// The map window's editing commands: each turns what the window knows (its
// view's kind, scope and camera, the settings' BMoveStep, the texture
// window's pick) into the arguments of the document's command
// (document/EditCommands.h, document/Clipboard.h), calls it on the view's
// map and redraws the map's views.
#pragma once

#include <cstdint>

#include "document/Clipboard.h"
#include "document/EditCommands.h"

class MapView;

void HideSelected(MapView& view);
void HideUnselected(MapView& view);
void ShowAll(MapView& view);
// Moves by whole steps of BMoveStep along the view's screen axes: each of
// right, in and up times the step, rounded to whole units (halfway cases to
// even). Redraws only when the set it walked held something.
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
// Through the editor's clipboard (GlobalClipboard).
void CopySelection(MapView& view);
// The Mapper scheme's paste lands a grid step right and down the 2D view
// used last (a Top view's axes without one), one step further for each
// paste of the same copy.
void PasteAbsolute(MapView& view);
// Centred on the view's target point.
void PasteRelative(MapView& view);
void DeleteSelection(MapView& view);
