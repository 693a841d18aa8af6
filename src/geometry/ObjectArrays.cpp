// One block per object for its faces, vertices, indices and texture
// coordinates; projection records from slabs of fresh anonymous pages, which
// the system fills with zeros on first touch, shared by many objects and
// unmapped when the last of them is gone.
#include "geometry/ObjectArrays.h"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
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

// ---- projection slabs --------------------------------------------------------

// A mapping of fresh pages: this header, then records handed out in order.
struct ProjectedSlab {
    std::atomic<int32_t> references{1};  // the objects using it, and the thread taking from it
    size_t mappedBytes = 0;
    size_t capacity = 0;  // records
    size_t used = 0;

    ProjectedVertex* records() { return reinterpret_cast<ProjectedVertex*>(this + 1); }
};
static_assert(sizeof(ProjectedSlab) % alignof(ProjectedVertex) == 0, "records follow the header");

constexpr size_t kSlabBytes = size_t{1} << 20;

ProjectedSlab* MapSlab(size_t records) {
    size_t bytes = sizeof(ProjectedSlab) + (records + 1) * (sizeof(ProjectedVertex) + kRedZone);
    if (bytes < kSlabBytes) bytes = kSlabBytes;
    void* mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    auto* slab = new (mapping) ProjectedSlab;
    slab->mappedBytes = bytes;
    slab->capacity = (bytes - sizeof(ProjectedSlab)) / sizeof(ProjectedVertex);
    VASP_POISON(slab->records(), slab->capacity * sizeof(ProjectedVertex));
    return slab;
}

void ReleaseSlab(ProjectedSlab* slab) {
    if (!slab || slab->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const size_t bytes = slab->mappedBytes;
    VASP_UNPOISON(slab, bytes);
    ::munmap(slab, bytes);
}

// The slab this thread hands records out of; its reference is given back
// when the thread ends.
struct ThreadSlab {
    ProjectedSlab* slab = nullptr;
    ~ThreadSlab() { ReleaseSlab(slab); }
};
thread_local ThreadSlab threadSlab;

// `count` zero records, and a new reference to their slab in `owner`.
ProjectedVertex* TakeProjected(size_t count, ProjectedSlab*& owner) {
    ProjectedSlab*& slab = threadSlab.slab;
    const size_t needed = count + kRedZone / sizeof(ProjectedVertex) + 1;
    if (!slab || slab->capacity - slab->used < needed) {
        ProjectedSlab* fresh = MapSlab(needed);
        if (!fresh) return nullptr;
        ReleaseSlab(slab);
        slab = fresh;
    }
    ProjectedVertex* records = slab->records() + slab->used;
    slab->used += needed;
    VASP_UNPOISON(records, count * sizeof(ProjectedVertex));
    // Fresh pages read as zero, which is what a constructed record holds.
    slab->references.fetch_add(1, std::memory_order_relaxed);
    owner = slab;
    return records;
}

// ---- object blocks -----------------------------------------------------------

// At the start of every block, before the faces.
struct alignas(16) BlockHeader {
    ProjectedSlab* slab = nullptr;
};

constexpr size_t Round(size_t bytes) { return (bytes + 15) & ~size_t{15}; }

BlockHeader* HeaderOf(const MapObject& object) {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(object.faces) - sizeof(BlockHeader));
}

}  // namespace

bool AllocateObjectArrays(MapObject& object, int32_t vertexCount, int32_t projectedCount, int32_t faceCount,
                          const int32_t* corners) {
    if (vertexCount < 0 || projectedCount < 0 || faceCount < 0) return false;
    size_t cornerTotal = 0;
    for (int32_t j = 0; j < faceCount; ++j) {
        if (corners[j] < 0) return false;
        cornerTotal += static_cast<size_t>(corners[j]);
    }
    const size_t facesBytes = Round(sizeof(Face) * static_cast<size_t>(faceCount)) + kRedZone;
    const size_t verticesBytes = Round(sizeof(Vertex) * static_cast<size_t>(vertexCount)) + kRedZone;
    const size_t texCoordBytes = Round(2 * sizeof(float) * cornerTotal) + kRedZone;
    const size_t indexBytes = Round(sizeof(int32_t) * cornerTotal) + kRedZone;
    const size_t total = sizeof(BlockHeader) + facesBytes + verticesBytes + texCoordBytes + indexBytes;

    char* block = static_cast<char*>(std::malloc(total));
    if (!block) return false;
    ProjectedSlab* slab = nullptr;
    ProjectedVertex* projected = nullptr;
    if (projectedCount > 0) {
        projected = TakeProjected(static_cast<size_t>(projectedCount), slab);
        if (!projected) {
            std::free(block);
            return false;
        }
    }
    new (block) BlockHeader{slab};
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
        VASP_POISON(reinterpret_cast<char*>(indices) + indexBytes - kRedZone, kRedZone);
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
    object.projected = projected;
    object.pooledArrays = 1;
    return true;
}

void FreeObjectArrays(MapObject& object) {
    if (!object.pooledArrays) return;
    BlockHeader* header = HeaderOf(object);
    for (int32_t j = 0; j < object.faceCount; ++j) object.faces[j].~Face();
    ReleaseSlab(header->slab);
    std::free(header);
    object.faces = nullptr;
    object.faceCount = 0;
    object.vertices = nullptr;
    object.vertexCount = 0;
    object.projected = nullptr;
    object.pooledArrays = 0;
}
