// The preview's text overlay: glyphs of the preview font written straight
// into the board's back buffer (16-bit 5-5-5 pixels, 1024 per line) after
// the scene and before the swap.
#pragma once

#include <cstdint>

struct Face;

// Lines and pixels per line of the linear frame buffer the overlay writes.
constexpr int32_t kOverlayLines = 480;
constexpr int32_t kOverlayStride = 1024;

// The glyph drawn for a character: A-Z, 0-9, then . - @, the blank, : and *;
// every other character (lower case included) is the blank.
int32_t GlyphIndex(char character);
// One glyph, 8 pixels across and 10 lines down (each row doubled), with its
// top-left pixel at `address`, which must leave room for the whole glyph.
void DrawGlyph(char character, uint16_t* address);
// Text in cells of 8 x 16 pixels from cell (column, row) of the buffer the
// text pointer names; nothing while it is null. Glyphs that would reach past
// the end of a buffer line or below its last line are left out.
void DrawText(const char* text, int32_t column, int32_t row);
// The overlays of a frame, each inside its own linear frame buffer bracket.
void DrawPreviewStats(int32_t drawnFaceCount, float framesPerSecond);
void DrawFaceValues(const Face& face);
void DrawCentreMarker();
// A value truncated toward zero for display, held to the int32 range (NaN shows as 0).
int32_t TruncateForDisplay(float value);
