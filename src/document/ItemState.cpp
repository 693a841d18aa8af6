// Capturing, comparing and restoring the content of solids, entities and the
// selection for the undo history.
#include "document/ItemState.h"

#include <cstring>
#include <unordered_map>

#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "geometry/ObjectArrays.h"

namespace {

// Compares the stored bits rather than the values: a NaN matches an identical NaN, so it does not
// look like a change at each comparison, while 0.0 and -0.0 count as different and the sign is not
// lost.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameAlignment(const Face& face, const FaceRecord& record) {
    return face.texture == record.texture && SameAlignmentBits(face.alignment, record.alignment);
}

}  // namespace

// ---- solids ----------------------------------------------------------------

size_t Positions::Bytes() const { return sizeof(Positions) + xyz.size() * sizeof(float); }

// Counts elements in use, not the vectors' capacity.
size_t FaceSet::Bytes() const {
    return sizeof(FaceSet) + faces.size() * sizeof(FaceRecord) + corners.size() * sizeof(int32_t);
}

// The coordinates go into one flat array: vertex i takes entries 3i to 3i+2, so 8 vertices give 24
// floats. Neither the selected flags nor the projected records are captured.
SharedPositions CapturePositions(const MapObject& object) {
    auto positions = std::make_shared<Positions>();
    positions->xyz.reserve(static_cast<size_t>(object.vertexCount) * 3);
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex& v = object.vertices[i];
        positions->xyz.insert(positions->xyz.end(), {v.x, v.y, v.z});
    }
    return positions;
}

SharedFaces CaptureFaces(const MapObject& object) {
    auto faces = std::make_shared<FaceSet>();
    faces->faces.reserve(static_cast<size_t>(object.faceCount));
    for (int32_t j = 0; j < object.faceCount; ++j) {
        const Face& face = object.faces[j];
        faces->faces.push_back({face.texture, face.alignment, face.vertexCount});
        faces->corners.insert(faces->corners.end(), face.indices, face.indices + face.vertexCount);
    }
    faces->readPlanes = object.readPlanes;
    return faces;
}

bool SamePositions(const MapObject& object, const Positions& positions) {
    // Must come first: the loop below steps through the array by the object's vertex count and has
    // no bounds check of its own.
    if (static_cast<size_t>(object.vertexCount) * 3 != positions.xyz.size()) return false;
    const float* xyz = positions.xyz.data();
    for (int32_t i = 0; i < object.vertexCount; ++i, xyz += 3) {
        const Vertex& v = object.vertices[i];
        if (!SameBits(v.x, xyz[0]) || !SameBits(v.y, xyz[1]) || !SameBits(v.z, xyz[2])) return false;
    }
    return true;
}

// Faces are compared in order, and so are the corners within each one. The same polygon listed
// from another starting corner, 1 2 3 0 instead of 0 1 2 3, therefore counts as a change.
bool SameFaces(const MapObject& object, const FaceSet& faces) {
    if (static_cast<size_t>(object.faceCount) != faces.faces.size()) return false;
    size_t corner = 0;
    for (int32_t j = 0; j < object.faceCount; ++j) {
        const Face& face = object.faces[j];
        const FaceRecord& record = faces.faces[static_cast<size_t>(j)];
        if (face.vertexCount != record.cornerCount || !SameAlignment(face, record)) return false;
        // Keeps the memcmp below inside the corner array if the records claim more corners than
        // were stored.
        if (corner + static_cast<size_t>(face.vertexCount) > faces.corners.size()) return false;
        // A face without corners is skipped because its offset may equal the array's size, where
        // there is no element to take the address of.
        if (face.vertexCount > 0 &&
            std::memcmp(face.indices, &faces.corners[corner], sizeof(int32_t) * face.vertexCount) != 0)
            return false;
        corner += static_cast<size_t>(face.vertexCount);
    }
    return true;
}

void RestoreGeometry(MapObject& object, const Positions* positions, const FaceSet* faces) {
    if (positions) {
        const int32_t count = static_cast<int32_t>(positions->xyz.size() / 3);
        if (count != object.vertexCount) {
            UnpoolObjectArrays(object);  // the arrays of a solid read from a file live in one block
            delete[] object.vertices;
            object.vertices = count > 0 ? new Vertex[count] : nullptr;
            object.vertexCount = count;
            for (int32_t j = 0; j < object.faceCount; ++j) object.faces[j].vertices = object.vertices;
        }
        // Selected flags stay: they belong to the selection, not to the geometry.
        const float* xyz = positions->xyz.data();
        for (int32_t i = 0; i < count; ++i, xyz += 3) {
            object.vertices[i].x = xyz[0];
            object.vertices[i].y = xyz[1];
            object.vertices[i].z = xyz[2];
        }
    }
    if (faces) {
        const int32_t count = static_cast<int32_t>(faces->faces.size());
        bool fits = object.faceCount == count;
        for (int32_t j = 0; fits && j < count; ++j) fits = object.faces[j].vertexCount == faces->faces[j].cornerCount;
        if (!fits) {
            UnpoolObjectArrays(object);
            delete[] object.faces;
            object.faces = count > 0 ? new Face[count] : nullptr;
            object.faceCount = count;
            for (int32_t j = 0; j < count; ++j) {
                Face& face = object.faces[j];
                const int32_t corners = faces->faces[static_cast<size_t>(j)].cornerCount;
                face.vertexCount = corners;
                face.indices = corners > 0 ? new int32_t[corners]() : nullptr;
                face.texCoords = corners > 0 ? new float[2 * corners]() : nullptr;
                face.vertices = object.vertices;
            }
        }
        size_t corner = 0;
        for (int32_t j = 0; j < count; ++j) {
            Face& face = object.faces[j];
            const FaceRecord& record = faces->faces[static_cast<size_t>(j)];
            face.texture = record.texture;
            face.alignment = record.alignment;
            for (int32_t k = 0; k < face.vertexCount; ++k) face.indices[k] = faces->corners[corner++];
        }
        object.readPlanes = faces->readPlanes;
    }
    object.Update();
}

ObjectFlags CaptureFlags(const MapObject& object) { return {object.hidden, object.primitiveType}; }

// ---- entities --------------------------------------------------------------

size_t Pairs::Bytes() const {
    size_t bytes = sizeof(Pairs) + classname.capacity() + fields.size() * sizeof(std::string);
    // An estimate: a field shorter than the string object adds nothing beyond the object itself,
    // already counted above, and a longer one adds its capacity.
    for (const std::string& field : fields) bytes += field.size() < sizeof(std::string) ? 0 : field.capacity();
    return bytes;
}

// Keys and values alternate: pair i has its key at 2i and its value at 2i+1, so 3 pairs give 6
// strings. List order and repeated keys are kept.
SharedPairs CapturePairs(const Entity& entity) {
    auto pairs = std::make_shared<Pairs>();
    pairs->fields.reserve(static_cast<size_t>(entity.pairCount) * 2);
    for (int32_t i = 0; i < entity.pairCount; ++i) {
        pairs->fields.emplace_back(entity.keys[i]);
        pairs->fields.emplace_back(entity.values[i]);
    }
    pairs->classname = entity.classname;
    return pairs;
}

// Order matters here: the same pairs in another order are a difference, as are texts that differ
// only in case.
bool SamePairs(const Entity& entity, const Pairs& pairs) {
    if (static_cast<size_t>(entity.pairCount) * 2 != pairs.fields.size()) return false;
    if (pairs.classname != entity.classname) return false;
    for (int32_t i = 0; i < entity.pairCount; ++i) {
        if (pairs.fields[2 * static_cast<size_t>(i)] != entity.keys[i]) return false;
        if (pairs.fields[2 * static_cast<size_t>(i) + 1] != entity.values[i]) return false;
    }
    return true;
}

// Replaces the whole list instead of merging, so a key added after the capture disappears and the
// recorded order returns.
void RestorePairs(Entity& entity, const Pairs& pairs) {
    entity.RemoveAllPairs();
    entity.ReservePairs(static_cast<int32_t>(pairs.fields.size() / 2));
    for (size_t i = 0; i + 1 < pairs.fields.size(); i += 2)
        entity.AppendPairAsIs(pairs.fields[i].c_str(), pairs.fields[i + 1].c_str());
    // The classname has its own field outside the pair list and is put back from its own copy.
    CopyString(entity.classname, pairs.classname.c_str(), kEntityFieldSize);
}

bool EntityPlacement::operator==(const EntityPlacement& other) const {
    return SameBits(origin.x, other.origin.x) && SameBits(origin.y, other.origin.y) &&
           SameBits(origin.z, other.origin.z) && hidden == other.hidden && noOrigin == other.noOrigin &&
           brushEntity == other.brushEntity && colour == other.colour;
}

// Filled by position, so the order must match the declaration of EntityPlacement.
EntityPlacement CapturePlacement(const Entity& entity) {
    return {entity.origin, entity.hidden, entity.noOrigin, entity.brushEntity, entity.colour};
}

// Only writes the fields. The text of the pairs is not touched; that takes RestorePairs.
void RestorePlacement(Entity& entity, const EntityPlacement& placement) {
    entity.origin = placement.origin;
    entity.hidden = placement.hidden;
    entity.noOrigin = placement.noOrigin;
    entity.brushEntity = placement.brushEntity;
    entity.colour = placement.colour;
}

// ---- the world ---------------------------------------------------------------

size_t WorldPairs::Bytes() const {
    size_t bytes = sizeof(WorldPairs) + wad.capacity() + pairs.capacity() * sizeof(pairs[0]);
    for (const auto& pair : pairs) bytes += pair.first.capacity() + pair.second.capacity();
    return bytes;
}

SharedWorld CaptureWorld(const Map& map) {
    auto world = std::make_shared<WorldPairs>();
    world->wad = map.wadName;
    world->pairs = map.worldPairs;
    return world;
}

bool SameWorld(const Map& map, const WorldPairs& world) {
    return world.wad == map.wadName && world.pairs == map.worldPairs;
}

void RestoreWorld(Map& map, const WorldPairs& world) {
    CopyString(map.wadName, world.wad.c_str(), kWadNameSize);
    map.worldPairs = world.pairs;
}

// ---- the selection -----------------------------------------------------------

bool SelectionRecord::operator==(const SelectionRecord& other) const {
    // The order within each set counts, so the same items selected in another order make a
    // different record.
    if (objects != other.objects || entities != other.entities) return false;
    if (vertices.size() != other.vertices.size() || faces.size() != other.faces.size()) return false;
    // The projected value of a vertex item is not compared: records that differ only there are
    // equal.
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (vertices[i].object != other.vertices[i].object || vertices[i].vertex != other.vertices[i].vertex)
            return false;
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].object != other.faces[i].object || faces[i].face != other.faces[i].face) return false;
    }
    return true;
}

size_t SelectionRecord::Bytes() const {
    return sizeof(SelectionRecord) + objects.size() * sizeof(int32_t) + vertices.size() * sizeof(VertexItem) +
           entities.size() * sizeof(int32_t) + faces.size() * sizeof(FaceItem);
}

SelectionRecord CaptureSelection(const Map& map) {
    SelectionRecord record;
    if (!map.objectSelection && !map.vertexSelection && !map.entitySelection && !map.faceSelection) return record;

    // Positions of the selected items' owners; a face knows its solid by the
    // vertex array it shares with it.
    std::unordered_map<const MapObject*, int32_t> objectIndex;
    std::unordered_map<const Vertex*, const MapObject*> ownerOfVertices;
    int32_t position = 0;
    for (const MapObject* object = map.objects; object; object = object->next) {
        objectIndex.emplace(object, position++);
        if (map.faceSelection && object->vertices) ownerOfVertices.emplace(object->vertices, object);
    }
    for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next) {
        auto found = objectIndex.find(node->object);
        if (found != objectIndex.end()) record.objects.push_back(found->second);
    }
    for (const VertexSelectionNode* node = map.vertexSelection; node; node = node->next) {
        auto found = objectIndex.find(node->object);
        if (found == objectIndex.end()) continue;
        const int64_t vertex = node->vertex - node->object->vertices;
        if (vertex < 0 || vertex >= node->object->vertexCount) continue;
        record.vertices.push_back({found->second, static_cast<int32_t>(vertex)});
    }
    if (map.entitySelection) {
        std::unordered_map<const Entity*, int32_t> entityIndex;
        position = 0;
        for (const Entity* entity = map.entities; entity; entity = entity->next)
            entityIndex.emplace(entity, position++);
        for (const EntitySelectionNode* node = map.entitySelection; node; node = node->next) {
            auto found = entityIndex.find(node->entity);
            if (found != entityIndex.end()) record.entities.push_back(found->second);
        }
    }
    for (const FaceSelectionNode* node = map.faceSelection; node; node = node->next) {
        auto owner = ownerOfVertices.find(node->face->vertices);
        if (owner == ownerOfVertices.end()) continue;
        const int64_t face = node->face - owner->second->faces;
        if (face < 0 || face >= owner->second->faceCount) continue;
        record.faces.push_back({objectIndex.at(owner->second), static_cast<int32_t>(face)});
    }
    return record;
}

void ClearAllSelections(Map& map) {
    map.ClearEntitySelection();
    map.ClearObjectSelection();
    map.ClearVertexSelection();
    map.ClearFaceSelection();
}

void RestoreSelection(Map& map, const SelectionRecord& record, const std::vector<MapObject*>& objects,
                      const std::vector<Entity*>& entities) {
    ClearAllSelections(map);
    auto object = [&objects](int32_t index) -> MapObject* {
        return index >= 0 && static_cast<size_t>(index) < objects.size() ? objects[static_cast<size_t>(index)]
                                                                         : nullptr;
    };
    // Every set links new nodes at its head: walking the record backwards
    // rebuilds each set in its recorded order.
    for (auto it = record.objects.rbegin(); it != record.objects.rend(); ++it) {
        if (MapObject* item = object(*it)) map.SelectObject(item);
    }
    for (auto it = record.vertices.rbegin(); it != record.vertices.rend(); ++it) {
        MapObject* owner = object(it->object);
        if (owner && it->vertex >= 0 && it->vertex < owner->vertexCount)
            map.SelectVertex(&owner->vertices[it->vertex], owner);
    }
    for (auto it = record.entities.rbegin(); it != record.entities.rend(); ++it) {
        if (*it >= 0 && static_cast<size_t>(*it) < entities.size())
            map.SelectEntity(entities[static_cast<size_t>(*it)]);
    }
    for (auto it = record.faces.rbegin(); it != record.faces.rend(); ++it) {
        MapObject* owner = object(it->object);
        if (owner && it->face >= 0 && it->face < owner->faceCount) map.SelectFace(&owner->faces[it->face]);
    }
}
