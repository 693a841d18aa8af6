// The brush tools checked against an independent reading of their export:
// each tool runs on a small map, the map is exported, and every brush
// written is rebuilt from its plane lines alone (support/PlaneReadBack.h)
// with no part of the import. Every plane must bound a face, every brush at
// least 4 faces, and the volumes must be what the tool implies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "PlaneReadBack.h"
#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/BrushCommands.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "texture/TextureLibrary.h"

namespace {

using namespace planecheck;

class BrushToolsReadBack : public testing::Test {
protected:
    void SetUp() override {
        std::strcpy(wall_.name, "wall");
        std::strcpy(cut_.name, "cut");
        wall_.width = wall_.height = wall_.sourceWidth = wall_.sourceHeight = 64;
        cut_.width = cut_.height = cut_.sourceWidth = cut_.sourceHeight = 64;
    }
    MapObject* AddBox(Vec3 a, Vec3 b, bool select = false) {
        MapObject* box = MakeBoxBrush(a, b, &wall_).release();
        map_.AddObject(box);
        if (select) map_.SelectObject(box);
        return box;
    }

    // Exports the map and rebuilds every brush written: each must read back
    // with every plane bounding a face and at least 4 faces.
    std::vector<Rebuilt> ExportAndRebuild() {
        ExportChanges changes;
        const std::string text = ExportMapText(map_, changes);
        EXPECT_TRUE(changes.notReadBack.empty()) << text;
        std::vector<Rebuilt> brushes;
        for (const std::vector<Plane>& planes : ReadBrushPlanes(text)) {
            const Rebuilt brush = Rebuild(planes);
            EXPECT_GE(brush.faces, 4) << text;
            EXPECT_EQ(brush.faces, brush.planes) << text;
            EXPECT_GT(brush.volume, 0.0) << text;
            brushes.push_back(brush);
        }
        EXPECT_EQ(brushes.size(), static_cast<size_t>(map_.objectCount));
        return brushes;
    }

    static double Total(const std::vector<Rebuilt>& brushes) {
        double sum = 0;
        for (const Rebuilt& brush : brushes) sum += brush.volume;
        return sum;
    }

    Texture wall_;
    Texture cut_;
    Map map_{"tools"};
    quaketest::StartDirectory start_{VASP_ASSET_DIR};
};

// The plane x + z = 32, through whole-number points of the cube's edges.
CutPlane SlopedPlane() {
    const float s = 0.70710677f;
    return {{s, 0, s}, 32.0f * s};
}

TEST_F(BrushToolsReadBack, ClipKeepsThePartOnTheChosenSide) {
    struct Case {
        ClipSide side;
        size_t brushes;
        double volume;
    } cases[] = {
        {ClipSide::Back, 1, 2097152.0 - 96.0 * 96.0 / 2.0 * 128.0},
        {ClipSide::Front, 1, 96.0 * 96.0 / 2.0 * 128.0},
        {ClipSide::Both, 2, 2097152.0},
    };
    for (const Case& c : cases) {
        map_.ClearObjectSelection();
        map_.DeleteAllObjects();
        AddBox({-64, -64, -64}, {64, 64, 64}, true);
        ASSERT_TRUE(ClipSelection(map_, SlopedPlane(), c.side, &cut_));
        const std::vector<Rebuilt> brushes = ExportAndRebuild();
        ASSERT_EQ(brushes.size(), c.brushes);
        EXPECT_NEAR(Total(brushes), c.volume, 1.0);
    }
}

TEST_F(BrushToolsReadBack, SubtractLeavesTheOriginalLessTheOverlap) {
    AddBox({0, 0, 0}, {256, 256, 128});
    AddBox({64, -32, 32}, {128, 96, 96}, true);
    // A sloped carver: the box less the corner beyond x + z = 200.
    const float s = 0.70710677f;
    ASSERT_TRUE(ClipSelection(map_, {{s, 0, s}, 200.0f * s}, ClipSide::Back, &cut_));
    const double section = 64.0 * 64.0 - 24.0 * 24.0 / 2.0;
    const double carver = section * 128.0;
    const double overlap = section * 96.0;
    ASSERT_TRUE(SubtractSelection(map_));
    const std::vector<Rebuilt> brushes = ExportAndRebuild();
    // The carver and 6 pieces: above, below, beyond it in y, both sides in
    // x and beyond its slope.
    EXPECT_EQ(brushes.size(), 7u);
    EXPECT_NEAR(Total(brushes), 256.0 * 256.0 * 128.0 - overlap + carver, 1.0);
}

TEST_F(BrushToolsReadBack, MergeGivesTheHull) {
    AddBox({0, 0, 0}, {64, 64, 64}, true);
    AddBox({16, 16, 64}, {48, 48, 96}, true);
    ASSERT_TRUE(MergeSelection(map_));
    const std::vector<Rebuilt> brushes = ExportAndRebuild();
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(brushes[0].faces, 10);
    EXPECT_NEAR(brushes[0].volume, 262144.0 + 32.0 / 3.0 * (4096.0 + 1024.0 + 2048.0), 1.0);
}

TEST_F(BrushToolsReadBack, HollowLeavesTheOuterLessTheInner) {
    AddBox({0, 0, 0}, {256, 256, 128}, true);
    ASSERT_TRUE(HollowSelection(map_, 16));
    const std::vector<Rebuilt> brushes = ExportAndRebuild();
    EXPECT_EQ(brushes.size(), 6u);
    EXPECT_NEAR(Total(brushes), 256.0 * 256.0 * 128.0 - 224.0 * 224.0 * 96.0, 1.0);
}

TEST_F(BrushToolsReadBack, HollowOfASlopedBrushLeavesItLessItsPlanesMovedIn) {
    AddBox({-64, -64, -64}, {64, 64, 64}, true);
    ASSERT_TRUE(ClipSelection(map_, SlopedPlane(), ClipSide::Back, &cut_));
    ExportChanges changes;
    const std::vector<Plane> outer = ReadBrushPlanes(ExportMapText(map_, changes)).at(0);
    auto innerVolume = [&](double thickness) {
        std::vector<Plane> inner = outer;
        for (Plane& plane : inner) plane.d -= thickness;
        return Rebuild(inner).volume;
    };
    ASSERT_TRUE(HollowSelection(map_, 8));
    const std::vector<Rebuilt> brushes = ExportAndRebuild();
    EXPECT_EQ(brushes.size(), outer.size());
    // The walls' inner planes on the slope lie off the whole-number lattice
    // and are written through whole numbers within half a unit of them: the
    // walls are 8 +- 0.5 thick.
    const double outerVolume = Rebuild(outer).volume;
    EXPECT_GT(Total(brushes), outerVolume - innerVolume(7.5));
    EXPECT_LT(Total(brushes), outerVolume - innerVolume(8.5));
}

TEST_F(BrushToolsReadBack, BoxAndCheckedVertexMoves) {
    ASSERT_TRUE(DrawBoxBrush(map_, {-64, -64, -64}, {64, 64, 64}, &wall_));
    // A top corner up by 32: the top becomes two sloped triangles meeting
    // in a ridge from that corner to the opposite one.
    ASSERT_TRUE(MoveVerticesAt(map_, {{64, 64, 64}}, {0, 0, 32}));
    std::vector<Rebuilt> brushes = ExportAndRebuild();
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(brushes[0].faces, 7);
    EXPECT_NEAR(brushes[0].volume, 2097152.0 + 128.0 * 128.0 * 32.0 / 3.0, 1.0);
    // The far top edge onto the near one: a wedge of half the cube below
    // the raised corner's triangle.
    ASSERT_FALSE(MoveVerticesAt(map_, {{64, 64, 96}}, {-128, -128, -128}));
    ASSERT_TRUE(MoveVerticesAt(map_, {{-64, -64, 64}, {64, -64, 64}}, {0, 0, -128}));
    brushes = ExportAndRebuild();
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_GE(brushes[0].faces, 4);
}

}  // namespace
