// The map document: its lists of solids and entities (newest first, with
// counts), the four selection sets kept in step with the items' selected
// flags, the selection centres and the statistics.
#include "document/Map.h"

#include "document/Entity.h"
#include "geometry/BSP.h"
#include "geometry/MapObject.h"

Map::Map(const char* mapName) { CopyString(name, mapName, kMapNameSize); }

Map::~Map() {
    ClearEntitySelection();
    ClearObjectSelection();
    ClearVertexSelection();
    ClearFaceSelection();
    if (closeViews) closeViews(*this);
    DeleteAllEntities();
    if (bspTree) {
        DeleteBSPTree(bspTree);
        bspTree = nullptr;
    }
    DeleteAllObjects();
}

// ---- objects and entities ------------------------------------------------

void Map::AddObject(MapObject* object) {
    object->map = this;
    for (int32_t i = 0; i < object->vertexCount; ++i) object->vertices[i].selected = 0;
    object->prev = nullptr;
    object->next = objects;
    if (objects) objects->prev = object;
    objects = object;
    ++objectCount;
}

void Map::DeleteObject(MapObject* object) {
    if (object->entity) object->entity->RemoveBrush(object);
    if (object->prev) object->prev->next = object->next;
    else if (objects == object) objects = object->next;
    if (object->next) object->next->prev = object->prev;
    delete object;
    --objectCount;
}

void Map::DeleteAllObjects() {
    MapObject* object = objects;
    while (object) {
        MapObject* next = object->next;
        delete object;
        object = next;
    }
    objects = nullptr;
    objectCount = 0;
}

void Map::AddEntity(Entity* entity) {
    entity->prev = nullptr;
    entity->next = entities;
    if (entities) entities->prev = entity;
    entities = entity;
    ++entityCount;
}

void Map::DeleteEntity(Entity* entity) {
    if (entity->prev) entity->prev->next = entity->next;
    else if (entities == entity) entities = entity->next;
    if (entity->next) entity->next->prev = entity->prev;
    // Its solids stay in the map as world solids.
    for (BrushNode* node = entity->brushes; node; node = node->next) {
        if (node->object) node->object->entity = nullptr;
    }
    entity->ClearBrushes();
    delete entity;
    --entityCount;
}

void Map::DeleteAllEntities() {
    Entity* entity = entities;
    while (entity) {
        Entity* next = entity->next;
        entity->ClearBrushes();
        delete entity;
        entity = next;
    }
    entities = nullptr;
    entityCount = 0;
}

Entity* Map::FindEntityById(int32_t identifier) const {
    for (Entity* entity = entities; entity; entity = entity->next) {
        if (entity->identifier == identifier) return entity;
    }
    return nullptr;
}

// ---- selection sets ------------------------------------------------------
// Every set links new nodes at its head; deselecting an item that is not in
// its set changes nothing.

namespace {

template <typename Node>
void LinkAtHead(Node*& head, Node* node) {
    node->prev = nullptr;
    node->next = head;
    if (head) head->prev = node;
    head = node;
}

template <typename Node>
void Unlink(Node*& head, Node* node) {
    if (node->prev) node->prev->next = node->next;
    else head = node->next;
    if (node->next) node->next->prev = node->prev;
}

}  // namespace

void Map::SelectObject(MapObject* object) {
    auto* node = new ObjectSelectionNode;
    node->object = object;
    LinkAtHead(objectSelection, node);
    ++objectSelectionCount;
    object->selected = 1;
    object->colour = 1;  // the selection's own drawing colour
}

void Map::DeselectObject(MapObject* object) {
    for (ObjectSelectionNode* node = objectSelection; node; node = node->next) {
        if (node->object != object) continue;
        Unlink(objectSelection, node);
        delete node;
        --objectSelectionCount;
        object->selected = 0;
        object->colour = 1;
        return;
    }
}

void Map::ClearObjectSelection() {
    ObjectSelectionNode* node = objectSelection;
    while (node) {
        ObjectSelectionNode* next = node->next;
        node->object->selected = 0;
        node->object->colour = 1;
        delete node;
        node = next;
    }
    objectSelection = nullptr;
    objectSelectionCount = 0;
}

void Map::SelectVertex(Vertex* vertex, const ProjectedVertex& record, MapObject* owner) {
    auto* node = new VertexSelectionNode;
    node->vertex = vertex;
    node->object = owner;
    node->projected = record;
    LinkAtHead(vertexSelection, node);
    vertex->selected = 1;
}

void Map::DeselectVertex(Vertex* vertex) {
    for (VertexSelectionNode* node = vertexSelection; node; node = node->next) {
        if (node->vertex != vertex) continue;
        Unlink(vertexSelection, node);
        delete node;
        vertex->selected = 0;
        return;
    }
}

void Map::ClearVertexSelection() {
    VertexSelectionNode* node = vertexSelection;
    while (node) {
        VertexSelectionNode* next = node->next;
        node->vertex->selected = 0;
        delete node;
        node = next;
    }
    vertexSelection = nullptr;
}

void Map::SelectEntity(Entity* entity) {
    auto* node = new EntitySelectionNode;
    node->entity = entity;
    LinkAtHead(entitySelection, node);
    entity->selected = 1;
}

void Map::DeselectEntity(Entity* entity) {
    for (EntitySelectionNode* node = entitySelection; node; node = node->next) {
        if (node->entity != entity) continue;
        Unlink(entitySelection, node);
        delete node;
        entity->selected = 0;
        return;
    }
}

void Map::ClearEntitySelection() {
    EntitySelectionNode* node = entitySelection;
    while (node) {
        EntitySelectionNode* next = node->next;
        node->entity->selected = 0;
        delete node;
        node = next;
    }
    entitySelection = nullptr;
}

void Map::SelectFace(Face* face) {
    auto* node = new FaceSelectionNode;
    node->face = face;
    LinkAtHead(faceSelection, node);
    face->selected = 1;
}

void Map::DeselectFace(Face* face) {
    for (FaceSelectionNode* node = faceSelection; node; node = node->next) {
        if (node->face != face) continue;
        Unlink(faceSelection, node);
        delete node;
        face->selected = 0;
        return;
    }
}

void Map::ClearFaceSelection() {
    FaceSelectionNode* node = faceSelection;
    while (node) {
        FaceSelectionNode* next = node->next;
        node->face->selected = 0;
        delete node;
        node = next;
    }
    faceSelection = nullptr;
}

// ---- centres and statistics ----------------------------------------------

Vec3 Map::ObjectSelectionCentre() const {
    Vec3 sum;
    int32_t count = 0;
    for (const ObjectSelectionNode* node = objectSelection; node; node = node->next) {
        sum.x = sum.x + node->object->centre.x;
        sum.y = sum.y + node->object->centre.y;
        sum.z = sum.z + node->object->centre.z;
        ++count;
    }
    if (count == 0) return {};
    const float n = static_cast<float>(count);
    return {sum.x / n, sum.y / n, sum.z / n};
}

Vec3 Map::VertexSelectionCentre() const {
    Vec3 sum;
    int32_t count = 0;
    for (const VertexSelectionNode* node = vertexSelection; node; node = node->next) {
        sum.x = sum.x + node->vertex->x;
        sum.y = sum.y + node->vertex->y;
        sum.z = sum.z + node->vertex->z;
        ++count;
    }
    if (count == 0) return {};
    const float n = static_cast<float>(count);
    return {sum.x / n, sum.y / n, sum.z / n};
}

int32_t Map::CountVertices() const {
    int32_t total = 0;
    for (const MapObject* object = objects; object; object = object->next) total += object->vertexCount;
    return total;
}

int32_t Map::CountFaces() const {
    int32_t total = 0;
    for (const MapObject* object = objects; object; object = object->next) total += object->faceCount;
    return total;
}

int32_t Map::CountVisibleFaces() const {
    int32_t total = 0;
    for (const MapObject* object = objects; object; object = object->next) {
        if (object->hidden == 0) total += object->faceCount;
    }
    return total;
}

void BuildBSP(Map& map) {
    if (map.bspTree) {
        DeleteBSPTree(map.bspTree);
        map.bspTree = nullptr;
    }
    map.bspTree = BuildBSPTree(map.objects);
}

void CopyString(char* destination, const char* source, int size) {
    int i = 0;
    for (; source && source[i] && i < size - 1; ++i) destination[i] = source[i];
    destination[i] = 0;
}
