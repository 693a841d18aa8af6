// The brush tools as `vasp edit` runs them, end to end: a script on a map
// file, the Quake map written, and every brush of it rebuilt from its plane
// lines by the independent reading of support/PlaneReadBack.h, with the
// volumes each tool implies. A refused tool fails the script and writes
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "PlaneReadBack.h"

using namespace clitest;

namespace {

// A world of no brushes and a player start.
constexpr const char* kEmptyWorld =
    "{\n\"classname\" \"worldspawn\"\n}\n"
    "{\n\"classname\" \"info_player_start\"\n\"origin\" \"0 0 -512\"\n}\n";

class CliBrushToolsTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::WriteWholeFile(folder_.File("empty.map"), kEmptyWorld); }
    RunResult Edit(const std::string& script) {
        return RunVasp({"edit", "empty.map", "out.map", "-e", script}, folder_.path());
    }
    std::string Output() const { return testsupport::ReadWholeFile(folder_.File("out.map")); }
    testsupport::TemporaryFolder folder_{"cli-brush-tools"};
};

TEST_F(CliBrushToolsTest, EachToolsExportReadsBackWithTheVolumeItImplies) {
    const double cube = 128.0 * 128.0 * 128.0;
    struct Case {
        const char* script;
        size_t brushes;  // 0: any number
        double volume;
    } cases[] = {
        {"draw 0 0 0 256 256 128", 1, 256.0 * 256.0 * 128.0},
        // Walls 16 thick, then as thick as the script's grid.
        {"draw 0 0 0 256 256 128; hollow 16", 6, 256.0 * 256.0 * 128.0 - 224.0 * 224.0 * 96.0},
        {"grid 32; draw 0 0 0 256 256 128; hollow", 6, 256.0 * 256.0 * 128.0 - 192.0 * 192.0 * 64.0},
        // The second box carves the first: the original less the overlap,
        // and the carver itself.
        {"draw 0 0 0 256 256 128; draw 64 -32 32 128 96 96; subtract", 0,
         256.0 * 256.0 * 128.0 - 64.0 * 96.0 * 64.0 + 64.0 * 128.0 * 64.0},
        // The plane x = 16: its normal (0 1 0) x (0 0 1) points to +x.
        {"draw -64 -64 -64 64 64 64; clip 16 0 0 16 1 0 16 0 1", 1, 48.0 * 128.0 * 128.0},
        {"draw -64 -64 -64 64 64 64; clip 16 0 0 16 1 0 16 0 1 front", 1, 48.0 * 128.0 * 128.0},
        {"draw -64 -64 -64 64 64 64; clip 16 0 0 16 1 0 16 0 1 back", 1, 80.0 * 128.0 * 128.0},
        {"draw -64 -64 -64 64 64 64; clip 16 0 0 16 1 0 16 0 1 BOTH", 2, cube},
        // The hull of a box and a smaller one on it.
        {"draw 0 0 0 64 64 64; draw 16 16 64 48 48 96; select all; merge", 1,
         262144.0 + 32.0 / 3.0 * (4096.0 + 1024.0 + 2048.0)},
        // A top corner up by 32: the top becomes two sloped triangles.
        {"draw -64 -64 -64 64 64 64; move-vertex 64 64 64 0 0 32", 1, cube + 128.0 * 128.0 * 32.0 / 3.0},
        // Coordinates are used as given, never snapped to the grid.
        {"grid 64; draw 0 0 0 10 20 30", 1, 6000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult run = Edit(c.script);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string text = Output();
        std::vector<planecheck::Rebuilt> brushes;
        for (const std::vector<planecheck::Plane>& planes : planecheck::ReadBrushPlanes(text)) {
            const planecheck::Rebuilt brush = planecheck::Rebuild(planes);
            EXPECT_GE(brush.faces, 4) << text;
            EXPECT_EQ(brush.faces, brush.planes) << text;
            brushes.push_back(brush);
        }
        if (c.brushes) {
            EXPECT_EQ(brushes.size(), c.brushes) << text;
        }
        EXPECT_NEAR(planecheck::TotalVolume(brushes), c.volume, 1.0) << text;
        // The export had nothing to say: every brush reads back whole.
        EXPECT_EQ(run.err.find("will not read back"), std::string::npos) << run.err;
    }
}

TEST_F(CliBrushToolsTest, ARefusedToolFailsTheScriptAndWritesNothing) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"draw -64 -64 -64 64 64 64; move-vertex 64 64 64 0 0 32; move-vertex 64 64 96 -128 -128 -128",
         "vasp: -e:3: the move would leave a brush that is not convex"},
        {"draw 0 0 0 64 64 64; move-vertex 1 2 3 0 0 8", "vasp: -e:2: no selected brush has a vertex there"},
        {"draw 0 0 0 64 64 64; clip 0 0 0 1 1 1 2 2 2", "vasp: -e:2: the three points lie on one line"},
        {"draw 0 0 0 64 64 64; clip 0 0 100 1 0 100 0 1 100",
         "vasp: -e:2: the plane cuts none of the selected brushes"},
        {"draw 0 0 0 64 64 64; clip 32 0 0 32 1 0 32 0 1 left", "vasp: -e:2: \"left\" is no side: front, back or both"},
        {"draw 0 0 0 64 64 64; subtract", "vasp: -e:2: the selected brushes overlap no other brush"},
        {"draw 0 0 0 64 64 64; merge", "vasp: -e:2: merge needs two or more selected brushes"},
        {"draw 0 0 0 64 64 64; hollow 32", "vasp: -e:2: a selected brush is too thin for walls 32 thick"},
        {"draw 0 0 0 64 64 64; hollow -1", "vasp: -e:2: the wall thickness must be more than 0"},
        {"draw 0 0 0 64 0 64", "vasp: -e:1: a box brush needs a size on every axis"},
        {"grid 0.5", "vasp: -e:1: the grid must be 1 to 256 units"},
        {"grid 512", "vasp: -e:1: the grid must be 1 to 256 units"},
        {"hollow 8 8", "vasp: -e:1: hollow takes 0 or 1 arguments: hollow [T]"},
        {"clip 1 2 3", "vasp: -e:1: clip takes 9 or 10 arguments: clip X1 Y1 Z1 X2 Y2 Z2 X3 Y3 Z3 [front|back|both]"},
        {"subtract", "vasp: -e:1: no brushes are selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult run = Edit(c.script);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(Output().empty()) << "out.map was written";
    }
}

TEST_F(CliBrushToolsTest, SubtractTakesAwayAnEntityItCarvesAwayWhole) {
    // A trigger wholly inside a carver goes with its only brush; the world's
    // brush around it is carved.
    const RunResult run = Edit(
        "draw 0 0 0 256 256 256; draw 96 96 96 160 160 160; tie trigger_once; "
        "draw 64 64 64 192 192 192; subtract; select all; untie");
    // untie fails for want of a brush of an entity: the trigger is gone.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no selected solid belongs to an entity"), std::string::npos) << run.err;
    const RunResult kept = Edit(
        "draw 0 0 0 256 256 256; draw 96 96 96 160 160 160; tie trigger_once; draw 64 64 64 192 192 192; subtract");
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(Output().find("trigger_once"), std::string::npos) << Output();
}

}  // namespace
