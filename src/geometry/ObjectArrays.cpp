// One piece per object for its faces, vertices, indices and texture
// coordinates, cut from slabs of fresh anonymous pages that many objects
// share; a slab is unmapped when the last of them is gone. The threads that
// build objects each cut from slabs of their own.
#include "geometry/ObjectArrays.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>

#include "geometry/MapObject.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Red zones between the arrays of a block and after the records handed out
// of a slab, so that the sanitizer still sees a write past any one array.
constexpr size_t kRedZone = 32;
#define VASP_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define VASP_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
constexpr size_t kRedZone = 0;
#define VASP_POISON(address, size) ((void)(address), (void)(size))
#define VASP_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

// ---- slabs -------------------------------------------------------------------

// A mapping of fresh pages: this header, then pieces handed out in order to
// objects, each of which holds a reference until it is destroyed.
struct alignas(16) Slab {
    std::atomic<int32_t> references{1};  // the objects using it, and the thread taking from it
    size_t mappedBytes = 0;
    size_t used = 0;  // bytes after the header

    char* data() { return reinterpret_cast<char*>(this + 1); }
    size_t capacity() const { return mappedBytes - sizeof(Slab); }
};

constexpr size_t kGeometrySlabBytes = size_t{4} << 20;

Slab* MapSlab(size_t bytes) {
    void* mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    auto* slab = new (mapping) Slab;
    slab->mappedBytes = bytes;
    VASP_POISON(slab->data(), slab->capacity());
    return slab;
}

void ReleaseSlab(Slab* slab) {
    if (!slab || slab->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const size_t bytes = slab->mappedBytes;
    VASP_UNPOISON(slab, bytes);
    ::munmap(slab, bytes);
}

// The slabs this thread hands pieces out of; their references are given
// back when the thread ends.
struct ThreadSlabs {
    Slab* geometry = nullptr;
    ~ThreadSlabs() { ReleaseSlab(geometry); }
};
thread_local ThreadSlabs threadSlabs;

constexpr size_t Round(size_t bytes) { return (bytes + 15) & ~size_t{15}; }

// `bytes` of the thread's current slab (a new one when it lacks the room),
// and a new reference to that slab in `owner`. Fresh pages read as zero.
char* Take(Slab*& current, size_t slabBytes, size_t bytes, Slab*& owner) {
    const size_t needed = Round(bytes) + kRedZone;
    if (!current || current->capacity() - current->used < needed) {
        const size_t size =
            needed + sizeof(Slab) > slabBytes ? Round(needed + sizeof(Slab) + 4095) & ~size_t{4095} : slabBytes;
        Slab* fresh = MapSlab(size);
        if (!fresh) return nullptr;
        ReleaseSlab(current);
        current = fresh;
    }
    char* piece = current->data() + current->used;
    current->used += needed;
    VASP_UNPOISON(piece, bytes);
    current->references.fetch_add(1, std::memory_order_relaxed);
    owner = current;
    return piece;
}

// At the start of every object's piece, before its faces.
struct alignas(16) BlockHeader {
    Slab* geometry = nullptr;
};

BlockHeader* HeaderOf(const MapObject& object) {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(object.faces) - sizeof(BlockHeader));
}

}  // namespace

bool AllocateObjectArrays(MapObject& object, int32_t vertexCount, int32_t faceCount, const int32_t* corners) {
    if (vertexCount < 0 || faceCount < 0) return false;
    size_t cornerTotal = 0;
    for (int32_t j = 0; j < faceCount; ++j) {
        if (corners[j] < 0) return false;
        cornerTotal += static_cast<size_t>(corners[j]);
    }
    // Faces hold pointers; the arrays after them only floats and integers.
    const size_t facesBytes = sizeof(Face) * static_cast<size_t>(faceCount) + kRedZone;
    const size_t verticesBytes = sizeof(Vertex) * static_cast<size_t>(vertexCount) + kRedZone;
    const size_t texCoordBytes = 2 * sizeof(float) * cornerTotal + kRedZone;
    const size_t indexBytes = sizeof(int32_t) * cornerTotal;
    const size_t total = sizeof(BlockHeader) + facesBytes + verticesBytes + texCoordBytes + indexBytes;

    Slab* geometry = nullptr;
    char* block = Take(threadSlabs.geometry, kGeometrySlabBytes, total, geometry);
    if (!block) return false;
    new (block) BlockHeader{geometry};
    char* at = block + sizeof(BlockHeader);
    Face* faces = reinterpret_cast<Face*>(at);
    at += facesBytes;
    Vertex* vertices = reinterpret_cast<Vertex*>(at);
    at += verticesBytes;
    float* texCoords = reinterpret_cast<float*>(at);
    at += texCoordBytes;
    int32_t* indices = reinterpret_cast<int32_t*>(at);
    if (kRedZone) {
        VASP_POISON(reinterpret_cast<char*>(faces) + facesBytes - kRedZone, kRedZone);
        VASP_POISON(reinterpret_cast<char*>(vertices) + verticesBytes - kRedZone, kRedZone);
        VASP_POISON(reinterpret_cast<char*>(texCoords) + texCoordBytes - kRedZone, kRedZone);
    }

    for (int32_t i = 0; i < vertexCount; ++i) new (&vertices[i]) Vertex;
    for (int32_t j = 0; j < faceCount; ++j) {
        Face* face = new (&faces[j]) Face;
        face->pooledArrays = 1;
        face->vertexCount = corners[j];
        face->indices = indices;
        face->texCoords = texCoords;
        face->vertices = vertices;
        indices += corners[j];
        texCoords += 2 * corners[j];
    }
    object.faces = faces;
    object.faceCount = faceCount;
    object.vertices = vertices;
    object.vertexCount = vertexCount;
    object.pooledArrays = 1;
    return true;
}

void FreeObjectArrays(MapObject& object) {
    if (!object.pooledArrays) return;
    BlockHeader* header = HeaderOf(object);
    for (int32_t j = 0; j < object.faceCount; ++j) object.faces[j].~Face();
    Slab* geometry = header->geometry;
    object.faces = nullptr;
    object.faceCount = 0;
    object.vertices = nullptr;
    object.vertexCount = 0;
    object.pooledArrays = 0;
    ReleaseSlab(geometry);
}

void UnpoolObjectArrays(MapObject& object) {
    if (!object.pooledArrays) return;
    const int32_t vertexCount = object.vertexCount;
    const int32_t faceCount = object.faceCount;
    auto* vertices = vertexCount > 0 ? new Vertex[vertexCount] : nullptr;
    std::copy_n(object.vertices, vertexCount, vertices);
    auto* faces = faceCount > 0 ? new Face[faceCount] : nullptr;
    for (int32_t j = 0; j < faceCount; ++j) {
        const Face& source = object.faces[j];
        Face& face = faces[j];
        CopyFace(face, source);
        face.selected = source.selected;
        face.centre = source.centre;
        face.vertices = vertices;
    }
    FreeObjectArrays(object);
    object.vertices = vertices;
    object.vertexCount = vertexCount;
    object.faces = faces;
    object.faceCount = faceCount;
}
