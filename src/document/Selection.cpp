// Selection changes: toggles, rubber bands and the selections of scripts.
#include "document/Selection.h"

#include <strings.h>

#include <algorithm>

#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"

namespace {

bool IsWorldClass(const char* className) { return strcasecmp(className, "worldspawn") == 0; }

bool Inside(const Vec3& low, const Vec3& high, float x, float y, float z) {
    return low.x <= x && x <= high.x && low.y <= y && y <= high.y && low.z <= z && z <= high.z;
}

bool SolidInside(const MapObject& object, const Vec3& low, const Vec3& high) {
    if (object.vertexCount <= 0 || !object.vertices) return false;
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex& v = object.vertices[i];
        if (!Inside(low, high, v.x, v.y, v.z)) return false;
    }
    return true;
}

// Empties the selection, then selects every solid that is shown and that
// `takeSolid` accepts, and every point entity (shown) that `takeEntity` accepts.
template <typename TakeSolid, typename TakeEntity>
int32_t SelectWhere(Map& map, TakeSolid takeSolid, TakeEntity takeEntity) {
    ClearSelection(map);
    int32_t selected = 0;
    for (MapObject* object = map.objects; object; object = object->next) {
        if (object->hidden || !takeSolid(*object)) continue;
        map.SelectObject(object);
        ++selected;
    }
    for (Entity* entity = map.entities; entity; entity = entity->next) {
        if (!entity->IsPoint() || !takeEntity(*entity)) continue;
        map.SelectEntity(entity);
        ++selected;
    }
    return selected;
}

}  // namespace

void ToggleObject(Map& map, MapObject* object) {
    if (object->selected) map.DeselectObject(object);
    else map.SelectObject(object);
}

void ToggleVertex(Map& map, Vertex* vertex, MapObject* owner) {
    if (vertex->selected) map.DeselectVertex(vertex);
    else map.SelectVertex(vertex, owner);
}

void ToggleEntity(Map& map, Entity* entity) {
    if (entity->selected) map.DeselectEntity(entity);
    else map.SelectEntity(entity);
}

void ToggleFace(Map& map, Face* face) {
    if (face->selected) map.DeselectFace(face);
    else map.SelectFace(face);
}

void ToggleObjectsInBand(Map& map, const std::vector<MapObject*>& objects) {
    for (MapObject* object : objects) ToggleObject(map, object);
    if (objects.empty()) {
        map.ClearObjectSelection();
        map.ClearVertexSelection();
    }
}

void ToggleVerticesInBand(Map& map, const std::vector<VertexInBand>& vertices) {
    for (const VertexInBand& found : vertices) ToggleVertex(map, found.vertex, found.owner);
    if (vertices.empty()) map.ClearVertexSelection();
}

void ToggleEntitiesInBand(Map& map, const std::vector<Entity*>& entities) {
    for (Entity* entity : entities) ToggleEntity(map, entity);
    if (entities.empty()) map.ClearEntitySelection();
}

void ToggleFacesInBand(Map& map, const std::vector<Face*>& faces) {
    for (Face* face : faces) ToggleFace(map, face);
    if (faces.empty()) map.ClearFaceSelection();
}

void ClearSelection(Map& map) {
    map.ClearObjectSelection();
    map.ClearVertexSelection();
    map.ClearEntitySelection();
    map.ClearFaceSelection();
}

void SelectOnly(Map& map, MapObject* object) {
    ClearSelection(map);
    if (object) map.SelectObject(object);
}

void SelectOnly(Map& map, Face* face) {
    ClearSelection(map);
    if (face) map.SelectFace(face);
}

void SelectOnly(Map& map, Entity* entity) {
    ClearSelection(map);
    if (entity) map.SelectEntity(entity);
}

int32_t SelectionSize(const Map& map) {
    int32_t count = 0;
    for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next) ++count;
    for (const VertexSelectionNode* node = map.vertexSelection; node; node = node->next) ++count;
    for (const EntitySelectionNode* node = map.entitySelection; node; node = node->next) ++count;
    for (const FaceSelectionNode* node = map.faceSelection; node; node = node->next) ++count;
    return count;
}

int32_t SelectAll(Map& map) {
    return SelectWhere(
        map, [](const MapObject&) { return true; }, [](const Entity&) { return true; });
}

int32_t SelectEntitiesOfClass(Map& map, const char* className) {
    return SelectWhere(
        map, [](const MapObject&) { return false; },
        [&](const Entity& entity) { return strcasecmp(entity.classname, className) == 0; });
}

int32_t SelectBrushesOf(Map& map, const char* className) {
    const bool world = IsWorldClass(className);
    return SelectWhere(
        map,
        [&](const MapObject& object) {
            return object.entity ? strcasecmp(object.entity->classname, className) == 0 : world;
        },
        [](const Entity&) { return false; });
}

int32_t SelectInBox(Map& map, const Vec3& corner1, const Vec3& corner2) {
    const Vec3 low{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y), std::min(corner1.z, corner2.z)};
    const Vec3 high{std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y), std::max(corner1.z, corner2.z)};
    return SelectWhere(
        map, [&](const MapObject& object) { return SolidInside(object, low, high); },
        [&](const Entity& entity) { return Inside(low, high, entity.origin.x, entity.origin.y, entity.origin.z); });
}
