// The map window's editing commands: hiding and showing, moving, rotating
// and scaling the selection, applying the browser's texture and creating a
// primitive. Each acts on the view of the window it was given, in that
// view's scope (solids and their vertices, entities, or faces).
#include "view/EditCommands.h"

#include <strings.h>

#include <cmath>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "geometry/ViewAxes.h"
#include "platform/Config.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureWindow.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

bool FindTarget(WindowHandle window, Map*& map, MapView*& view) {
    map = CurrentMap();
    view = map ? FindView(*map, window) : nullptr;
    return view != nullptr;
}

namespace {

// Turns one point about the view's line of sight through `c`; the coordinate
// along the line of sight is left as it is.
void RotateAbout(ViewKind kind, const Vec3& c, float cosA, float sinA, Vertex& v) {
    const float x = v.x - c.x;
    const float y = v.y - c.y;
    const float z = v.z - c.z;
    switch (kind) {
        case ViewKind::Top:
            v.x = c.x + (x * cosA + y * sinA);
            v.y = c.y + (y * cosA - x * sinA);
            break;
        case ViewKind::Front:
        case ViewKind::ThreeD:
            v.x = c.x + (x * cosA + z * sinA);
            v.z = c.z + (z * cosA - x * sinA);
            break;
        case ViewKind::Side:
            v.y = c.y + (y * cosA - z * sinA);
            v.z = c.z + (z * cosA + y * sinA);
            break;
    }
}

// The texture Apply Texture hands out for the browser's pick (the default
// texture when nothing is picked, so that no face is ever left without one).
// The browser holds thumbnails, shrunk to its cells and stored upside down
// for its blit; a face gets the map's own texture of that name instead, as
// the views and the preview show it after the map is saved and opened again.
// A name the map's textures and WADs do not hold keeps the browser's record.
Texture* TextureToApply(const Map& map) {
    TextureWindow& browser = GlobalTextureWindow();
    Texture* picked = browser.selected ? browser.selected : browser.library.FindTexture(kDefaultTextureName);
    if (!picked) return nullptr;
    TextureLibrary& textures = GlobalTextureLibrary();
    Texture* fallback = textures.FindTexture(kDefaultTextureName);
    if (strcasecmp(picked->name, kDefaultTextureName) == 0) return fallback ? fallback : picked;
    Texture* own = textures.FindTexture(picked->name);
    if (!own) own = textures.LoadWadTexture(FindMapWads(map.wadName, map.name).paths, picked->name);
    // A name the map's WADs do not give (a placeholder) keeps the browser's record.
    return own && own != fallback && !own->placeholder ? own : picked;
}

}  // namespace

void HideSelected(WindowHandle window) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    EditScope edit(*map);
    if (view->scope == Scope::Brushes) {
        for (ObjectSelectionNode* node = map->objectSelection; node; node = node->next) node->object->hidden = 1;
        map->ClearObjectSelection();
        map->ClearVertexSelection();
    } else if (view->scope == Scope::Entities) {
        for (EntitySelectionNode* node = map->entitySelection; node; node = node->next) node->entity->hidden = 1;
        map->ClearEntitySelection();
    }
    RedrawViews(*map);
}

void HideUnselected(WindowHandle window) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    EditScope edit(*map);
    if (view->scope == Scope::Brushes) {
        for (MapObject* object = map->objects; object; object = object->next) {
            if (object->selected == 0) object->hidden = 1;
        }
    } else if (view->scope == Scope::Entities) {
        for (Entity* entity = map->entities; entity; entity = entity->next) {
            if (entity->selected == 0) entity->hidden = 1;
        }
    }
    RedrawViews(*map);
}

void ShowAll(WindowHandle window) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    EditScope edit(*map);
    if (view->scope == Scope::Brushes) {
        for (MapObject* object = map->objects; object; object = object->next) object->hidden = 0;
    } else if (view->scope == Scope::Entities) {
        for (Entity* entity = map->entities; entity; entity = entity->next) entity->hidden = 0;
    }
    RedrawViews(*map);
}

void MoveSelection(WindowHandle window, float right, float in, float up) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    EditScope edit(*map);
    // Whole steps only: each product is rounded, halfway cases to even.
    const float step = GlobalConfig().BMoveStep;
    const float dRight = RoundToInteger(right * step);
    const float dIn = RoundToInteger(in * step);
    const float dUp = RoundToInteger(up * step);

    bool walked = false;
    if (view->scope == Scope::Brushes) {
        if (map->vertexSelection) {
            // Selected vertices move on their own; their solids stay put.
            const Vec3 d = WorldOffset(view->kind, dRight, dIn, dUp);
            for (VertexSelectionNode* node = map->vertexSelection; node; node = node->next) {
                node->vertex->x = node->vertex->x + d.x;
                node->vertex->y = node->vertex->y + d.y;
                node->vertex->z = node->vertex->z + d.z;
                node->object->Update();
            }
            walked = true;
        } else {
            for (ObjectSelectionNode* node = map->objectSelection; node; node = node->next) {
                node->object->MoveInView(view->kind, dRight, dIn, dUp);
            }
            walked = map->objectSelection != nullptr;
        }
    } else if (view->scope == Scope::Entities) {
        for (EntitySelectionNode* node = map->entitySelection; node; node = node->next) {
            node->entity->MoveInView(view->kind, dRight, dIn, dUp);
        }
        walked = map->entitySelection != nullptr;
    }
    if (walked) RedrawViews(*map);
}

namespace {

// Brush scope only: each selected vertex changed by `vertex` about the vertex
// selection's centre when vertices are selected, else each selected solid
// changed by `solid` about the solid selection's centre.
template <typename EachVertex, typename EachSolid>
void TransformBrushSelection(WindowHandle window, EachVertex vertex, EachSolid solid) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    EditScope edit(*map);
    if (view->scope == Scope::Brushes) {
        if (map->vertexSelection) {
            const Vec3 c = map->VertexSelectionCentre();
            for (VertexSelectionNode* node = map->vertexSelection; node; node = node->next) {
                vertex(view->kind, c, *node->vertex);
                node->object->Update();
            }
        } else {
            const Vec3 c = map->ObjectSelectionCentre();
            for (ObjectSelectionNode* node = map->objectSelection; node; node = node->next)
                solid(view->kind, c, *node->object);
        }
    }
    RedrawViews(*map);
}

}  // namespace

void RotateSelection(WindowHandle window, float angle) {
    const float a = DegToRad(angle);
    const float cosA = std::cos(a);
    const float sinA = std::sin(a);
    TransformBrushSelection(
        window, [&](ViewKind kind, const Vec3& c, Vertex& v) { RotateAbout(kind, c, cosA, sinA, v); },
        [&](ViewKind kind, const Vec3& c, MapObject& object) { object.RotateInView(kind, angle, &c); });
}

void ScaleSelection(WindowHandle window, float factor) {
    TransformBrushSelection(
        window,
        [&](ViewKind kind, const Vec3& c, Vertex& v) {
            const Vec3 f = ScaleFactors(kind, factor);
            v.x = c.x + (v.x - c.x) * f.x;
            v.y = c.y + (v.y - c.y) * f.y;
            v.z = c.z + (v.z - c.z) * f.z;
        },
        [&](ViewKind kind, const Vec3& c, MapObject& object) { object.ScaleInView(kind, factor, &c); });
}

void ApplyTexture(WindowHandle window) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    EditScope edit(*map);
    // Texture coordinates follow at each solid's next Update.
    if (view->scope == Scope::Brushes) {
        if (!map->objectSelection) return;
        Texture* texture = TextureToApply(*map);
        for (ObjectSelectionNode* node = map->objectSelection; node; node = node->next) {
            MapObject* object = node->object;
            for (int32_t i = 0; i < object->faceCount; ++i) object->faces[i].texture = texture;
        }
    } else if (view->scope == Scope::Faces) {
        if (!map->faceSelection) return;
        Texture* texture = TextureToApply(*map);
        for (FaceSelectionNode* node = map->faceSelection; node; node = node->next) node->face->texture = texture;
    }
    RedrawViews(*map);
}

void NewPrimitive(WindowHandle window, int32_t primitiveType) {
    Map* map = nullptr;
    MapView* view = nullptr;
    if (!FindTarget(window, map, view)) return;
    EditScope edit(*map);
    if (primitiveType != kPrimitiveCube && primitiveType != kPrimitiveStraightRun) return;
    auto* object = new MapObject(primitiveType);
    map->AddObject(object);
    // Placed in front of the camera, turned like the view.
    object->Orient(view->cosPitch, view->sinPitch, view->cosYaw, view->sinYaw, view->cosRoll, view->sinRoll);
    object->Move(view->target.x, view->target.y, view->target.z);
    RedrawViews(*map);
}
