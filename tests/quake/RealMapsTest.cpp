// Every real map of the shared data imports with its WAD textures and comes
// back whole: exported and imported again, and through a .vsp save and load
// first, it has the same solids (every vertex within 0.05 units of its
// place; within a unit of the saved corners through the .vsp file, whose
// save snaps corners to whole units), the same texture names and alignment
// on every face, and the same entities with every key and value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QuakeTestSupport.h"
#include "SharedData.h"
#include "SolidDistance.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

// The maps of the shared data by name, so that each is a test of its own
// and skips on its own when its file is absent.
const char* const kMapNames[] = {"dm1",  "dm2",  "dm3",  "e1m1", "e1m2", "e1m3",
                                 "e1m4", "e1m5", "e1m6", "e1m7", "e1m8", "start"};

// The one loss the README states for these maps, "A .vsp save snaps what it
// writes: corners to whole units, texture offsets and rotation to 1/16,
// scales to 1/1600": half a step either way (a little more for the scale,
// whose snap multiplies in single precision), and a corner at most half a
// unit off on each axis.
constexpr float kSnappedOffset = 1.0f / 32.0f;
constexpr float kSnappedScale = 1.0f / 3200.0f + 1e-6f;
const float kSnappedCorner = std::sqrt(0.75f) + 1e-4f;

// The solids of a map in the order the export writes them: the world's,
// then each entity's.
std::vector<MapObject*> ExportOrder(const Map& map) {
    std::vector<MapObject*> list;
    for (MapObject* o = map.objects; o; o = o->next)
        if (!o->entity) list.push_back(o);
    for (Entity* e = map.entities; e; e = e->next)
        for (BrushNode* node = e->brushes; node; node = node->next) list.push_back(node->object);
    return list;
}

std::vector<MapObject*> ListOrder(const Map& map) {
    std::vector<MapObject*> list;
    for (MapObject* o = map.objects; o; o = o->next) list.push_back(o);
    return list;
}

// Solid by solid: the same face counts, on each face the same texture name
// and alignment within the given steps; the largest vertex distance.
float CompareSolids(const std::vector<MapObject*>& before, const std::vector<MapObject*>& after, float offsetStep,
                    float scaleStep) {
    EXPECT_EQ(after.size(), before.size());
    float worst = 0.0f;
    int32_t reported = 0;  // a fault on every face of a map says no more than the first few
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const MapObject& a = *before[i];
        const MapObject& b = *after[i];
        EXPECT_EQ(b.faceCount, a.faceCount) << "solid " << i;
        worst = std::max(worst, quaketest::VertexDistance(a, b));
        for (int32_t f = 0; f < a.faceCount && f < b.faceCount && reported < 10; ++f) {
            const Face& x = a.faces[f];
            const Face& y = b.faces[f];
            const std::string place = "solid " + std::to_string(i) + " face " + std::to_string(f);
            const bool same = std::string(x.texture->name) == y.texture->name &&
                              std::fabs(x.alignment.soffs - y.alignment.soffs) <= offsetStep &&
                              std::fabs(x.alignment.toffs - y.alignment.toffs) <= offsetStep &&
                              std::fabs(x.alignment.rot - y.alignment.rot) <= offsetStep &&
                              std::fabs(x.alignment.sscale - y.alignment.sscale) <= scaleStep &&
                              std::fabs(x.alignment.tscale - y.alignment.tscale) <= scaleStep;
            if (same) continue;
            ++reported;
            ADD_FAILURE() << place << ": " << x.texture->name << " " << x.alignment.soffs << " " << x.alignment.toffs
                          << " " << x.alignment.rot << " " << x.alignment.sscale << " " << x.alignment.tscale
                          << " came back as " << y.texture->name << " " << y.alignment.soffs << " " << y.alignment.toffs
                          << " " << y.alignment.rot << " " << y.alignment.sscale << " " << y.alignment.tscale;
        }
    }
    return worst;
}

// An entity as a mapper sees it: its pairs in order and how many brushes it owns.
struct EntityText {
    std::vector<std::pair<std::string, std::string>> pairs;
    int32_t brushes = 0;
    bool operator==(const EntityText& other) const { return pairs == other.pairs && brushes == other.brushes; }
};

std::vector<EntityText> Entities(const Map& map) {
    std::vector<EntityText> list;
    for (const Entity* e = map.entities; e; e = e->next) {
        EntityText text;
        for (int32_t i = 0; i < e->pairCount; ++i) text.pairs.emplace_back(e->keys[i], e->values[i]);
        text.brushes = e->brushCount;
        list.push_back(text);
    }
    return list;
}

void CompareEntities(const std::vector<EntityText>& before, const std::vector<EntityText>& after) {
    ASSERT_EQ(after.size(), before.size());
    int32_t reported = 0;
    for (size_t i = 0; i < before.size() && reported < 10; ++i) {
        if (after[i] == before[i]) continue;
        ++reported;
        std::string text;
        for (const auto& pair : before[i].pairs) text += " \"" + pair.first + "\" \"" + pair.second + "\"";
        text += " brushes " + std::to_string(before[i].brushes) + "\n  came back as";
        for (const auto& pair : after[i].pairs) text += " \"" + pair.first + "\" \"" + pair.second + "\"";
        text += " brushes " + std::to_string(after[i].brushes);
        ADD_FAILURE() << "entity " << i << ":" << text;
    }
}

class RealMaps : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(RealMaps, ImportExportImport) {
    const std::string name = std::string("maps/") + GetParam() + ".map";
    VASP_SKIP_WITHOUT_SHARED_DATA(name);
    // The maps name their WADs relative to the data folder.
    testsupport::WorkingDirectory inData(testsupport::SharedDataFolder());
    testsupport::TemporaryFolder folder("realmaps");
    const std::string exported = folder.File("again.map");
    const std::string saved = folder.File("saved.vsp");

    std::vector<std::string> diagnostics;
    const std::unique_ptr<Map> first(quaketest::Import(name, &diagnostics));
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->objectCount, 100);
    EXPECT_NE(first->wadName[0], '\0');
    EXPECT_FALSE(first->worldPairs.empty());
    int wadTextures = 0;
    for (MapObject* o = first->objects; o; o = o->next)
        for (int32_t f = 0; f < o->faceCount; ++f) wadTextures += o->faces[f].texture && o->faces[f].texture->fromWad;
    EXPECT_GT(wadTextures, first->CountFaces() / 2);

    // Nothing to report: every brush and every character is written. "For a
    // face read from a .map, the plane it was read with" goes out, so each
    // face comes back on its plane, with its texture and alignment as read.
    ASSERT_TRUE(testsupport::Quiet(ExportMap(first.get(), exported.c_str())));
    const std::unique_ptr<Map> second(quaketest::Import(exported, &diagnostics));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->wadName, first->wadName);
    EXPECT_EQ(second->worldPairs, first->worldPairs);
    const float direct = CompareSolids(ListOrder(*first), ListOrder(*second), 0.0f, 0.0f);
    EXPECT_LE(direct, 0.05f);
    CompareEntities(Entities(*first), Entities(*second));

    // Through the editor's own file: saved (snapped), loaded, exported. The
    // save snaps the map it writes, so a second import of the file is saved
    // and the first kept to compare with. The load lists solids and entities
    // in the reverse of the order saved.
    {
        const std::unique_ptr<Map> saving(quaketest::Import(name, &diagnostics));
        ASSERT_NE(saving, nullptr);
        ASSERT_TRUE(testsupport::Quiet(SaveMap(saving.get(), saved.c_str())));
    }
    Map loaded(saved.c_str());
    ASSERT_TRUE(testsupport::Quiet(LoadMap(&loaded)));
    EXPECT_STREQ(loaded.wadName, first->wadName);
    EXPECT_EQ(loaded.worldPairs, first->worldPairs);
    std::vector<MapObject*> savedOrder = ListOrder(loaded);
    std::reverse(savedOrder.begin(), savedOrder.end());
    const float snapped = CompareSolids(ListOrder(*first), savedOrder, kSnappedOffset, kSnappedScale);
    EXPECT_LE(snapped, kSnappedCorner);
    std::vector<EntityText> loadedEntities = Entities(loaded);
    std::reverse(loadedEntities.begin(), loadedEntities.end());
    CompareEntities(Entities(*first), loadedEntities);

    // No solid of these maps is bent by the snap so far that it would not
    // read back whole, so there is nothing to report.
    ASSERT_TRUE(testsupport::Quiet(ExportMap(&loaded, exported.c_str())));
    const std::unique_ptr<Map> third(quaketest::Import(exported, &diagnostics));
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(third->wadName, first->wadName);
    EXPECT_EQ(third->worldPairs, first->worldPairs);
    // The loaded map's alignment is written as it is (its offsets are whole
    // texels, as every one of these maps gives them).
    const float throughFile = CompareSolids(ExportOrder(loaded), ListOrder(*third), 0.0f, 0.0f);
    EXPECT_LE(throughFile, 1.0f);
    CompareEntities(Entities(loaded), Entities(*third));
    EXPECT_TRUE(diagnostics.empty());
    std::printf("%-14s objects %5d entities %4d  farthest vertex: exported %.4f, saved %.4f, through .vsp %.4f\n",
                name.c_str(), first->objectCount, first->entityCount, direct, snapped, throughFile);
}

INSTANTIATE_TEST_SUITE_P(SharedData, RealMaps, testing::ValuesIn(kMapNames),
                         [](const testing::TestParamInfo<const char*>& param) { return std::string(param.param); });
