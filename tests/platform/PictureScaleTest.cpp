// Smooth picture scaling: the sample positions and weights on small cases,
// the same size giving the same picture, and the vector forms giving the
// plain form's pixels on pictures of awkward sizes scaled up and down.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/PictureScale.h"

namespace {

using platform::detail::PictureScaler;
using platform::detail::ScaleSource;
using platform::detail::ScaleTarget;

// Forms: the vector forms up to a level (0 SSE2, 1 SSSE3, 2 AVX2, where the
// processor has them), or the plain reference.
constexpr int32_t kReference = -1;

std::vector<uint32_t> Scaled(const std::vector<uint32_t>& from, int32_t width, int32_t height, int32_t toWidth,
                             int32_t toHeight, int32_t form = 2) {
    std::vector<uint32_t> to(static_cast<size_t>(toWidth) * toHeight + 3, 0x12345678u);  // 3 past the end
    const ScaleSource source{from.data(), width, height, width};
    const ScaleTarget target{to.data(), toWidth, toHeight, toWidth};
    PictureScaler scaler;
    scaler.LimitVectors(form);
    if (form == kReference) PictureScaler::ScaleReference(source, target);
    else scaler.Scale(source, target);
    for (size_t i = to.size() - 3; i < to.size(); ++i) EXPECT_EQ(to[i], 0x12345678u) << "written past the target";
    to.resize(to.size() - 3);
    return to;
}

TEST(PictureScale, SamplesAtPixelCentresWeightedInSixtyFourths) {
    // Across: 2 -> 4 samples at -1/4 (clamped), 1/4, 3/4 and 5/4 (clamped).
    EXPECT_EQ(Scaled({0x000000, 0xFF0000}, 2, 1, 4, 1),
              (std::vector<uint32_t>{0xFF000000, 0xFF400000, 0xFFBF0000, 0xFFFF0000}));
    // Down, the same.
    EXPECT_EQ(Scaled({0x0000FF, 0x000000}, 1, 2, 1, 4),
              (std::vector<uint32_t>{0xFF0000FF, 0xFF0000BF, 0xFF000040, 0xFF000000}));
    // Halving takes the middle of each pair.
    EXPECT_EQ(Scaled({0x000000, 0x0000FF, 0x00FF00, 0x00FF00}, 4, 1, 2, 1),
              (std::vector<uint32_t>{0xFF000080, 0xFF00FF00}));
    // One source pixel fills everything.
    EXPECT_EQ(Scaled({0x123456}, 1, 1, 3, 2), std::vector<uint32_t>(6, 0xFF123456));
}

TEST(PictureScale, TheSameSizeGivesTheSamePictureOpaque) {
    std::vector<uint32_t> picture(7 * 5);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 0x0A0B0C) & 0xFFFFFF;
    std::vector<uint32_t> opaque = picture;
    for (uint32_t& pixel : opaque) pixel |= 0xFF000000u;
    EXPECT_EQ(Scaled(picture, 7, 5, 7, 5), opaque);
}

TEST(PictureScale, FastFormGivesThePlainFormsPixels) {
    uint32_t state = 99;
    std::vector<uint32_t> picture(37 * 23);
    for (uint32_t& pixel : picture) {
        state = state * 1664525u + 1013904223u;
        pixel = state >> 8;
    }
    struct Size {
        int32_t width, height;
    };
    for (const Size size :
         {Size{80, 50}, Size{75, 43}, Size{37, 23}, Size{19, 11}, Size{1, 1}, Size{2, 90}, Size{121, 3}}) {
        const std::vector<uint32_t> reference = Scaled(picture, 37, 23, size.width, size.height, kReference);
        for (int32_t level : {0, 1, 2})
            EXPECT_EQ(Scaled(picture, 37, 23, size.width, size.height, level), reference)
                << size.width << " x " << size.height << ", vector level " << level;
    }
    // A scaler used again for another picture of the same size forgets the first.
    PictureScaler scaler;
    std::vector<uint32_t> first(80 * 50), second(80 * 50);
    std::vector<uint32_t> other(picture.size(), 0x00FF00);
    scaler.Scale({picture.data(), 37, 23, 37}, {first.data(), 80, 50, 80});
    scaler.Scale({other.data(), 37, 23, 37}, {second.data(), 80, 50, 80});
    EXPECT_EQ(second, std::vector<uint32_t>(80 * 50, 0xFF00FF00));
}

}  // namespace
