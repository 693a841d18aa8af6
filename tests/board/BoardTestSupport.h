// Helpers of the board tests: an opened board with a known palette, small
// textures, screen-space polygons and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/Board.h"

namespace boardtest {

// Palette of the tests: 0 black, 1 white, 2 red, 3 green, 4 blue, then a grey ramp.
inline std::vector<uint32_t> TestPalette() {
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    palette[0] = 0x000000;
    palette[1] = 0xFFFFFF;
    palette[2] = 0xFF0000;
    palette[3] = 0x00FF00;
    palette[4] = 0x0000FF;
    return palette;
}

// Init and Open as the preview does, the test palette loaded, depth and fog
// off, point sampling, and the frame cleared to `clear` (0x00RRGGBB).
inline void OpenBoard(board::Board& b, uint32_t clear = 0x000000) {
    using namespace board;
    HardwareConfig config;
    ASSERT_TRUE(b.QueryBoards(config));
    b.Init();
    ASSERT_TRUE(b.QueryHardware(config));
    b.SelectBoard(0);
    ASSERT_TRUE(b.Open(kResolution640x480, kRefresh60Hz, kColorFormatAbgr, kOriginUpperLeft, kSmoothingEnable, 2));
    const std::vector<uint32_t> palette = TestPalette();
    b.DownloadPalette(kTmu0, kTextureTablePalette, palette.data());
    b.SetTextureFilter(kTmu0, kTextureFilterPointSampled, kTextureFilterPointSampled);
    b.SetDepthBufferMode(kDepthBufferDisable);
    b.SetFogMode(kFogDisable);
    // 0x00RRGGBB to the board's 0xAABBGGRR.
    const uint32_t abgr = ((clear & 0xFF) << 16) | (clear & 0xFF00) | ((clear >> 16) & 0xFF);
    b.BufferClear(abgr, 0, 0xFFFF);
}

// A one-level texture of `width` x `height` texels (powers of two up to
// 256, at most 8:1) downloaded at `address` and bound.
inline board::TextureInfo TextureInfoFor(int32_t width, int32_t height, const uint8_t* texels) {
    board::TextureInfo info;
    const int32_t larger = width > height ? width : height;
    const int32_t smaller = width > height ? height : width;
    int32_t lod = 0;
    while ((256 >> lod) != larger) ++lod;
    int32_t ratioLog = 0;
    while ((smaller << ratioLog) != larger) ++ratioLog;
    info.smallLod = info.largeLod = lod;
    info.aspectRatio = width >= height ? board::kAspect1x1 - ratioLog : board::kAspect1x1 + ratioLog;
    info.format = board::kTextureFormatP8;
    info.data = texels;
    return info;
}

inline void LoadTexture(board::Board& b, int32_t width, int32_t height, const std::vector<uint8_t>& texels,
                        uint32_t address = 0) {
    const board::TextureInfo info = TextureInfoFor(width, height, texels.data());
    b.TexDownloadMipMap(board::kTmu0, address, board::kMipMapLevelMaskBoth, info);
    b.TexSource(board::kTmu0, address, board::kMipMapLevelMaskBoth, info);
}

// A corner at w = 1/oow with texture coordinates s, t (texture units) and grey colour.
inline board::Vertex Corner(float x, float y, float s = 0.0f, float t = 0.0f, float oow = 1.0f, float colour = 255.0f) {
    board::Vertex v;
    v.x = x;
    v.y = y;
    v.oow = oow;
    v.r = v.g = v.b = colour;
    v.sow = s * oow;
    v.tow = t * oow;
    return v;
}

inline void Draw(board::Board& b, std::initializer_list<board::Vertex> corners) {
    const std::vector<board::Vertex> list(corners);
    b.DrawPlanarPolygonVertexList(static_cast<int32_t>(list.size()), list.data());
}

// An axis-aligned rectangle whose texture runs s0..s1 across and t0..t1 down.
inline void DrawRect(board::Board& b, float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
                     float oow = 1.0f, float colour = 255.0f) {
    Draw(b, {Corner(x0, y0, s0, t0, oow, colour), Corner(x1, y0, s1, t0, oow, colour),
             Corner(x1, y1, s1, t1, oow, colour), Corner(x0, y1, s0, t1, oow, colour)});
}

inline uint32_t BackPixel(board::Board& b, int32_t x, int32_t y) { return b.BackBuffer()[y * board::kScreenWidth + x]; }

inline std::vector<uint32_t> BackFrame(board::Board& b) {
    const uint32_t* pixels = b.BackBuffer();
    return std::vector<uint32_t>(pixels, pixels + board::kScreenWidth * board::kScreenHeight);
}

// The first pixel where two frames differ, as "x,y: a vs b", or "" when equal.
inline std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        char text[96];
        std::snprintf(text, sizeof text, "%d,%d: %06x vs %06x", static_cast<int>(i % board::kScreenWidth),
                      static_cast<int>(i / board::kScreenWidth), a[i], b[i]);
        return text;
    }
    return a.size() == b.size() ? "" : "sizes differ";
}

// Pixels of the frame whose colour is not `clear`.
inline int32_t CountNot(const std::vector<uint32_t>& frame, uint32_t clear) {
    int32_t count = 0;
    for (uint32_t pixel : frame) count += pixel != clear;
    return count;
}

}  // namespace boardtest
