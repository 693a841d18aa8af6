// A map with texture axes drawn against the same scene exported in the
// standard form: the textured 3D view and the preview show the same pixels
// where no shear or free rotation is lost, and the faces that lose one
// show a difference (so that the comparison sees texture changes at all).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../texture/TextureFixtures.h"
#include "CliTestSupport.h"
#include "PngTestSupport.h"
#include "TestSupport.h"

namespace {

using clitest::ReadPicture;
using clitest::RunResult;

// The hand-written map with its one free rotation (22.5 degrees) and its one
// shear replaced by axes the standard form gives exactly.
std::string WithoutShear(std::string text) {
    const struct {
        const char* from;
        const char* to;
    } lines[] = {
        {"[ 0.9238795 0 0.38268343 3.5 ] [ 0.38268343 0 -0.9238795 0 ] 22.5 1 1",
         "[ 0.8660254 0 0.5 3.5 ] [ 0.5 0 -0.8660254 0 ] 30 1 1"},
        {"[ 0 1 0 0 ] [ 0 0.5 -0.8660254 0 ] 0 1 1", "[ 0 1 0 0 ] [ 0 0 -1 0 ] 0 2 0.5"},
    };
    for (const auto& line : lines) {
        const size_t at = text.find(line.from);
        EXPECT_NE(at, std::string::npos) << line.from;
        if (at != std::string::npos) text.replace(at, std::strlen(line.from), line.to);
    }
    return text;
}

class Valve220Render : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(folder_.File("maps").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(folder_.File("gfx").c_str(), 0755), 0);
        // Each texture its own pattern, so that a texel out of place shows.
        using namespace texture_fixtures;
        WriteBytes(folder_.File("gfx/base.wad"),
                   BuildWad({TextureLump("GROUND1_6", 64, 64, 0), TextureLump("WALL14_6", 64, 64, 50),
                             TextureLump("ROCK", 64, 64, 100), TextureLump("DOOR02_1", 64, 64, 150)}));
        original_ = testsupport::ReadWholeFile(std::string(VASP_TEST_DIR) + "/quake/fixtures/valve220.map");
    }
    RunResult Run(const std::vector<std::string>& args) { return clitest::RunVasp(args, folder_.path()); }

    // The map written as maps/NAME.map, and its standard form as
    // maps/NAME-plain.map; stderr of that export in `said`.
    void WriteBoth(const std::string& name, const std::string& text, std::string& said) {
        testsupport::WriteWholeFile(folder_.File("maps/" + name + ".map"), text);
        const RunResult exported =
            Run({"export", "maps/" + name + ".map", "maps/" + name + "-plain.map", "--format", "standard"});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        said = exported.err;
    }

    // How many pixels of the two maps' pictures differ, over `views` views of
    // the scene: the textured 3D view and the preview from each camera.
    struct Difference {
        size_t pixels = 0, lit = 0, differing = 0;
        size_t inView = 0, inPreview = 0;  // of `differing`
    };
    Difference Compare(const std::string& name) {
        Difference difference;
        const char* const cameras[][2] = {
            {"60,-380,330", "40,10,0"}, {"-300,250,200", "25,-40,0"}, {"200,-200,60", "-10,60,0"}};
        for (const auto& camera : cameras) {
            for (const char* command : {"render", "preview"}) {
                std::vector<std::string> pictures;
                for (const std::string& map : {name, name + "-plain"}) {
                    const std::string out = folder_.File(map + ".png");
                    std::vector<std::string> args = {
                        command, "maps/" + map + ".map", "-o", out, "--pos", camera[0], "--angles", camera[1]};
                    if (std::string(command) == "render")
                        args.insert(args.end(), {"--view", "3d", "--mode", "textured", "--size", "640x480"});
                    const RunResult result = Run(args);
                    EXPECT_EQ(result.exitCode, 0) << result.err;
                    pictures.push_back(testsupport::ReadWholeFile(out));
                }
                if (std::string(command) == "render") {
                    const clitest::Picture a = ReadPicture(folder_.File(name + ".png"));
                    const clitest::Picture b = ReadPicture(folder_.File(name + "-plain.png"));
                    EXPECT_EQ(a.indices.size(), b.indices.size());
                    difference.pixels += a.indices.size();
                    difference.lit += a.lit();
                    for (size_t i = 0; i < a.indices.size() && i < b.indices.size(); ++i)
                        difference.inView += a.indices[i] != b.indices[i];
                } else {
                    uint32_t wa = 0, ha = 0, wb = 0, hb = 0;
                    const auto a = pngtest::DecodeRgb({pictures[0].begin(), pictures[0].end()}, wa, ha);
                    const auto b = pngtest::DecodeRgb({pictures[1].begin(), pictures[1].end()}, wb, hb);
                    EXPECT_EQ(a.size(), b.size());
                    difference.pixels += a.size();
                    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
                        difference.lit += a[i] != 0;
                        difference.inPreview += a[i] != b[i];
                    }
                }
            }
        }
        difference.differing = difference.inView + difference.inPreview;
        std::printf("%s: %zu of %zu pixels differ (%zu lit): %zu in the 3D view, %zu in the preview\n", name.c_str(),
                    difference.differing, difference.pixels, difference.lit, difference.inView, difference.inPreview);
        return difference;
    }

    testsupport::TemporaryFolder folder_{"valve-render"};
    std::string original_;
};

}  // namespace

TEST_F(Valve220Render, WithoutShearTheAxesAndTheStandardFormShowTheSamePixels) {
    std::string said;
    WriteBoth("turned", WithoutShear(original_), said);
    EXPECT_EQ(said, "") << "nothing lost";
    const Difference difference = Compare("turned");
    EXPECT_GT(difference.lit, difference.pixels / 20) << "the scene fills the pictures";
    // The same texels but for rounding on the edges of a few: 1 in 2,000.
    EXPECT_LE(difference.differing, difference.lit / 2000);
}

TEST_F(Valve220Render, TheFacesThatLoseAShearShowIt) {
    std::string said;
    WriteBoth("sheared", original_, said);
    EXPECT_NE(said.find("2 faces with texture axes lost a shear or a free rotation"), std::string::npos) << said;
    const Difference difference = Compare("sheared");
    EXPECT_GT(difference.differing, difference.lit / 50);
}
