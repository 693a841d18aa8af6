// Builds .vsp map files and WAD2 texture files byte by byte for the map file
// tests, and remembers where the interesting fields of a map file sit.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

// Turns plain records into the bytes of a map file, and names with sizes into the bytes of a
// texture file. A test fills a MapRecord, perhaps with a solid from Tetrahedron, and Encode walks
// it in file order through Bytes, which appends to data and notes in offsets where marked fields
// begin. Element counts come from the vectors' sizes, while group, owner and corner numbers go out
// unchecked, so a record can also describe a broken map. A marked field can be overwritten in data
// afterwards.
struct FaceRecord {
    std::vector<int32_t> corners;
    std::string texture;  // empty: written as 64 zero bytes
    int32_t fromWad = 0;
    float sscale = 1.0f, tscale = 1.0f, soffs = 0.0f, toffs = 0.0f, rot = 1.0f;
};

struct VertexRecord {
    float x = 0, y = 0, z = 0;
    int32_t selected = 0;
};

struct SolidRecord {
    int32_t group = -1;
    int32_t owner = -1;
    std::vector<VertexRecord> vertices;
    std::vector<FaceRecord> faces;
};

// Takes 9 bytes plus 128 for each pair in the file: the pair count, the pairs, one colour byte and
// the hidden flag. The single byte leaves what follows off a four-byte boundary.
struct EntityRecord {
    std::vector<std::pair<std::string, std::string>> pairs;
    uint8_t colour = 255;
    int32_t hidden = 0;
};

// A value longer than its field, in the block of long values: whose (an
// entity's place in the file, -1 the world pairs, -2 the WAD name), which
// pair, and the whole text.
struct LongValueRecord {
    int32_t owner = 0;
    int32_t pair = 0;
    std::string text;
};

struct MapRecord {
    std::string wad;
    int32_t groups = 0;
    std::vector<EntityRecord> entities;
    std::vector<SolidRecord> solids;
    // Written after the last solid, each as its tagged block (tag, length,
    // payload), when not empty.
    std::vector<std::pair<std::string, std::string>> worldPairs;
    std::vector<LongValueRecord> longValues;
    // The world pairs in the block of earlier files instead: tag, count and
    // the pairs, without a length.
    bool oldWorldPairs = false;
    // The long values' block before the world pairs'.
    bool longValuesFirst = false;
};

// Little-endian byte writer that names the offsets of the fields it is told to.
class Bytes {
public:
    // Goes through unsigned so that shifting a negative value is well defined, and picks the bytes
    // by shifts so that the host's byte order does not matter: 300 becomes 2c 01 00 00, and -1
    // becomes four ff bytes.
    void Int(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
    }
    // Copies the bit pattern instead of converting the value, so 1.0f is written as 00 00 80 3f.
    void Float(float f) {
        int32_t bits;
        std::memcpy(&bits, &f, 4);
        Int(bits);
    }
    // Pads short text with zeros and cuts long text. Text of exactly `size` bytes or more leaves
    // no terminating zero in the field.
    void Field(const std::string& text, size_t size) {
        std::string field(size, '\0');
        std::memcpy(&field[0], text.data(), text.size() < size ? text.size() : size);
        data += field;
    }
    void Byte(uint8_t b) { data.push_back(static_cast<char>(b)); }
    // Call it just before writing the field, since it notes where the next byte will go. A name
    // used twice keeps the later offset.
    void Mark(const std::string& name) { offsets[name] = data.size(); }

    std::string data;
    std::map<std::string, size_t> offsets;
};

// The payload of the world pairs' block: the count and the pairs.
inline std::string WorldPairsPayload(const std::vector<std::pair<std::string, std::string>>& pairs) {
    Bytes out;
    out.Int(static_cast<int32_t>(pairs.size()));
    for (const auto& pair : pairs) {
        out.Field(pair.first, 64);
        out.Field(pair.second, 64);
    }
    return out.data;
}

// The payload of the long values' block: the count, then owner, pair,
// length and text of each.
inline std::string LongValuesPayload(const std::vector<LongValueRecord>& values) {
    Bytes out;
    out.Int(static_cast<int32_t>(values.size()));
    for (const LongValueRecord& value : values) {
        out.Int(value.owner);
        out.Int(value.pair);
        out.Int(static_cast<int32_t>(value.text.size()));
        out.data += value.text;
    }
    return out.data;
}

// Field offsets are named "entityCount", "solidCount", "pairs<e>",
// "vertices<s>", "faces<s>", "corners<s>.<f>", "corner<s>.<f>.<k>",
// "worldPairs" and "longValues" (each block's tag).
inline Bytes Encode(const MapRecord& map) {
    Bytes out;
    out.Field(map.wad, 128);
    out.Int(map.groups);
    out.Mark("entityCount");
    out.Int(static_cast<int32_t>(map.entities.size()));
    for (size_t e = 0; e < map.entities.size(); ++e) {
        const EntityRecord& entity = map.entities[e];
        out.Mark("pairs" + std::to_string(e));
        out.Int(static_cast<int32_t>(entity.pairs.size()));
        for (const auto& pair : entity.pairs) {
            out.Field(pair.first, 64);
            out.Field(pair.second, 64);
        }
        out.Byte(entity.colour);
        out.Int(entity.hidden);
    }
    out.Mark("solidCount");
    out.Int(static_cast<int32_t>(map.solids.size()));
    for (size_t s = 0; s < map.solids.size(); ++s) {
        const SolidRecord& solid = map.solids[s];
        const std::string id = std::to_string(s);
        out.Int(solid.group);
        out.Int(solid.owner);
        out.Mark("vertices" + id);
        out.Int(static_cast<int32_t>(solid.vertices.size()));
        for (const VertexRecord& v : solid.vertices) {
            out.Float(v.x);
            out.Float(v.y);
            out.Float(v.z);
            out.Int(v.selected);
        }
        out.Mark("faces" + id);
        out.Int(static_cast<int32_t>(solid.faces.size()));
        for (size_t f = 0; f < solid.faces.size(); ++f) {
            const FaceRecord& face = solid.faces[f];
            const std::string fid = id + "." + std::to_string(f);
            out.Mark("corners" + fid);
            out.Int(static_cast<int32_t>(face.corners.size()));
            for (size_t k = 0; k < face.corners.size(); ++k) {
                out.Mark("corner" + fid + "." + std::to_string(k));
                out.Int(face.corners[k]);
            }
            out.Field(face.texture, 64);
            out.Int(face.fromWad);
            out.Float(face.sscale);
            out.Float(face.tscale);
            out.Float(face.soffs);
            out.Float(face.toffs);
            out.Float(face.rot);
        }
    }
    const auto block = [&out](const char* name, const char* tag, const std::string& payload) {
        out.Mark(name);
        out.Field(tag, 4);
        out.Int(static_cast<int32_t>(payload.size()));
        out.data += payload;
    };
    const auto worldPairs = [&] {
        if (map.worldPairs.empty()) return;
        if (!map.oldWorldPairs) return block("worldPairs", "WKV2", WorldPairsPayload(map.worldPairs));
        out.Mark("worldPairs");
        out.Field("WKV1", 4);
        out.data += WorldPairsPayload(map.worldPairs);
    };
    const auto longValues = [&] {
        if (!map.longValues.empty()) block("longValues", "LVAL", LongValuesPayload(map.longValues));
    };
    if (map.longValuesFirst) longValues();
    worldPairs();
    if (!map.longValuesFirst) longValues();
    return out;
}

// A WAD2 file holding square textures of the given names and sizes, each
// filled with one palette index.
inline std::string EncodeWad(const std::vector<std::pair<std::string, int32_t>>& textures) {
    Bytes out;
    out.Field("WAD2", 4);
    out.Int(static_cast<int32_t>(textures.size()));
    out.Int(0);  // directory offset, patched below
    std::vector<int32_t> positions;
    for (size_t i = 0; i < textures.size(); ++i) {
        const int32_t size = textures[i].second;
        // Taken before the name is written, because the directory at the end needs the start of
        // each texture.
        positions.push_back(static_cast<int32_t>(out.data.size()));
        out.Field(textures[i].first, 16);
        out.Int(size);
        out.Int(size);
        // The image offsets count from the start of this texture, whose name, two sides and four
        // offsets fill 40 bytes. A side of 16 gives 40, 296, 360 and 376, and the pixels end at
        // 380. Sides should be multiples of 8, so that the smallest image, an eighth of the side,
        // comes out whole.
        const int32_t image = 40;
        out.Int(image);
        out.Int(image + size * size);
        out.Int(image + size * size + size * size / 4);
        out.Int(image + size * size + size * size / 4 + size * size / 16);
        const int32_t pixels = size * size + size * size / 4 + size * size / 16 + size * size / 64;
        // The first texture is filled with 1, the second with 2, so a test can tell from a pixel
        // which texture it came from.
        out.data += std::string(static_cast<size_t>(pixels), static_cast<char>(i + 1));
    }
    // The directory starts right after the last pixels: at 392 for one texture of side 16, which
    // is 12 bytes of header and 380 of texture.
    const int32_t directory = static_cast<int32_t>(out.data.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        out.Int(positions[i]);
        out.Int(0);
        out.Int(0);
        out.Byte(0x44);
        out.Byte(0);
        out.Byte(0);
        out.Byte(0);
        out.Field(textures[i].first, 16);
    }
    // Overwrites the zero written at offset 8, low byte first as Int does, now that the
    // directory's place is known.
    for (int i = 0; i < 4; ++i) out.data[8 + i] = static_cast<char>((directory >> (8 * i)) & 0xff);
    return out.data;
}

// Four corners of a tetrahedron and its four faces, wound clockwise from outside.
inline SolidRecord Tetrahedron(float x, float y, float z, float size) {
    SolidRecord solid;
    // The corner at (x, y, z) comes first, then one along each axis. A negative size would mirror
    // the solid and turn the winding of its faces around.
    solid.vertices = {{x, y, z, 0}, {x + size, y, z, 0}, {x, y + size, z, 0}, {x, y, z + size, 0}};
    solid.faces.resize(4);
    solid.faces[0].corners = {0, 1, 2};
    solid.faces[1].corners = {0, 3, 1};
    solid.faces[2].corners = {0, 2, 3};
    solid.faces[3].corners = {1, 3, 2};
    return solid;
}

}  // namespace fixture
