// Placeholder definitions until the font reader lands.
#include "preview/Font.h"

int InitFont() { return 1; }
int InitFontFromFile(const char*) { return 1; }
const uint8_t* FontGlyphs() {
    static uint8_t glyphs[kFontGlyphCount * kFontGlyphRows * kFontGlyphColumns] = {};
    return glyphs;
}
