// A room near the coordinate limit looks as the same room at the origin:
// every map view (2D, wireframe, solid, textured) and the preview, seen from
// the same place in the room, through `vasp render` and `vasp preview`.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CliTestSupport.h"

using namespace clitest;

namespace {

struct Offset {
    long x, y, z;
};

std::string Brush(long x0, long y0, long z0, long x1, long y1, long z1, const char* texture, const Offset& o,
                  bool slopedTop = false) {
    const long p[6][9] = {
        {x0, y0, z1, x0, y1, z1, x1, y0, slopedTop ? z0 : z1},
        {x0, y0, z0, x1, y0, z0, x0, y1, z0},
        {x0, y0, z0, x0, y0, z1, x1, y0, z1},
        {x0, y1, z0, x1, y1, z0, x0, y1, z1},
        {x0, y0, z0, x0, y1, z0, x0, y0, z1},
        {x1, y0, z0, x1, y0, z1, x1, y1, z0},
    };
    std::string text = "{\n";
    for (const auto& q : p) {
        char line[256];
        std::snprintf(line, sizeof line, "( %ld %ld %ld ) ( %ld %ld %ld ) ( %ld %ld %ld ) %s 0 0 0 1 1\n", q[0] + o.x,
                      q[1] + o.y, q[2] + o.z, q[3] + o.x, q[4] + o.y, q[5] + o.z, q[6] + o.x, q[7] + o.y, q[8] + o.z,
                      texture);
        text += line;
    }
    return text + "}\n";
}

// A walled room of 1024 units with a ramp and a pillar, moved by `o`.
std::string Room(const Offset& o) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"room.wad\"\n";
    text += Brush(-512, -512, -272, 512, 512, -256, "floor", o);
    text += Brush(-512, -512, 256, 512, 512, 272, "roof", o);
    text += Brush(-528, -512, -256, -512, 512, 256, "wall", o);
    text += Brush(512, -512, -256, 528, 512, 256, "wall", o);
    text += Brush(-512, -528, -256, 512, -512, 256, "wall", o);
    text += Brush(-512, 512, -256, 512, 528, 256, "wall", o);
    text += Brush(-64, -64, -256, 64, 64, -128, "ramp", o, true);
    text += Brush(100, 100, -256, 164, 196, -100, "wall", o);
    return text + "}\n";
}

// A WAD of 64 x 64 textures whose texels change from one to the next, so
// that a texel out of place shows.
std::string PatternWad(const std::vector<std::string>& names) {
    std::string lumps, directory;
    uint32_t count = 0;
    for (const std::string& name : names) {
        std::string lump;
        PutName(lump, name);
        Put32(lump, 64);
        Put32(lump, 64);
        uint32_t offset = 40;
        for (int level = 0; level < 4; ++level) {
            Put32(lump, offset);
            offset += (64u >> level) * (64u >> level);
        }
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                lump.push_back(static_cast<char>(16 + ((x * 7 + y * 13 + count * 40) % 200)));
        lump.resize(offset, '\x05');
        Put32(directory, 12 + static_cast<uint32_t>(lumps.size()));
        Put32(directory, static_cast<uint32_t>(lump.size()));
        Put32(directory, static_cast<uint32_t>(lump.size()));
        directory += std::string("D\0\0\0", 4);
        PutName(directory, name);
        lumps += lump;
        ++count;
    }
    std::string wad = "WAD2";
    Put32(wad, count);
    Put32(wad, 12 + static_cast<uint32_t>(lumps.size()));
    return wad + lumps + directory;
}

class LargeCoordinates : public testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteWholeFile(folder_.File("room.wad"), PatternWad({"floor", "roof", "wall", "ramp"}));
        // Whole textures (64 units) and whole units away, so that the texels
        // line up as at the origin.
        testsupport::WriteWholeFile(folder_.File("near.map"), Room({0, 0, 0}));
        testsupport::WriteWholeFile(folder_.File("far.map"), Room(kFar));
        testsupport::WriteWholeFile(folder_.File("farther.map"), Room(kFarNegative));
    }

    std::string Place(const Offset& o) const {
        return std::to_string(-300 + o.x) + "," + std::to_string(-300 + o.y) + "," + std::to_string(24 + o.z);
    }

    std::vector<uint8_t> Render(const std::string& map, const Offset& o, const std::string& mode,
                                const std::string& view) {
        const RunResult result = RunVasp({"render", map, "-o", "out.png", "--mode", mode, "--view", view, "--pos",
                                          Place(o), "--angles", "10,30,0", "--size", "320x240"},
                                         folder_.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return ReadPicture(folder_.File("out.png")).indices;
    }

    std::vector<uint32_t> Preview(const std::string& map, const Offset& o) {
        const RunResult result =
            RunVasp({"preview", map, "-o", "out.png", "--pos", Place(o), "--angles", "10,30,0"}, folder_.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string bytes = testsupport::ReadWholeFile(folder_.File("out.png"));
        uint32_t width = 0, height = 0;
        return pngtest::DecodeRgb(std::vector<uint8_t>(bytes.begin(), bytes.end()), width, height);
    }

    template <typename Pixel>
    static size_t Differing(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
        EXPECT_EQ(a.size(), b.size());
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
        return count;
    }

    static constexpr Offset kFar{131072 - 1024, -131072 + 1024, 131072 - 1024};
    static constexpr Offset kFarNegative{-131072 + 1024, 131072 - 1024, -131072 + 1024};
    testsupport::TemporaryFolder folder_{"far"};
};

}  // namespace

TEST_F(LargeCoordinates, MapViewsDrawTheFarRoomAsTheNearOne) {
    for (const char* mode : {"2d", "wireframe", "solid", "textured"}) {
        for (const char* view : {"3d", "top", "front", "side"}) {
            SCOPED_TRACE(testing::Message() << mode << " " << view);
            const std::vector<uint8_t> near = Render("near.map", {0, 0, 0}, mode, view);
            for (const Offset& far : {kFar, kFarNegative}) {
                const std::vector<uint8_t> seen = Render(far.x > 0 ? "far.map" : "farther.map", far, mode, view);
                // Corners and the camera are whole numbers, so that the camera
                // sees the same corners; texels sit where floats put a
                // coordinate of 131072 units, to 1/128 of a texel, which moves
                // a few texel edges by a pixel.
                const size_t allowed = std::string(mode) == "textured" ? near.size() / 100 : 0;
                EXPECT_LE(Differing(near, seen), allowed);
            }
        }
    }
}

TEST_F(LargeCoordinates, ThePreviewShowsTheFarRoomAsTheNearOne) {
    const std::vector<uint32_t> near = Preview("near.map", {0, 0, 0});
    ASSERT_FALSE(near.empty());
    for (const Offset& far : {kFar, kFarNegative}) {
        const std::vector<uint32_t> seen = Preview(far.x > 0 ? "far.map" : "farther.map", far);
        EXPECT_LE(Differing(near, seen), near.size() / 100);
    }
}
