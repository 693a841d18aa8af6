// Copy and paste through a clipboard of deep copies. Paste puts copies of the
// clipboard's items into the map and leaves the clipboard as it was.
#include "document/Clipboard.h"

#include "document/EditCommands.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/SolidChanges.h"
#include "geometry/MapObject.h"
#include "platform/IntrusiveList.h"

namespace {

Vec3 ClipboardObjectCentre(const Clipboard& clipboard) {
    return MeanPoint(clipboard.objects, [](const MapObject& object) -> const Vertex& { return object.centre; });
}

Vec3 ClipboardEntityCentre(const Clipboard& clipboard) {
    return MeanPoint(clipboard.entities, [](const Entity& entity) -> const Vec3& { return entity.origin; });
}

void Paste(Map& map, Scope scope, const Clipboard& clipboard, const Vec3* target) {
    EditScope edit(map);
    if (scope == Scope::Brushes) {
        map.ClearVertexSelection();
        map.ClearObjectSelection();
        const Vec3 c = ClipboardObjectCentre(clipboard);
        for (const MapObject* source = clipboard.objects; source; source = source->next) {
            auto* copy = new MapObject(*source);
            if (target) {
                // The whole group moves rigidly so that its centre lands on the target.
                const SolidMotion motion = TranslationMotion({target->x - c.x, target->y - c.y, target->z - c.z});
                TransformSolid(*copy, motion, [&](MapObject& object) {
                    object.Move(-c.x, -c.y, -c.z);
                    object.Move(target->x, target->y, target->z);
                });
            }
            map.AddObject(copy);
            map.SelectObject(copy);
        }
    } else if (scope == Scope::Entities) {
        map.ClearEntitySelection();
        const Vec3 c = ClipboardEntityCentre(clipboard);
        for (const Entity* source = clipboard.entities; source; source = source->next) {
            auto* copy = new Entity(*source);
            copy->map = &map;
            if (target) {
                copy->Translate(-c.x, -c.y, -c.z);
                copy->Translate(target->x, target->y, target->z);
                copy->UpdateOriginValue();
            }
            map.AddEntity(copy);
            map.SelectEntity(copy);
        }
    }
}

}  // namespace

Clipboard::~Clipboard() { Clear(); }

void Clipboard::ClearObjects() {
    DeleteList(objects);
    objectCount = 0;
}

void Clipboard::ClearEntities() {
    DeleteList(entities);
    entityCount = 0;
}

void Clipboard::Clear() {
    ClearObjects();
    ClearEntities();
}

Clipboard& GlobalClipboard() {
    // Reachable to the end, never destroyed: the editor's copies outlive every map.
    static auto* clipboard = new Clipboard;
    return *clipboard;
}

void ClearClipboard() { GlobalClipboard().Clear(); }

void CopySelection(const Map& map, Scope scope, Clipboard& clipboard) {
    // Copying in one scope leaves the other scope's copies alone.
    if (scope == Scope::Brushes) {
        clipboard.ClearObjects();
        for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next) {
            LinkAtHead(clipboard.objects, new MapObject(*node->object));
            ++clipboard.objectCount;
        }
    } else if (scope == Scope::Entities) {
        clipboard.ClearEntities();
        for (const EntitySelectionNode* node = map.entitySelection; node; node = node->next) {
            LinkAtHead(clipboard.entities, new Entity(*node->entity));
            ++clipboard.entityCount;
        }
    }
}

void PasteAbsolute(Map& map, Scope scope, const Clipboard& clipboard) { Paste(map, scope, clipboard, nullptr); }

void PasteRelative(Map& map, Scope scope, const Clipboard& clipboard, const Vec3& target) {
    Paste(map, scope, clipboard, &target);
}

void PasteOffset(Map& map, Scope scope, const Clipboard& clipboard, const Vec3& offset) {
    EditScope edit(map);
    Paste(map, scope, clipboard, nullptr);
    // The copies are the selection now.
    MoveSelection(map, scope, offset);
}
