// The preview overlay written into the board's back buffer: which glyph a
// character draws, the rows and formats of the three overlays, lit and
// unlit pixel pairs, and the centre marker's place.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PreviewTestSupport.h"
#include "preview/Overlay.h"

namespace {

using previewtest::PreviewTest;

constexpr uint32_t kBackground = 0x404040;  // where nothing was written
constexpr uint32_t kLit = 0xFFFFFF;

// Glyph g (all but the blank 39) lights g + 1 in binary along its top row,
// columns 0 to 5, and the last pixel of its bottom row; the blank is empty.
std::string CodedFont() {
    std::string text;
    for (int g = 0; g < kFontGlyphCount; ++g) {
        for (int row = 0; row < kFontGlyphRows; ++row) {
            std::string line(8, '.');
            if (g != 39 && row == 0)
                for (int bit = 0; bit < 6; ++bit) line[bit] = ((g + 1) >> bit) & 1 ? '/' : '.';
            if (g != 39 && row == 4) line[7] = '/';
            text += line + "\n";
        }
        text += "--\n";
    }
    return text;
}

char CharacterOf(int glyph) {
    if (glyph < 26) return static_cast<char>('A' + glyph);
    if (glyph < 36) return static_cast<char>('0' + glyph - 26);
    const char others[] = ".-@ :*";
    return others[glyph - 36];
}

class Overlay : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        testsupport::TemporaryFolder folder("overlay");
        testsupport::WriteWholeFile(folder.File("newfont.dat"), CodedFont());
        ASSERT_TRUE(InitFontFromFile(folder.File("newfont.dat").c_str()).ok());
        ASSERT_TRUE(InitGlide().ok());
        PreviewBoard().SetDepthBufferMode(board::kDepthBufferDisable);
        PreviewBoard().BufferClear(kBackground, 0, 0xFFFF);  // grey either way round
    }
    void TearDown() override {
        ASSERT_TRUE(InitFontFromFile(VASP_ASSET_DIR "/newfont.dat").ok());
        PreviewTest::TearDown();
    }

    uint32_t Pixel(int32_t x, int32_t y) { return PreviewBoard().BackBuffer()[y * board::kScreenWidth + x]; }

    // The characters of text row `row` from column `first` up to the first
    // cell that was not written at all (a space draws nothing).
    std::string ReadRow(int32_t row, int32_t first = 0) {
        std::string text;
        for (int32_t column = first; column < 80; ++column) {
            const int32_t x = 8 * column, y = 16 * row;
            int value = 0;
            bool written = false;
            for (int32_t c = 0; c < 8; ++c) written = written || Pixel(x + c, y) != kBackground;
            for (int32_t bit = 0; bit < 6; ++bit) value |= Pixel(x + bit, y) == kLit ? 1 << bit : 0;
            if (!written) break;
            text += CharacterOf(value - 1);
        }
        return text;
    }
};

TEST_F(Overlay, CharactersMapToTheirGlyphs) {
    const std::pair<char, int32_t> cases[] = {{'A', 0},  {'Z', 25}, {'0', 26}, {'9', 35}, {'.', 36}, {'-', 37},
                                              {'@', 38}, {' ', 39}, {'a', 39}, {'%', 39}, {':', 40}, {'*', 41}};
    for (const auto& c : cases) EXPECT_EQ(GlyphIndex(c.first), c.second) << c.first;
}

TEST_F(Overlay, StatisticsGoInRowsTwoAndThree) {
    DrawPreviewStats(1234, 59.9f);
    EXPECT_EQ(ReadRow(2), "FPS");
    EXPECT_EQ(ReadRow(2, 8), ":");
    EXPECT_EQ(ReadRow(2, 10), "59") << "the rate truncated";
    EXPECT_EQ(ReadRow(3), "NUMFACES:");
    EXPECT_EQ(ReadRow(3, 10), "1234");
    EXPECT_EQ(ReadRow(1), "");
    EXPECT_EQ(ReadRow(4), "");
}

TEST_F(Overlay, FaceValuesShowTruncatedOffsetsAndSixDecimalScales) {
    Face face;
    face.alignment.soffs = -3.7f;
    face.alignment.toffs = 12.9f;
    face.alignment.rot = 1e30f;
    face.alignment.sscale = 1.25f;
    face.alignment.tscale = 0.05f;
    DrawFaceValues(face);
    // Each value from its column on, after "NAME    : ".
    auto value = [this](int32_t row) { return ReadRow(row, 10); };
    EXPECT_EQ(ReadRow(5), "SOFFS");
    EXPECT_EQ(ReadRow(6), "TOFFS");
    EXPECT_EQ(ReadRow(7), "ROT");
    EXPECT_EQ(ReadRow(8), "SSCALE");
    EXPECT_EQ(ReadRow(9), "TSCALE");
    EXPECT_EQ(value(5), "-3") << "the minus sign is the hyphen glyph";
    EXPECT_EQ(value(6), "12");
    EXPECT_EQ(value(7), "2147483647") << "a value beyond the integers shows the largest one";
    EXPECT_EQ(value(8), "1.250000");
    EXPECT_EQ(value(9), "0.050000");
    EXPECT_EQ(ReadRow(4), "");
    EXPECT_EQ(ReadRow(10), "");
}

TEST_F(Overlay, LitPixelsAreWhiteTheirPairPartnersBlackAndBlankGlyphsChangeNothing) {
    board::Board& b = PreviewBoard();
    b.LfbBegin();
    uint16_t* back = b.LfbGetWritePtr(board::kBufferBackBuffer);
    ASSERT_NE(back, nullptr);
    DrawGlyph('a', back + 100 * kOverlayStride + 100);  // lower case: the blank
    DrawGlyph(' ', back + 100 * kOverlayStride + 108);
    DrawGlyph('A', back + 200 * kOverlayStride + 200);  // glyph 0: value 1, top left pixel
    b.LfbEnd();
    for (int32_t y = 100; y < 110; ++y)
        for (int32_t x = 100; x < 116; ++x) ASSERT_EQ(Pixel(x, y), kBackground) << x << "," << y;
    EXPECT_EQ(Pixel(200, 200), kLit);
    EXPECT_EQ(Pixel(200, 201), kLit) << "each glyph row covers two lines";
    EXPECT_EQ(Pixel(201, 200), 0u) << "the unlit half of a lit pair";
    EXPECT_EQ(Pixel(202, 200), kBackground) << "an unlit pair is not written";
    EXPECT_EQ(Pixel(207, 208), kLit);
    EXPECT_EQ(Pixel(206, 209), 0u);
    EXPECT_EQ(Pixel(200, 202), kBackground);
}

TEST_F(Overlay, TextIsDrawnOnlyInsideAnOverlay) {
    DrawText("ABC", 0, 0);
    EXPECT_EQ(ReadRow(0), "");
}

TEST_F(Overlay, TheCentreMarkerSurroundsTheScreenCentre) {
    DrawCentreMarker();
    // The asterisk, glyph 41: 42 = binary 101010 along its top row.
    EXPECT_EQ(Pixel(318, 238), 0u);
    EXPECT_EQ(Pixel(319, 238), kLit);
    EXPECT_EQ(Pixel(321, 239), kLit);
    EXPECT_EQ(Pixel(323, 238), kLit);
    EXPECT_EQ(Pixel(325, 247), kLit);
    EXPECT_EQ(Pixel(317, 238), kBackground);
    EXPECT_EQ(Pixel(318, 237), kBackground);
    EXPECT_EQ(Pixel(325, 248), kBackground);
}

TEST_F(Overlay, ValuesShowTruncatedTowardZeroWithinTheIntegers) {
    const std::pair<float, int32_t> cases[] = {{-3.7f, -3},        {3.7f, 3},           {-0.5f, 0},
                                               {1e30f, INT32_MAX}, {-1e30f, INT32_MIN}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(TruncateForDisplay(c.first), c.second) << c.first;
}

}  // namespace
