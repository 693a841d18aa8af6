// The editor's own binary map file (.vsp): little-endian 32-bit fields in a
// fixed order with no header (and, for a map with world pairs, a block after
// the last solid), written through a temporary file that replaces
// the old map only once everything is on disk, and read without trusting any
// count in it.
#include "document/MapFile.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/Entity.h"
#include "document/FileReplacement.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "geometry/ObjectArrays.h"
#include "platform/Config.h"
#include "platform/OrderedBatches.h"
#include "platform/RegularFile.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureNameCache.h"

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
// Blocks may follow the last solid, each only when the map needs it, so that
// a map without them is written as it always was (and a reader that stops
// after the last solid never sees them). Each is framed alike: a tag of four
// bytes, the payload's length in bytes, the payload (TrailingBlocks below).
// The world pairs' block of earlier files had no length: its tag, a pair
// count and the pairs to the end of the file. It is still read.
constexpr unsigned char kOldWorldPairsTag[4] = {'W', 'K', 'V', '1'};
// A value field holds 63 characters, the WAD name's 127.
constexpr size_t kValueFieldLimit = kStringField - 1;
constexpr size_t kWadFieldLimit = kWadNameField - 1;

// ---- writing ---------------------------------------------------------------

// Writes to a file in large pieces, or, without a file, gathers the whole
// image in `pending`.
struct Writer {
    FILE* file = nullptr;  // null: everything stays in `pending` (a block's payload)
    bool ok = true;
    std::vector<unsigned char> pending;  // gathered here, written in large pieces

    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        pending.insert(pending.end(), bytes, bytes + size);
        if (file && pending.size() >= (1u << 16)) Flush();
    }
    void Flush() {
        if (!file) return;
        if (ok && !pending.empty() && std::fwrite(pending.data(), 1, pending.size(), file) != pending.size())
            ok = false;
        pending.clear();
    }
    void Int(int32_t value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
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

// The "origin" pairs are written as the origin gives them (what
// UpdateOriginValue would store), whether or not they were updated.
void WriteEntityRecord(Writer& out, const Entity& entity, bool snapped) {
    out.Int(entity.pairCount);
    for (int32_t i = 0; i < entity.pairCount; ++i) {
        out.StringField(entity.keys[i], kStringField);
        if (strcasecmp(entity.keys[i], "origin") == 0)
            out.StringField(entity.OriginValue(snapped).c_str(), kStringField);
        else out.StringField(entity.values[i], kStringField);
    }
    out.Bytes(&entity.colour, 1);
    out.Int(entity.hidden);
}

void WriteFaceRecord(Writer& out, const Face& face) {
    out.Int(face.vertexCount);
    for (int32_t i = 0; i < face.vertexCount; ++i) out.Int(face.indices[i]);
    // The library's own default texture is written as no texture at all.
    const bool named = face.texture && std::strcmp(face.texture->name, kDefaultTextureName) != 0;
    out.StringField(named ? face.texture->name : nullptr, kStringField);
    out.Int(face.texture ? face.texture->fromWad : 0);
    // The file's order: the scales, the offsets, the rotation.
    const TextureAlignment& alignment = face.alignment;
    out.Float(alignment.sscale);
    out.Float(alignment.tscale);
    out.Float(alignment.soffs);
    out.Float(alignment.toffs);
    out.Float(alignment.rot);
}

// `owner`: the number of the solid's entity in the file, or -1.
void WriteSolidRecord(Writer& out, const MapObject& object, int32_t owner) {
    out.Int(-1);  // no group
    out.Int(owner);
    out.Int(object.vertexCount);
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex& v = object.vertices[i];
        out.Float(v.x);
        out.Float(v.y);
        out.Float(v.z);
        out.Int(v.selected);
    }
    out.Int(object.faceCount);
    for (int32_t i = 0; i < object.faceCount; ++i) WriteFaceRecord(out, object.faces[i]);
}

// What the trailing blocks carry, as read, before it goes into the map.
struct TrailingData {
    std::vector<std::pair<std::string, std::string>> worldPairs;
    // A value too long for its field: whose (an entity's place in the file,
    // kWorldOwner or kWadOwner), which pair, and the whole text.
    struct LongValue {
        int32_t owner = 0;
        int32_t pair = 0;
        std::string text;
    };
    std::vector<LongValue> longValues;
    // A face's own texture axes: which solid (its place in the file), which
    // face of it, and the axes.
    struct FaceAxes {
        int32_t solid = 0;
        int32_t face = 0;
        Vec3 s, t;
    };
    std::vector<FaceAxes> faceAxes;
};
constexpr int32_t kWorldOwner = -1;  // the world pairs, by their place in the world block
constexpr int32_t kWadOwner = -2;    // the map's WAD name (pair 0)

// The world pairs that are written: those other than "classname" and "wad".
std::vector<const std::pair<std::string, std::string>*> WrittenWorldPairs(const Map& map) {
    std::vector<const std::pair<std::string, std::string>*> pairs;
    for (const auto& pair : map.worldPairs)
        if (!IsWorldHeaderKey(pair.first.c_str())) pairs.push_back(&pair);
    return pairs;
}

// The world pairs: a count, then each pair as a key and a value field.
bool WriteWorldPairs(const Map& map, Writer& out) {
    const auto pairs = WrittenWorldPairs(map);
    if (pairs.empty()) return false;
    out.Int(static_cast<int32_t>(pairs.size()));
    for (const auto* pair : pairs) {
        out.StringField(pair->first.c_str(), kStringField);
        out.StringField(pair->second.c_str(), kStringField);
    }
    return true;
}

// The values longer than their fields, whole: a count, then for each its
// owner, its pair, its length and its characters. The fields hold the
// first characters, so a reader that skips the block still sees those.
bool WriteLongValues(const Map& map, Writer& out) {
    std::vector<TrailingData::LongValue> values;
    auto add = [&values](int32_t owner, int32_t pair, const char* text, size_t limit) {
        const size_t length = std::strlen(text);
        if (length > limit) values.push_back({owner, pair, std::string(text, length)});
    };
    add(kWadOwner, 0, map.wadName, kWadFieldLimit);
    const auto pairs = WrittenWorldPairs(map);
    for (size_t i = 0; i < pairs.size(); ++i)
        add(kWorldOwner, static_cast<int32_t>(i), pairs[i]->second.c_str(), kValueFieldLimit);
    int32_t owner = 0;
    for (const Entity* entity = map.entities; entity; entity = entity->next, ++owner)
        for (int32_t i = 0; i < entity->pairCount; ++i) add(owner, i, entity->values[i], kValueFieldLimit);
    if (values.empty()) return false;
    out.Int(static_cast<int32_t>(values.size()));
    for (const TrailingData::LongValue& value : values) {
        out.Int(value.owner);
        out.Int(value.pair);
        out.Int(static_cast<int32_t>(value.text.size()));
        out.Bytes(value.text.data(), value.text.size());
    }
    return true;
}

// The faces with texture axes of their own: a count, then for each its
// solid's number (in the order written), its face's number and the two
// axes. Offsets, rotation and scales are in the face's own record.
bool WriteFaceAxes(const Map& map, Writer& out) {
    Writer records;
    int32_t count = 0;
    int32_t solid = 0;
    for (const MapObject* object = map.objects; object; object = object->next, ++solid)
        for (int32_t j = 0; j < object->faceCount; ++j) {
            const TextureAlignment& alignment = object->faces[j].alignment;
            if (!alignment.hasAxes) continue;
            records.Int(solid);
            records.Int(j);
            for (const Vec3* axis : {&alignment.sAxis, &alignment.tAxis}) {
                records.Float(axis->x);
                records.Float(axis->y);
                records.Float(axis->z);
            }
            ++count;
        }
    if (count == 0) return false;
    out.Int(count);
    out.Bytes(records.pending.data(), records.pending.size());
    return true;
}

struct Reader;
enum class ReadResult;
ReadResult ReadWorldPairsPayload(Reader& in, TrailingData& data);
ReadResult ReadLongValuesPayload(Reader& in, TrailingData& data);
ReadResult ReadFaceAxesPayload(Reader& in, TrailingData& data);

// The blocks after the last solid, in the order written. A block is a row:
// its tag, its writer (false, and nothing written, when the map needs no
// such block) and the reader of its payload, which must take every byte.
struct TrailingBlock {
    unsigned char tag[4];
    bool (*write)(const Map& map, Writer& payload);
    ReadResult (*read)(Reader& payload, TrailingData& data);
};
const TrailingBlock kTrailingBlocks[] = {
    {{'W', 'K', 'V', '2'}, WriteWorldPairs, ReadWorldPairsPayload},
    {{'L', 'V', 'A', 'L'}, WriteLongValues, ReadLongValuesPayload},
    {{'A', 'X', 'E', 'S'}, WriteFaceAxes, ReadFaceAxesPayload},
};

void WriteTrailingBlocks(Writer& out, const Map& map) {
    for (const TrailingBlock& block : kTrailingBlocks) {
        Writer payload;
        if (!block.write(map, payload)) continue;
        out.Bytes(block.tag, sizeof block.tag);
        out.Int(static_cast<int32_t>(payload.pending.size()));
        out.Bytes(payload.pending.data(), payload.pending.size());
    }
}

// The whole file after the map as it is, changing nothing in it (origins as
// whole numbers when `snapped`, else as they are). Entities are numbered in
// list order, the order the reader meets them in, so that each owned solid's
// owner reference finds its entity again.
void WriteMapRecords(Writer& out, const Map& map, bool snapped) {
    out.StringField(map.wadName, kWadNameField);
    out.Int(map.groupCount);
    out.Int(map.entityCount);
    std::unordered_map<const Entity*, int32_t> numbers;
    int32_t number = 0;
    for (const Entity* entity = map.entities; entity; entity = entity->next) numbers.emplace(entity, number++);
    for (const Entity* entity = map.entities; entity; entity = entity->next) WriteEntityRecord(out, *entity, snapped);

    out.Int(map.objectCount);
    for (const MapObject* object = map.objects; object; object = object->next) {
        auto owner = object->entity ? numbers.find(object->entity) : numbers.end();
        WriteSolidRecord(out, *object, owner != numbers.end() ? owner->second : -1);
    }
    WriteTrailingBlocks(out, map);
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
    // Where face textures are read from: the map's WADs as found.
    std::vector<std::string> wadPaths;

    // A reader of bytes already in memory (a block's payload).
    static Reader OfBytes(std::vector<unsigned char> bytes) {
        Reader in;
        in.remaining = static_cast<int64_t>(bytes.size());
        in.filled = bytes.size();
        in.buffer = std::move(bytes);
        return in;
    }

    bool Bytes(void* data, size_t size) {
        if (size == 0) return true;  // (data may be null then)
        if (static_cast<int64_t>(size) > remaining) return false;
        if (filled - position >= size) {
            // Most fields lie whole in the buffer.
            std::memcpy(data, buffer.data() + position, size);
            position += size;
            remaining -= static_cast<int64_t>(size);
            return true;
        }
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
    // `count` consecutive 32-bit words.
    bool Words(uint32_t* words, size_t count) {
        if (!Bytes(words, 4 * count)) return false;
        for (size_t i = 0; i < count; ++i) {
            const auto* b = reinterpret_cast<const unsigned char*>(&words[i]);
            words[i] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                       static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        }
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

// How reading a record ended: the failures are told apart by their messages.
enum class ReadResult { Ok, Damaged, NoVertexMemory, NoFaceMemory };

constexpr const char* kLoadCaption = "LoadMap";
constexpr const char* kRecordCaption = "LoadObject";

// The message of a read that failed (not of ReadResult::Ok).
Result ReadFailure(ReadResult result) {
    switch (result) {
        case ReadResult::NoVertexMemory:
            return Result::Failure("Not enough memory for object vertices", kRecordCaption);
        case ReadResult::NoFaceMemory:
            return Result::Failure("Not enough memory for object face vertices", kRecordCaption);
        default: return Result::Failure(kMapFileDamagedMessage, kLoadCaption);
    }
}

bool OutOfMemory(ReadResult result) {
    return result == ReadResult::NoVertexMemory || result == ReadResult::NoFaceMemory;
}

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

// Solid records as read, consecutive in the file, before their objects are
// built: each solid's vertices and faces are ranges of the flat arrays.
struct SolidBatch {
    struct FaceTail {
        Texture* texture = nullptr;
        TextureAlignment alignment;
    };
    struct Solid {
        Entity* owner = nullptr;
        MapObject* object = nullptr;  // once built
        size_t firstVertex = 0;
        size_t firstFace = 0;
        size_t firstIndex = 0;
        int32_t vertexCount = 0;
        int32_t faceCount = 0;
    };
    std::vector<Solid> solids;
    std::vector<Vertex> vertices;
    std::vector<int32_t> corners;  // per face
    std::vector<int32_t> indices;  // every face's corners, face after face
    std::vector<FaceTail> faces;
    std::vector<uint32_t> words;  // scratch: vertices as read
    bool outOfMemory = false;     // a solid could not be built

    SolidBatch() = default;
    SolidBatch(const SolidBatch&) = delete;
    SolidBatch& operator=(const SolidBatch&) = delete;
    // Objects built and not taken over go with their batch.
    ~SolidBatch() {
        for (Solid& solid : solids) delete solid.object;
    }
};

ReadResult ReadFace(SolidBatch& batch, int32_t vertexCount, Reader& in, TextureNameCache& textures) {
    int32_t corners = 0;
    if (!in.Int(corners)) return ReadResult::Damaged;
    if (corners < kMinCorners || !in.Holds(corners, 4) || static_cast<int64_t>(corners) * 4 + kFaceTail > in.remaining)
        return ReadResult::Damaged;
    batch.corners.push_back(corners);
    const size_t first = batch.indices.size();
    batch.indices.resize(first + static_cast<size_t>(corners));
    int32_t* indices = batch.indices.data() + first;
    if (!in.Words(reinterpret_cast<uint32_t*>(indices), static_cast<size_t>(corners))) return ReadResult::Damaged;
    // Every corner must name one of the solid's vertices.
    for (int32_t i = 0; i < corners; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) return ReadResult::Damaged;
    char textureName[kStringField];
    int32_t fromWad = 0;
    SolidBatch::FaceTail face;
    TextureAlignment& alignment = face.alignment;
    if (!in.StringField(textureName, kStringField) || !in.Int(fromWad) || !in.Float(alignment.sscale) ||
        !in.Float(alignment.tscale) || !in.Float(alignment.soffs) || !in.Float(alignment.toffs) ||
        !in.Float(alignment.rot))
        return ReadResult::Damaged;
    face.texture = textures.Resolve(textureName);
    batch.faces.push_back(face);
    return ReadResult::Ok;
}

// The entities of the file being read by identifier, when the reader gave
// them the identifiers 0 to E - 1 in a map that held no other entity: then
// entry i is what FindEntityById(i) finds, without walking the list.
using EntityIndex = std::vector<Entity*>;

Entity* FindOwner(const Map& map, const EntityIndex* index, int32_t owner) {
    if (!index) return map.FindEntityById(owner);
    return owner >= 0 && static_cast<size_t>(owner) < index->size() ? (*index)[static_cast<size_t>(owner)] : nullptr;
}

// Appends one solid record to the batch (its owner is set as soon as it is
// read). What a failed record leaves in the batch is not used.
ReadResult ReadSolidRecord(const Map* map, Reader& in, SolidBatch& batch, TextureNameCache& textures,
                           const EntityIndex* entities) {
    SolidBatch::Solid solid;
    solid.firstVertex = batch.vertices.size();
    solid.firstFace = batch.faces.size();
    solid.firstIndex = batch.indices.size();
    batch.solids.push_back(solid);
    SolidBatch::Solid& record = batch.solids.back();

    int32_t group = 0;
    int32_t owner = -1;
    if (!in.Int(group) || !in.Int(owner)) return ReadResult::Damaged;
    if (owner != -1 && map) record.owner = FindOwner(*map, entities, owner);

    int32_t vertexCount = 0;
    if (!in.Int(vertexCount)) return ReadResult::Damaged;
    if (!in.Holds(vertexCount, kVertexRecord)) return ReadResult::Damaged;
    try {
        batch.vertices.resize(solid.firstVertex + static_cast<size_t>(vertexCount));
        batch.words.resize(4 * static_cast<size_t>(vertexCount));
    } catch (const std::bad_alloc&) {
        return ReadResult::NoVertexMemory;
    }
    static_assert(sizeof(Vertex) == 4 * sizeof(uint32_t), "a vertex is four words: x, y, z, selected");
    if (!in.Words(batch.words.data(), batch.words.size())) return ReadResult::Damaged;
    for (int32_t i = 0; i < vertexCount; ++i) {
        Vertex& v = batch.vertices[solid.firstVertex + static_cast<size_t>(i)];
        const uint32_t* word = &batch.words[4 * static_cast<size_t>(i)];
        std::memcpy(&v.x, &word[0], 4);
        std::memcpy(&v.y, &word[1], 4);
        std::memcpy(&v.z, &word[2], 4);
        v.selected = static_cast<int32_t>(word[3]);
    }
    record.vertexCount = vertexCount;

    int32_t faceCount = 0;
    if (!in.Int(faceCount)) return ReadResult::Damaged;
    if (!in.Holds(faceCount, kMinFaceRecord)) return ReadResult::Damaged;
    try {
        for (int32_t i = 0; i < faceCount; ++i) {
            const ReadResult result = ReadFace(batch, vertexCount, in, textures);
            if (result != ReadResult::Ok) return result;
        }
    } catch (const std::bad_alloc&) {
        return ReadResult::NoFaceMemory;
    }
    record.faceCount = faceCount;
    return ReadResult::Ok;
}

// Gives the object the arrays of a solid record, in one block (the derived
// data is left for Update). False when the memory cannot be had.
bool FillObject(MapObject& object, const SolidBatch& batch, const SolidBatch::Solid& solid) {
    if (!AllocateObjectArrays(object, solid.vertexCount, solid.faceCount, batch.corners.data() + solid.firstFace))
        return false;
    std::copy_n(batch.vertices.begin() + static_cast<std::ptrdiff_t>(solid.firstVertex), solid.vertexCount,
                object.vertices);
    const int32_t* indices = batch.indices.data() + solid.firstIndex;
    for (int32_t j = 0; j < solid.faceCount; ++j) {
        Face& face = object.faces[j];
        const SolidBatch::FaceTail& tail = batch.faces[solid.firstFace + static_cast<size_t>(j)];
        std::copy(indices, indices + face.vertexCount, face.indices);
        indices += face.vertexCount;
        face.texture = tail.texture;
        face.alignment = tail.alignment;
    }
    return true;
}

// The worker's part: every solid's object, built and updated; the records
// are let go. A solid that cannot be built stops the batch.
void BuildSolids(SolidBatch& batch) {
    for (SolidBatch::Solid& solid : batch.solids) {
        auto* object = new (std::nothrow) MapObject;
        if (!object || !FillObject(*object, batch, solid)) {
            delete object;
            batch.outOfMemory = true;
            break;
        }
        object->Update();
        solid.object = object;
    }
    std::vector<Vertex>().swap(batch.vertices);
    std::vector<int32_t>().swap(batch.corners);
    std::vector<int32_t>().swap(batch.indices);
    std::vector<SolidBatch::FaceTail>().swap(batch.faces);
    std::vector<uint32_t>().swap(batch.words);
}

ReadResult ReadSolid(MapObject* object, Reader& in) {
    SolidBatch batch;
    TextureNameCache textures(in.wadPaths);
    const ReadResult result = ReadSolidRecord(object->map, in, batch, textures, nullptr);
    // The owner lists the solid as soon as the owner reference is read.
    const SolidBatch::Solid& solid = batch.solids.back();
    if (solid.owner) {
        object->entity = solid.owner;
        solid.owner->AddBrush(object);
    }
    if (result != ReadResult::Ok) return result;
    if (!FillObject(*object, batch, solid)) return ReadResult::NoVertexMemory;
    object->Update();
    return ReadResult::Ok;
}

// The solids of a map file: records read here, objects built by the worker
// threads a batch at a time (at most a few batches waiting for a thread, so
// that the records waiting stay few), and put into the map in file order at
// the end.
constexpr size_t kSolidsPerBatch = 1024;
constexpr size_t kWaitingBatches = 4;
using SolidBatches = OrderedBatches<SolidBatch>;

// `count` pairs of a world pairs block.
ReadResult ReadWorldPairRecords(Reader& in, TrailingData& data, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        char key[kStringField];
        char value[kStringField];
        if (!in.StringField(key, kStringField) || !in.StringField(value, kStringField)) return ReadResult::Damaged;
        data.worldPairs.emplace_back(key, value);
    }
    return ReadResult::Ok;
}

// The payloads of the trailing blocks.
ReadResult ReadWorldPairsPayload(Reader& in, TrailingData& data) {
    int32_t count = 0;
    if (!in.Int(count) || !in.Holds(count, kPairRecord)) return ReadResult::Damaged;
    return ReadWorldPairRecords(in, data, count);
}

ReadResult ReadLongValuesPayload(Reader& in, TrailingData& data) {
    constexpr int64_t kMinRecord = 3 * 4;
    int32_t count = 0;
    if (!in.Int(count) || !in.Holds(count, kMinRecord)) return ReadResult::Damaged;
    for (int32_t i = 0; i < count; ++i) {
        TrailingData::LongValue value;
        int32_t length = 0;
        if (!in.Int(value.owner) || !in.Int(value.pair) || !in.Int(length)) return ReadResult::Damaged;
        // Only values a field cannot hold, and none a value cannot hold.
        const size_t limit = value.owner == kWadOwner ? kWadFieldLimit : kValueFieldLimit;
        if (length < 0 || static_cast<size_t>(length) <= limit || length > kEntityValueSize - 1 || !in.Holds(length, 1))
            return ReadResult::Damaged;
        value.text.resize(static_cast<size_t>(length));
        if (!in.Bytes(&value.text[0], value.text.size()) || value.text.find('\0') != std::string::npos)
            return ReadResult::Damaged;
        data.longValues.push_back(std::move(value));
    }
    return ReadResult::Ok;
}

ReadResult ReadFaceAxesPayload(Reader& in, TrailingData& data) {
    constexpr int64_t kRecord = 2 * 4 + 6 * 4;
    int32_t count = 0;
    if (!in.Int(count) || !in.Holds(count, kRecord)) return ReadResult::Damaged;
    for (int32_t i = 0; i < count; ++i) {
        TrailingData::FaceAxes axes;
        if (!in.Int(axes.solid) || !in.Int(axes.face) || !in.Float(axes.s.x) || !in.Float(axes.s.y) ||
            !in.Float(axes.s.z) || !in.Float(axes.t.x) || !in.Float(axes.t.y) || !in.Float(axes.t.z))
            return ReadResult::Damaged;
        data.faceAxes.push_back(axes);
    }
    return ReadResult::Ok;
}

// The old world pairs block: a count that accounts for every byte left, and
// the pairs.
ReadResult ReadOldWorldPairs(Reader& in, TrailingData& data) {
    int32_t count = 0;
    if (!in.Int(count) || !in.Holds(count, kPairRecord) || static_cast<int64_t>(count) * kPairRecord != in.remaining)
        return ReadResult::Damaged;
    return ReadWorldPairRecords(in, data, count);
}

// The blocks that follow the last solid: each known tag at most once, in any
// order; any other byte left over means a count that is too small, and
// loading only part of the file would lose the rest.
ReadResult ReadTrailingBlocks(Reader& in, TrailingData& data) {
    bool seen[sizeof kTrailingBlocks / sizeof kTrailingBlocks[0]] = {};
    bool oldWorldPairs = false;
    while (in.remaining > 0) {
        unsigned char tag[4];
        if (!in.Bytes(tag, sizeof tag)) return ReadResult::Damaged;
        if (std::memcmp(tag, kOldWorldPairsTag, sizeof tag) == 0) {
            if (oldWorldPairs || seen[0]) return ReadResult::Damaged;
            oldWorldPairs = true;
            const ReadResult result = ReadOldWorldPairs(in, data);
            if (result != ReadResult::Ok) return result;
            continue;
        }
        size_t row = 0;
        while (row < sizeof kTrailingBlocks / sizeof kTrailingBlocks[0] &&
               std::memcmp(tag, kTrailingBlocks[row].tag, sizeof tag) != 0)
            ++row;
        if (row == sizeof kTrailingBlocks / sizeof kTrailingBlocks[0] || seen[row]) return ReadResult::Damaged;
        if (row == 0 && oldWorldPairs) return ReadResult::Damaged;
        seen[row] = true;
        int32_t length = 0;
        if (!in.Int(length) || length < 0 || length > in.remaining) return ReadResult::Damaged;
        std::vector<unsigned char> bytes(static_cast<size_t>(length));
        if (!in.Bytes(bytes.data(), bytes.size())) return ReadResult::Damaged;
        Reader payload = Reader::OfBytes(std::move(bytes));
        const ReadResult result = kTrailingBlocks[row].read(payload, data);
        if (result != ReadResult::Ok) return result;
        if (payload.remaining != 0) return ReadResult::Damaged;
    }
    return ReadResult::Ok;
}

// Gives the faces the blocks name their own axes. Damaged when a record
// names no face, or one face twice.
ReadResult ApplyFaceAxes(const std::vector<MapObject*>& solids, const TrailingData& data) {
    std::vector<std::pair<int32_t, int32_t>> named;
    for (const TrailingData::FaceAxes& axes : data.faceAxes) {
        if (axes.solid < 0 || static_cast<size_t>(axes.solid) >= solids.size() || axes.face < 0 ||
            axes.face >= solids[static_cast<size_t>(axes.solid)]->faceCount)
            return ReadResult::Damaged;
        named.emplace_back(axes.solid, axes.face);
    }
    std::sort(named.begin(), named.end());
    if (std::adjacent_find(named.begin(), named.end()) != named.end()) return ReadResult::Damaged;
    for (const TrailingData::FaceAxes& axes : data.faceAxes) {
        Face& face = solids[static_cast<size_t>(axes.solid)]->faces[axes.face];
        face.alignment.hasAxes = 1;
        face.alignment.sAxis = axes.s;
        face.alignment.tAxis = axes.t;
        ComputeTexCoords(face);
    }
    return ReadResult::Ok;
}

// Puts what the blocks carried into the map: the world pairs, then each
// long value into the pair it belongs to. Damaged when a long value names
// no pair, or one pair twice.
ReadResult ApplyTrailingData(Map* map, const std::vector<Entity*>& entities, TrailingData& data) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<size_t> kept;  // the place in `pairs` of each pair of the block, or npos
    for (auto& pair : data.worldPairs) {
        const bool header = IsWorldHeaderKey(pair.first.c_str());
        kept.push_back(header ? std::string::npos : pairs.size());
        if (!header) pairs.push_back(std::move(pair));
    }
    std::vector<std::pair<int32_t, int32_t>> named;
    for (const TrailingData::LongValue& value : data.longValues) named.emplace_back(value.owner, value.pair);
    std::sort(named.begin(), named.end());
    if (std::adjacent_find(named.begin(), named.end()) != named.end()) return ReadResult::Damaged;
    for (const TrailingData::LongValue& value : data.longValues) {
        if (value.owner == kWadOwner) {
            if (value.pair != 0) return ReadResult::Damaged;
            continue;
        }
        if (value.owner == kWorldOwner) {
            if (value.pair < 0 || static_cast<size_t>(value.pair) >= kept.size()) return ReadResult::Damaged;
            continue;
        }
        if (value.owner < 0 || static_cast<size_t>(value.owner) >= entities.size() || value.pair < 0 ||
            value.pair >= entities[static_cast<size_t>(value.owner)]->pairCount)
            return ReadResult::Damaged;
    }
    for (const TrailingData::LongValue& value : data.longValues) {
        if (value.owner == kWadOwner) {
            CopyString(map->wadName, value.text.c_str(), kWadNameSize);
        } else if (value.owner == kWorldOwner) {
            const size_t at = kept[static_cast<size_t>(value.pair)];
            if (at != std::string::npos) pairs[at].second = value.text;
        } else {
            Entity* entity = entities[static_cast<size_t>(value.owner)];
            entity->SetValueAsIs(value.pair, value.text.c_str());
            entity->InterpretPair(entity->keys[value.pair], entity->values[value.pair]);
        }
    }
    for (auto& pair : pairs) map->worldPairs.push_back(std::move(pair));
    return ReadResult::Ok;
}

Result SaveFailure() { return Result::Failure("Couldn't save map", "SaveMap", FileReplacement::LastErrorReason()); }

}  // namespace

Result SaveMap(Map* map, const char* mapPath) { return SaveMap(map, mapPath, GlobalConfig().SnapOnSave != 0); }

Result SaveMap(Map* map, const char* mapPath, bool snap) {
    // Everything goes to a new file beside the target first; the old map is
    // replaced only when the new one is complete and on disk. An unwritable
    // target fails before anything is written or snapped.
    SaveStarting(*map);
    FileReplacement replacement;
    if (!replacement.Begin(mapPath, "wb")) return SaveFailure();
    FILE* file = replacement.file();

    // What the save changes in memory: corners and alignment snapped, the
    // origin pairs brought up to date, the entities numbered as written.
    int32_t identifier = 0;
    for (Entity* entity = map->entities; entity; entity = entity->next) {
        entity->identifier = identifier++;
        entity->UpdateOriginValue(snap);
    }
    if (snap)
        for (MapObject* object = map->objects; object; object = object->next) object->Snap();

    Writer out;
    out.file = file;
    WriteMapRecords(out, *map, snap);
    out.Flush();
    // The map was snapped on the way, written or not.
    const bool written = replacement.Commit(out.ok);
    SaveFinished(*map, written);
    if (!written) return SaveFailure();
    return {};
}

std::vector<unsigned char> MapFileImage(const Map& map) {
    Writer out;
    WriteMapRecords(out, map, GlobalConfig().SnapOnSave != 0);
    return std::move(out.pending);
}

Result LoadMap(Map* map) { return LoadMapFrom(map, map->name); }

Result LoadMapFrom(Map* map, const char* path) {
    // A pipe or a device is refused without waiting on it.
    OpenFailure failure;
    FILE* file = OpenRegularFile(path, &failure);
    if (!file) return Result::Failure("Couldn't open map file", kLoadCaption, failure.Reason());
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
    const MapWads wads = FindMapWads(map->wadName, map->name);
    in.wadPaths = wads.paths;

    EntityIndex index;  // the entities read, in file order
    const bool indexed = map->entityCount == 0;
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
        index.push_back(entity);
    }
    if (result == ReadResult::Ok && map->entityCount != entityCount) result = ReadResult::Damaged;

    if (result == ReadResult::Ok && (!in.Int(solidCount) || !in.Holds(solidCount, kMinSolidRecord)))
        result = ReadResult::Damaged;
    TextureNameCache textures(in.wadPaths);
    SolidBatches solids(BuildSolids, kWaitingBatches);
    int32_t solidsRead = 0;
    for (; result == ReadResult::Ok && solidsRead < solidCount; ++solidsRead) {
        SolidBatch& batch = solids.Current();
        result = ReadSolidRecord(map, in, batch, textures, indexed ? &index : nullptr);
        if (result != ReadResult::Ok) {
            // The record that failed is not built.
            batch.solids.pop_back();
            break;
        }
        if (batch.solids.size() >= kSolidsPerBatch) solids.Hand();
    }
    // A record that ran out of memory says so at once, before any batch
    // that could not be built; a damaged record is told of at the end.
    Result outcome;
    if (OutOfMemory(result)) outcome.Add(ReadFailure(result));
    // A solid that could not be built ends the load there, whatever the
    // records after it held.
    solids.Finish();
    bool built = true;
    for (const auto& batch : solids.batches()) built = built && !batch->outOfMemory;
    if (!built) {
        outcome.Add(ReadFailure(ReadResult::NoVertexMemory));
        result = ReadResult::NoVertexMemory;
    }
    std::vector<MapObject*> solidsInFileOrder;
    if (result == ReadResult::Ok) {
        // In file order, as if each had been added when it was read: each
        // object at the head of the map's list and of its owner's.
        for (auto& batch : solids.batches())
            for (SolidBatch::Solid& solid : batch->solids) {
                MapObject* object = solid.object;
                solid.object = nullptr;
                if (!object) continue;
                solidsInFileOrder.push_back(object);
                object->map = map;
                if (solid.owner) {
                    object->entity = solid.owner;
                    solid.owner->AddBrush(object);
                }
                map->AddObject(object);
            }
        // The file keeps no brush-entity flag: an entity that owns solids is
        // one, as the import marks it, even when it also has an origin pair.
        for (Entity* entity = map->entities; entity; entity = entity->next)
            if (entity->brushCount > 0) entity->brushEntity = 1;
    }
    if (result == ReadResult::Ok && map->objectCount != solidCount) result = ReadResult::Damaged;
    // Only the trailing blocks may follow the last solid.
    TrailingData trailing;
    if (result == ReadResult::Ok) result = ReadTrailingBlocks(in, trailing);
    if (result == ReadResult::Ok) result = ApplyTrailingData(map, index, trailing);
    if (result == ReadResult::Ok) result = ApplyFaceAxes(solidsInFileOrder, trailing);
    std::fclose(file);

    if (result != ReadResult::Ok) {
        if (result == ReadResult::Damaged) outcome.Add(ReadFailure(result));
        map->DeleteAllEntities();
        map->DeleteAllObjects();
        map->worldPairs.clear();
        return outcome;
    }
    MapWads found = wads;
    if (std::strlen(map->wadName) > kWadFieldLimit) {
        // A WAD list longer than its field: the faces' textures are looked
        // up again in every WAD of the whole list.
        found = FindMapWads(map->wadName, map->name);
        TextureNameCache whole(found.paths);
        for (MapObject* object = map->objects; object; object = object->next)
            for (int32_t j = 0; j < object->faceCount; ++j) {
                Face& face = object->faces[j];
                if (face.texture && std::strcmp(face.texture->name, kDefaultTextureName) != 0)
                    face.texture = whole.Resolve(face.texture->name);
            }
    }
    // The WADs the map names that are not there, in one notice.
    const std::string missing = MissingWadsMessage(found);
    if (!missing.empty()) outcome.Note(missing, kLoadCaption);
    return outcome;
}

Result LoadObject(MapObject* object, FILE* file) {
    Reader in;
    in.file = file;
    in.remaining = RemainingBytes(file);
    if (object->map) in.wadPaths = FindMapWads(object->map->wadName, object->map->name).paths;
    const ReadResult result = ReadSolid(object, in);
    return result == ReadResult::Ok ? Result() : ReadFailure(result);
}

Result ReadEntityRecord(Entity* entity, FILE* file) {
    Reader in;
    in.file = file;
    in.remaining = RemainingBytes(file);
    const ReadResult result = ReadEntity(entity, in);
    return result == ReadResult::Ok ? Result() : ReadFailure(result);
}
