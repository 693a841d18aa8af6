// Picking and rectangle selection: finds the object, entity, face or vertex
// whose marker point lies under a point of a view's window, and toggles every
// marker point inside a rectangle. Marker points are tested, never polygons,
// except that a point entity drawn as its class's box is also picked by a
// click inside the box.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "document/Entity.h"
#include "document/EntityBox.h"
#include "document/Map.h"
#include "document/Selection.h"
#include "geometry/MapObject.h"
#include "view/EntityBoxes.h"
#include "view/MapView.h"
#include "view/RenderModes.h"

namespace {

// A candidate is under the point when it lies within this many pixels of it
// in x and in y, both ends included.
constexpr float kPickTolerance = 2.0f;
// A rectangle narrower and lower than this is a click, not a selection.
constexpr int32_t kRectangleThreshold = 4;

// The records of the view's latest frame are reused where that frame drew
// the point in question (FrameRecords.h): object centres and entity origins
// in the line modes of their own scopes, face centres in the Faces scope,
// the vertices of every solid it drew. Any other point is projected here,
// into a record of the pick's own; the frame's records are never changed.

// The frame's records of the solid at `position`, when they may be used.
const FrameRecords::Solid* FrameSolid(const MapView* view, bool stand, int32_t position, const MapObject* object) {
    return stand ? view->records.slotOf(position, object) : nullptr;
}

// The frame's record of the point, or the point projected into `own`.
const ProjectedVertex& ObjectCentre(const MapView* view, bool stand, int32_t position, const MapObject* object,
                                    ProjectedVertex& own) {
    const FrameRecords::Solid* solid = FrameSolid(view, stand, position, object);
    if (solid && solid->hasCentre) return solid->centre;
    ViewTransform(view, object->centre, own);
    return own;
}

const ProjectedVertex& EntityOrigin(const MapView* view, bool stand, int32_t position, const Entity* entity,
                                    ProjectedVertex& own) {
    const FrameRecords::EntityOrigin* frame = stand ? view->records.slotOf(position, entity) : nullptr;
    if (frame && frame->hasOrigin) return frame->origin;
    ViewTransform(view, entity->origin, own);
    return own;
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

// Calls visit(object, record) for every object centre candidate, in list order.
template <typename Visit>
void ForEachObjectCentre(MapView* view, Visit visit) {
    const bool stand = view->records.solidsStand();
    int32_t position = 0;
    ProjectedVertex own;
    for (MapObject* object = view->map->objects; object; object = object->next, ++position) {
        if (object->hidden) continue;
        if (visit(object, ObjectCentre(view, stand, position, object, own))) return;
    }
}

// Calls visit(entity, record) for every point entity, in list order.
template <typename Visit>
void ForEachEntityOrigin(MapView* view, Visit visit) {
    const bool stand = view->records.entitiesStand();
    int32_t position = 0;
    ProjectedVertex own;
    for (Entity* entity = view->map->entities; entity; entity = entity->next, ++position) {
        if (!entity->IsPoint()) continue;
        if (visit(entity, EntityOrigin(view, stand, position, entity, own))) return;
    }
}

// Calls visit(face, record) for every face centre candidate, in object list
// order and face order.
template <typename Visit>
void ForEachFaceCentre(MapView* view, Visit visit) {
    const bool stand = view->records.solidsStand();
    int32_t position = 0;
    for (MapObject* object = view->map->objects; object; object = object->next, ++position) {
        if (object->hidden) continue;
        const FrameRecords::Solid* solid = FrameSolid(view, stand, position, object);
        const ProjectedVertex* frame =
            solid && solid->faceCount == object->faceCount ? view->records.faceCentreRecords(*solid) : nullptr;
        ProjectedVertex own;
        for (int32_t i = 0; i < object->faceCount; ++i) {
            Face& face = object->faces[i];
            if (!frame) ViewTransform(view, face.centre, own);
            if (visit(face, frame ? frame[i] : own)) return;
        }
    }
}

// Calls visit(object, index, record) for every vertex candidate: the
// vertices of the selected objects that are selected and not hidden, in
// selection order. The frame's records are found by each solid's place in
// the list, taken in one walk of it.
template <typename Visit>
void ForEachSelectedObjectVertex(MapView* view, Visit visit) {
    const bool stand = view->records.solidsStand();
    std::unordered_map<const MapObject*, int32_t> positions;
    int32_t position = 0;
    for (const MapObject* object = view->map->objects; stand && object; object = object->next, ++position)
        if (object->selected) positions.emplace(object, position);
    for (ObjectSelectionNode* node = view->map->objectSelection; node; node = node->next) {
        MapObject* object = node->object;
        if (!object || !object->selected || object->hidden || !object->vertices) continue;
        const auto found = positions.find(object);
        const FrameRecords::Solid* solid =
            found != positions.end() ? FrameSolid(view, stand, found->second, object) : nullptr;
        const ProjectedVertex* frame =
            solid && solid->vertexCount == object->vertexCount ? view->records.vertexRecords(*solid) : nullptr;
        ProjectedVertex own;
        for (int32_t i = 0; i < object->vertexCount; ++i) {
            if (!frame) ViewTransform(view, object->vertices[i], own);
            if (visit(object, i, frame ? frame[i] : own)) return;
        }
    }
}

}  // namespace

MapObject* pickObject(MapView* view, platform::Point point) {
    if (!view || !view->map) return nullptr;
    MapObject* found = nullptr;
    ForEachObjectCentre(view, [&](MapObject* object, const ProjectedVertex& record) {
        if (!UnderPoint(record, point)) return false;
        found = object;
        return true;
    });
    return found;
}

Entity* pickEntity(MapView* view, platform::Point point) {
    if (!view || !view->map) return nullptr;
    Entity* found = nullptr;
    ForEachEntityOrigin(view, [&](Entity* entity, const ProjectedVertex& record) {
        if (!UnderPoint(record, point)) return false;
        found = entity;
        return true;
    });
    if (found || FillsFaces(view->renderMode)) return found;
    // No marker under the point: the smallest box drawn around it (a light
    // inside a monster's box is still picked by its own), the first in the
    // list of equal ones.
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    float foundArea = 0.0f;
    for (Entity* entity = view->map->entities; entity; entity = entity->next) {
        Vec3 low, high;
        if (!entity->IsPoint() || !EntityPickBox(*entity, low, high)) continue;
        BoxCorners corners;
        ProjectBoxCorners(view, low, high, corners);
        ScreenRect rect;
        if (!BoxScreenRect(view, corners, rect)) continue;
        if (px < rect.left - kPickTolerance || px > rect.right + kPickTolerance || py < rect.top - kPickTolerance ||
            py > rect.bottom + kPickTolerance)
            continue;
        if (found && !(rect.Area() < foundArea)) continue;
        found = entity;
        foundArea = rect.Area();
    }
    return found;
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
    ForEachSelectedObjectVertex(view, [&](MapObject* object, int32_t i, const ProjectedVertex& record) {
        if (!UnderPoint(record, point)) return false;
        pick.vertex = &object->vertices[i];
        pick.projected = record;
        pick.object = object;
        return true;
    });
    return pick;
}

void selectObjectsInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PixelRect rect;
    if (!view || !view->map || !MakeRect(x1, y1, x2, y2, rect)) return;
    std::vector<MapObject*> inside;
    ForEachObjectCentre(view, [&](MapObject* object, const ProjectedVertex& record) {
        if (Inside(record, rect)) inside.push_back(object);
        return false;
    });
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
    ForEachEntityOrigin(view, [&](Entity* entity, const ProjectedVertex& record) {
        if (Inside(record, rect)) inside.push_back(entity);
        return false;
    });
    ToggleEntitiesInBand(*view->map, inside);
}

void selectVerticesInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PixelRect rect;
    if (!view || !view->map || !MakeRect(x1, y1, x2, y2, rect)) return;
    std::vector<VertexInBand> inside;
    ForEachSelectedObjectVertex(view, [&](MapObject* object, int32_t i, const ProjectedVertex& record) {
        if (Inside(record, rect)) inside.push_back({&object->vertices[i], object});
        return false;
    });
    ToggleVerticesInBand(*view->map, inside);
}
