// Texture memory: sizes of one-level 8-bit textures, packing from the lowest
// address, and downloads or binds that would reach past the end, which are
// refused and counted without touching anything.
#include <gtest/gtest.h>

#include <vector>

#include "BoardTestSupport.h"
#include "board/Board.h"

using namespace boardtest;

namespace {

// One byte per texel: the longer side is 256 >> lod, the other is that divided by the aspect ratio
// but at least 1. For example, lod 3 at 4:1 is 32 x 8 = 256 bytes. The loops index the table
// directly by the lod and aspect constants, so its rows and columns must stay in the order of
// those values.
TEST(BoardTextures, MemoryRequiredForEveryLevelAndAspect) {
    // Rows: lod 256 .. 1; columns: aspect 8:1, 4:1, 2:1, 1:1, 1:2, 1:4, 1:8.
    const uint32_t expected[9][7] = {
        {8192, 16384, 32768, 65536, 32768, 16384, 8192},
        {2048, 4096, 8192, 16384, 8192, 4096, 2048},
        {512, 1024, 2048, 4096, 2048, 1024, 512},
        {128, 256, 512, 1024, 512, 256, 128},
        {32, 64, 128, 256, 128, 64, 32},
        {8, 16, 32, 64, 32, 16, 8},
        {4, 4, 8, 16, 8, 4, 4},  // 4 x 0.5 is 4 x 1
        {2, 2, 2, 4, 2, 2, 2},
        {1, 1, 1, 1, 1, 1, 1},
    };
    board::Board b;
    for (int32_t lod = board::kLod256; lod <= board::kLod1; ++lod)
        for (int32_t aspect = board::kAspect8x1; aspect <= board::kAspect1x8; ++aspect)
            EXPECT_EQ(b.TexCalcMemRequired(lod, lod, aspect, board::kTextureFormatP8), expected[lod][aspect])
                << "lod " << lod << " aspect " << aspect;
}

// Sizes come back as 0 when the lod, aspect or format is out of range, or when the levels are in
// the wrong order.
TEST(BoardTextures, MemoryRequiredOfNoTextureIsZero) {
    board::Board b;
    using namespace board;
    EXPECT_EQ(b.TexCalcMemRequired(kLod1 + 1, kLod1 + 1, kAspect1x1, kTextureFormatP8), 0u);
    EXPECT_EQ(b.TexCalcMemRequired(-1, -1, kAspect1x1, kTextureFormatP8), 0u);
    EXPECT_EQ(b.TexCalcMemRequired(kLod64, kLod64, kAspect1x8 + 1, kTextureFormatP8), 0u);
    EXPECT_EQ(b.TexCalcMemRequired(kLod64, kLod64, kAspect1x1, kTextureFormatP8 + 1), 0u);
    // Lod numbers grow as textures shrink, so the small level must have the higher number, or the
    // same one for a single level.
    EXPECT_EQ(b.TexCalcMemRequired(kLod128, kLod64, kAspect1x1, kTextureFormatP8), 0u);  // small level larger
    // Levels 64 and 32 together.
    EXPECT_EQ(b.TexCalcMemRequired(kLod32, kLod64, kAspect1x1, kTextureFormatP8), 4096u + 1024u);
    EXPECT_EQ(b.TexMinAddress(kTmu0), 0u);
}

// Samples the centre of texel (x, y) of a bound w x h texture with a
// one-pixel polygon at (px, 0).
uint32_t SampleTexel(board::Board& b, int32_t px, int32_t w, int32_t h, int32_t x, int32_t y) {
    const int32_t larger = w > h ? w : h;
    // The longer side always spans 256 units, whatever its texel count. In a 16 x 128 texture a
    // texel is 2 units wide, so the centre of texel (15, 127) is s = 31, t = 255.
    const float unitsPerTexel = 256.0f / static_cast<float>(larger);
    const float s = (static_cast<float>(x) + 0.5f) * unitsPerTexel, t = (static_cast<float>(y) + 0.5f) * unitsPerTexel;
    // All four corners carry the same s and t, so the pixel samples that point exactly, with
    // nothing to interpolate. Callers use a new px for each probe, so a pixel left by an earlier
    // one cannot pass for the new result.
    DrawRect(b, static_cast<float>(px), 0, static_cast<float>(px + 1), 1, s, t, s, t);
    return BackPixel(b, px, 0);
}

TEST(BoardTextures, TexturesPackedOneAfterAnotherKeepTheirOwnTexels) {
    board::Board b;
    OpenBoard(b);
    // The info member holds a pointer into this element's texels, so the texels must not be
    // reallocated between the download and the last use of info.
    struct Packed {
        int32_t w, h;
        uint8_t fill;
        board::TextureInfo info;
        uint32_t start;
        std::vector<uint8_t> texels;
    };
    // Small and large sizes alternate on purpose: after 4096 + 8 + 1 bytes the 16 x 128 texture
    // starts at the odd address 4105, so packing must work without alignment.
    std::vector<Packed> textures = {{64, 64, 2, {}, 0, {}},
                                    {8, 1, 3, {}, 0, {}},
                                    {1, 1, 4, {}, 0, {}},
                                    {16, 128, 1, {}, 0, {}},
                                    {4, 4, 2, {}, 0, {}}};
    uint32_t address = b.TexMinAddress(board::kTmu0);
    // By reference, since info.data must point at the texels kept in the vector, not at those of a
    // loop copy.
    for (Packed& t : textures) {
        t.texels.assign(static_cast<size_t>(t.w * t.h), t.fill);
        t.texels.back() = 0;  // the last texel marks the end
        t.info = TextureInfoFor(t.w, t.h, t.texels.data());
        t.start = address;
        b.TexDownloadMipMap(board::kTmu0, address, board::kMipMapLevelMaskBoth, t.info);
        address += b.TexCalcMemRequired(t.info.smallLod, t.info.largeLod, t.info.aspectRatio, t.info.format);
    }
    EXPECT_EQ(address, 4096u + 8u + 1u + 2048u + 16u);
    const std::vector<uint32_t> palette = TestPalette();
    int32_t px = 0;
    // Sampling starts only after all five downloads, so damage done by a later download to an
    // earlier texture can show.
    for (const Packed& t : textures) {
        b.TexSource(board::kTmu0, t.start, board::kMipMapLevelMaskBoth, t.info);
        // In the 1 x 1 texture the first texel is also the last, so the end marker has replaced
        // its fill and 0 is expected.
        EXPECT_EQ(SampleTexel(b, px++, t.w, t.h, 0, 0), t.w * t.h == 1 ? 0u : palette[t.fill]) << t.w << "x" << t.h;
        EXPECT_EQ(SampleTexel(b, px++, t.w, t.h, t.w - 1, t.h - 1), 0u) << t.w << "x" << t.h;
    }
    EXPECT_EQ(b.refusedTextureCount(), 0);
}

TEST(BoardTextures, DownloadsReachingPastTheEndAreRefusedAndCounted) {
    board::Board b;
    OpenBoard(b);
    const std::vector<uint8_t> texels(256 * 256, 2);
    const board::TextureInfo big = TextureInfoFor(256, 256, texels.data());
    const uint32_t size = b.TexCalcMemRequired(big.smallLod, big.largeLod, big.aspectRatio, big.format);
    // The highest start at which the 65536 bytes still fit; one byte more must be refused.
    const uint32_t lastStart = board::kTextureMemoryBytes - size;

    b.TexDownloadMipMap(board::kTmu0, lastStart, board::kMipMapLevelMaskBoth, big);  // fits exactly
    EXPECT_EQ(b.refusedTextureCount(), 0);
    // A different fill, green instead of red, so that any byte written by a refused download would
    // be visible at the end.
    const std::vector<uint8_t> other(256 * 256, 3);
    const board::TextureInfo otherInfo = TextureInfoFor(256, 256, other.data());
    // The last two starts wrap in 32 bits: 0xFFFFFFFF - 65536 + 2 is 0xFFFF0001, and adding the
    // size gives 1. A check that compared start + size with the memory size would let them
    // through.
    for (uint32_t start : {lastStart + 1, board::kTextureMemoryBytes, 0xFFFFFFFFu, 0xFFFFFFFFu - size + 2})
        b.TexDownloadMipMap(board::kTmu0, start, board::kMipMapLevelMaskBoth, otherInfo);
    EXPECT_EQ(b.refusedTextureCount(), 4);

    // Not valid textures: refused too.
    board::TextureInfo noTexels = big;
    noTexels.data = nullptr;
    board::TextureInfo badLod = big;
    // The lods run from 0 for 256 texels to 8 for 1 texel, so 9 is the first value past the end.
    badLod.largeLod = badLod.smallLod = 9;
    b.TexDownloadMipMap(board::kTmu0, 0, board::kMipMapLevelMaskBoth, noTexels);
    b.TexDownloadMipMap(board::kTmu0, 0, board::kMipMapLevelMaskBoth, badLod);
    b.TexDownloadMipMap(1, 0, board::kMipMapLevelMaskBoth, big);  // no second texture unit
    EXPECT_EQ(b.refusedTextureCount(), 7);

    // The texture at the top of memory is untouched by the refusals.
    b.TexSource(board::kTmu0, lastStart, board::kMipMapLevelMaskBoth, big);
    EXPECT_EQ(SampleTexel(b, 0, 256, 256, 0, 0), 0xFF0000u);
    EXPECT_EQ(SampleTexel(b, 1, 256, 256, 255, 255), 0xFF0000u);
}

TEST(BoardTextures, ARefusedBindSamplesWhiteUntilTheNextGoodBind) {
    board::Board b;
    OpenBoard(b);
    const std::vector<uint8_t> texels(64 * 64, 2);
    const board::TextureInfo info = TextureInfoFor(64, 64, texels.data());
    b.TexDownloadMipMap(board::kTmu0, 0, board::kMipMapLevelMaskBoth, info);
    b.TexSource(board::kTmu0, 0, board::kMipMapLevelMaskBoth, info);
    EXPECT_EQ(SampleTexel(b, 0, 64, 64, 3, 3), 0xFF0000u);

    // Only 100 bytes remain from this address, while a 64 x 64 texture needs 4096. The refusal
    // also drops the earlier good bind, so the next polygon samples the unbound colour instead of
    // the old red texture.
    b.TexSource(board::kTmu0, board::kTextureMemoryBytes - 100, board::kMipMapLevelMaskBoth, info);
    EXPECT_EQ(b.refusedTextureCount(), 1);
    EXPECT_EQ(SampleTexel(b, 1, 64, 64, 3, 3), board::kUnboundTextureColour);

    // No new download is needed: the refused bind left the texels at address 0 as they were.
    b.TexSource(board::kTmu0, 0, board::kMipMapLevelMaskBoth, info);
    EXPECT_EQ(SampleTexel(b, 2, 64, 64, 3, 3), 0xFF0000u);
    EXPECT_EQ(b.refusedTextureCount(), 1);
}

// The texture itself is valid and would fit, so the two refusals, one for the download and one for
// the bind, come from the board not being open.
TEST(BoardTextures, TextureCallsOnAClosedBoardAreRefused) {
    board::Board b;
    const std::vector<uint8_t> texels(4, 1);
    const board::TextureInfo info = TextureInfoFor(2, 2, texels.data());
    b.TexDownloadMipMap(board::kTmu0, 0, board::kMipMapLevelMaskBoth, info);
    b.TexSource(board::kTmu0, 0, board::kMipMapLevelMaskBoth, info);
    EXPECT_EQ(b.refusedTextureCount(), 2);
}

TEST(BoardTextures, ANewPaletteAppliesToPolygonsDrawnAfterIt) {
    board::Board b;
    OpenBoard(b);
    LoadTexture(b, 2, 2, {5, 5, 5, 5});
    DrawRect(b, 0, 0, 2, 2, 0, 0, 256, 256);
    std::vector<uint32_t> palette = TestPalette();
    palette[5] = 0x123456;
    // The texture is neither downloaded nor bound again, so the second square changes colour only
    // because its indices are looked up in the new palette. The first square keeps 0x050505, as
    // the frame holds finished colours, not indices.
    b.DownloadPalette(board::kTmu0, board::kTextureTablePalette, palette.data());
    DrawRect(b, 2, 0, 4, 2, 0, 0, 256, 256);
    EXPECT_EQ(BackPixel(b, 0, 0), 0x050505u);
    EXPECT_EQ(BackPixel(b, 2, 0), 0x123456u);
}

}  // namespace
