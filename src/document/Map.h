// The document: one world with its solids, entities and selection sets. The
// views onto it and its preview live in the layers above, which keep their
// own records of it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/VectorMath.h"

class MapObject;
class Entity;
struct Vertex;
struct Face;
class BSPTree;
class MapHistory;

struct ObjectSelectionNode {
    MapObject* object = nullptr;
    ObjectSelectionNode* next = nullptr;
    ObjectSelectionNode* prev = nullptr;
};
struct VertexSelectionNode {
    Vertex* vertex = nullptr;
    MapObject* object = nullptr;
    VertexSelectionNode* next = nullptr;
    VertexSelectionNode* prev = nullptr;
};
struct EntitySelectionNode {
    Entity* entity = nullptr;
    EntitySelectionNode* next = nullptr;
    EntitySelectionNode* prev = nullptr;
};
struct FaceSelectionNode {
    Face* face = nullptr;
    FaceSelectionNode* next = nullptr;
    FaceSelectionNode* prev = nullptr;
};

// A map's path: at most 4,095 characters, the longest path the system
// opens, for every command and window alike.
constexpr int kMapNameSize = 4096;
// The WAD list is the world's "wad" value: at most 1,023 characters, as
// every value.
constexpr int kWadNameSize = 1024;

class Map {
public:
    explicit Map(const char* name);
    // A map that views look at is destroyed through the view layer
    // (DestroyMap, view/MapWindow.h), which closes them first.
    ~Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Objects and entities
    void AddObject(MapObject* object);
    void DeleteObject(MapObject* object);
    void DeleteAllObjects();
    void AddEntity(Entity* entity);
    void DeleteEntity(Entity* entity);
    void DeleteAllEntities();
    Entity* FindEntityById(int32_t identifier) const;

    // Selection sets
    void SelectObject(MapObject* object);
    void DeselectObject(MapObject* object);
    void ClearObjectSelection();
    void SelectVertex(Vertex* vertex, MapObject* owner);
    void DeselectVertex(Vertex* vertex);
    void ClearVertexSelection();
    void SelectEntity(Entity* entity);
    void DeselectEntity(Entity* entity);
    void ClearEntitySelection();
    void SelectFace(Face* face);
    void DeselectFace(Face* face);
    void ClearFaceSelection();

    Vec3 ObjectSelectionCentre() const;
    Vec3 VertexSelectionCentre() const;

    // Statistics, as Map Information shows them
    int32_t CountVertices() const;
    int32_t CountFaces() const;
    int32_t CountVisibleFaces() const;

    Vec3 startPosition;
    float startYaw = 0.0f;
    char wadName[kWadNameSize] = {};
    // The world entity's pairs other than "classname" and "wad", in the order
    // of the Quake map they came from; keys of at most 63 characters and
    // values of at most 1,023, as an entity's.
    std::vector<std::pair<std::string, std::string>> worldPairs;
    char name[kMapNameSize] = {};
    MapObject* objects = nullptr;
    int32_t objectCount = 0;
    int32_t groupCount = 0;
    Entity* entities = nullptr;
    int32_t entityCount = 0;
    ObjectSelectionNode* objectSelection = nullptr;
    int32_t objectSelectionCount = 0;
    VertexSelectionNode* vertexSelection = nullptr;
    EntitySelectionNode* entitySelection = nullptr;
    FaceSelectionNode* faceSelection = nullptr;
    BSPTree* bspTree = nullptr;
    // Set when the map was opened from a file that exists but could not be
    // read: File > Save then asks for a name instead of writing the empty
    // map over the file it failed to load.
    int32_t keepsUnreadFile = 0;
    // The Quake map this map was imported from or last exported to, which
    // File > Export Again writes; empty when there is none.
    std::string workingMapFile;
    // The form Export wrote it in, which Export Again writes again: 0 the
    // map's own, 1 standard, 2 texture axes (quake/MapExport.h ExportForm).
    int32_t workingMapForm = 0;
    // Changed since the last save (or, never saved, since it was made); kept
    // by the undo history (document/MapHistory.h), which follows it through
    // undo and redo.
    int32_t unsavedChanges = 0;
    MapHistory* history = nullptr;  // made with the first edit
};

// Builds the BSP tree of the map's faces into map.bspTree, replacing an earlier one.
void BuildBSP(Map& map);
// Destroys the map's BSP tree, if it has one. The tree refers to the faces it
// was built from, so every edit of the solids drops it (the undo history,
// which sees every edit, does so); the next BSP command builds a new one.
void DropBSPTree(Map& map);

// The four Map Information lines, formatted as the dialog shows them.
std::array<std::string, 4> MapInfoLines(const Map& map);

// "classname" and "wad" in any case: the world entity's own keys, which the
// world pairs never hold.
bool IsWorldHeaderKey(const char* key);

// Copies at most size - 1 characters and always terminates.
void CopyString(char* destination, const char* source, int size);
