// The overlay's glyphs and texts, and the three overlays of a preview frame:
// statistics, the picked face's alignment values and the centre marker.
#include "preview/Overlay.h"

#include <cmath>
#include <cstdio>

#include "geometry/MapObject.h"
#include "preview/Font.h"
#include "preview/PreviewRenderer.h"

namespace {

constexpr uint16_t kLitPixel = 0xFFFF;  // white; the unlit half of a written pair is 0, black
constexpr int32_t kGlyphLines = 2 * kFontGlyphRows;
constexpr int32_t kCellWidth = 8, kCellHeight = 16;
constexpr int32_t kBlankGlyph = 39;
// The marker's top-left pixel, so that its 8 x 10 pixels surround (320, 240).
constexpr int32_t kMarkerX = 318, kMarkerLine = 238;

// The back buffer while an overlay writes text; null otherwise.
uint16_t* gTextPointer = nullptr;

// Opens the linear frame buffer bracket; the back buffer's address, or null.
uint16_t* BeginOverlay() {
    board::Board& b = PreviewBoard();
    b.LfbBegin();
    b.LfbBypassMode(board::kLfbBypassEnable);
    return b.LfbGetWritePtr(board::kBufferBackBuffer);
}

void EndOverlay() {
    board::Board& b = PreviewBoard();
    b.LfbEnd();
    b.LfbBypassMode(board::kLfbBypassDisable);
}

}  // namespace

int32_t GlyphIndex(char character) {
    if (character >= 'A' && character <= 'Z') return character - 'A';
    if (character >= '0' && character <= '9') return 26 + (character - '0');
    switch (character) {
        case '.': return 36;
        case '-': return 37;
        case '@': return 38;
        case ':': return 40;
        case '*': return 41;
        default: return kBlankGlyph;
    }
}

void DrawGlyph(char character, uint16_t* address) {
    const uint8_t* glyph = FontGlyphs() + GlyphIndex(character) * kFontGlyphRows * kFontGlyphColumns;
    for (int32_t r = 0; r < kFontGlyphRows; ++r) {
        const uint8_t* row = glyph + r * kFontGlyphColumns;
        for (int32_t pair = 0; pair < kFontGlyphColumns; pair += 2) {
            // One 32-bit word: the left pixel in its low half, the right in its high half.
            if (!row[pair] && !row[pair + 1]) continue;
            const uint16_t left = row[pair] ? kLitPixel : 0, right = row[pair + 1] ? kLitPixel : 0;
            for (int32_t line = 2 * r; line <= 2 * r + 1; ++line) {
                uint16_t* target = address + line * kOverlayStride + pair;
                target[0] = left;
                target[1] = right;
            }
        }
    }
}

void DrawText(const char* text, int32_t column, int32_t row) {
    if (!gTextPointer || !text || column < 0 || row < 0) return;
    const int64_t y = int64_t{kCellHeight} * row;
    if (y + kGlyphLines > kOverlayLines) return;
    int64_t x = int64_t{kCellWidth} * column;
    for (const char* c = text; *c; ++c, x += kCellWidth) {
        // Past the visible 640 pixels a line goes on unseen to its end;
        // beyond that the glyph would land on the next lines.
        if (x + kFontGlyphColumns > kOverlayStride) return;
        DrawGlyph(*c, gTextPointer + y * kOverlayStride + x);
    }
}

int32_t TruncateForDisplay(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void DrawPreviewStats(int32_t drawnFaceCount, float framesPerSecond) {
    gTextPointer = BeginOverlay();
    char line[64];
    std::snprintf(line, sizeof line, "FPS     : %d", TruncateForDisplay(framesPerSecond));
    DrawText(line, 0, 2);
    std::snprintf(line, sizeof line, "NUMFACES: %d", drawnFaceCount);
    DrawText(line, 0, 3);
    EndOverlay();
    gTextPointer = nullptr;
}

void DrawFaceValues(const Face& face) {
    const TextureAlignment& alignment = face.alignment;
    gTextPointer = BeginOverlay();
    // %f of the largest float takes 46 characters.
    char line[96];
    std::snprintf(line, sizeof line, "SOFFS   : %d", TruncateForDisplay(alignment.soffs));
    DrawText(line, 0, 5);
    std::snprintf(line, sizeof line, "TOFFS   : %d", TruncateForDisplay(alignment.toffs));
    DrawText(line, 0, 6);
    std::snprintf(line, sizeof line, "ROT     : %d", TruncateForDisplay(alignment.rot));
    DrawText(line, 0, 7);
    std::snprintf(line, sizeof line, "SSCALE  : %f", static_cast<double>(alignment.sscale));
    DrawText(line, 0, 8);
    std::snprintf(line, sizeof line, "TSCALE  : %f", static_cast<double>(alignment.tscale));
    DrawText(line, 0, 9);
    // A face with texture axes of its own shows them too: the offsets and
    // scales above act along them.
    if (alignment.hasAxes) {
        const Vec3* axes[2] = {&alignment.sAxis, &alignment.tAxis};
        const char* names[2] = {"SAXIS   : %.4g %.4g %.4g", "TAXIS   : %.4g %.4g %.4g"};
        for (int k = 0; k < 2; ++k) {
            std::snprintf(line, sizeof line, names[k], static_cast<double>(axes[k]->x), static_cast<double>(axes[k]->y),
                          static_cast<double>(axes[k]->z));
            DrawText(line, 0, 10 + k);
        }
    }
    EndOverlay();
    gTextPointer = nullptr;
}

void DrawCentreMarker() {
    uint16_t* address = BeginOverlay();
    if (address) DrawGlyph('*', address + kMarkerLine * kOverlayStride + kMarkerX);
    EndOverlay();
}
