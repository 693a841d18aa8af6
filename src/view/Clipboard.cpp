// Copy, paste and delete through the process-wide clipboard. The clipboard
// owns deep copies of solids and entities that belong to no map, so it
// outlives every map and its contents can be pasted any number of times.
#include "view/EditCommands.h"

#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "platform/IntrusiveList.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace {

// The count is reset together with the list because CopySelection counts up from the value it
// finds.
void DestroyClipboardObjects(Clipboard& clipboard) {
    DeleteList(clipboard.objects);
    clipboard.objectCount = 0;
}

void DestroyClipboardEntities(Clipboard& clipboard) {
    DeleteList(clipboard.entities);
    clipboard.entityCount = 0;
}

// Each solid contributes only its centre, whatever its size.
Vec3 ClipboardObjectCentre(const Clipboard& clipboard) {
    return MeanPoint(clipboard.objects, [](const MapObject& object) -> const Vertex& { return object.centre; });
}

Vec3 ClipboardEntityCentre(const Clipboard& clipboard) {
    return MeanPoint(clipboard.entities, [](const Entity& entity) -> const Vec3& { return entity.origin; });
}

// Adds fresh copies of the clipboard's solids or entities, as the view's scope decides, and makes
// them the selection; in another scope nothing is added. The clipboard's own items are only read,
// so the same contents can be pasted again.
void Paste(WindowHandle window, bool relative) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    EditScope edit(*map);
    Clipboard& clipboard = GlobalClipboard();
    const Vec3 target = view->target;
    if (view->scope == Scope::Brushes) {
        map->ClearVertexSelection();
        map->ClearObjectSelection();
        // Taken once from the clipboard's items, so every copy gets the same shift. With c.x = 100
        // and target.x = 40, a solid centred at 130 goes to 30 and then 70, still 30 from the
        // group's centre.
        const Vec3 c = ClipboardObjectCentre(clipboard);
        for (const MapObject* source = clipboard.objects; source; source = source->next) {
            auto* copy = new MapObject(*source);
            if (relative) {
                // The whole group moves rigidly so that its centre lands on the target.
                copy->Move(-c.x, -c.y, -c.z);
                copy->Move(target.x, target.y, target.z);
            }
            map->AddObject(copy);
            map->SelectObject(copy);
        }
    } else if (view->scope == Scope::Entities) {
        map->ClearEntitySelection();
        const Vec3 c = ClipboardEntityCentre(clipboard);
        for (const Entity* source = clipboard.entities; source; source = source->next) {
            auto* copy = new Entity(*source);
            // The clipboard's entities belong to no map, so the copy is tied to the receiving one
            // before it is moved and added.
            copy->map = map;
            if (relative) {
                copy->Translate(-c.x, -c.y, -c.z);
                copy->Translate(target.x, target.y, target.z);
            }
            map->AddEntity(copy);
            map->SelectEntity(copy);
        }
    }
    RedrawViews(*map);
}

}  // namespace

Clipboard& GlobalClipboard() {
    static Clipboard clipboard;
    return clipboard;
}

void ClearClipboard() {
    Clipboard& clipboard = GlobalClipboard();
    DestroyClipboardObjects(clipboard);
    DestroyClipboardEntities(clipboard);
}

// Replaces the clipboard's items of the view's scope with copies of the selection; an empty
// selection therefore empties that half. The map's items are only read, so no EditScope is opened
// here.
void CopySelection(WindowHandle window) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    Clipboard& clipboard = GlobalClipboard();
    // Copying in one scope leaves the other scope's copies alone.
    if (view->scope == Scope::Brushes) {
        DestroyClipboardObjects(clipboard);
        for (ObjectSelectionNode* node = map->objectSelection; node; node = node->next) {
            // Linking at the head reverses the order: a selection walked as A, B, C is stored, and
            // later pasted, as C, B, A.
            LinkAtHead(clipboard.objects, new MapObject(*node->object));
            ++clipboard.objectCount;
        }
    } else if (view->scope == Scope::Entities) {
        DestroyClipboardEntities(clipboard);
        for (EntitySelectionNode* node = map->entitySelection; node; node = node->next) {
            LinkAtHead(clipboard.entities, new Entity(*node->entity));
            ++clipboard.entityCount;
        }
    }
    RedrawViews(*map);
}

// The copies keep the coordinates they were copied with.
void PasteAbsolute(WindowHandle window) { Paste(window, false); }

void PasteRelative(WindowHandle window) { Paste(window, true); }

void DeleteSelection(WindowHandle window) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    EditScope edit(*map);
    // Each item leaves its selection set before it is destroyed, so that no
    // set ever refers to a freed item.
    if (view->scope == Scope::Brushes) {
        // Vertex and face selection nodes point into solids, so both sets are emptied before any
        // solid is destroyed.
        map->ClearVertexSelection();
        map->ClearFaceSelection();
        // The head is read afresh on each pass instead of following next, since deselecting takes
        // the node out of the list. The loop ends only because DeselectObject removes it.
        while (ObjectSelectionNode* node = map->objectSelection) {
            // Fetched before deselecting, after which the node must not be used.
            MapObject* object = node->object;
            map->DeselectObject(object);
            map->DeleteObject(object);
        }
        map->ClearObjectSelection();
    } else if (view->scope == Scope::Entities) {
        while (EntitySelectionNode* node = map->entitySelection) {
            Entity* entity = node->entity;
            map->DeselectEntity(entity);
            map->DeleteEntity(entity);
        }
        map->ClearEntitySelection();
    }
    RedrawViews(*map);
}
