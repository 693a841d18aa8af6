// The AVX2 forms of the fast spans' depth stage and shading stage, eight
// pixels of a segment at a time, with exactly the arithmetic of the scalar
// forms (so the same pixels). Used only where the processor has AVX2; the
// scalar forms stay the fallback.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#define VASP_SPAN_AVX2 1
#endif

namespace board {

// What every pixel of a polygon's row is shaded from.
struct ShadeSource {
    const uint8_t* texels = nullptr;
    const uint32_t* colours = nullptr;  // each texel's palette colour (BoundTexture::colours)
    uint32_t widthLog2 = 0, widthMask = 0, heightMask = 0;
    const uint16_t* fogBlend = nullptr;  // kFogPositions blend factors
    int32_t greyFactor = 0;              // grey polygons: the one colour factor 0..256
    uint32_t fogColour = 0;              // 0x00RRGGBB
};

// One segment of up to 16 pixels: texture coordinates and colour (8.8) at
// its first pixel and their steps per pixel, 1/w of each pixel (read for
// fog only), and which pixels to shade (bit k for pixel k).
struct ShadeRun {
    uint32_t u = 0, v = 0, du = 0, dv = 0;
    int32_t colour[3] = {0, 0, 0};
    int32_t colourStep[3] = {0, 0, 0};
    const float* oows = nullptr;
    uint32_t mask = 0;
    uint32_t* out = nullptr;
};

#if defined(VASP_SPAN_AVX2)
// The depth stage of a segment of `count` (1 to 16) pixels eight at a time:
// 1/w of each pixel into `oows`, the test (1/w above the stored one, or at
// least it with kOrEqual) and, with kWrite, the writes of the pixels that
// pass; returns the mask of those pixels (bit k for pixel k).
template <bool kOrEqual, bool kWrite>
__attribute__((target("avx2"))) uint32_t DepthStageAvx2(float oowRow, float oowDx, float dx, float* depth,
                                                        int32_t count, float* oows);
template <bool kBilinear, bool kFog, bool kGrey>
__attribute__((target("avx2"))) void ShadeSegmentAvx2(const ShadeSource& source, const ShadeRun& run);
#endif

// Whether SelectFastSpan hands out the AVX2 forms.
bool Avx2SpansInUse();

namespace detail {
// For tests: asks for the AVX2 forms (used only where the processor has
// them) or the scalar ones for polygons prepared from now on; returns
// whether the AVX2 forms are now in use.
bool UseAvx2Spans(bool wanted);
}  // namespace detail

}  // namespace board
