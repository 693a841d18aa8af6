// The preview overlay's bitmap font.
#pragma once

#include <cstdint>

#include "platform/Error.h"

constexpr const char* kFontFileName = "newfont.dat";
constexpr int kFontGlyphCount = 42;
constexpr int kFontGlyphRows = 5;
constexpr int kFontGlyphColumns = 8;

// Reads "newfont.dat" from the start directory; a file that cannot be opened
// fails with "Couldn't open font file" (caption "InitFont").
Result InitFont();
Result InitFontFromFile(const char* path);
// glyph * 40 + row * 8 + column: 1 lit, 0 unlit.
const uint8_t* FontGlyphs();
