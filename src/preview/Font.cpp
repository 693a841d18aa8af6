// The preview overlay's font: 42 glyphs of 5 rows by 8 pixels read from "newfont.dat".
#include "preview/Font.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/RegularFile.h"
#include "platform/Services.h"

namespace {

constexpr int kGlyphBytes = kFontGlyphRows * kFontGlyphColumns;

uint8_t* GlyphStorage() {
    static uint8_t glyphs[kFontGlyphCount * kGlyphBytes] = {};
    return glyphs;
}

// Reads one line and keeps its first eight characters in `row` (NUL where the
// line is shorter). The rest of a long line is skipped, so that it never
// counts as the next line. False at the end of the file.
bool ReadPixelLine(std::FILE* file, char (&row)[kFontGlyphColumns]) {
    std::memset(row, 0, sizeof row);
    int c = std::getc(file);
    if (c == EOF) return false;
    for (int column = 0; c != EOF && c != '\n'; c = std::getc(file), ++column)
        if (column < kFontGlyphColumns) row[column] = static_cast<char>(c);
    return true;
}

}  // namespace

Result InitFontFromFile(const char* path) {
    // Only a regular file: a pipe named like the font would stall start-up.
    OpenFailure failure;
    std::FILE* file = OpenRegularFile(path, &failure);
    // A file that opens but cannot be read counts as unopenable.
    if (file && (std::getc(file) == EOF && std::ferror(file))) {
        failure.error = errno != 0 ? errno : EIO;
        std::fclose(file);
        file = nullptr;
    }
    if (file) std::rewind(file);
    if (!file) return Result::Failure("Couldn't open font file", "InitFont", failure.Reason());
    uint8_t* glyphs = GlyphStorage();
    std::memset(glyphs, 0, kFontGlyphCount * kGlyphBytes);
    char row[kFontGlyphColumns];
    // A file that ends early leaves the remaining glyphs blank.
    bool more = true;
    for (int glyph = 0; glyph < kFontGlyphCount && more; ++glyph) {
        for (int r = 0; r < kFontGlyphRows && more; ++r) {
            more = ReadPixelLine(file, row);
            for (int column = 0; more && column < kFontGlyphColumns; ++column)
                glyphs[glyph * kGlyphBytes + r * kFontGlyphColumns + column] = row[column] == '/' ? 1 : 0;
        }
        if (more) more = ReadPixelLine(file, row);  // the separator line
    }
    std::fclose(file);
    return {};
}

Result InitFont() { return InitFontFromFile(FindStartDirectoryFile(kFontFileName).c_str()); }

const uint8_t* FontGlyphs() { return GlyphStorage(); }
