// Texture memory: sizes of levels, checked downloads and binds, the palette.
#include "board/TextureMemory.h"

#include <cstring>

namespace board {

namespace {

// The private texture of an unusable binding: one texel of index 0 whose
// palette entry is the unbound colour.
const uint8_t kUnboundTexel[1] = {0};
const uint64_t kUnboundLanes[1] = {PaletteLanes(kUnboundTextureColour)};
const uint32_t kUnboundColours[1] = {kUnboundTextureColour};

int32_t Log2(int32_t powerOfTwo) {
    int32_t log = 0;
    while ((1 << log) < powerOfTwo) ++log;
    return log;
}

}  // namespace

bool ValidLod(int32_t lod) { return lod >= kLod256 && lod <= kLod1; }
bool ValidAspect(int32_t aspect) { return aspect >= kAspect8x1 && aspect <= kAspect1x8; }

LevelSize SizeOfLevel(int32_t lod, int32_t aspect) {
    if (!ValidLod(lod) || !ValidAspect(aspect)) return {};
    const int32_t larger = 256 >> lod;
    // kAspect1x1 is 3: below it the width is the larger side, above it the height.
    const int32_t ratio = aspect < kAspect1x1 ? 1 << (kAspect1x1 - aspect) : 1 << (aspect - kAspect1x1);
    const int32_t smaller = larger / ratio > 0 ? larger / ratio : 1;
    if (aspect <= kAspect1x1) return {larger, smaller};
    return {smaller, larger};
}

uint32_t MemoryRequired(int32_t smallLod, int32_t largeLod, int32_t aspect, int32_t format) {
    if (format != kTextureFormatP8 || !ValidLod(smallLod) || !ValidLod(largeLod) || !ValidAspect(aspect)) return 0;
    // The small level has the larger lod number.
    if (smallLod < largeLod) return 0;
    uint32_t total = 0;
    for (int32_t lod = largeLod; lod <= smallLod; ++lod) {
        const LevelSize size = SizeOfLevel(lod, aspect);
        total += static_cast<uint32_t>(size.width) * static_cast<uint32_t>(size.height);
    }
    return total;
}

TextureMemory::TextureMemory() { BindUnusable(); }

void TextureMemory::Allocate() {
    // calloc: the zero pages come from the system untouched until used.
    bytes_.reset(static_cast<uint8_t*>(std::calloc(kTextureMemoryBytes, 1)));
    colours_.reset(static_cast<uint32_t*>(std::calloc(kTextureMemoryBytes, sizeof(uint32_t))));
    colouredEnd_ = 0;
    if (!colours_) bytes_.reset();  // both or neither: every download is then refused
    for (uint32_t i = 0; i < 256; ++i) palette_[i] = i * 0x010101u;
    SetPalette(palette_);
    BindUnusable();
}

void TextureMemory::Release() {
    bytes_.reset();
    colours_.reset();
    colouredEnd_ = 0;
    BindUnusable();
}

uint32_t TextureMemory::CheckedSize(uint32_t address, const TextureInfo& info) const {
    if (!bytes_) return 0;
    const uint32_t size = MemoryRequired(info.smallLod, info.largeLod, info.aspectRatio, info.format);
    if (size == 0) return 0;
    // Written so that no sum can wrap around: address + size <= memory size.
    if (address > kTextureMemoryBytes || size > kTextureMemoryBytes - address) return 0;
    return size;
}

bool TextureMemory::Download(uint32_t address, const TextureInfo& info) {
    const uint32_t size = CheckedSize(address, info);
    if (size == 0 || !info.data) return false;
    std::memcpy(bytes_.get() + address, info.data, size);
    Colour(address, address + size);
    if (address + size > colouredEnd_) colouredEnd_ = address + size;
    return true;
}

bool TextureMemory::Bind(uint32_t address, const TextureInfo& info) {
    if (CheckedSize(address, info) == 0) {
        BindUnusable();
        return false;
    }
    // Only the largest level is sampled: the board has no level-of-detail
    // selection, and the preview's textures have one level.
    const LevelSize size = SizeOfLevel(info.largeLod, info.aspectRatio);
    bound_.texels = bytes_.get() + address;
    bound_.paletteLanes = paletteLanes_;
    bound_.colours = colours_.get() + address;
    bound_.widthLog2 = Log2(size.width);
    bound_.heightLog2 = Log2(size.height);
    // 256 units span the larger side: (256 >> lod) texels, in 16.16 fixed point.
    bound_.unitsToFixed = static_cast<float>((256 >> info.largeLod) * 256);
    return true;
}

void TextureMemory::BindUnusable() {
    bound_.texels = kUnboundTexel;
    bound_.paletteLanes = kUnboundLanes;
    bound_.colours = kUnboundColours;
    bound_.widthLog2 = 0;
    bound_.heightLog2 = 0;
    bound_.unitsToFixed = 256.0f;
}

void TextureMemory::SetPalette(const uint32_t* entries) {
    for (int i = 0; i < 256; ++i) {
        palette_[i] = entries[i] & 0x00FFFFFFu;
        paletteLanes_[i] = PaletteLanes(palette_[i]);
    }
    Colour(0, colouredEnd_);
}

void TextureMemory::Colour(uint32_t begin, uint32_t end) {
    if (!bytes_ || !colours_) return;
    const uint8_t* const bytes = bytes_.get();
    uint32_t* const colours = colours_.get();
    for (uint32_t i = begin; i < end; ++i) colours[i] = palette_[bytes[i]];
}

}  // namespace board
