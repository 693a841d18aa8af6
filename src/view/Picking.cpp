// Picking and rectangle selection: finds the object, entity, face or vertex
// whose marker point lies under a point of a view's window, and toggles every
// marker point inside a rectangle. Only marker points are tested, never polygons.
#include <algorithm>
#include <vector>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/Selection.h"
#include "geometry/MapObject.h"
#include "view/MapView.h"

namespace {

// A candidate is under the point when it lies within this many pixels of it
// in x and in y, both ends included.
constexpr float kPickTolerance = 2.0f;
// A rectangle narrower and lower than this is a click, not a selection.
constexpr int32_t kRectangleThreshold = 4;

bool LineMode(const MapView* view) { return !FillsFaces(view->renderMode); }

// The records of the last frame are reused only when that frame was drawn by
// this view and drew the point in question: object centres and entity origins
// are projected by line modes only (in their own scopes), face centres in the
// Faces scope. Any other record is projected again here.
// Frames skip an object without vertices altogether, markers included.
bool Drawable(const MapObject* object) { return object->vertexCount > 0 && object->vertices && object->projected; }
bool ObjectCentreCached(const MapObject* object, const MapView* view) {
    return object->lastView == view && view->scope == Scope::Brushes && LineMode(view) && Drawable(object);
}
bool FaceCentresCached(const MapObject* object, const MapView* view) {
    return object->lastView == view && view->scope == Scope::Faces && Drawable(object);
}
bool VerticesCached(const MapObject* object, const MapView* view) { return object->lastView == view; }
bool OriginCached(const Entity* entity, const MapView* view) {
    return entity->lastView == view && view->scope == Scope::Entities && LineMode(view);
}

// Projecting into an object's or entity's records for a view other than the
// one it remembers leaves records of two views side by side; it then
// remembers no view, so that no later pick takes them for one frame's.
void ForgetView(MapObject* object, const MapView* view) {
    if (object->lastView != view) object->lastView = nullptr;
}
void ForgetView(Entity* entity, const MapView* view) {
    if (entity->lastView != view) entity->lastView = nullptr;
}

const ProjectedVertex& ObjectCentre(MapObject* object, const MapView* view) {
    if (!ObjectCentreCached(object, view)) {
        ViewTransform(view, object->centre, object->centreProjected);
        ForgetView(object, view);
    }
    return object->centreProjected;
}

const ProjectedVertex& EntityOrigin(Entity* entity, const MapView* view) {
    if (!OriginCached(entity, view)) {
        ViewTransform(view, entity->origin, entity->projected);
        ForgetView(entity, view);
    }
    return entity->projected;
}

bool UnderPoint(const ProjectedVertex& record, platform::Point point) {
    if (record.outcode != 0) return false;
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    return record.screenX >= px - kPickTolerance && record.screenX <= px + kPickTolerance &&
           record.screenY >= py - kPickTolerance && record.screenY <= py + kPickTolerance;
}

struct PixelRect {
    int32_t left, top, right, bottom;
};

// Orders the corners; false for a rectangle below the threshold in both directions.
bool MakeRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, PixelRect& rect) {
    rect.left = std::min(x1, x2);
    rect.right = std::max(x1, x2);
    rect.top = std::min(y1, y2);
    rect.bottom = std::max(y1, y2);
    // 64-bit differences: corners far apart must not wrap around.
    const int64_t width = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t height = static_cast<int64_t>(rect.bottom) - rect.top;
    return !(width < kRectangleThreshold && height < kRectangleThreshold);
}

bool Inside(const ProjectedVertex& record, const PixelRect& rect) {
    return record.outcode == 0 && static_cast<float>(rect.left) <= record.screenX &&
           record.screenX <= static_cast<float>(rect.right) && static_cast<float>(rect.top) <= record.screenY &&
           record.screenY <= static_cast<float>(rect.bottom);
}

// Calls visit(face, record) for every face centre candidate, in
// object list order and face order.
template <typename Visit>
void ForEachFaceCentre(MapView* view, Visit visit) {
    for (MapObject* object = view->map->objects; object; object = object->next) {
        if (object->hidden) continue;
        const bool cached = FaceCentresCached(object, view);
        bool stop = false;
        for (int32_t i = 0; i < object->faceCount && !stop; ++i) {
            Face& face = object->faces[i];
            if (!cached) ViewTransform(view, face.centre, face.centreProjected);
            stop = visit(face, face.centreProjected);
        }
        if (!cached) ForgetView(object, view);
        if (stop) return;
    }
}

// Calls visit(object, index) for every vertex candidate: the vertices of the
// selected objects that are selected and not hidden, with their records fresh.
template <typename Visit>
void ForEachSelectedObjectVertex(MapView* view, Visit visit) {
    for (ObjectSelectionNode* node = view->map->objectSelection; node; node = node->next) {
        MapObject* object = node->object;
        if (!object || !object->selected || object->hidden || !object->vertices || !object->projected) continue;
        const bool cached = VerticesCached(object, view);
        bool stop = false;
        for (int32_t i = 0; i < object->vertexCount && !stop; ++i) {
            if (!cached) ViewTransform(view, object->vertices[i], object->projected[i]);
            stop = visit(object, i);
        }
        if (!cached) ForgetView(object, view);
        if (stop) return;
    }
}

}  // namespace

MapObject* pickObject(MapView* view, platform::Point point) {
    if (!view || !view->map) return nullptr;
    for (MapObject* object = view->map->objects; object; object = object->next) {
        if (object->hidden) continue;
        if (UnderPoint(ObjectCentre(object, view), point)) return object;
    }
    return nullptr;
}

Entity* pickEntity(MapView* view, platform::Point point) {
    if (!view || !view->map) return nullptr;
    for (Entity* entity = view->map->entities; entity; entity = entity->next) {
        if (!entity->IsPoint()) continue;
        if (UnderPoint(EntityOrigin(entity, view), point)) return entity;
    }
    return nullptr;
}

Face* pickFace(MapView* view, platform::Point point) {
    if (!view || !view->map) return nullptr;
    Face* found = nullptr;
    ForEachFaceCentre(view, [&](Face& face, const ProjectedVertex& record) {
        if (!UnderPoint(record, point)) return false;
        found = &face;
        return true;
    });
    return found;
}

VertexPick pickVertex(MapView* view, platform::Point point) {
    VertexPick pick;
    if (!view || !view->map) return pick;
    ForEachSelectedObjectVertex(view, [&](MapObject* object, int32_t i) {
        if (!UnderPoint(object->projected[i], point)) return false;
        pick.vertex = &object->vertices[i];
        pick.projected = &object->projected[i];
        pick.object = object;
        return true;
    });
    return pick;
}

void selectObjectsInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PixelRect rect;
    if (!view || !view->map || !MakeRect(x1, y1, x2, y2, rect)) return;
    std::vector<MapObject*> inside;
    for (MapObject* object = view->map->objects; object; object = object->next)
        if (!object->hidden && Inside(ObjectCentre(object, view), rect)) inside.push_back(object);
    ToggleObjectsInBand(*view->map, inside);
}

void selectFacesInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PixelRect rect;
    if (!view || !view->map || !MakeRect(x1, y1, x2, y2, rect)) return;
    std::vector<Face*> inside;
    ForEachFaceCentre(view, [&](Face& face, const ProjectedVertex& record) {
        if (Inside(record, rect)) inside.push_back(&face);
        return false;
    });
    ToggleFacesInBand(*view->map, inside);
}

void selectEntitiesInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PixelRect rect;
    if (!view || !view->map || !MakeRect(x1, y1, x2, y2, rect)) return;
    std::vector<Entity*> inside;
    for (Entity* entity = view->map->entities; entity; entity = entity->next)
        if (entity->IsPoint() && Inside(EntityOrigin(entity, view), rect)) inside.push_back(entity);
    ToggleEntitiesInBand(*view->map, inside);
}

void selectVerticesInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PixelRect rect;
    if (!view || !view->map || !MakeRect(x1, y1, x2, y2, rect)) return;
    std::vector<VertexInBand> inside;
    ForEachSelectedObjectVertex(view, [&](MapObject* object, int32_t i) {
        if (Inside(object->projected[i], rect)) inside.push_back({&object->vertices[i], object, object->projected[i]});
        return false;
    });
    ToggleVerticesInBand(*view->map, inside);
}
