// Whole preview frames of e1m1 (scene, fog, texture filters, highlight and
// overlay) compared with checked-in digests.
//
// The frames show the shared data's textures, which stay out of the
// repository, so tests/preview_map/golden/ holds one line per band of 16
// rows: the band's FNV-1a 64 hash. A mismatch names the first band that
// differs and writes the frame as <name>.ppm in the working directory to
// look at. Set VASP_UPDATE_GOLDEN=1 to rewrite the digests from the current
// renderer after a deliberate change (the frames are written too; the test
// then reports a skip, as it compared nothing), then look at the frames.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "PreviewMapFixture.h"

namespace {

using previewmap::PreviewOnRealMap;

constexpr int32_t kBandRows = 16;

std::vector<std::string> BandDigests(const std::vector<uint32_t>& frame) {
    std::vector<std::string> bands;
    for (int32_t top = 0; top < board::kScreenHeight; top += kBandRows) {
        uint64_t hash = 14695981039346656037ull;
        for (int32_t y = top; y < top + kBandRows; ++y) {
            for (int32_t x = 0; x < board::kScreenWidth; ++x) {
                const uint32_t pixel = frame[static_cast<size_t>(y) * board::kScreenWidth + x];
                for (int shift = 0; shift < 24; shift += 8) {
                    hash ^= (pixel >> shift) & 0xFF;
                    hash *= 1099511628211ull;
                }
            }
        }
        char text[20];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        bands.push_back(text);
    }
    return bands;
}

void WritePpm(const std::string& path, const std::vector<uint32_t>& frame) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << board::kScreenWidth << " " << board::kScreenHeight << "\n255\n";
    for (uint32_t pixel : frame) {
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        file.write(rgb, 3);
    }
}

struct GoldenCase {
    const char* name;
    int view;
    float pitch;
    bool bilinear;
    float brightness;
    bool faceEdit;
};

// The start as the preview opens it; the corridor point-sampled and looking
// down a little; down the hall darker, in face editing with its highlight,
// values and marker.
const GoldenCase kCases[] = {
    {"e1m1_start", 0, 0.0f, true, 200.0f, false},
    {"e1m1_corridor_point", 1, 10.0f, false, 200.0f, false},
    {"e1m1_hall_face_edit", 2, -5.0f, true, 120.0f, true},
};

TEST_F(PreviewOnRealMap, FramesMatchTheirGoldenDigests) {
    // Only "1" rewrites: a variable left set to 0 or empty must not turn the
    // comparison into a rewrite that passes.
    const char* updateSwitch = std::getenv("VASP_UPDATE_GOLDEN");
    const bool update = updateSwitch && std::strcmp(updateSwitch, "1") == 0;
    std::string rewritten;
    for (const GoldenCase& c : kCases) {
        PreviewStillOptions options;
        options.camera = View(c.view);
        options.camera.pitch = c.pitch;
        options.bilinear = c.bilinear;
        options.brightness = c.brightness;
        options.faceEdit = c.faceEdit;
        const std::vector<uint32_t> frame = Frame(options);
        ASSERT_EQ(frame.size(), size_t{640 * 480}) << c.name;
        const std::vector<std::string> bands = BandDigests(frame);
        const std::string path = std::string(VASP_TEST_DIR) + "/preview_map/golden/" + c.name + ".txt";
        if (update) {
            std::ofstream file(path);
            for (const std::string& band : bands) file << band << "\n";
            ASSERT_TRUE(file) << "cannot write " << path;
            WritePpm(std::string(c.name) + ".ppm", frame);
            rewritten += " " + path;
            continue;
        }
        std::ifstream file(path);
        ASSERT_TRUE(file) << "no golden digest " << path << " (VASP_UPDATE_GOLDEN=1 writes it)";
        std::vector<std::string> expected;
        for (std::string line; std::getline(file, line);)
            if (!line.empty()) expected.push_back(line);
        ASSERT_EQ(expected.size(), bands.size()) << c.name;
        for (size_t band = 0; band < bands.size(); ++band) {
            if (bands[band] == expected[band]) continue;
            WritePpm(std::string(c.name) + ".ppm", frame);
            ADD_FAILURE() << c.name << ": rows " << band * kBandRows << " to " << band * kBandRows + kBandRows - 1
                          << " differ from the golden frame; the frame is in " << c.name << ".ppm";
            break;
        }
    }
    if (update) GTEST_SKIP() << "rewrote" << rewritten;
}

}  // namespace
