// What the undo history keeps of a map's solids, entities and selection:
// enough to tell whether an item changed and to put it back exactly, without
// the derived data (planes, centres, texture coordinates) that Update
// recomputes. Geometry and pairs are immutable once captured, so one copy is
// shared by every record that holds the same content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/ReadPlanes.h"
#include "geometry/TextureAlignment.h"
#include "geometry/VectorMath.h"

class Map;
class MapObject;
class Entity;
struct Texture;

// ---- solids ----------------------------------------------------------------

struct FaceRecord {
    Texture* texture = nullptr;  // library textures live until the process ends
    TextureAlignment alignment;
    int32_t cornerCount = 0;
};

// A solid's geometry in two parts that change apart: where its vertices
// are (moves, rotations, scaling, vertex drags) and its faces (corner
// indices, texture and alignment: Apply Texture, the preview's alignment).
struct Positions {
    std::vector<float> xyz;  // x, y, z of every vertex
    size_t Bytes() const;
};
struct FaceSet {
    std::vector<FaceRecord> faces;
    std::vector<int32_t> corners;  // every face's vertex indices, face after face
    // The plane lines the solid was read with (shared, never compared: a
    // solid made again by undo gets them back).
    SharedReadPlanes readPlanes;
    size_t Bytes() const;
};
using SharedPositions = std::shared_ptr<const Positions>;
using SharedFaces = std::shared_ptr<const FaceSet>;

SharedPositions CapturePositions(const MapObject& object);
SharedFaces CaptureFaces(const MapObject& object);
// Compared bit for bit, so that a restored solid is the very same solid.
bool SamePositions(const MapObject& object, const Positions& positions);
bool SameFaces(const MapObject& object, const FaceSet& faces);
// Puts back the parts given (a null part stays as it is) and recomputes the
// derived data. Arrays whose counts match are rewritten in place (selected
// flags kept, so pointers into them stay good); others are made anew,
// nothing selected.
void RestoreGeometry(MapObject& object, const Positions* positions, const FaceSet* faces);

struct ObjectFlags {
    int32_t hidden = 0;
    int32_t primitiveType = 0;
    bool operator==(const ObjectFlags& other) const {
        return hidden == other.hidden && primitiveType == other.primitiveType;
    }
};
ObjectFlags CaptureFlags(const MapObject& object);

// ---- entities --------------------------------------------------------------

// The pairs in order and the classname taken from them.
struct Pairs {
    std::vector<std::string> fields;  // key, value, key, value, ...
    std::string classname;
    size_t Bytes() const;
};
using SharedPairs = std::shared_ptr<const Pairs>;

SharedPairs CapturePairs(const Entity& entity);
bool SamePairs(const Entity& entity, const Pairs& pairs);
// Replaces the entity's pairs and classname; the origin is left alone.
void RestorePairs(Entity& entity, const Pairs& pairs);

// Where an entity is and how it shows.
struct EntityPlacement {
    Vec3 origin;
    int32_t hidden = 0;
    int32_t noOrigin = 1;
    int32_t brushEntity = 0;
    uint8_t colour = 255;
    bool operator==(const EntityPlacement& other) const;
};
EntityPlacement CapturePlacement(const Entity& entity);
void RestorePlacement(Entity& entity, const EntityPlacement& placement);

// ---- the world ---------------------------------------------------------------

// The world entity's own pairs: the map's WAD list and its other pairs.
struct WorldPairs {
    std::string wad;
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t Bytes() const;
};
using SharedWorld = std::shared_ptr<const WorldPairs>;

SharedWorld CaptureWorld(const Map& map);
bool SameWorld(const Map& map, const WorldPairs& world);
void RestoreWorld(Map& map, const WorldPairs& world);

// ---- the selection -----------------------------------------------------------

// The four selection sets in set order (head first), each item named by its
// position in the map's lists.
struct SelectionRecord {
    struct VertexItem {
        int32_t object = 0;
        int32_t vertex = 0;
    };
    struct FaceItem {
        int32_t object = 0;
        int32_t face = 0;
    };
    std::vector<int32_t> objects;
    std::vector<VertexItem> vertices;
    std::vector<int32_t> entities;
    std::vector<FaceItem> faces;
    bool operator==(const SelectionRecord& other) const;
    size_t Bytes() const;
};

SelectionRecord CaptureSelection(const Map& map);
// Empties the four sets, then selects what the record names (`objects` and
// `entities` are the map's lists in order). Names that fall outside the
// lists are skipped.
void RestoreSelection(Map& map, const SelectionRecord& record, const std::vector<MapObject*>& objects,
                      const std::vector<Entity*>& entities);
void ClearAllSelections(Map& map);
