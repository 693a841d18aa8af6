// The board's constants, vertex, texture and hardware records: the values the
// preview passes to the board and the records it fills.
#pragma once

#include <cstdint>

namespace board {

// Board set-up.
constexpr int32_t kResolution640x480 = 7;
constexpr int32_t kRefresh60Hz = 0;
constexpr int32_t kColorFormatAbgr = 1;  // colours given as 0xAABBGGRR
constexpr int32_t kOriginUpperLeft = 0;
constexpr int32_t kSmoothingEnable = 1;
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;

// Colour and texture combine.
constexpr int32_t kColorCombineTextureTimesIteratedRgb = 6;
constexpr int32_t kCombineFunctionLocal = 1;
constexpr int32_t kCombineFactorZero = 0;

// Depth buffer.
constexpr int32_t kDepthBufferDisable = 0;
constexpr int32_t kDepthBufferWBuffer = 2;
constexpr int32_t kCompareLess = 1;
constexpr int32_t kCompareLessOrEqual = 3;

// Fog.
constexpr int32_t kFogDisable = 0;
constexpr int32_t kFogWithTable = 2;
constexpr int32_t kFogTableSize = 64;

// Texture units, filters, addressing, tables, formats.
constexpr int32_t kTmu0 = 0;
constexpr int32_t kTextureFilterPointSampled = 0;
constexpr int32_t kTextureFilterBilinear = 1;
constexpr int32_t kTextureClampWrap = 0;
constexpr int32_t kTextureTablePalette = 2;
constexpr int32_t kTextureFormatP8 = 5;  // 8-bit palette indices
constexpr int32_t kMipMapLevelMaskBoth = 3;

// Level of detail: the larger side of a texture, 256 >> lod texels.
constexpr int32_t kLod256 = 0;
constexpr int32_t kLod128 = 1;
constexpr int32_t kLod64 = 2;
constexpr int32_t kLod32 = 3;
constexpr int32_t kLod16 = 4;
constexpr int32_t kLod8 = 5;
constexpr int32_t kLod4 = 6;
constexpr int32_t kLod2 = 7;
constexpr int32_t kLod1 = 8;

// Aspect ratio, width : height.
constexpr int32_t kAspect8x1 = 0;
constexpr int32_t kAspect4x1 = 1;
constexpr int32_t kAspect2x1 = 2;
constexpr int32_t kAspect1x1 = 3;
constexpr int32_t kAspect1x2 = 4;
constexpr int32_t kAspect1x4 = 5;
constexpr int32_t kAspect1x8 = 6;

// Linear frame buffer.
constexpr int32_t kLfbWriteMode555 = 1;
constexpr int32_t kLfbBypassDisable = 0;
constexpr int32_t kLfbBypassEnable = 1;
constexpr int32_t kBufferBackBuffer = 1;
constexpr int32_t kLfbStridePixels = 1024;  // 2048 bytes per row of 16-bit pixels
// The value the linear frame buffer holds where nothing was written since
// the last LfbEnd. The view is write-only (as the board's write pointer is):
// a pixel written with exactly this value is not seen. Bit 15 is unused by
// 5-5-5 pixels, so every colour can still be written (with bit 15 clear).
constexpr uint16_t kLfbUntouched = 0xA5A5;

// The largest polygon the board draws.
constexpr int32_t kMaxPolygonVertices = 1024;

// One polygon corner: screen position in pixels (pixel centres at +0.5),
// 1/w, the iterated colour (0 to 255 per channel) and the texture
// coordinates divided by w (texture units: 256 along the larger side).
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float oow = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float sow = 0.0f;
    float tow = 0.0f;
};

// A texture as downloaded or bound: levels of detail, aspect, format and,
// for a download, the texels of the levels from largeLod to smallLod.
struct TextureInfo {
    int32_t smallLod = kLod1;
    int32_t largeLod = kLod1;
    int32_t aspectRatio = kAspect1x1;
    int32_t format = kTextureFormatP8;
    const void* data = nullptr;
};

// What the hardware query reports.
struct HardwareConfig {
    int32_t boardCount = 0;
    int32_t textureMemoryBytes = 0;
    int32_t frameBufferCount = 0;
};

}  // namespace board
