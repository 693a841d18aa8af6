// The selection's colours in a view's colour table, found by the nearest
// colour and kept for as long as the table stays the same (the filled modes
// of every view share one, the texture palette brightened by Gamma).
#include "view/SelectionColours.h"

#include <cstring>

#include "texture/TextureLibrary.h"
#include "view/MapView.h"
#include "view/RenderModes.h"

namespace {

// The maps of the colour table seen last. Frames are drawn on one thread.
struct ColourCache {
    uint8_t table[256][4] = {};
    bool valid = false;
    bool editorBuilt = false;
    bool tintBuilt = false;
    uint8_t selection = kSelectionColour;
    uint8_t editor[256] = {};
    uint8_t tint[256] = {};
};
ColourCache gCache;

// The entry of a blue, green, red table nearest the colour.
uint8_t Nearest(const uint8_t (*table)[4], int32_t red, int32_t green, int32_t blue) {
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t dr = table[i][2] - red, dg = table[i][1] - green, db = table[i][0] - blue;
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

// The cache for the view's table, started again when the table differs.
ColourCache& CacheFor(const MapView& view) {
    const BitmapHeader* header = view.bitmapHeader;
    if (!header) return gCache;
    if (!gCache.valid || std::memcmp(gCache.table, header->colours, sizeof gCache.table) != 0) {
        std::memcpy(gCache.table, header->colours, sizeof gCache.table);
        gCache.valid = true;
        gCache.editorBuilt = false;
        gCache.tintBuilt = false;
        gCache.selection = Nearest(gCache.table, kSelectionRgb[0], kSelectionRgb[1], kSelectionRgb[2]);
    }
    return gCache;
}

const uint8_t* IdentityColours() {
    static const uint8_t* identity = [] {
        static uint8_t map[256];
        for (int32_t i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i);
        return map;
    }();
    return identity;
}

}  // namespace

uint8_t SelectionColour(const MapView& view) {
    if (!FillsFaces(view.renderMode) || !view.bitmapHeader) return kSelectionColour;
    return CacheFor(view).selection;
}

const uint8_t* EditorColoursIn(const MapView& view) {
    if (!FillsFaces(view.renderMode) || !view.bitmapHeader) return IdentityColours();
    ColourCache& cache = CacheFor(view);
    if (!cache.editorBuilt) {
        const auto* editor = reinterpret_cast<const uint8_t(*)[4]>(EditorPalette());
        for (int32_t i = 0; i < 256; ++i)
            cache.editor[i] = Nearest(cache.table, editor[i][2], editor[i][1], editor[i][0]);
        // The selection's entry stays the selection's, whatever is nearest it.
        cache.editor[kSelectionColour] = cache.selection;
        cache.editorBuilt = true;
    }
    return cache.editor;
}

const uint8_t* SelectionTint(const MapView& view) {
    ColourCache& cache = CacheFor(view);
    if (!view.bitmapHeader) return IdentityColours();
    if (!cache.tintBuilt) {
        for (int32_t i = 0; i < 256; ++i) {
            const uint8_t* entry = cache.table[i];
            cache.tint[i] = Nearest(cache.table, (entry[2] + kSelectionRgb[0]) / 2, (entry[1] + kSelectionRgb[1]) / 2,
                                    (entry[0] + kSelectionRgb[2]) / 2);
        }
        cache.tintBuilt = true;
    }
    return cache.tint;
}
