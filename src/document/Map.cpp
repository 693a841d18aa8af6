// The map document: its lists of solids and entities (newest first, with
// counts), the four selection sets kept in step with the items' selected
// flags, the selection centres and the statistics.
#include "document/Map.h"

#include <strings.h>

#include "document/Entity.h"
#include "document/MapHistory.h"
#include "geometry/BSP.h"
#include "geometry/MapObject.h"
#include "platform/IntrusiveList.h"

// Keeps the map's solids, entities and selection sets in intrusive lists that link new items at
// the head, with counts adjusted beside the link changes. Solids and entities belong to the map
// and are deleted by it, while selection nodes merely point at items. Selecting and deselecting go
// through shared templates that change the list and the item's flag together. Since clearing a set
// writes through those pointers, sets must be emptied while their items still exist.
Map::Map(const char* mapName) { CopyString(name, mapName, kMapNameSize); }

Map::~Map() {
    DeleteHistory(*this);
    ClearEntitySelection();
    ClearObjectSelection();
    ClearVertexSelection();
    ClearFaceSelection();
    DeleteAllEntities();
    DropBSPTree(*this);
    DeleteAllObjects();
}

// ---- objects and entities ------------------------------------------------

void Map::AddObject(MapObject* object) {
    object->map = this;
    // Vertices read from a file carry a saved selected word, but no node of this map's vertex set
    // stands behind it, so the flags start at zero.
    for (int32_t i = 0; i < object->vertexCount; ++i) object->vertices[i].selected = 0;
    LinkAtHead(objects, object);
    ++objectCount;
}

void Map::DeleteObject(MapObject* object) {
    // The owner must let go of the solid while it is still alive. The selection sets are not
    // touched here.
    if (object->entity) object->entity->RemoveBrush(object);
    Unlink(objects, object);
    delete object;
    --objectCount;
}

void Map::DeleteAllObjects() {
    DeleteList(objects);
    objectCount = 0;
}

void Map::AddEntity(Entity* entity) {
    LinkAtHead(entities, entity);
    ++entityCount;
}

void Map::DeleteEntity(Entity* entity) {
    Unlink(entities, entity);
    // Its solids stay in the map as world solids.
    for (BrushNode* node = entity->brushes; node; node = node->next) {
        // Done before the brush list is cleared, while the solids can still be reached through it.
        // A stale owner would otherwise be used by DeleteObject, which calls RemoveBrush through
        // it.
        if (node->object) node->object->entity = nullptr;
    }
    entity->ClearBrushes();
    delete entity;
    --entityCount;
}

void Map::DeleteAllEntities() {
    DeleteList(entities, [](Entity* entity) { entity->ClearBrushes(); });
    entityCount = 0;
}

// Walks from the head, so if two entities share an identifier the one added last is found; null
// when none matches.
Entity* Map::FindEntityById(int32_t identifier) const {
    for (Entity* entity = entities; entity; entity = entity->next) {
        if (entity->identifier == identifier) return entity;
    }
    return nullptr;
}

// ---- selection sets ------------------------------------------------------
// Every set links new nodes at its head, and an item's flag follows its
// membership; deselecting an item that is not in its set changes nothing.

namespace {

// Chosen over the template below for solids, being the non-template match. The colour is written
// for flag 0 as well as for 1.
void SetSelected(MapObject& object, int32_t flag) {
    object.selected = flag;
    object.colour = 1;  // the selection's own drawing colour
}

template <typename Item>
void SetSelected(Item& item, int32_t flag) {
    item.selected = flag;
}

// Membership is not checked, so the item must not be in the set already: a second node would
// outlive one deselection, which still sets the flag to 0.
template <typename Node, typename Item>
void AddToSet(Node*& set, Node* node, Item& item) {
    LinkAtHead(set, node);
    SetSelected(item, 1);
}

// False when the item is not in the set.
template <typename Node, typename Item>
bool RemoveFromSet(Node*& set, Item* Node::*member, Item* item) {
    for (Node* node = set; node; node = node->next) {
        if (node->*member != item) continue;
        Unlink(set, node);
        // Returning right after this delete keeps the loop from reading next out of a freed node.
        delete node;
        SetSelected(*item, 0);
        return true;
    }
    return false;
}

template <typename Node, typename Item>
void ClearSet(Node*& set, Item* Node::*member) {
    DeleteList(set, [member](Node* node) { SetSelected(*(node->*member), 0); });
}

}  // namespace

void Map::SelectObject(MapObject* object) {
    AddToSet(objectSelection, new ObjectSelectionNode{object}, *object);
    ++objectSelectionCount;
}

void Map::DeselectObject(MapObject* object) {
    // The count drops only when a node was really removed: with 2 solids selected, deselecting a
    // third leaves it at 2.
    if (RemoveFromSet(objectSelection, &ObjectSelectionNode::object, object)) --objectSelectionCount;
}

void Map::ClearObjectSelection() {
    ClearSet(objectSelection, &ObjectSelectionNode::object);
    objectSelectionCount = 0;
}

void Map::SelectVertex(Vertex* vertex, MapObject* owner) {
    AddToSet(vertexSelection, new VertexSelectionNode{vertex, owner}, *vertex);
}

void Map::DeselectVertex(Vertex* vertex) { RemoveFromSet(vertexSelection, &VertexSelectionNode::vertex, vertex); }

void Map::ClearVertexSelection() { ClearSet(vertexSelection, &VertexSelectionNode::vertex); }

void Map::SelectEntity(Entity* entity) { AddToSet(entitySelection, new EntitySelectionNode{entity}, *entity); }

void Map::DeselectEntity(Entity* entity) { RemoveFromSet(entitySelection, &EntitySelectionNode::entity, entity); }

void Map::ClearEntitySelection() { ClearSet(entitySelection, &EntitySelectionNode::entity); }

void Map::SelectFace(Face* face) { AddToSet(faceSelection, new FaceSelectionNode{face}, *face); }

void Map::DeselectFace(Face* face) { RemoveFromSet(faceSelection, &FaceSelectionNode::face, face); }

void Map::ClearFaceSelection() { ClearSet(faceSelection, &FaceSelectionNode::face); }

// ---- centres and statistics ----------------------------------------------

Vec3 Map::ObjectSelectionCentre() const {
    // Gives one point per selected solid, so a solid with many vertices weighs no more than a
    // simple one.
    return MeanPoint(objectSelection,
                     [](const ObjectSelectionNode& node) -> const Vertex& { return node.object->centre; });
}

Vec3 Map::VertexSelectionCentre() const {
    return MeanPoint(vertexSelection, [](const VertexSelectionNode& node) -> const Vertex& { return *node.vertex; });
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
        // Hiding works on whole solids here: of two six-faced solids with one hidden, this counts
        // 6 and CountFaces 12.
        if (object->hidden == 0) total += object->faceCount;
    }
    return total;
}

bool IsWorldHeaderKey(const char* key) { return strcasecmp(key, "classname") == 0 || strcasecmp(key, "wad") == 0; }

void BuildBSP(Map& map) {
    // The old tree goes first, as the assignment below would lose the only pointer the map has to
    // it.
    DropBSPTree(map);
    map.bspTree = BuildBSPTree(map.objects);
}

void DropBSPTree(Map& map) {
    if (!map.bspTree) return;
    DeleteBSPTree(map.bspTree);
    // Makes a repeated call do nothing, as when the destructor runs after an earlier drop.
    map.bspTree = nullptr;
}

void CopyString(char* destination, const char* source, int size) {
    // A null source gives an empty string. With size 4, "abcd" becomes "abc" and a terminator at
    // index 3. Size must be at least 1, because the terminator is written even when nothing is
    // copied; bytes after it keep their old content.
    int i = 0;
    for (; source && source[i] && i < size - 1; ++i) destination[i] = source[i];
    destination[i] = 0;
}
