// The BSP build over real Quake maps: every face lies on the side of each
// ancestor's plane it was sent down, every node's absent children get
// leaves, and the tree is freed cleanly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "BSPCheck.h"
#include "QuakeTestSupport.h"
#include "SharedData.h"
#include "TestSupport.h"
#include "document/Map.h"
#include "geometry/BSP.h"
#include "geometry/MapObject.h"
#include "quake/QuakeMap.h"

namespace {

class BSPQuakeMap : public ::testing::Test {
protected:
    void SetUp() override {
        VASP_SKIP_WITHOUT_SHARED_DATA("maps/e1m1.map");
        VASP_SKIP_WITHOUT_SHARED_DATA("maps/dm3.map");
        // The maps name their WADs relative to the data folder.
        inData = std::make_unique<testsupport::WorkingDirectory>(testsupport::SharedDataFolder());
    }
    void TearDown() override { inData.reset(); }
    std::unique_ptr<testsupport::WorkingDirectory> inData;
};

TEST_F(BSPQuakeMap, FacesLieOnTheirSidesAndEveryNodeEndsInLeaves) {
    for (const char* name : {"maps/e1m1.map", "maps/dm3.map"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> diagnostics;
        Map* map = quaketest::Import(name, &diagnostics);
        ASSERT_NE(map, nullptr);
        ASSERT_GT(map->objectCount, 100);

        BuildBSP(*map);
        const BSPStatistics statistics = MeasureBSPTree(map->bspTree);
        EXPECT_GT(statistics.nodes, map->objectCount);
        EXPECT_EQ(statistics.leaves, statistics.nodes + 1);
        EXPECT_EQ(static_cast<int32_t>(map->bspTree->LeafCount()), statistics.leaves);
        EXPECT_EQ(testsupport::CheckBSPTree(*map->bspTree), "");
        // Building again over the same map gives the same tree.
        BuildBSP(*map);
        const BSPStatistics again = MeasureBSPTree(map->bspTree);
        EXPECT_EQ(again.nodes, statistics.nodes);
        EXPECT_EQ(again.depth, statistics.depth);
        delete map;
    }
}

}  // namespace
