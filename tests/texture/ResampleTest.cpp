// Nearest-texel resampling and the power-of-two fit.
#include <gtest/gtest.h>

#include <cstring>

#include "TextureFixtures.h"
#include "texture/TextureLibrary.h"

namespace {

using texture_fixtures::Bytes;
using texture_fixtures::Pattern;

void Fill(Texture& texture, int32_t width, int32_t height, int seed = 0) {
    Bytes pattern = Pattern(width, height, seed);
    delete[] texture.pixels;
    texture.pixels = new uint8_t[pattern.size()];
    std::memcpy(texture.pixels, pattern.data(), pattern.size());
    texture.width = texture.sourceWidth = width;
    texture.height = texture.sourceHeight = height;
}

struct ResampleCase {
    int32_t width, height, newWidth, newHeight;
    int flip;
};

TEST(ResampleTexture, PicksTheTruncatedSourceTexel) {
    const ResampleCase cases[] = {
        {320, 200, 256, 256, 0}, {100, 40, 128, 64, 0}, {7, 3, 64, 64, 1},   {256, 256, 64, 64, 1},
        {3, 3, 2, 2, 0},         {1, 1, 8, 8, 0},       {64, 64, 64, 64, 1}, {33, 17, 13, 29, 1},
    };
    for (const ResampleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.newWidth << "x" << c.newHeight
                                        << " flip " << c.flip);
        Texture texture;
        Fill(texture, c.width, c.height);
        const Bytes source = Pattern(c.width, c.height);
        texture.sourceWidth = texture.sourceHeight = 999;
        ResampleTexture(&texture, c.newWidth, c.newHeight, c.flip);
        ASSERT_EQ(texture.width, c.newWidth);
        ASSERT_EQ(texture.height, c.newHeight);
        EXPECT_EQ(texture.sourceWidth, c.width);
        EXPECT_EQ(texture.sourceHeight, c.height);
        for (int32_t y = 0; y < c.newHeight; ++y) {
            const int32_t sy = static_cast<int32_t>(static_cast<float>(c.height) / static_cast<float>(c.newHeight) *
                                                    static_cast<float>(y));
            const int32_t row = c.flip ? c.newHeight - 1 - y : y;
            for (int32_t x = 0; x < c.newWidth; ++x) {
                const int32_t sx = static_cast<int32_t>(static_cast<float>(c.width) *
                                                        (static_cast<float>(x) / static_cast<float>(c.newWidth)));
                ASSERT_EQ(texture.pixels[row * c.newWidth + x], source[sy * c.width + sx]) << x << "," << y;
            }
        }
    }
}

TEST(ResampleTexture, RowsDivideFirstAndColumnsLast) {
    // Source row trunc(height / H * y), source column trunc(width * (x / W)):
    // in single precision 3 / 123 * 41 falls just short of 1 while
    // 3 * (41 / 123) reaches it, so on the diagonal of a 3 x 3 image blown up
    // to 123 x 123 the row lags the column at 41 and at 82.
    Texture texture;
    texture.pixels = new uint8_t[9]{1, 2, 3, 4, 5, 6, 7, 8, 9};
    texture.width = texture.height = 3;
    ResampleTexture(&texture, 123, 123, 0);
    ASSERT_EQ(texture.width, 123);
    struct Probe {
        int32_t x, y;
        uint8_t texel;
    };
    const Probe probes[] = {
        {40, 40, 1}, {41, 41, 2}, {42, 42, 5}, {82, 82, 6}, {83, 83, 9},
        {41, 82, 5}, {82, 41, 3}, {41, 0, 2},  {0, 41, 1},  {122, 122, 9},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(texture.pixels[probe.y * 123 + probe.x], probe.texel) << probe.x << "," << probe.y;
}

TEST(ResampleTexture, FlipAtTheSameSizeTurnsTheImageUpsideDown) {
    Texture texture;
    Fill(texture, 4, 3);
    const Bytes source = Pattern(4, 3);
    ResampleTexture(&texture, 4, 3, 1);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 3);
    EXPECT_EQ(0, std::memcmp(texture.pixels, source.data() + 8, 4));      // row 0 <- row 2
    EXPECT_EQ(0, std::memcmp(texture.pixels + 4, source.data() + 4, 4));  // middle row stays
    EXPECT_EQ(0, std::memcmp(texture.pixels + 8, source.data(), 4));      // row 2 <- row 0
    ResampleTexture(&texture, 4, 3, 1);
    EXPECT_EQ(0, std::memcmp(texture.pixels, source.data(), source.size()));
}

TEST(ResampleTexture, NothingHappensWithoutWork) {
    Texture texture;
    Fill(texture, 8, 8);
    uint8_t* before = texture.pixels;
    texture.sourceWidth = 5;
    ResampleTexture(&texture, 8, 8, 0);  // same size, no flip
    EXPECT_EQ(texture.pixels, before);
    EXPECT_EQ(texture.sourceWidth, 5);
    ResampleTexture(&texture, 0, 8, 0);  // no usable size
    ResampleTexture(&texture, 8, -1, 1);
    EXPECT_EQ(texture.pixels, before);
    EXPECT_EQ(texture.width, 8);

    Texture empty;  // no pixels at all
    empty.width = empty.height = 4;
    ResampleTexture(&empty, 8, 8, 1);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_EQ(empty.width, 4);
    ResampleTexture(nullptr, 8, 8, 1);
}

struct FitCase {
    int32_t side, fitted;
};

TEST(FitPowerOfTwo, EachSideBecomesThePowerOfTwoAboveItUpTo256) {
    const FitCase cases[] = {
        {1, 1},     {2, 2},     {3, 4},     {4, 4},     {5, 8},     {8, 8},      {9, 16},
        {16, 16},   {17, 32},   {32, 32},   {33, 64},   {64, 64},   {65, 128},   {100, 128},
        {128, 128}, {129, 256}, {256, 256}, {257, 256}, {320, 256}, {5000, 256},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.side);
        Texture texture;
        Fill(texture, c.side, 2);
        FitPowerOfTwo(&texture);
        EXPECT_EQ(texture.width, c.fitted);
        EXPECT_EQ(texture.height, 2);
        Texture tall;
        Fill(tall, 1, c.side);
        FitPowerOfTwo(&tall);
        EXPECT_EQ(tall.height, c.fitted);
    }
}

TEST(FitPowerOfTwo, LeavesFittingAndEmptyTexturesAlone) {
    Texture square;
    Fill(square, 64, 64);
    square.sourceWidth = square.sourceHeight = 7;
    uint8_t* before = square.pixels;
    FitPowerOfTwo(&square);
    EXPECT_EQ(square.pixels, before);
    EXPECT_EQ(square.sourceWidth, 7);  // untouched: nothing was resampled

    Texture wide;
    Fill(wide, 100, 40);
    FitPowerOfTwo(&wide);
    EXPECT_EQ(wide.width, 128);
    EXPECT_EQ(wide.height, 64);
    EXPECT_EQ(wide.sourceWidth, 100);
    EXPECT_EQ(wide.sourceHeight, 40);

    Texture degenerate;
    Fill(degenerate, 3, 3);
    degenerate.width = 0;
    FitPowerOfTwo(&degenerate);
    EXPECT_EQ(degenerate.width, 0);
    EXPECT_EQ(degenerate.height, 3);
    degenerate.width = 3;
    degenerate.height = -2;
    FitPowerOfTwo(&degenerate);
    EXPECT_EQ(degenerate.height, -2);
}

}  // namespace
