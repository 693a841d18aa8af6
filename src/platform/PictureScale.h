// Smooth scaling of a 0x00RRGGBB picture to another size, for the scaled
// picture the Qt backend shows (PresentScaledRgb): bilinear filtering in
// fixed point, each source row scaled across once and pairs of those rows
// blended down, with SSE2, SSSE3 or AVX2 where they are there and a plain
// form they match.
//
// Output pixel i of n along an axis of m source pixels samples the source at
// (i + 1/2) m / n - 1/2, in 1/64 pixel rounded down, clamped to the first
// and last pixel; a channel is (a (64 - f) + b f + 32) >> 6 across, then
// the same down. The same size gives the same picture. Output pixels are
// opaque: 0xFF in the top byte.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::detail {

struct ScaleSource {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // pixels per row, at least width
};

struct ScaleTarget {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// Keeps its tables and row buffers from call to call (they are made again
// only when a size changes). Sizes must be positive; nothing is done otherwise.
class PictureScaler {
public:
    void Scale(const ScaleSource& from, const ScaleTarget& to);
    // The plain per-pixel form: the same pixels, for tests.
    static void ScaleReference(const ScaleSource& from, const ScaleTarget& to);
    // The widest vector form used, where the processor has it: 0 SSE2, 1
    // SSSE3, 2 AVX2 (the default); for tests.
    void LimitVectors(int32_t level) { maxLevel_ = level; }

private:
    // A sample between pixel `index` and `index + 1`, `weight` / 64 of the way.
    struct Tap {
        int32_t index = 0;
        int32_t weight = 0;
    };
    static std::vector<Tap> Taps(int32_t source, int32_t target);
    void Prepare(const ScaleSource& from, const ScaleTarget& to);
    // Source row `row` scaled across, made in the slot not holding row `keep`.
    const uint32_t* ScaledRow(const ScaleSource& from, int32_t row, int32_t keep);

    int32_t fromWidth_ = 0, fromHeight_ = 0, toWidth_ = 0, toHeight_ = 0;
    std::vector<Tap> columns_, rows_;
    std::vector<int32_t> columnIndices_;
    std::vector<uint16_t> columnWeights_;  // per column: four (64 - w), then four w
    std::vector<uint8_t> pairWeights_;     // per column: (64 - w, w) four times
    // Two source rows scaled across, with the rows they hold (-1: none).
    std::vector<uint32_t> scaled_[2];
    int32_t scaledRow_[2] = {-1, -1};
    int32_t Level() const;
    int32_t maxLevel_ = 2;
};

}  // namespace platform::detail
