// Brush construction, deep copies and the recomputation of derived data
// (face planes, face and object centres, texture coordinates).
#include "geometry/MapObject.h"

#include <atomic>

#include "geometry/FaceReferences.h"
#include "geometry/ObjectArrays.h"

namespace {

// Solids are destroyed on worker threads too (a read that fails half way).
std::atomic<uint64_t> gDestroyedSolids{0};

// The corner a face index refers to, as a plain vector.
Vec3 CornerPosition(const Face& face, int32_t corner) {
    const Vertex& v = face.vertices[face.indices[corner]];
    return {v.x, v.y, v.z};
}

}  // namespace

Face::~Face() {
    // Whatever outside the model still refers to this face (a preview's
    // link from its copy) lets go of it, however its solid lost it.
    ClearFaceReferencesTo(this, this + 1);
    if (pooledArrays) return;
    delete[] indices;
    delete[] texCoords;
}

void CopyFace(Face& destination, const Face& source) {
    // Arrays in an object's block stay there until the block is freed.
    if (!destination.pooledArrays) {
        delete[] destination.indices;
        delete[] destination.texCoords;
    }
    destination.pooledArrays = 0;
    destination.indices = nullptr;
    destination.texCoords = nullptr;

    destination.texture = source.texture;
    const int32_t count = source.vertexCount > 0 ? source.vertexCount : 0;
    if (count > 0) {
        destination.indices = new int32_t[count];
        destination.texCoords = new float[2 * count];
        for (int32_t i = 0; i < count; ++i) {
            destination.indices[i] = source.indices ? source.indices[i] : 0;
            destination.texCoords[2 * i] = source.texCoords ? source.texCoords[2 * i] : 0.0f;
            destination.texCoords[2 * i + 1] = source.texCoords ? source.texCoords[2 * i + 1] : 0.0f;
        }
    }
    destination.alignment = source.alignment;
    destination.vertexCount = count;
    for (int k = 0; k < 3; ++k) destination.planePoints[k] = source.planePoints[k];
    destination.normal = source.normal;
    destination.dist = source.dist;
}

void ComputePlane(Face& face) {
    const bool usable = face.vertexCount >= 3 && face.indices && face.vertices;
    if (usable) {
        for (int k = 0; k < 3; ++k) face.planePoints[k] = face.vertices[face.indices[k]];
        // Collinear corners give a NaN normal; ComputeTexCoords copes with it.
        PlaneFromPoints(CornerPosition(face, 0), CornerPosition(face, 1), CornerPosition(face, 2), face.normal,
                        face.dist);
    } else {
        // Fewer than three corners span no plane; never read past the index array.
        for (int k = 0; k < 3; ++k) face.planePoints[k] = Vertex{};
        face.normal = Vec3{};
        face.dist = 0.0f;
    }

    face.centre.x = 0.0f;
    face.centre.y = 0.0f;
    face.centre.z = 0.0f;
    if (!face.indices || !face.vertices) return;
    for (int32_t i = 0; i < face.vertexCount; ++i) {
        const Vertex& v = face.vertices[face.indices[i]];
        face.centre.x = face.centre.x + v.x;
        face.centre.y = face.centre.y + v.y;
        face.centre.z = face.centre.z + v.z;
    }
    if (face.vertexCount > 0) {
        const float count = static_cast<float>(face.vertexCount);
        face.centre.x = face.centre.x / count;
        face.centre.y = face.centre.y / count;
        face.centre.z = face.centre.z / count;
    }
}

MapObject::MapObject() = default;

MapObject::MapObject(const MapObject& source)
    : primitiveType(source.primitiveType),
      centre(source.centre),
      vertexCount(source.vertexCount > 0 ? source.vertexCount : 0),
      faceCount(source.faceCount > 0 ? source.faceCount : 0),
      readPlanes(source.readPlanes) {
    if (vertexCount > 0) {
        vertices = new Vertex[vertexCount];
        for (int32_t i = 0; i < vertexCount; ++i) vertices[i] = source.vertices[i];
    }
    if (faceCount > 0) {
        faces = new Face[faceCount];
        for (int32_t j = 0; j < faceCount; ++j) {
            CopyFace(faces[j], source.faces[j]);
            faces[j].vertices = vertices;
        }
    }
    Update();
}

MapObject::~MapObject() {
    gDestroyedSolids.fetch_add(1, std::memory_order_relaxed);
    if (pooledArrays) {
        FreeObjectArrays(*this);
        return;
    }
    delete[] vertices;
    delete[] faces;
}

uint64_t DestroyedSolidCount() { return gDestroyedSolids.load(std::memory_order_relaxed); }

void MapObject::Update() {
    for (int32_t j = 0; j < faceCount; ++j) {
        ComputePlane(faces[j]);
        ComputeTexCoords(faces[j]);
    }
    centre.x = 0.0f;
    centre.y = 0.0f;
    centre.z = 0.0f;
    if (vertexCount <= 0 || !vertices) return;
    for (int32_t i = 0; i < vertexCount; ++i) {
        centre.x = centre.x + vertices[i].x;
        centre.y = centre.y + vertices[i].y;
        centre.z = centre.z + vertices[i].z;
    }
    const float count = static_cast<float>(vertexCount);
    centre.x = centre.x / count;
    centre.y = centre.y / count;
    centre.z = centre.z / count;
}
