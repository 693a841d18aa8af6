// The editor's own binary map file (.vsp): little-endian 32-bit fields in a
// fixed order with no header (and, for a map with world pairs, a block after
// the last solid), written through a temporary file that replaces
// the old map only once everything is on disk, and read without trusting any
// count in it.
#include "document/MapFile.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "document/Entity.h"
#include "document/FileReplacement.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureLibrary.h"

namespace {

// Field sizes of the file.
constexpr int kWadNameField = 128;
constexpr int kStringField = 64;
// The smallest records the counts announce, for checking a count against the
// bytes left in the file before anything is allocated for it.
constexpr int64_t kMinEntityRecord = 4 + 1 + 4;
constexpr int64_t kPairRecord = 2 * kStringField;
constexpr int64_t kMinSolidRecord = 4 + 4 + 4 + 4;
constexpr int64_t kVertexRecord = 16;
constexpr int64_t kFaceTail = kStringField + 4 + 5 * 4;  // name, from-WAD word, alignment
constexpr int64_t kMinFaceRecord = 4 + 3 * 4 + kFaceTail;
constexpr int32_t kMinCorners = 3;
// The block after the last solid that holds the world entity's pairs: this
// tag, a pair count and the pairs, each a key and a value field. A reader
// that stops after the last solid never sees it.
constexpr unsigned char kWorldPairsTag[4] = {'W', 'K', 'V', '1'};

// ---- writing ---------------------------------------------------------------

struct Writer {
    FILE* file = nullptr;
    bool ok = true;
    std::vector<unsigned char> pending;  // gathered here, written in large pieces

    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        pending.insert(pending.end(), bytes, bytes + size);
        if (pending.size() >= (1u << 16)) Flush();
    }
    void Flush() {
        if (ok && !pending.empty() && std::fwrite(pending.data(), 1, pending.size(), file) != pending.size())
            ok = false;
        pending.clear();
    }
    void Int(int32_t value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                        static_cast<unsigned char>(bits >> 16),
                                        static_cast<unsigned char>(bits >> 24)};
        Bytes(bytes, 4);
    }
    void Float(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        Int(static_cast<int32_t>(bits));
    }
    // The text up to its terminator (at most size - 1 characters), then zeros.
    void StringField(const char* text, int size) {
        char field[kWadNameField] = {};
        CopyString(field, text, size);
        Bytes(field, static_cast<size_t>(size));
    }
};

void WriteEntityRecord(Writer& out, Entity* entity) {
    entity->UpdateOriginValue();
    out.Int(entity->pairCount);
    for (int32_t i = 0; i < entity->pairCount; ++i) {
        out.StringField(entity->keys[i], kStringField);
        out.StringField(entity->values[i], kStringField);
    }
    out.Bytes(&entity->colour, 1);
    out.Int(entity->hidden);
}

void WriteFaceRecord(Writer& out, const Face& face) {
    out.Int(face.vertexCount);
    for (int32_t i = 0; i < face.vertexCount; ++i) out.Int(face.indices[i]);
    // The library's own default texture is written as no texture at all.
    const bool named = face.texture && std::strcmp(face.texture->name, kDefaultTextureName) != 0;
    out.StringField(named ? face.texture->name : nullptr, kStringField);
    out.Int(face.texture ? face.texture->fromWad : 0);
    out.Float(face.sscale);
    out.Float(face.tscale);
    out.Float(face.soffs);
    out.Float(face.toffs);
    out.Float(face.rot);
}

void WriteSolidRecord(Writer& out, MapObject* object) {
    object->Snap();
    out.Int(-1);  // no group
    out.Int(object->entity ? object->entity->identifier : -1);
    out.Int(object->vertexCount);
    for (int32_t i = 0; i < object->vertexCount; ++i) {
        const Vertex& v = object->vertices[i];
        out.Float(v.x);
        out.Float(v.y);
        out.Float(v.z);
        out.Int(v.selected);
    }
    out.Int(object->faceCount);
    for (int32_t i = 0; i < object->faceCount; ++i) WriteFaceRecord(out, object->faces[i]);
}

// Only a map with world pairs gets the block, so that every other map is
// written exactly as before.
void WriteWorldPairs(Writer& out, const Map& map) {
    int32_t count = 0;
    for (const auto& pair : map.worldPairs) count += IsWorldHeaderKey(pair.first.c_str()) ? 0 : 1;
    if (count == 0) return;
    out.Bytes(kWorldPairsTag, sizeof kWorldPairsTag);
    out.Int(count);
    for (const auto& pair : map.worldPairs) {
        if (IsWorldHeaderKey(pair.first.c_str())) continue;
        out.StringField(pair.first.c_str(), kStringField);
        out.StringField(pair.second.c_str(), kStringField);
    }
}

// ---- reading ---------------------------------------------------------------

struct Reader {
    FILE* file = nullptr;
    int64_t remaining = 0;  // bytes of the file not read yet
    // A whole map is read through a buffer of its own; a single record read
    // for a caller takes no more from the stream than the record holds.
    std::vector<unsigned char> buffer;
    size_t position = 0;
    size_t filled = 0;
    // Where face textures are read from: the map's WAD as found.
    std::string wadPath;

    bool Bytes(void* data, size_t size) {
        if (static_cast<int64_t>(size) > remaining) return false;
        if (buffer.empty()) {
            if (std::fread(data, 1, size, file) != size) return false;
        } else {
            auto* out = static_cast<unsigned char*>(data);
            size_t left = size;
            while (left > 0) {
                if (position == filled) {
                    filled = std::fread(buffer.data(), 1, buffer.size(), file);
                    position = 0;
                    if (filled == 0) return false;
                }
                const size_t n = left < filled - position ? left : filled - position;
                std::memcpy(out, buffer.data() + position, n);
                position += n;
                out += n;
                left -= n;
            }
        }
        remaining -= static_cast<int64_t>(size);
        return true;
    }
    bool Int(int32_t& value) {
        unsigned char bytes[4];
        if (!Bytes(bytes, 4)) return false;
        const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        value = static_cast<int32_t>(bits);
        return true;
    }
    bool Float(float& value) {
        int32_t bits = 0;
        if (!Int(bits)) return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    // A string field; whatever follows the terminator is dropped, and a field
    // without one is cut at size - 1 characters.
    bool StringField(char* text, int size) {
        char field[kWadNameField];
        if (!Bytes(field, static_cast<size_t>(size))) return false;
        std::memset(text, 0, static_cast<size_t>(size));
        field[size - 1] = 0;
        CopyString(text, field, size);
        return true;
    }
    // Whether `count` records of at least `recordSize` bytes can still follow.
    bool Holds(int32_t count, int64_t recordSize) const {
        return count >= 0 && static_cast<int64_t>(count) * recordSize <= remaining;
    }
};

// Bytes between the stream's position and the end of a regular file; 0 when
// that cannot be told, so that no count is believed.
int64_t RemainingBytes(FILE* file) {
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    const long position = std::ftell(file);
    if (position < 0 || position > info.st_size) return 0;
    return static_cast<int64_t>(info.st_size) - position;
}

enum class ReadResult { Ok, Damaged, OutOfMemory };

ReadResult ReadEntity(Entity* entity, Reader& in) {
    int32_t pairs = 0;
    if (!in.Int(pairs)) return ReadResult::Damaged;
    if (!in.Holds(pairs, kPairRecord)) return ReadResult::Damaged;
    entity->ReservePairs(pairs);
    for (int32_t i = 0; i < pairs; ++i) {
        char* key = new char[kStringField]();
        char* value = new char[kStringField]();
        const bool read = in.StringField(key, kStringField) && in.StringField(value, kStringField);
        entity->keys[entity->pairCount] = key;
        entity->values[entity->pairCount] = value;
        ++entity->pairCount;
        if (!read) return ReadResult::Damaged;
        entity->InterpretPair(key, value);
    }
    int32_t hidden = 0;
    if (!in.Bytes(&entity->colour, 1) || !in.Int(hidden)) return ReadResult::Damaged;
    entity->hidden = hidden != 0 ? 1 : 0;
    return ReadResult::Ok;
}

ReadResult ReadFace(MapObject* object, Face& face, Reader& in) {
    face.vertices = object->vertices;
    int32_t corners = 0;
    if (!in.Int(corners)) return ReadResult::Damaged;
    if (corners < kMinCorners || !in.Holds(corners, 4) ||
        static_cast<int64_t>(corners) * 4 + kFaceTail > in.remaining)
        return ReadResult::Damaged;
    face.indices = new (std::nothrow) int32_t[corners];
    face.texCoords = new (std::nothrow) float[2 * static_cast<size_t>(corners)]();
    if (!face.indices || !face.texCoords) {
        ShowError("Not enough memory for object face vertices", "LoadObject");
        return ReadResult::OutOfMemory;
    }
    face.vertexCount = corners;
    for (int32_t i = 0; i < corners; ++i) {
        int32_t index = 0;
        if (!in.Int(index)) return ReadResult::Damaged;
        // Every corner must name one of the solid's vertices.
        if (index < 0 || index >= object->vertexCount) return ReadResult::Damaged;
        face.indices[i] = index;
    }
    char textureName[kStringField];
    int32_t fromWad = 0;
    if (!in.StringField(textureName, kStringField) || !in.Int(fromWad) || !in.Float(face.sscale) ||
        !in.Float(face.tscale) || !in.Float(face.soffs) || !in.Float(face.toffs) || !in.Float(face.rot))
        return ReadResult::Damaged;
    face.texture = GlobalTextureLibrary().LoadWadTexture(in.wadPath.c_str(), textureName);
    return ReadResult::Ok;
}

ReadResult ReadSolid(MapObject* object, Reader& in) {
    int32_t group = 0;
    int32_t owner = -1;
    if (!in.Int(group) || !in.Int(owner)) return ReadResult::Damaged;
    if (owner != -1 && object->map) {
        if (Entity* entity = object->map->FindEntityById(owner)) {
            object->entity = entity;
            entity->AddBrush(object);
        }
    }

    int32_t vertexCount = 0;
    if (!in.Int(vertexCount)) return ReadResult::Damaged;
    if (!in.Holds(vertexCount, kVertexRecord)) return ReadResult::Damaged;
    object->vertices = new (std::nothrow) Vertex[vertexCount];
    object->projected = new (std::nothrow) ProjectedVertex[static_cast<size_t>(vertexCount) + 1];
    if (!object->vertices || !object->projected) {
        ShowError("Not enough memory for object vertices", "LoadObject");
        return ReadResult::OutOfMemory;
    }
    object->vertexCount = vertexCount;
    for (int32_t i = 0; i < vertexCount; ++i) {
        Vertex& v = object->vertices[i];
        if (!in.Float(v.x) || !in.Float(v.y) || !in.Float(v.z) || !in.Int(v.selected)) return ReadResult::Damaged;
    }

    int32_t faceCount = 0;
    if (!in.Int(faceCount)) return ReadResult::Damaged;
    if (!in.Holds(faceCount, kMinFaceRecord)) return ReadResult::Damaged;
    object->faces = new (std::nothrow) Face[faceCount];
    if (!object->faces) {
        ShowError("Not enough memory for object faces", "LoadObject");
        return ReadResult::OutOfMemory;
    }
    object->faceCount = faceCount;
    for (int32_t i = 0; i < faceCount; ++i) {
        const ReadResult result = ReadFace(object, object->faces[i], in);
        if (result != ReadResult::Ok) return result;
    }
    object->Update();
    return ReadResult::Ok;
}

// The world pairs block, when bytes follow the last solid: its tag, a count
// that accounts for every byte left, and the pairs.
ReadResult ReadWorldPairs(Map* map, Reader& in) {
    if (in.remaining == 0) return ReadResult::Ok;
    unsigned char tag[sizeof kWorldPairsTag];
    int32_t count = 0;
    if (!in.Bytes(tag, sizeof tag) || std::memcmp(tag, kWorldPairsTag, sizeof tag) != 0 || !in.Int(count) ||
        !in.Holds(count, kPairRecord) || static_cast<int64_t>(count) * kPairRecord != in.remaining)
        return ReadResult::Damaged;
    for (int32_t i = 0; i < count; ++i) {
        char key[kStringField];
        char value[kStringField];
        if (!in.StringField(key, kStringField) || !in.StringField(value, kStringField)) return ReadResult::Damaged;
        if (!IsWorldHeaderKey(key)) map->worldPairs.emplace_back(key, value);
    }
    return ReadResult::Ok;
}

void ShowDamaged() { ShowError(kMapFileDamagedMessage, "LoadMap"); }

}  // namespace

int SaveMap(Map* map, const char* mapPath) {
    // Everything goes to a new file beside the target first; the old map is
    // replaced only when the new one is complete and on disk. An unwritable
    // target fails before anything is written or snapped.
    SaveStarting(*map);
    FileReplacement replacement;
    if (!replacement.Begin(mapPath, "wb")) {
        ShowError("Couldn't save map", "SaveMap");
        return 0;
    }
    FILE* file = replacement.file();

    Writer out;
    out.file = file;
    out.StringField(map->wadName, kWadNameField);
    out.Int(map->groupCount);

    // Entities are numbered in list order, the order the reader meets them
    // in, so that each owned solid's owner reference finds its entity again.
    out.Int(map->entityCount);
    int32_t identifier = 0;
    for (Entity* entity = map->entities; entity; entity = entity->next) entity->identifier = identifier++;
    for (Entity* entity = map->entities; entity; entity = entity->next) WriteEntityRecord(out, entity);

    out.Int(map->objectCount);
    for (MapObject* object = map->objects; object; object = object->next) WriteSolidRecord(out, object);
    WriteWorldPairs(out, *map);

    out.Flush();
    // The map was snapped on the way, written or not.
    const bool written = replacement.Commit(out.ok);
    SaveFinished(*map, written);
    if (!written) {
        ShowError("Couldn't save map", "SaveMap");
        return 0;
    }
    return 1;
}

int LoadMap(Map* map) {
    struct stat info {};
    FILE* file = nullptr;
    if (::stat(map->name, &info) == 0 && S_ISREG(info.st_mode)) file = std::fopen(map->name, "rb");
    if (!file) {
        ShowError("Couldn't open map file", "LoadMap");
        return 0;
    }
    Reader in;
    in.file = file;
    in.remaining = RemainingBytes(file);
    in.buffer.resize(1 << 16);

    ReadResult result = ReadResult::Ok;
    int32_t entityCount = 0;
    int32_t solidCount = 0;
    if (!in.StringField(map->wadName, kWadNameField) || !in.Int(map->groupCount) || !in.Int(entityCount) ||
        !in.Holds(entityCount, kMinEntityRecord))
        result = ReadResult::Damaged;
    in.wadPath = FindMapWad(map->wadName, map->name);

    for (int32_t i = 0; result == ReadResult::Ok && i < entityCount; ++i) {
        auto* entity = new Entity;
        entity->map = map;
        entity->identifier = i;  // the writer numbers entities the same way
        result = ReadEntity(entity, in);
        if (result != ReadResult::Ok) {
            delete entity;
            break;
        }
        map->AddEntity(entity);
    }
    if (result == ReadResult::Ok && map->entityCount != entityCount) result = ReadResult::Damaged;

    if (result == ReadResult::Ok && (!in.Int(solidCount) || !in.Holds(solidCount, kMinSolidRecord)))
        result = ReadResult::Damaged;
    for (int32_t i = 0; result == ReadResult::Ok && i < solidCount; ++i) {
        auto* object = new MapObject;
        object->map = map;
        result = ReadSolid(object, in);
        if (result != ReadResult::Ok) {
            // The owner already lists the solid; it must not keep a dangling node.
            if (object->entity) object->entity->RemoveBrush(object);
            delete object;
            break;
        }
        map->AddObject(object);
    }
    if (result == ReadResult::Ok && map->objectCount != solidCount) result = ReadResult::Damaged;
    // Only the world pairs block may follow the last solid: other bytes left
    // over mean a count that is too small, and loading only part of the file
    // would lose the rest.
    if (result == ReadResult::Ok) result = ReadWorldPairs(map, in);
    std::fclose(file);

    if (result != ReadResult::Ok) {
        if (result == ReadResult::Damaged) ShowDamaged();
        map->DeleteAllEntities();
        map->DeleteAllObjects();
        map->worldPairs.clear();
        return 0;
    }
    return 1;
}

int LoadObject(MapObject* object, FILE* file) {
    Reader in;
    in.file = file;
    in.remaining = RemainingBytes(file);
    if (object->map) in.wadPath = FindMapWad(object->map->wadName, object->map->name);
    return ReadSolid(object, in) == ReadResult::Ok ? 1 : 0;
}

int ReadEntityRecord(Entity* entity, FILE* file) {
    Reader in;
    in.file = file;
    in.remaining = RemainingBytes(file);
    return ReadEntity(entity, in) == ReadResult::Ok ? 1 : 0;
}
