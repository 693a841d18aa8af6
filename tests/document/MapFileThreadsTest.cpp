// A .vsp file of several thousand solids, so that the reader hands several
// batches of solids to its worker threads, loads the same map on one thread
// and on many: the same objects with the same vertices, faces and derived
// data in the same order, the same entities and owners. A damaged record in
// a late batch fails the same way on each: one message, nothing loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MapFileFixture.h"
#include "MapFingerprint.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "platform/WorkerThreads.h"
#include "texture/TextureLibrary.h"

using fixture::EntityRecord;
using fixture::MapRecord;
using fixture::SolidRecord;

namespace {

// The reader builds solids in batches of 1,024: four full batches and part
// of a fifth.
constexpr int32_t kBatch = 1024;
constexpr int32_t kSolids = 4 * kBatch + 517;
constexpr int32_t kEntities = 40;
const int32_t kThreadCounts[] = {1, 3, 8};

// Tetrahedra on a grid, of sizes, textures, alignment and selected corners
// that change from solid to solid; every third one owned by an entity, a few
// naming an entity that is not there.
MapRecord ManySolids(const std::string& wad) {
    MapRecord map;
    map.wad = wad;
    for (int32_t e = 0; e < kEntities; ++e) {
        EntityRecord entity;
        entity.pairs = {{"classname", e % 2 ? "func_door" : "func_wall"}, {"targetname", "t" + std::to_string(e)}};
        entity.colour = static_cast<uint8_t>(e * 5);
        map.entities.push_back(entity);
    }
    const char* const textures[] = {"vsp_brick", "VSP_METAL1", "", "no_such_texture"};
    for (int32_t i = 0; i < kSolids; ++i) {
        SolidRecord solid = fixture::Tetrahedron(static_cast<float>(i % 64) * 48.0f, static_cast<float>(i / 64) * 48.0f,
                                                 static_cast<float>(i % 5) * -8.0f, 8.0f + static_cast<float>(i % 29));
        solid.vertices[static_cast<size_t>(i % 4)].selected = i % 7 == 0;
        for (size_t f = 0; f < solid.faces.size(); ++f) {
            fixture::FaceRecord& face = solid.faces[f];
            face.texture = textures[(static_cast<size_t>(i) + f) % 4];
            face.fromWad = face.texture[0] == 'v' || face.texture[0] == 'V';
            face.soffs = static_cast<float>(i % 13);
            face.toffs = static_cast<float>(f) * 0.5f;
            face.sscale = 0.25f * static_cast<float>(1 + i % 8);
            face.tscale = f % 2 ? -1.0f : 2.0f;
            face.rot = static_cast<float>((i * 15) % 360);
        }
        if (i % 3 == 0) solid.owner = (i / 3) % kEntities;
        if (i % 1000 == 999) solid.owner = kEntities + 3;  // no such entity: a world solid
        map.solids.push_back(solid);
    }
    map.worldPairs = {{"message", "many solids"}, {"sounds", "4"}};
    return map;
}

// The map as the fingerprint gives it, and what the workers derive for each
// face: plane, centre and texture coordinates, bit for bit.
std::string Digest(const Map& map) {
    std::string out = testsupport::MapFingerprint(map);
    for (const MapObject* o = map.objects; o; o = o->next) {
        out += "derived " + std::to_string(testsupport::FloatBits(o->centre.x)) + " " +
               std::to_string(testsupport::FloatBits(o->centre.y)) + " " +
               std::to_string(testsupport::FloatBits(o->centre.z)) + "\n";
        for (int32_t j = 0; j < o->faceCount; ++j) {
            const Face& f = o->faces[j];
            out += " " + std::to_string(testsupport::FloatBits(f.normal.x)) + " " +
                   std::to_string(testsupport::FloatBits(f.normal.y)) + " " +
                   std::to_string(testsupport::FloatBits(f.normal.z)) + " " +
                   std::to_string(testsupport::FloatBits(f.dist)) + " :";
            for (int32_t k = 0; k < 2 * f.vertexCount; ++k)
                out += " " + std::to_string(testsupport::FloatBits(f.texCoords[k]));
            out += "\n";
        }
    }
    for (const auto& pair : map.worldPairs) out += "world " + pair.first + "=" + pair.second + "\n";
    return out;
}

// "same", or the first line where two digests differ.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
    if (actual == expected) return "same";
    size_t at = 0, line = 1;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) line += actual[at++] == '\n';
    auto lineAt = [at](const std::string& text) {
        const size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = begin == std::string::npos || at == 0 ? 0 : begin + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    return "line " + std::to_string(line) + ": " + lineAt(actual) + "\n  instead of: " + lineAt(expected);
}

// One load as the user sees it.
struct Outcome {
    bool ok = false;
    std::string map;
    std::vector<std::string> messages;
    int32_t objects = 0, entities = 0;
    bool anyPairs = false;
};

class MapFileThreads : public ::testing::Test {
protected:
    void SetUp() override {
        wad_ = folder_.File("textures.wad");
        testsupport::WriteWholeFile(wad_, fixture::EncodeWad({{"vsp_brick", 16}, {"vsp_metal1", 32}}));
    }
    void TearDown() override { SetWorkerThreadCount(0); }

    Outcome Load(const std::string& bytes, int32_t threads) {
        const std::string path = folder_.File("many.vsp");
        testsupport::WriteWholeFile(path, bytes);
        SetWorkerThreadCount(threads);
        Map map(path.c_str());
        Outcome outcome;
        const Result loaded = LoadMap(&map);
        outcome.ok = loaded.ok();
        outcome.messages = testsupport::MessagesOf(loaded);
        SetWorkerThreadCount(0);
        outcome.map = Digest(map);
        outcome.objects = map.objectCount;
        outcome.entities = map.entityCount;
        outcome.anyPairs = !map.worldPairs.empty();
        return outcome;
    }

    testsupport::TemporaryFolder folder_{"mapfile-threads"};
    std::string wad_;
};

}  // namespace

TEST_F(MapFileThreads, ManyBatchesLoadTheSameOnEveryThreadCount) {
    const MapRecord record = ManySolids(wad_);
    const std::string bytes = fixture::Encode(record).data;

    // On one thread the map is the file: solids and entities listed in the
    // reverse of file order, each owned solid in its entity's list.
    const std::string path = folder_.File("many.vsp");
    testsupport::WriteWholeFile(path, bytes);
    SetWorkerThreadCount(1);
    Map map(path.c_str());
    ASSERT_TRUE(testsupport::Quiet(LoadMap(&map)));
    SetWorkerThreadCount(0);
    ASSERT_EQ(map.objectCount, kSolids);
    ASSERT_EQ(map.entityCount, kEntities);
    EXPECT_EQ(map.worldPairs, record.worldPairs);
    std::vector<const Entity*> entities(kEntities);
    int32_t e = kEntities;
    for (const Entity* entity = map.entities; entity; entity = entity->next)
        entities[static_cast<size_t>(--e)] = entity;
    int32_t s = kSolids;
    for (const MapObject* object = map.objects; object; object = object->next) {
        const SolidRecord& solid = record.solids[static_cast<size_t>(--s)];
        SCOPED_TRACE("solid " + std::to_string(s));
        ASSERT_EQ(object->vertexCount, 4);
        ASSERT_EQ(object->faceCount, 4);
        for (int32_t v = 0; v < 4; ++v) {
            const fixture::VertexRecord& expected = solid.vertices[static_cast<size_t>(v)];
            EXPECT_EQ(object->vertices[v].x, expected.x);
            EXPECT_EQ(object->vertices[v].y, expected.y);
            EXPECT_EQ(object->vertices[v].z, expected.z);
        }
        for (int32_t f = 0; f < 4; ++f) {
            const fixture::FaceRecord& expected = solid.faces[static_cast<size_t>(f)];
            const Face& face = object->faces[f];
            ASSERT_EQ(face.vertexCount, 3);
            EXPECT_EQ(std::vector<int32_t>(face.indices, face.indices + 3), expected.corners);
            EXPECT_EQ(face.texture->name,
                      expected.texture.empty() ? std::string(kDefaultTextureName) : expected.texture);
            EXPECT_EQ(face.alignment.soffs, expected.soffs);
            EXPECT_EQ(face.alignment.rot, expected.rot);
            EXPECT_EQ(face.alignment.sscale, expected.sscale);
            EXPECT_EQ(face.alignment.tscale, expected.tscale);
        }
        const bool owned = solid.owner >= 0 && solid.owner < kEntities;
        EXPECT_EQ(object->entity, owned ? entities[static_cast<size_t>(solid.owner)] : nullptr);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(s, 0);
    int32_t owned = 0, listed = 0;
    for (const SolidRecord& solid : record.solids) owned += solid.owner >= 0 && solid.owner < kEntities;
    for (size_t i = 0; i < entities.size(); ++i) {
        ASSERT_EQ(entities[i]->pairCount, 2);
        EXPECT_STREQ(entities[i]->values[1], ("t" + std::to_string(i)).c_str());
        listed += entities[i]->brushCount;
    }
    EXPECT_EQ(listed, owned);

    // On more threads, the same map in every bit; loaded twice, the same again.
    const Outcome one = Load(bytes, 1);
    ASSERT_TRUE(one.ok);
    EXPECT_TRUE(one.messages.empty());
    EXPECT_EQ(FirstDifference(one.map, Digest(map)), "same");
    for (int32_t threads : kThreadCounts) {
        for (int round = 0; round < 2; ++round) {
            const Outcome many = Load(bytes, threads);
            EXPECT_TRUE(many.ok) << threads << " threads";
            EXPECT_TRUE(many.messages.empty()) << threads << " threads";
            EXPECT_EQ(FirstDifference(many.map, one.map), "same") << threads << " threads";
        }
    }
}

TEST_F(MapFileThreads, ADamagedRecordInALateBatchFailsAlikeOnEveryThreadCount) {
    // Records in a late batch, at either end of a batch and at the file's
    // last solid, each damaged as the reader must notice.
    struct Damage {
        int32_t solid;
        const char* field;  // "vertices", "faces", "corners" (of face 2) or "corner" (face 2's first)
        int32_t value;
    } damages[] = {
        {3 * kBatch + 100, "corner", 4},        // names no vertex of the solid
        {3 * kBatch + 101, "corners", 2},       // a face of two corners
        {2 * kBatch - 1, "faces", 0x7fffffff},  // the last record of a batch
        {4 * kBatch, "vertices", -1},           // the first record of the last batch
        {kSolids - 1, "vertices", 0x10000000},  // the last solid of the file
        {kSolids - 1, "corner", -1},
    };
    const MapRecord record = ManySolids(wad_);
    const fixture::Bytes encoded = fixture::Encode(record);
    for (const Damage& damage : damages) {
        const std::string id = std::to_string(damage.solid);
        const std::string field = std::string(damage.field) == "vertices"  ? "vertices" + id
                                  : std::string(damage.field) == "faces"   ? "faces" + id
                                  : std::string(damage.field) == "corners" ? "corners" + id + ".2"
                                                                           : "corner" + id + ".2.0";
        SCOPED_TRACE(field + " = " + std::to_string(damage.value));
        ASSERT_TRUE(encoded.offsets.count(field));
        std::string bytes = encoded.data;
        const size_t at = encoded.offsets.at(field);
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] =
                static_cast<char>((static_cast<uint32_t>(damage.value) >> (8 * i)) & 0xff);
        for (int32_t threads : kThreadCounts) {
            const Outcome outcome = Load(bytes, threads);
            EXPECT_FALSE(outcome.ok) << threads << " threads";
            EXPECT_EQ(outcome.messages, std::vector<std::string>{std::string("LoadMap: ") + kMapFileDamagedMessage})
                << threads << " threads";
            EXPECT_EQ(outcome.objects, 0) << threads << " threads";
            EXPECT_EQ(outcome.entities, 0) << threads << " threads";
            EXPECT_FALSE(outcome.anyPairs) << threads << " threads";
        }
    }
}
