// Per-pixel arithmetic shared by the fast and the reference span routines,
// so that both compute every value with the same operations in the same order.
#pragma once

#include <cstdint>

#include "board/Raster.h"

namespace board {

// 1/w below this is taken as this before dividing, so w stays finite.
constexpr float kMinOow = 1e-20f;
// Texture coordinates beyond +-2^62 in 16.16 fixed point are clamped there
// before conversion; only their low 32 bits (wrap addressing) are used.
constexpr float kFixedLimit = 4611686018427387904.0f;

inline float SafeW(float oow) { return 1.0f / (oow > kMinOow ? oow : kMinOow); }

// A scaled texture coordinate to 16.16 fixed point modulo 2^32, truncated
// toward zero; NaN counts as the lower limit.
inline uint32_t ToFixed(float value) {
    if (!(value > -kFixedLimit)) value = -kFixedLimit;
    if (!(value < kFixedLimit)) value = kFixedLimit;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

// An iterated colour channel, clamped to 0..255, in 8.8 fixed point.
inline int32_t ColourFixed(float value) {
    if (!(value > 0.0f)) value = 0.0f;
    if (value > 255.0f) value = 255.0f;
    return static_cast<int32_t>(value * 256.0f);
}

// The per-pixel step between two segment end points `steps` (1 to 16)
// pixels apart: the difference divided by steps, rounded to nearest, as a
// multiply by 2^32 / steps (rounded to nearest) and a shift, which gives
// the exact quotient whenever it is a whole number and needs no division.
// A value at pixel k of the segment is start + k * step, modulo 2^32.
inline int32_t SegmentStep(uint32_t start, uint32_t end, int32_t steps) {
    static constexpr int64_t kReciprocal[kSegmentPixels + 1] = {
        0,         4294967296, 2147483648, 1431655765, 1073741824, 858993459, 715827883, 613566757, 536870912,
        477218588, 429496730,  390451572,  357913941,  330382100,  306783378, 286331153, 268435456};
    const int64_t difference = static_cast<int32_t>(end - start);
    return static_cast<int32_t>((difference * kReciprocal[steps] + (int64_t{1} << 31)) >> 32);
}

// Colour channel 0..255 to a factor 0..256 (255 -> 256), so that x * A >> 8
// is x for A from 255 and 0 for A from 0.
inline int32_t ColourFactor(int32_t channel) { return channel + (channel >> 7); }

inline int32_t ClampChannel(int32_t fixed88) {
    const int32_t channel = fixed88 >> 8;
    return channel < 0 ? 0 : (channel > 255 ? 255 : channel);
}

// texel x colour / 255, blended toward the fog colour by fog / 256:
//   (texel * ((A * (256 - F)) >> 8) + fog * F) >> 8.
inline uint32_t CombineChannel(uint32_t texel, int32_t factor, int32_t fogBlend, uint32_t fogChannel) {
    const uint32_t modulate = static_cast<uint32_t>((factor * (256 - fogBlend)) >> 8);
    return (texel * modulate + fogChannel * static_cast<uint32_t>(fogBlend)) >> 8;
}

}  // namespace board
