// Nearest-texel resampling and the power-of-two fit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TextureFixtures.h"
#include "texture/TextureLibrary.h"

namespace {

using texture_fixtures::Bytes;
using texture_fixtures::Pattern;

// Checks ResampleTexture texel by texel against the source position it should pick, and
// FitPowerOfTwo by the sizes it leaves. Fill gives a texture its own array with a copy of a
// pattern, freeing any earlier one, and sets the source size equal to the image size. Tests call
// Pattern again with the same arguments for a reference copy, and put odd numbers into the source
// size to see whether a resample really ran, since one records the former size there.
void Fill(Texture& texture, int32_t width, int32_t height, int seed = 0) {
    Bytes pattern = Pattern(width, height, seed);
    delete[] texture.pixels;
    texture.pixels = new uint8_t[pattern.size()];
    std::memcpy(texture.pixels, pattern.data(), pattern.size());
    texture.width = texture.sourceWidth = width;
    texture.height = texture.sourceHeight = height;
}

// Texel (x, y) of an image whose neighbouring texels always differ, so that
// a probe one texel off reads another value.
uint8_t Distinct(int32_t x, int32_t y) { return static_cast<uint8_t>((7 * x + 13 * y) & 0xFF); }

void FillWith(Texture& texture, int32_t width, int32_t height, uint8_t (*texel)(int32_t, int32_t)) {
    delete[] texture.pixels;
    texture.pixels = new uint8_t[static_cast<size_t>(width) * height];
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) texture.pixels[y * width + x] = texel(x, y);
    texture.width = texture.sourceWidth = width;
    texture.height = texture.sourceHeight = height;
}

// Destination texel (x, y), before the flip, shows source texel (sx, sy).
struct Probe {
    int32_t x, y, sx, sy;
};

struct ResampleCase {
    int32_t width, height, newWidth, newHeight;
    int flip;
    std::vector<Probe> probes;
};

// The source column is trunc(width * (x / newWidth)) and the row
// trunc(height / newHeight * y), worked out by hand below. Where the sizes
// are powers of two times small numbers the products are exact in single
// precision; in the last case none lies within 1/29 of a whole number, so
// rounding cannot move it across one.
const ResampleCase kResampleCases[] = {
    // 320 * (x / 256) = 1.25x: 3 -> 3.75, 4 -> 5, 255 -> 318.75.
    // 200 / 256 * y = 0.78125y: 1 -> 0.78, 2 -> 1.56, 255 -> 199.22.
    {320, 200, 256, 256, 0, {{0, 0, 0, 0}, {3, 1, 3, 0}, {4, 2, 5, 1}, {255, 255, 318, 199}}},
    // 100 * (x / 128) = 0.78125x: 1 -> 0.78, 2 -> 1.56, 64 -> 50, 127 -> 99.22.
    // 40 / 64 * y = 0.625y: 1 -> 0.625, 2 -> 1.25, 32 -> 20, 63 -> 39.375.
    {100, 40, 128, 64, 0, {{1, 1, 0, 0}, {2, 2, 1, 1}, {64, 32, 50, 20}, {127, 63, 99, 39}}},
    // 7x / 64: 9 -> 0.98, 10 -> 1.09, 63 -> 6.89. 3y / 64: 21 -> 0.98,
    // 22 -> 1.03, 63 -> 2.95. Flipped: destination row 63 - y.
    {7, 3, 64, 64, 1, {{9, 21, 0, 0}, {10, 22, 1, 1}, {63, 63, 6, 2}}},
    // 256 * (x / 64) = 4x, 256 / 64 * y = 4y.
    {256, 256, 64, 64, 1, {{1, 0, 4, 0}, {10, 20, 40, 80}, {63, 63, 252, 252}}},
    // 3 * (x / 2) and 3 / 2 * y: 1 -> 1.5.
    {3, 3, 2, 2, 0, {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}}},
    // Every texel shows the one source texel.
    {1, 1, 8, 8, 0, {{0, 0, 0, 0}, {3, 5, 0, 0}, {7, 7, 0, 0}}},
    // The same size flipped: columns kept, rows turned over.
    {64, 64, 64, 64, 1, {{0, 0, 0, 0}, {5, 9, 5, 9}, {63, 63, 63, 63}}},
    // 33 * (x / 13): 1 -> 2.54, 5 -> 12.69, 12 -> 30.46. 17 / 29 * y:
    // 1 -> 0.59, 2 -> 1.17, 17 -> 9.97, 28 -> 16.41.
    {33, 17, 13, 29, 1, {{1, 1, 2, 0}, {5, 2, 12, 1}, {0, 17, 0, 9}, {12, 28, 30, 16}}},
};

TEST(ResampleTexture, PicksTheTruncatedSourceTexel) {
    for (const ResampleCase& c : kResampleCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.newWidth << "x" << c.newHeight
                                        << " flip " << c.flip);
        Texture texture;
        FillWith(texture, c.width, c.height, Distinct);
        texture.sourceWidth = texture.sourceHeight = 999;
        ResampleTexture(&texture, c.newWidth, c.newHeight, c.flip);
        ASSERT_EQ(texture.width, c.newWidth);
        ASSERT_EQ(texture.height, c.newHeight);
        EXPECT_EQ(texture.sourceWidth, c.width);
        EXPECT_EQ(texture.sourceHeight, c.height);
        for (const Probe& p : c.probes) {
            const int32_t row = c.flip ? c.newHeight - 1 - p.y : p.y;
            EXPECT_EQ(texture.pixels[row * c.newWidth + p.x], Distinct(p.sx, p.sy)) << p.x << "," << p.y;
        }
    }
}

// Between the probes: an image whose texels give their column (then one
// giving its row) shows, in every row of the result, columns that start at
// 0, never go back and never skip more than the size ratio allows, and the
// same in every row; likewise the rows, in flipped order when flipped.
TEST(ResampleTexture, EveryTexelComesFromTheNextSourceColumnAndRowInOrder) {
    for (const ResampleCase& c : kResampleCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.newWidth << "x" << c.newHeight
                                        << " flip " << c.flip);
        const int32_t columnStep = (c.width + c.newWidth - 1) / c.newWidth;
        const int32_t rowStep = (c.height + c.newHeight - 1) / c.newHeight;
        Texture columns;
        FillWith(columns, c.width, c.height, [](int32_t x, int32_t) { return static_cast<uint8_t>(x & 0xFF); });
        ResampleTexture(&columns, c.newWidth, c.newHeight, c.flip);
        Texture rows;
        FillWith(rows, c.width, c.height, [](int32_t, int32_t y) { return static_cast<uint8_t>(y & 0xFF); });
        ResampleTexture(&rows, c.newWidth, c.newHeight, c.flip);
        for (int32_t y = 0; y < c.newHeight; ++y) {
            const uint8_t* line = columns.pixels + y * c.newWidth;
            ASSERT_EQ(line[0], 0) << "row " << y;
            for (int32_t x = 1; x < c.newWidth; ++x)
                ASSERT_LE(static_cast<uint8_t>(line[x] - line[x - 1]), columnStep) << x << "," << y;
            ASSERT_EQ(0, std::memcmp(line, columns.pixels, static_cast<size_t>(c.newWidth))) << "row " << y;
        }
        auto sourceRow = [&](int32_t y) { return rows.pixels[(c.flip ? c.newHeight - 1 - y : y) * c.newWidth]; };
        ASSERT_EQ(sourceRow(0), 0);
        for (int32_t y = 0; y < c.newHeight; ++y) {
            if (y > 0) {
                ASSERT_LE(static_cast<uint8_t>(sourceRow(y) - sourceRow(y - 1)), rowStep) << "row " << y;
            }
            const uint8_t* line = rows.pixels + y * c.newWidth;
            for (int32_t x = 1; x < c.newWidth; ++x) ASSERT_EQ(line[x], line[0]) << x << "," << y;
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
    struct DiagonalProbe {
        int32_t x, y;
        uint8_t texel;
    };
    const DiagonalProbe probes[] = {
        {40, 40, 1}, {41, 41, 2}, {42, 42, 5}, {82, 82, 6}, {83, 83, 9},
        {41, 82, 5}, {82, 41, 3}, {41, 0, 2},  {0, 41, 1},  {122, 122, 9},
    };
    for (const DiagonalProbe& probe : probes)
        EXPECT_EQ(texture.pixels[probe.y * 123 + probe.x], probe.texel) << probe.x << "," << probe.y;
}

TEST(ResampleTexture, FlipAtTheSameSizeTurnsTheImageUpsideDown) {
    Texture texture;
    Fill(texture, 4, 3);
    const Bytes source = Pattern(4, 3);
    // An equal size does not make this call idle, because the flip still has to be done.
    ResampleTexture(&texture, 4, 3, 1);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 3);
    EXPECT_EQ(0, std::memcmp(texture.pixels, source.data() + 8, 4));      // row 0 <- row 2
    EXPECT_EQ(0, std::memcmp(texture.pixels + 4, source.data() + 4, 4));  // middle row stays
    EXPECT_EQ(0, std::memcmp(texture.pixels + 8, source.data(), 4));      // row 2 <- row 0
    // A second flip must bring back the original bytes.
    ResampleTexture(&texture, 4, 3, 1);
    EXPECT_EQ(0, std::memcmp(texture.pixels, source.data(), source.size()));
}

TEST(ResampleTexture, NothingHappensWithoutWork) {
    Texture texture;
    Fill(texture, 8, 8);
    // The address is kept to show that the pixel array was not even replaced by an equal one.
    uint8_t* before = texture.pixels;
    // A resample would set this to 8, so a surviving 5 proves that the call returned early.
    texture.sourceWidth = 5;
    ResampleTexture(&texture, 8, 8, 0);  // same size, no flip
    EXPECT_EQ(texture.pixels, before);
    EXPECT_EQ(texture.sourceWidth, 5);
    ResampleTexture(&texture, 0, 8, 0);  // no usable size
    ResampleTexture(&texture, 8, -1, 1);
    EXPECT_EQ(texture.pixels, before);
    EXPECT_EQ(texture.width, 8);

    Texture empty;  // no pixels at all
    // A size without pixels: the call must neither allocate an array nor take over the new size.
    empty.width = empty.height = 4;
    ResampleTexture(&empty, 8, 8, 1);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_EQ(empty.width, 4);
    // Passes if the call simply returns.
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
    // No resample would record 7 for a 64 x 64 image, so this value shows whether one took place.
    square.sourceWidth = square.sourceHeight = 7;
    uint8_t* before = square.pixels;
    FitPowerOfTwo(&square);
    EXPECT_EQ(square.pixels, before);
    EXPECT_EQ(square.sourceWidth, 7);  // untouched: nothing was resampled

    Texture wide;
    // Each side is fitted by itself, without keeping the proportions: 100 goes to 128 and 40 to
    // 64.
    Fill(wide, 100, 40);
    FitPowerOfTwo(&wide);
    EXPECT_EQ(wide.width, 128);
    EXPECT_EQ(wide.height, 64);
    EXPECT_EQ(wide.sourceWidth, 100);
    EXPECT_EQ(wide.sourceHeight, 40);

    Texture degenerate;
    Fill(degenerate, 3, 3);
    // Only the size is made unusable while the pixels stay. The height of 3 must then not become
    // 4, so one bad side stops the fitting of both.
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
