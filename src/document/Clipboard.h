// Copy and paste: the clipboard holds deep copies of solids and entities
// that belong to no map, so it outlives every map and its contents can be
// pasted any number of times.
#pragma once

#include <cstdint>

#include "document/Scope.h"
#include "geometry/VectorMath.h"

class Map;
class MapObject;
class Entity;

struct Clipboard {
    Clipboard() = default;
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    void ClearObjects();
    void ClearEntities();
    void Clear();

    // New copies are linked at the head.
    MapObject* objects = nullptr;
    int32_t objectCount = 0;
    Entity* entities = nullptr;
    int32_t entityCount = 0;
};

// The editor's clipboard: one for the process, kept across New, Open,
// Import and Close, and never freed.
Clipboard& GlobalClipboard();
// Empties the editor's clipboard.
void ClearClipboard();

// Brushes: the clipboard's solids become copies of the selected solids;
// Entities: its entities become copies of the selected entities (pairs and
// placement, never brushes); Faces: nothing. The other scope's copies stay.
// Not an edit of the map: no undo step.
void CopySelection(const Map& map, Scope scope, Clipboard& clipboard);
// Adds a copy of everything the clipboard holds for the scope, where the
// originals were when they were copied, and makes exactly the copies the
// scope's selection (Brushes also empties the vertex selection). Pasted
// solids belong to no entity. One undo step.
void PasteAbsolute(Map& map, Scope scope, const Clipboard& clipboard);
// The same with the copies moved rigidly so that their mean centre (solids)
// or mean origin (entities) lands on `target`.
void PasteRelative(Map& map, Scope scope, const Clipboard& clipboard, const Vec3& target);
// Paste Absolute with the copies moved by `offset` (world units), as one
// undo step.
void PasteOffset(Map& map, Scope scope, const Clipboard& clipboard, const Vec3& offset);
