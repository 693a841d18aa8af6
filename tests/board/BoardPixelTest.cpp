// Exact pixels of small polygons in the frame's top-left corner: point and
// bilinear sampling with wrap, texel x colour, iterated colour, fog, and
// the depth test. Expected colours are worked out by hand from the
// documented arithmetic (see the comments of each case).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>

#include "BoardTestSupport.h"
#include "board/Board.h"

using namespace boardtest;

namespace {

constexpr uint32_t C = 0x102030;  // the clear colour
constexpr uint32_t W = 0xFFFFFF;
constexpr uint32_t K = 0x000000;

// Texture 2 x 2 of white, red / green, blue, and one of white, black / black, black.
const std::vector<uint8_t> kFourColours = {1, 2, 3, 4};
const std::vector<uint8_t> kOneWhite = {1, 0, 0, 0};

struct PixelCase {
    const char* name;
    std::function<void(board::Board&)> draw;
    std::array<uint32_t, 36> corner;  // pixels (0..5, 0..5), row by row
};

// Test listings show a case by its name.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

void SetFog(board::Board& b, uint32_t abgr) {
    uint8_t table[board::kFogTableSize];
    board::Board::GenerateFogTableExp(table, 0.001f);
    b.SetFogTable(table);
    b.SetFogColor(abgr);
    b.SetFogMode(board::kFogWithTable);
}

// A 4 x 4 pixel square carrying the 2 x 2 texture once (256 units), each
// texel over 2 x 2 pixels, so pixel centres sit at 1/4 and 3/4 of a texel.
void Square(board::Board& b, float s0 = 0.0f, float oow = 1.0f, float colour = 255.0f) {
    DrawRect(b, 0, 0, 4, 4, s0, s0, s0 + 256, s0 + 256, oow, colour);
}

const PixelCase kCases[] = {
    {"PointSamplingTakesTheTexelEachCentreFallsIn",
     [](board::Board& b) {
         LoadTexture(b, 2, 2, kFourColours);
         Square(b);
     },
     {W,        W,        0xFF0000, 0xFF0000, C, C,  //
      W,        W,        0xFF0000, 0xFF0000, C, C,  //
      0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, C, C,  //
      0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, C, C,  //
      C,        C,        C,        C,        C, C,  //
      C,        C,        C,        C,        C, C}},
    {"PointSamplingWrapsAFullTextureOnward",
     [](board::Board& b) {
         LoadTexture(b, 2, 2, kFourColours);
         Square(b, 256.0f);
     },
     {W,        W,        0xFF0000, 0xFF0000, C, C,  //
      W,        W,        0xFF0000, 0xFF0000, C, C,  //
      0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, C, C,  //
      0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, C, C,  //
      C,        C,        C,        C,        C, C,  //
      C,        C,        C,        C,        C, C}},
    {"PointSamplingWrapsBelowZero",
     [](board::Board& b) {
         LoadTexture(b, 2, 2, kFourColours);
         Square(b, -256.0f);
     },
     {W,        W,        0xFF0000, 0xFF0000, C, C,  //
      W,        W,        0xFF0000, 0xFF0000, C, C,  //
      0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, C, C,  //
      0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, C, C,  //
      C,        C,        C,        C,        C, C,  //
      C,        C,        C,        C,        C, C}},
    // Centres at 1/4 of a texel: the white texel and its wrapped neighbour,
    // weights 48 and 16 of 64 per axis. White gets 48 * 48 / 4096 of 255 at
    // the top-left pixels (143), 16 * 48 at the top right and bottom left (47,
    // through the wrap: a clamped edge would give 0), 16 * 16 (15) at the rest.
    {"BilinearFiltersPaletteColoursAndWrapsAtTheEdge",
     [](board::Board& b) {
         b.SetTextureFilter(board::kTmu0, board::kTextureFilterBilinear, board::kTextureFilterBilinear);
         LoadTexture(b, 2, 2, kOneWhite);
         Square(b);
     },
     {0x8F8F8F, 0x8F8F8F, 0x2F2F2F, 0x2F2F2F, C, C,  //
      0x8F8F8F, 0x8F8F8F, 0x2F2F2F, 0x2F2F2F, C, C,  //
      0x2F2F2F, 0x2F2F2F, 0x0F0F0F, 0x0F0F0F, C, C,  //
      0x2F2F2F, 0x2F2F2F, 0x0F0F0F, 0x0F0F0F, C, C,  //
      C,        C,        C,        C,        C, C,  //
      C,        C,        C,        C,        C, C}},
    // Palette colours, not indices, are filtered: indices 2 (red) and 4 (blue)
    // average to purple, where averaging the indices would give 3 (green).
    {"BilinearBlendsColoursNotIndices",
     [](board::Board& b) {
         b.SetTextureFilter(board::kTmu0, board::kTextureFilterBilinear, board::kTextureFilterBilinear);
         LoadTexture(b, 2, 1, {2, 4});
         // s = 128 everywhere: half-way between the two texel centres.
         DrawRect(b, 0, 0, 2, 1, 128, 0, 128, 0);
     },
     {0x7F007F, 0x7F007F, C, C, C, C,  //
      C,        C,        C, C, C, C,  //
      C,        C,        C, C, C, C,  //
      C,        C,        C, C, C, C,  //
      C,        C,        C, C, C, C,  //
      C,        C,        C, C, C, C}},
    // Colour 200 becomes the factor 201: 255 * 201 >> 8 = 200.
    {"TexelTimesVertexColour",
     [](board::Board& b) {
         LoadTexture(b, 2, 2, {1, 1, 1, 1});
         Square(b, 0.0f, 1.0f, 200.0f);
     },
     {0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, C, C,  //
      0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, C, C,  //
      0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, C, C,  //
      0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, C, C,  //
      C,        C,        C,        C,        C, C,  //
      C,        C,        C,        C,        C, C}},
    {"BrightnessZeroIsBlackEvenWithFog",
     [](board::Board& b) {
         LoadTexture(b, 2, 2, {1, 1, 1, 1});
         SetFog(b, 0);
         Square(b, 0.0f, 0.001f, 0.0f);
     },
     {K, K, K, K, C, C,  //
      K, K, K, K, C, C,  //
      K, K, K, K, C, C,  //
      K, K, K, K, C, C,  //
      C, C, C, C, C, C,  //
      C, C, C, C, C, C}},
    // Red 255 at x = 0 to 0 at x = 4 (blue the other way): at the centres
    // 223.125, 159.375, 95.625, 31.875, kept as 223, 159, 95, 31, times
    // white with factors 224, 160, 95, 31 give 223, 159, 94, 30.
    {"IteratedColourIsInterpolatedAcrossThePolygon",
     [](board::Board& b) {
         LoadTexture(b, 2, 2, {1, 1, 1, 1});
         board::Vertex corners[4] = {Corner(0, 0), Corner(4, 0), Corner(4, 4), Corner(0, 4)};
         for (int i : {0, 3}) corners[i].g = corners[i].b = 0;
         for (int i : {1, 2}) corners[i].r = corners[i].g = 0;
         b.DrawPlanarPolygonVertexList(4, corners);
     },
     {0xDF001E, 0x9F005E, 0x5E009F, 0x1E00DF, C, C,  //
      0xDF001E, 0x9F005E, 0x5E009F, 0x1E00DF, C, C,  //
      0xDF001E, 0x9F005E, 0x5E009F, 0x1E00DF, C, C,  //
      0xDF001E, 0x9F005E, 0x5E009F, 0x1E00DF, C, C,  //
      C,        C,        C,        C,        C, C,  //
      C,        C,        C,        C,        C, C}},
    {"FogOffLeavesADistantPolygonUnchanged",
     [](board::Board& b) {
         LoadTexture(b, 2, 2, {1, 1, 1, 1});
         SetFog(b, 0);
         b.SetFogMode(board::kFogDisable);
         Square(b, 0.0f, 0.001f);
     },
     {W, W, W, W, C, C,  //
      W, W, W, W, C, C,  //
      W, W, W, W, C, C,  //
      W, W, W, W, C, C,  //
      C, C, C, C, C, C,  //
      C, C, C, C, C, C}},
    // w = 1000 lies 14/16 of the way from entry 39 (w 819.2, 143) to entry
    // 40 (w 1024, 163): 160, blend factor 161; white keeps (256 - 161) of
    // 256: 255 * 95 >> 8 = 94.
    {"FogDarkensADistantPolygonTowardBlack",
     [](board::Board& b) {
         LoadTexture(b, 2, 2, {1, 1, 1, 1});
         SetFog(b, 0);
         Square(b, 0.0f, 0.001f);
     },
     {0x5E5E5E, 0x5E5E5E, 0x5E5E5E, 0x5E5E5E, C, C,  //
      0x5E5E5E, 0x5E5E5E, 0x5E5E5E, 0x5E5E5E, C, C,  //
      0x5E5E5E, 0x5E5E5E, 0x5E5E5E, 0x5E5E5E, C, C,  //
      0x5E5E5E, 0x5E5E5E, 0x5E5E5E, 0x5E5E5E, C, C,  //
      C,        C,        C,        C,        C, C,  //
      C,        C,        C,        C,        C, C}},
    // Red fog (0xAABBGGRR): red gets 94 + 255 * 161 >> 8 = 255.
    {"FogBlendsTowardTheFogColour",
     [](board::Board& b) {
         LoadTexture(b, 2, 2, {1, 1, 1, 1});
         SetFog(b, 0x000000FF);
         Square(b, 0.0f, 0.001f);
     },
     {0xFF5E5E, 0xFF5E5E, 0xFF5E5E, 0xFF5E5E, C, C,  //
      0xFF5E5E, 0xFF5E5E, 0xFF5E5E, 0xFF5E5E, C, C,  //
      0xFF5E5E, 0xFF5E5E, 0xFF5E5E, 0xFF5E5E, C, C,  //
      0xFF5E5E, 0xFF5E5E, 0xFF5E5E, 0xFF5E5E, C, C,  //
      C,        C,        C,        C,        C, C,  //
      C,        C,        C,        C,        C, C}},
    // With no usable texture bound, texels are white: the vertex colour shows.
    {"NoTextureBoundSamplesWhite",
     [](board::Board& b) { Square(b, 0.0f, 1.0f, 200.0f); },
     {0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, C, C,  //
      0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, C, C,  //
      0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, C, C,  //
      0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, C, C,  //
      C,        C,        C,        C,        C, C,  //
      C,        C,        C,        C,        C, C}},
};

class PixelCases : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelCases, CornerPixels) {
    for (bool reference : {false, true}) {
        board::Board b;
        b.SetReferenceRasterizer(reference);
        OpenBoard(b, C);
        GetParam().draw(b);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x)
                EXPECT_EQ(BackPixel(b, x, y), GetParam().corner[y * 6 + x])
                    << "pixel " << x << "," << y << (reference ? " (reference)" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Board, PixelCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PixelCase>& test) { return test.param.name; });

// The same square twice at the same depth, first dim then bright.
uint32_t CoplanarResult(int32_t compare, bool depthMask) {
    board::Board b;
    OpenBoard(b, C);
    LoadTexture(b, 2, 2, {1, 1, 1, 1});
    b.SetDepthBufferMode(board::kDepthBufferWBuffer);
    b.SetDepthMask(depthMask);
    b.SetDepthFunction(board::kCompareLess);
    Square(b, 0.0f, 0.5f, 100.0f);
    b.SetDepthFunction(compare);
    Square(b, 0.0f, 0.5f, 255.0f);
    return BackPixel(b, 1, 1);
}

TEST(BoardDepth, LessKeepsTheFirstOfCoplanarPolygonsAndLessOrEqualTakesTheSecond) {
    EXPECT_EQ(CoplanarResult(board::kCompareLess, true), 0x636363u);  // 255 * 100 >> 8
    EXPECT_EQ(CoplanarResult(board::kCompareLessOrEqual, true), W);
}

TEST(BoardDepth, WithoutDepthWritesLaterPolygonsAreNotHidden) {
    EXPECT_EQ(CoplanarResult(board::kCompareLess, false), W);
}

TEST(BoardDepth, NearerWinsWhicheverIsDrawnFirst) {
    for (bool nearFirst : {true, false}) {
        board::Board b;
        OpenBoard(b, C);
        LoadTexture(b, 2, 2, {1, 1, 1, 1});
        b.SetDepthBufferMode(board::kDepthBufferWBuffer);
        b.SetDepthFunction(board::kCompareLess);
        // Near: w = 2, bright; far: w = 4, dim.
        if (nearFirst) Square(b, 0.0f, 0.5f, 255.0f);
        Square(b, 0.0f, 0.25f, 100.0f);
        if (!nearFirst) Square(b, 0.0f, 0.5f, 255.0f);
        EXPECT_EQ(BackPixel(b, 2, 2), W) << (nearFirst ? "near first" : "far first");
    }
}

TEST(BoardDepth, TheClearedDepthIsFartherThanAnyMapDistance) {
    board::Board b;
    OpenBoard(b, C);
    b.SetDepthBufferMode(board::kDepthBufferWBuffer);
    b.SetDepthFunction(board::kCompareLess);
    Square(b, 0.0f, 1.0f / 60000.0f, 255.0f);  // w = 60000, below 0xFFFF's 65520
    EXPECT_EQ(BackPixel(b, 0, 0), W);
}

}  // namespace
