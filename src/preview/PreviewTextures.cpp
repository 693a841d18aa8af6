// Texture slots of the preview: the palette, one-level 8-bit textures packed
// one after another from the bottom of texture memory, one slot per texture
// name, and the bound slot remembered so that a rebind happens only on change.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "document/Map.h"
#include "platform/Platform.h"
#include "preview/PreviewRenderer.h"
#include "texture/TextureLibrary.h"

namespace {

// The level of detail of a side of 256 >> lod texels; -1 for other sizes.
int32_t LodOfSide(int32_t side) {
    for (int32_t lod = board::kLod256; lod <= board::kLod1; ++lod)
        if (side == (256 >> lod)) return lod;
    return -1;
}

// The aspect ratio of a texture whose larger side is `ratio` times its
// smaller one; -1 for ratios the board cannot take.
int32_t AspectOfRatio(int32_t ratio, bool wide) {
    using namespace board;
    switch (ratio) {
        case 1: return kAspect1x1;
        case 2: return wide ? kAspect2x1 : kAspect1x2;
        case 4: return wide ? kAspect4x1 : kAspect1x4;
        case 8: return wide ? kAspect8x1 : kAspect1x8;
        default: return -1;
    }
}

}  // namespace

uint8_t DownloadTexture(const Texture* texture) {
    using namespace board;
    PreviewRenderer& renderer = Renderer();
    // A placeholder shows the default texture, which is slot 0 already.
    if (texture && texture->placeholder) texture = GlobalTextureLibrary().FindTexture(kDefaultTextureName);
    if (!texture || !texture->pixels) return 0;
    for (int32_t i = 0; i < renderer.slotCount; ++i)
        if (strcasecmp(renderer.slots[i].name, texture->name) == 0) return static_cast<uint8_t>(i);

    const bool wide = texture->width > texture->height;
    const int32_t larger = wide ? texture->width : texture->height;
    const int32_t smaller = wide ? texture->height : texture->width;
    const int32_t lod = LodOfSide(larger);
    const int32_t aspect = smaller > 0 ? AspectOfRatio(larger / smaller, wide) : -1;
    if (lod < 0 || aspect < 0) {
        platform::Beep();
        return 0;
    }

    TextureInfo info;
    info.smallLod = info.largeLod = lod;  // one level, no mipmaps
    info.aspectRatio = aspect;
    info.format = kTextureFormatP8;
    info.data = texture->pixels;
    Board& b = PreviewBoard();
    const uint32_t size = b.TexCalcMemRequired(lod, lod, aspect, kTextureFormatP8);
    uint32_t start = b.TexMinAddress(kTmu0);
    if (renderer.slotCount > 0) {
        const TextureSlot& previous = renderer.slots[renderer.slotCount - 1];
        start = previous.startAddress + previous.size;
    }
    // A texture past the end of texture memory, or past the last slot, is
    // shown with the default texture; SetupPreviewTextures reports how many.
    const uint64_t end = static_cast<uint64_t>(start) + size;
    if (renderer.slotCount >= kTextureSlotCount || end > renderer.textureMemoryBytes) {
        std::vector<std::string>& refused = renderer.texturesNotFitting;
        bool known = false;
        for (const std::string& name : refused) known = known || strcasecmp(name.c_str(), texture->name) == 0;
        if (!known) refused.push_back(texture->name);
        return 0;
    }
    b.TexDownloadMipMap(kTmu0, start, kMipMapLevelMaskBoth, info);
    TextureSlot& slot = renderer.slots[renderer.slotCount];
    slot.info = info;
    slot.startAddress = start;
    slot.size = size;
    std::snprintf(slot.name, sizeof slot.name, "%s", texture->name);
    return static_cast<uint8_t>(renderer.slotCount++);
}

void SelectTextureSlot(uint8_t slot) {
    PreviewRenderer& renderer = Renderer();
    if (slot >= renderer.slotCount || slot == renderer.boundSlot) return;
    const TextureSlot& resident = renderer.slots[slot];
    PreviewBoard().TexSource(board::kTmu0, resident.startAddress, board::kMipMapLevelMaskBoth, resident.info);
    renderer.boundSlot = slot;
}

void SetupPreviewTextures(PreviewState& state) {
    using namespace board;
    PreviewRenderer& renderer = Renderer();
    Board& b = PreviewBoard();
    // The global library's palette serves every texture, those of the
    // texture window's library too: both come from the same palette file.
    const uint8_t* rgb = GlobalTextureLibrary().palette;
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | uint32_t{rgb[3 * i + 2]};
    b.DownloadPalette(kTmu0, kTextureTablePalette, palette);
    b.SetTextureCombine(kTmu0, kCombineFunctionLocal, kCombineFactorZero, kCombineFunctionLocal, kCombineFactorZero,
                        false, false);
    b.SetTextureClamp(kTmu0, kTextureClampWrap, kTextureClampWrap);

    renderer.boundSlot = -1;
    renderer.slotCount = 0;
    renderer.texturesNotFitting.clear();
    // The default texture takes slot 0, the one every unusable texture shows.
    DownloadTexture(GlobalTextureLibrary().FindTexture(kDefaultTextureName));
    for (int32_t i = 0; i < state.faceCount; ++i) {
        Face& face = state.faces[static_cast<size_t>(i)];
        state.faceMarks[static_cast<size_t>(i)].textureSlot = DownloadTexture(face.texture);
        ComputeGlideTexCoords(face);
    }
    const size_t refused = renderer.texturesNotFitting.size();
    if (refused > 0)
        std::fprintf(stderr,
                     "Preview: %zu texture%s did not fit in texture memory; the default texture shows instead\n",
                     refused, refused == 1 ? "" : "s");
}
