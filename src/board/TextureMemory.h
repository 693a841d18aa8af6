// The board's texture memory: a fixed block of bytes that 8-bit textures are
// downloaded into at caller-chosen addresses, the one 256-entry palette, and
// the bound texture that polygons sample.
//
// Layout: a texture takes exactly MemoryRequired bytes from its start
// address, its levels from the largest down, each level's rows top first
// and each row's texels left to right, one byte per texel, with no padding
// or alignment. The lowest address is kTextureMinAddress.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "board/BoardTypes.h"

namespace board {

// 8 MB: the whole e1m1 texture set takes well under 1 MB.
constexpr uint32_t kTextureMemoryBytes = 8u << 20;
// Textures are packed from address 0 upwards.
constexpr uint32_t kTextureMinAddress = 0;

// The colour sampled when no usable texture is bound (nothing bound yet, or
// the last bind was refused): white, so the polygon shows its iterated colour.
constexpr uint32_t kUnboundTextureColour = 0x00FFFFFF;

// What a polygon samples: the texels of the largest level, its size as
// powers of two, and the factor from texture units (256 along the larger
// side) to 16.16 fixed-point texels. Always readable: an unusable binding
// points at a private 1 x 1 texel with a white palette.
struct BoundTexture {
    const uint8_t* texels = nullptr;
    const uint64_t* paletteLanes = nullptr;  // see PaletteLanes
    const uint32_t* colours = nullptr;       // each texel's palette colour, laid out as `texels`
    int32_t widthLog2 = 0;
    int32_t heightLog2 = 0;
    float unitsToFixed = 256.0f;  // (256 >> lod) / 256 texels per unit, times 65536
};

// A palette colour 0x00RRGGBB spread into three 21-bit lanes, red at bit 42,
// green at bit 21, blue at bit 0. Four lanes weighted by bilinear weights
// summing to 4096 add up without a carry between lanes (255 * 4096 < 2^21),
// so one multiply per tap filters all three channels at once.
constexpr uint64_t PaletteLanes(uint32_t rgb) {
    return (static_cast<uint64_t>((rgb >> 16) & 0xFF) << 42) | (static_cast<uint64_t>((rgb >> 8) & 0xFF) << 21) |
           static_cast<uint64_t>(rgb & 0xFF);
}
constexpr uint64_t kLaneByteMask = (0xFFull << 42) | (0xFFull << 21) | 0xFFull;

// Texel size of one level: the larger side is 256 >> lod, the smaller the
// larger divided by the aspect ratio but never below 1.
struct LevelSize {
    int32_t width = 0;
    int32_t height = 0;
};
bool ValidLod(int32_t lod);
bool ValidAspect(int32_t aspect);
LevelSize SizeOfLevel(int32_t lod, int32_t aspect);
// Bytes of the levels largeLod to smallLod of an 8-bit texture; 0 when the
// arguments describe no texture the board can hold.
uint32_t MemoryRequired(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format);

class TextureMemory {
public:
    TextureMemory();

    // Allocates the zeroed memory and a grey ramp palette; Release frees it.
    void Allocate();
    void Release();

    // False (and nothing touched) when the texture would reach past the end
    // of memory, names no valid texture, or has no texels.
    bool Download(uint32_t address, const TextureInfo& info);
    // False when the binding is unusable; `bound` then samples the unbound colour.
    bool Bind(uint32_t address, const TextureInfo& info);
    void SetPalette(const uint32_t* entries);

    const BoundTexture& bound() const { return bound_; }
    const uint32_t* palette() const { return palette_; }

private:
    // Checks a texture against the memory: its byte size, or 0 when refused.
    uint32_t CheckedSize(uint32_t address, const TextureInfo& info) const;
    void BindUnusable();

    struct Free {
        void operator()(void* bytes) const { std::free(bytes); }
    };
    // Re-colours the texels of addresses begin..end-1 from the palette.
    void Colour(uint32_t begin, uint32_t end);

    std::unique_ptr<uint8_t, Free> bytes_;
    // The palette colour of every byte of memory, kept for the vector spans,
    // which read a texel's colour with one load; calloc'd, so only the pages
    // of downloaded textures are ever touched. `colouredEnd_` is the end of
    // the highest download: a palette change re-colours everything below it.
    std::unique_ptr<uint32_t, Free> colours_;
    uint32_t colouredEnd_ = 0;
    uint32_t palette_[256] = {};
    uint64_t paletteLanes_[256] = {};
    BoundTexture bound_;
};

}  // namespace board
