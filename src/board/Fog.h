// Table fog: which w each of the 64 entries stands for, the exponential
// table helper, and the per-pixel lookup from 1/w.
//
// The lookup reads the bits of the float 1/w. For 1/w = 2^-k (1 + f) the bits
// are (127 - k) << 23 | f * 2^23, so P = (bits(1.0) - bits(1/w)) / 2^21 is
// 4 log2(w) at every power of two and linear in f between them. Entry i of
// the table stands for the w where P = i:
//     w(i) = 2^(i div 4) * 8 / (8 - i mod 4)
// (1, 8/7, 4/3, 8/5, 2, 16/7, ...; entry 63 is 52428.8). Between entries the
// fog value is interpolated in 16 steps, and beyond entry 63 it stays at 63.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/BoardTypes.h"

namespace board {

constexpr int32_t kFogSubSteps = 16;
constexpr int32_t kFogPositions = (kFogTableSize - 1) * kFogSubSteps + 1;  // 1009
constexpr int32_t kFloatBitsOfOne = 0x3F800000;

// The w that entry `index` (0..63) stands for.
float FogTableW(int32_t index);
// Entry i = 255 * (1 - e^(-density * w(i))), rounded to nearest.
void GenerateFogTableExp(uint8_t* table, float density);
// The 1009 blend factors (0..256) from a 64-entry table: entry v becomes
// v + (v >> 7), so 0 leaves the pixel and 255 gives the fog colour.
void ExpandFogTable(const uint8_t* table, uint16_t* blend);

// Position in the expanded table for a pixel's 1/w; anything at or below 0
// counts as infinitely far, anything above 1 as w = 1.
inline int32_t FogPosition(float oow) {
    int32_t bits;
    std::memcpy(&bits, &oow, sizeof bits);
    if (bits < 0) bits = 0;  // negative 1/w
    int32_t position = (kFloatBitsOfOne - bits) >> 17;
    if (position < 0) position = 0;
    if (position > kFogPositions - 1) position = kFogPositions - 1;
    return position;
}

// What fog does to a pixel of a grey polygon at one fog position, with the
// polygon's colour factor A already applied: the texel lanes are multiplied
// by modulate = (A * (256 - F)) >> 8 and fogTerm (the fog colour's lanes
// times F) is added, F being the blend factor there.
struct FogShade {
    uint64_t fogTerm = 0;
    uint64_t modulate = 0;
};

// One table of kFogPositions shades per colour factor (0..256), built when
// first asked for and dropped when the fog table or colour changes.
class FogShadeCache {
public:
    FogShadeCache();
    void Invalidate();
    const FogShade* For(int32_t factor, const uint16_t* blend, uint64_t fogColourLanes);

private:
    std::vector<std::vector<FogShade>> tables_;
    std::vector<bool> valid_;
};

}  // namespace board
