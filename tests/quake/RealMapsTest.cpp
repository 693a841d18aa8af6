// Every real map of the shared data imports with its WAD textures, exports,
// and imports again to the same solids: every object, the face count of each,
// every vertex within 0.05 units of its place. Through a .vsp save and load,
// whose snapping moves corners to whole units, what comes back stays within
// a unit of the loaded map's corners.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "QuakeTestSupport.h"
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

std::vector<std::string> MapFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".map") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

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

// Solid by solid, the same face counts; the largest vertex distance.
float CompareSolids(const std::vector<MapObject*>& before, const std::vector<MapObject*>& after) {
    EXPECT_EQ(after.size(), before.size());
    float worst = 0.0f;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        EXPECT_EQ(after[i]->faceCount, before[i]->faceCount) << "solid " << i;
        worst = std::max(worst, quaketest::VertexDistance(*before[i], *after[i]));
    }
    return worst;
}

// One test per map, so that each stays short; a single skipped test stands
// for them when the shared data is absent.
std::vector<std::string> MapsToTest() {
    std::vector<std::string> names = MapFiles(std::string(VASP_SHARED_DATA_DIR) + "/maps");
    if (names.empty()) names.push_back("");
    return names;
}

class RealMaps : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(RealMaps, ImportExportImport) {
    const std::string data = VASP_SHARED_DATA_DIR;
    const std::string name = GetParam();
    if (name.empty()) GTEST_SKIP() << "no maps in " << data;
    // The maps name their WADs relative to the data folder.
    testsupport::WorkingDirectory inData(data);
    testsupport::TemporaryFolder folder("realmaps");
    const std::string exported = folder.File("again.map");
    const std::string saved = folder.File("saved.vsp");

    std::vector<std::string> diagnostics;
    Map* first = quaketest::Import(("maps/" + name).c_str(), &diagnostics);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->objectCount, 100);
    EXPECT_NE(first->wadName[0], '\0');
    EXPECT_FALSE(first->worldPairs.empty());
    int wadTextures = 0;
    for (MapObject* o = first->objects; o; o = o->next)
        for (int32_t f = 0; f < o->faceCount; ++f) wadTextures += o->faces[f].texture && o->faces[f].texture->fromWad;
    EXPECT_GT(wadTextures, first->CountFaces() / 2);

    // Nothing to report: every brush and every character is written.
    ASSERT_TRUE(testsupport::Quiet(ExportMap(first, exported.c_str())));
    Map* second = quaketest::Import(exported.c_str(), &diagnostics);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->entityCount, first->entityCount);
    EXPECT_STREQ(second->wadName, first->wadName);
    EXPECT_EQ(second->worldPairs, first->worldPairs);
    const float direct = CompareSolids(ListOrder(*first), ListOrder(*second));
    EXPECT_LE(direct, 0.05f);

    // Through the editor's own file: saved (snapped), loaded, exported.
    ASSERT_TRUE(SaveMap(first, saved.c_str()).ok());
    Map loaded(saved.c_str());
    ASSERT_TRUE(LoadMap(&loaded).ok());
    ASSERT_TRUE(ExportMap(&loaded, exported.c_str()).ok());
    Map* third = quaketest::Import(exported.c_str(), &diagnostics);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->worldPairs, first->worldPairs);
    const float throughFile = CompareSolids(ExportOrder(loaded), ListOrder(*third));
    EXPECT_LE(throughFile, 1.0f);
    EXPECT_TRUE(diagnostics.empty());
    std::printf("%-10s objects %5d entities %4d  farthest vertex: exported %.4f, through .vsp %.4f\n", name.c_str(),
                first->objectCount, first->entityCount, direct, throughFile);
    delete first;
    delete second;
    delete third;
}

INSTANTIATE_TEST_SUITE_P(SharedData, RealMaps, testing::ValuesIn(MapsToTest()),
                         [](const testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param.empty() ? "none" : param.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
