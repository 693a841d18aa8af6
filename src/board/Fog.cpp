// The fog table's w scale and the exponential table helper.
#include "board/Fog.h"

#include <cmath>

namespace board {

float FogTableW(int32_t index) {
    const int32_t binade = index / 4;
    const int32_t step = index % 4;
    // Index 6 is binade 1, step 2: 8 / 6 doubled, about 2.67.
    return std::ldexp(8.0f / static_cast<float>(8 - step), binade);
}

void GenerateFogTableExp(uint8_t* table, float density) {
    for (int32_t i = 0; i < kFogTableSize; ++i) {
        const float fog = 1.0f - std::exp(-density * FogTableW(i));
        float value = std::nearbyint(255.0f * fog);
        // A negative density would give negative fog, NaN no fog at all.
        if (!(value > 0.0f)) value = 0.0f;
        if (value > 255.0f) value = 255.0f;
        table[i] = static_cast<uint8_t>(value);
    }
}

void ExpandFogTable(const uint8_t* table, uint16_t* blend) {
    for (int32_t position = 0; position < kFogPositions; ++position) {
        const int32_t entry = position / kFogSubSteps;
        const int32_t step = position % kFogSubSteps;
        // The last position, 1008, has entry 63 and step 0; without this clamp it would read
        // table[64].
        const int32_t next = entry + 1 < kFogTableSize ? entry + 1 : entry;
        // The division truncates: entries 10 and 20 at step 4 give 200 / 16 = 12.
        const int32_t value = (table[entry] * (kFogSubSteps - step) + table[next] * step) / kFogSubSteps;
        blend[position] = static_cast<uint16_t>(value + (value >> 7));
    }
}

FogShadeCache::FogShadeCache() : tables_(257), valid_(257, false) {}

// Drops only the flags; the tables keep their storage, and For overwrites them in place.
void FogShadeCache::Invalidate() { valid_.assign(valid_.size(), false); }

const FogShade* FogShadeCache::For(int32_t factor, const uint16_t* blend, uint64_t fogColourLanes) {
    if (factor < 0) factor = 0;
    if (factor > 256) factor = 256;
    std::vector<FogShade>& table = tables_[static_cast<size_t>(factor)];
    // The factor alone is the key: blend and fogColourLanes are read only while building, so a
    // change to either needs Invalidate first.
    if (!valid_[static_cast<size_t>(factor)]) {
        table.resize(kFogPositions);
        for (int32_t position = 0; position < kFogPositions; ++position) {
            const int32_t fog = blend[position];
            // Factor 128 with fog 64 gives 128 * 192 >> 8 = 96.
            table[static_cast<size_t>(position)].modulate = static_cast<uint64_t>((factor * (256 - fog)) >> 8);
            // One multiplication scales all lanes, so each needs headroom for its value times 256,
            // or it carries into the next.
            table[static_cast<size_t>(position)].fogTerm = fogColourLanes * static_cast<uint64_t>(fog);
        }
        valid_[static_cast<size_t>(factor)] = true;
    }
    return table.data();
}

}  // namespace board
