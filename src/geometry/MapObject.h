// A brush: a convex solid stored as shared vertices and index-based faces,
// with its derived planes, centres and texture coordinates. It holds the
// map's data alone: what views and the preview make of it (projections,
// frame marks, texture slots) they keep themselves.
#pragma once

#include <cstdint>

#include "geometry/ReadPlanes.h"
#include "geometry/TextureAlignment.h"
#include "geometry/VectorMath.h"

struct Texture;
class Entity;
class Map;
enum class ViewKind : int32_t;

struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t selected = 0;
};
static_assert(sizeof(Vertex) == 16, "Vertex is stored as 16 bytes");

struct Face {
    int32_t selected = 0;
    Vec3 normal;
    float dist = 0.0f;
    Vertex planePoints[3];
    Vertex centre;
    Texture* texture = nullptr;  // borrowed from a TextureLibrary
    int32_t* indices = nullptr;  // owned, vertexCount entries
    float* texCoords = nullptr;  // owned, vertexCount (s, t) pairs
    Vertex* vertices = nullptr;  // borrowed: the owner's vertex array
    TextureAlignment alignment;
    // 1 when indices and texCoords live in the owning object's block
    // (ObjectArrays.h) and are freed with it, not by the face.
    uint8_t pooledArrays = 0;
    int32_t vertexCount = 0;

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face();
};

// Deep copy of one face (texture, indices, texture coordinates, alignment,
// plane). The caller sets the copy's vertices.
void CopyFace(Face& destination, const Face& source);
// Plane points, normal, dist and centre from the face's corners 0, 1, 2. A face
// with fewer than three corners gets a zero normal.
void ComputePlane(Face& face);
// Texture coordinates of one face in texels, from its own alignment. A face
// whose normal picks no axis is projected onto (x, y), and a zero scale
// counts as 1, so the coordinates are always finite.
void ComputeTexCoords(Face& face);
// Hardware-preview texture coordinates (texture units of the board).
void ComputeGlideTexCoords(Face& face);

// Primitive types understood by the primitive constructor.
constexpr int32_t kPrimitiveCube = 1;
constexpr int32_t kPrimitiveStraightRun = 3;

class MapObject {
public:
    MapObject();
    explicit MapObject(int32_t primitiveType);
    MapObject(const MapObject& source);
    MapObject& operator=(const MapObject&) = delete;
    ~MapObject();

    void Update();
    void Move(float dx, float dy, float dz);
    // Transforms along the screen axes of a view of the given kind.
    void MoveInView(ViewKind kind, float right, float in, float up);
    void Orient(float cosP, float sinP, float cosY, float sinY, float cosR, float sinR);
    void RotateInView(ViewKind kind, float angle, const Vec3* pivot = nullptr);
    void ScaleInView(ViewKind kind, float factor, const Vec3* pivot = nullptr);
    void Snap();
    // Appends preview copies of this object's vertices and faces (face j at
    // faceBuffer[faceTotal + j], faceTotal as it was before the call); false
    // for a hidden object, which appends nothing.
    bool AppendToFlatList(Vertex* vertexBuffer, Face* faceBuffer, int32_t& vertexTotal, int32_t& faceTotal);

    uint8_t colour = 1;
    // 1 when the arrays live in one block (ObjectArrays.h), freed as one.
    uint8_t pooledArrays = 0;
    int32_t selected = 0;
    int32_t hidden = 0;
    MapObject* next = nullptr;
    MapObject* prev = nullptr;
    Entity* entity = nullptr;
    void* group = nullptr;
    int32_t primitiveType = 0;
    Vertex centre;
    Vertex* vertices = nullptr;
    int32_t vertexCount = 0;
    Face* faces = nullptr;
    int32_t faceCount = 0;
    Map* map = nullptr;
    // The plane lines the solid was read with, when it came from a Quake map
    // (null otherwise). Kept whatever is done to the solid: the export uses
    // a line only while its face still lies on it.
    SharedReadPlanes readPlanes;
};

// How many solids the process has destroyed so far. Records about solids
// kept outside the model (the views' projections) note it when they are
// made: a solid destroyed since may have left its address to a new one.
uint64_t DestroyedSolidCount();
