// The map window's editing commands and the process-wide clipboard.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

class Map;
class MapObject;
class MapView;
class Entity;

using platform::WindowHandle;

// The current map and the view of `window` in it: what every command acts on.
// False when either is missing, and the command then does nothing.
bool FindTarget(WindowHandle window, Map*& map, MapView*& view);

void HideSelected(WindowHandle window);
void HideUnselected(WindowHandle window);
void ShowAll(WindowHandle window);
void MoveSelection(WindowHandle window, float right, float in, float up);
void RotateSelection(WindowHandle window, float angle);
void ScaleSelection(WindowHandle window, float factor);
void ApplyTexture(WindowHandle window);
void NewPrimitive(WindowHandle window, int32_t primitiveType);
void CopySelection(WindowHandle window);
void PasteAbsolute(WindowHandle window);
void PasteRelative(WindowHandle window);
void DeleteSelection(WindowHandle window);

struct Clipboard {
    MapObject* objects = nullptr;
    int32_t objectCount = 0;
    Entity* entities = nullptr;
    int32_t entityCount = 0;
};
Clipboard& GlobalClipboard();
void ClearClipboard();
