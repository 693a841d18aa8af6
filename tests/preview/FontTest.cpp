// Reading the preview font: glyph order, lit pixels, short and damaged files,
// and the message when the file cannot be opened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "preview/Font.h"

namespace {

class FontFile {
public:
    const char* Write(const std::string& text) {
        testsupport::WriteWholeFile(path_, text);
        return path_.c_str();
    }
    const std::string& directory() const { return folder_.path(); }

private:
    testsupport::TemporaryFolder folder_{"font"};
    std::string path_ = folder_.File("newfont.dat");
};

uint8_t Pixel(int glyph, int row, int column) {
    return FontGlyphs()[glyph * kFontGlyphRows * kFontGlyphColumns + row * kFontGlyphColumns + column];
}

// Glyph g has exactly pixel (g % 5, g % 8) lit, written in a different style
// per glyph: short lines, trailing text, CR line ends.
std::string SinglePixelFont(int glyphs) {
    std::string text;
    for (int g = 0; g < glyphs; ++g) {
        for (int r = 0; r < kFontGlyphRows; ++r) {
            std::string line(8, g % 2 ? '.' : ' ');
            if (r == g % 5) line[g % 8] = '/';
            if (g % 3 == 1) line += "//// ignored past the eighth";
            if (g % 3 == 2) {
                // Trailing unlit pixels dropped: the short line's end is unlit.
                size_t last = line.find('/');
                line = last == std::string::npos ? std::string() : line.substr(0, last + 1);
            }
            if (g % 4 == 3) line += "\r";
            text += line + "\n";
        }
        text += "separator / / / /\n";
    }
    return text;
}

void ExpectSinglePixelGlyphs(int glyphsInFile) {
    for (int g = 0; g < kFontGlyphCount; ++g)
        for (int r = 0; r < kFontGlyphRows; ++r)
            for (int c = 0; c < kFontGlyphColumns; ++c) {
                const int lit = g < glyphsInFile && r == g % 5 && c == g % 8;
                ASSERT_EQ(Pixel(g, r, c), lit) << "glyph " << g << " row " << r << " column " << c;
            }
}

TEST(Font, ReadsTheGlyphsInOrder) {
    FontFile file;
    ASSERT_TRUE(testsupport::Quiet(InitFontFromFile(file.Write(SinglePixelFont(kFontGlyphCount)))));
    ExpectSinglePixelGlyphs(kFontGlyphCount);
}

TEST(Font, ShortAndDamagedFilesLeaveTheRestBlank) {
    FontFile file;
    // Start from a full font each time: a new read clears the old glyphs.
    struct Case {
        const char* what;
        std::string text;
        int glyphs;
    };
    const std::string ten = SinglePixelFont(10);
    const Case cases[] = {
        {"ten glyphs", ten, 10},
        {"ten glyphs, final separator missing", ten.substr(0, ten.rfind("separator")), 10},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(InitFontFromFile(file.Write(SinglePixelFont(kFontGlyphCount))).ok());
        ASSERT_TRUE(InitFontFromFile(file.Write(c.text)).ok());
        ExpectSinglePixelGlyphs(c.glyphs);
    }
    // Glyph 10's partial row is read, so check it apart from the table above.
    ASSERT_TRUE(InitFontFromFile(file.Write(ten + "  /\n")).ok());
    EXPECT_EQ(Pixel(10, 0, 2), 1);
}

TEST(Font, LongLinesDoNotShiftTheFollowingGlyphs) {
    FontFile file;
    std::string text = SinglePixelFont(kFontGlyphCount);
    // Make glyph 0's first line 1000 characters long, '/' all along.
    const size_t end = text.find('\n');
    text.insert(end, std::string(1000, '/'));
    ASSERT_TRUE(InitFontFromFile(file.Write(text)).ok());
    for (int c = 0; c < kFontGlyphColumns; ++c) EXPECT_EQ(Pixel(0, 0, c), c == 0 ? 1 : 0);
    EXPECT_EQ(Pixel(41, 41 % 5, 41 % 8), 1);
    // Binary junk reads as unlit pixels.
    ASSERT_TRUE(InitFontFromFile(file.Write(std::string("\0\xff/\x01", 4) + "\n")).ok());
    EXPECT_EQ(Pixel(0, 0, 0), 0);
    EXPECT_EQ(Pixel(0, 0, 2), 1);
}

// A file that is not there, a directory, or a pipe (opening it would wait for
// a writer and freeze the start-up): the box's message, and beside it what
// the system said.
TEST(Font, UnopenableFileSaysSo) {
    FontFile file;
    const std::string pipe = file.directory() + "/pipe.dat";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* detail;
    } cases[] = {
        {file.directory() + "/none.dat", "No such file or directory"},
        {file.directory(), "Is a directory"},
        {pipe, "not a plain file"},
    };
    for (const auto& c : cases) {
        const Result result = InitFontFromFile(c.path.c_str());
        EXPECT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(testsupport::MessagesOf(result), testsupport::Messages{"InitFont: Couldn't open font file"})
            << c.path;
        if (!result.errors().empty()) {
            EXPECT_EQ(result.errors()[0].detail, c.detail) << c.path;
        }
    }
}

TEST(Font, TheShippedFontHasEveryGlyph) {
    const std::string path = std::string(VASP_ASSET_DIR) + "/newfont.dat";
    ASSERT_TRUE(InitFontFromFile(path.c_str()).ok());
    // Every glyph but the space has lit pixels, and no two glyphs are alike.
    for (int g = 0; g < kFontGlyphCount; ++g) {
        int lit = 0;
        for (int i = 0; i < kFontGlyphRows * kFontGlyphColumns; ++i) lit += Pixel(g, i / 8, i % 8);
        if (g == 39) {
            EXPECT_EQ(lit, 0) << "space";
        } else {
            EXPECT_GT(lit, 0) << "glyph " << g;
        }
        for (int other = 0; other < g; ++other) {
            bool same = true;
            for (int i = 0; i < kFontGlyphRows * kFontGlyphColumns && same; ++i)
                same = Pixel(g, i / 8, i % 8) == Pixel(other, i / 8, i % 8);
            EXPECT_FALSE(same) << "glyphs " << other << " and " << g;
        }
    }
}

}  // namespace
