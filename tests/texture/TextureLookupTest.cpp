// Name lookup in the library and the reuse of a wad's directory between
// texture reads: the answers are those of a walk from the head and of a fresh
// read of the file, whatever happened to the file in between.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "SharedData.h"
#include "TextureFixtures.h"
#include "texture/TextureLibrary.h"
#include "texture/WadDirectory.h"
#include "texture/WadFile.h"

namespace {

using namespace texture_fixtures;

bool SameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

// The lookup as the list defines it: the first record from the head.
Texture* WalkFromHead(const TextureLibrary& library, const char* name) {
    for (Texture* texture = library.head; texture; texture = texture->next)
        if (SameNameIgnoringCase(texture->name, name)) return texture;
    return nullptr;
}

Texture* NewTexture(const std::string& name) {
    auto* texture = new Texture;
    std::strncpy(texture->name, name.c_str(), sizeof texture->name - 1);
    return texture;
}

TEST(TextureLookup, NewestRecordOfANameWins) {
    ScopedWorkingDirectory dir;
    TextureLibrary library;
    Texture* older = NewTexture("Metal1_2");
    library.AddTexture(older);
    library.AddTexture(NewTexture("other"));
    EXPECT_EQ(library.FindTexture("METAL1_2"), older);
    Texture* newer = NewTexture("metal1_2");
    library.AddTexture(newer);
    EXPECT_EQ(library.FindTexture("Metal1_2"), newer);
    EXPECT_EQ(library.FindTexture("metal1_2"), newer);

    // A record linked at the head by hand, as the list convention allows, is
    // found as well.
    Texture* manual = NewTexture("METAL1_2");
    manual->next = library.head;
    library.head->prev = manual;
    library.head = manual;
    ++library.count;
    EXPECT_EQ(library.FindTexture("metal1_2"), manual);
    Texture* after = NewTexture("late");
    library.AddTexture(after);
    EXPECT_EQ(library.FindTexture("LATE"), after);
    EXPECT_EQ(library.FindTexture("metal1_2"), manual);

    // Cleared and filled again, nothing of the old records is answered.
    library.ClearTextures();
    EXPECT_EQ(library.FindTexture("metal1_2"), nullptr);
    EXPECT_EQ(library.FindTexture("default.t3d"), nullptr);
    Texture* again = NewTexture("metal1_2");
    library.AddTexture(again);
    EXPECT_EQ(library.FindTexture("METAL1_2"), again);
    EXPECT_EQ(library.FindTexture("late"), nullptr);
}

TEST(TextureLookup, AgreesWithAWalkFromTheHead) {
    ScopedWorkingDirectory dir;
    TextureLibrary library;
    std::mt19937 random(7);
    const char* stems[] = {"sky", "+0slip", "*water", "Brick", "\xC9tage", "a", ""};
    auto randomName = [&] {
        std::string name = stems[random() % 7];
        name += std::to_string(random() % 12);
        for (char& c : name)
            if (random() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    };
    for (int i = 0; i < 300; ++i) {
        library.AddTexture(NewTexture(randomName()));
        const std::string query = randomName();
        ASSERT_EQ(library.FindTexture(query.c_str()), WalkFromHead(library, query.c_str())) << query;
    }
    // A 63-character name is kept whole; longer queries find nothing.
    const std::string longest(63, 'q');
    Texture* record = NewTexture(longest);
    library.AddTexture(record);
    EXPECT_EQ(library.FindTexture(std::string(63, 'Q').c_str()), record);
    EXPECT_EQ(library.FindTexture(std::string(64, 'q').c_str()), nullptr);
    // Only ASCII letters fold.
    EXPECT_EQ(library.FindTexture("\xE9tage3"), WalkFromHead(library, "\xE9tage3"));
}

// Reads through ReadWadTexture, as LoadWadTexture does.
struct Read {
    int result = 0;
    int32_t width = 0, height = 0;
    Bytes pixels;
};

Read ReadFrom(const char* wad, const char* name) {
    Read read;
    uint8_t* pixels = nullptr;
    read.result = ReadWadTexture(name, wad, read.width, read.height, pixels);
    if (read.result) read.pixels.assign(pixels, pixels + static_cast<size_t>(read.width) * read.height);
    delete[] pixels;
    return read;
}

void ExpectTexture(const Read& read, int32_t width, int32_t height, int seed) {
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.width, width);
    EXPECT_EQ(read.height, height);
    EXPECT_EQ(read.pixels, Pattern(width, height, seed));
}

// What happens to "test.wad" right after "first" (8 x 8) and "second"
// (16 x 16) were read from it, and how the two read afterwards (width 0 for
// a texture that must not read).
struct Change {
    const char* what;
    void (*apply)();
    int32_t firstWidth, firstSeed;
    int32_t secondWidth, secondSeed;
};

Bytes Original() { return BuildWad({TextureLump("first", 8, 8, 1), TextureLump("second", 16, 16, 2)}); }

const Change kChanges[] = {
    {"untouched", [] {}, 8, 1, 16, 2},
    {"rewritten with new pixels",
     [] {
         WriteBytes("test.wad", BuildWad({TextureLump("first", 8, 8, 5), TextureLump("second", 16, 16, 6)}));
     },
     8, 5, 16, 6},
    // Same length, same directory offset: only the names moved.
    {"rewritten with the names swapped",
     [] {
         WriteBytes("test.wad", BuildWad({TextureLump("second", 8, 8, 3), TextureLump("first", 16, 16, 4)}));
     },
     16, 4, 8, 3},
    {"replaced by another file",
     [] {
         WriteBytes("new.wad", BuildWad({TextureLump("second", 8, 8, 7), TextureLump("first", 16, 16, 8)}));
         std::rename("new.wad", "test.wad");
     },
     16, 8, 8, 7},
    {"grown by a texture in front",
     [] {
         WriteBytes("test.wad", BuildWad({TextureLump("first", 32, 32, 9), TextureLump("first", 8, 8, 1),
                                          TextureLump("second", 16, 16, 2)}));
     },
     32, 9, 16, 2},
    {"cut short",
     [] {
         Bytes wad = Original();
         wad.resize(7);
         WriteBytes("test.wad", wad);
     },
     0, 0, 0, 0},
    {"directory damaged",
     [] {
         Bytes wad = Original();
         PutInt32(wad, 8, static_cast<int64_t>(wad.size()) + 1);
         WriteBytes("test.wad", wad);
     },
     0, 0, 0, 0},
    {"second image moved past the end",
     [] {
         Bytes wad = Original();
         PutInt32(wad, LumpAt(wad, 1) + 24, 0xFFFFFF00);
         WriteBytes("test.wad", wad);
     },
     8, 1, 0, 0},
    {"deleted", [] { std::remove("test.wad"); }, 0, 0, 0, 0},
    {"turned into a directory",
     [] {
         std::remove("test.wad");
         ::mkdir("test.wad", 0700);
     },
     0, 0, 0, 0},
};

TEST(WadDirectoryCache, AChangedFileIsReadAgain) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        ScopedWorkingDirectory dir;
        WriteBytes("test.wad", Original());
        ExpectTexture(ReadFrom("test.wad", "first"), 8, 8, 1);
        ExpectTexture(ReadFrom("test.wad", "SECOND"), 16, 16, 2);
        change.apply();
        for (int pass = 0; pass < 2; ++pass) {
            const Read first = ReadFrom("test.wad", "first");
            if (change.firstWidth) {
                ExpectTexture(first, change.firstWidth, change.firstWidth, change.firstSeed);
            } else {
                EXPECT_EQ(first.result, 0);
            }
            const Read second = ReadFrom("test.wad", "second");
            if (change.secondWidth) {
                ExpectTexture(second, change.secondWidth, change.secondWidth, change.secondSeed);
            } else {
                EXPECT_EQ(second.result, 0);
            }
        }
        // Mended, the file reads again.
        std::filesystem::remove_all("test.wad");
        WriteBytes("test.wad", Original());
        ExpectTexture(ReadFrom("test.wad", "second"), 16, 16, 2);
    }
}

TEST(WadDirectoryCache, TheSamePathInAnotherDirectoryIsAnotherFile) {
    ScopedWorkingDirectory outer;
    WriteBytes("test.wad", BuildWad({TextureLump("first", 8, 8, 1)}));
    ExpectTexture(ReadFrom("test.wad", "first"), 8, 8, 1);
    {
        ScopedWorkingDirectory inner;
        WriteBytes("test.wad", BuildWad({TextureLump("first", 8, 8, 2), TextureLump("other", 4, 4, 3)}));
        ExpectTexture(ReadFrom("test.wad", "first"), 8, 8, 2);
        ExpectTexture(ReadFrom("test.wad", "other"), 4, 4, 3);
    }
    ExpectTexture(ReadFrom("test.wad", "first"), 8, 8, 1);
    EXPECT_EQ(ReadFrom("test.wad", "other").result, 0);

    // Two wads in turn, and one path that is not a wad at all between them.
    WriteBytes("b.wad", BuildWad({TextureLump("first", 4, 4, 4)}));
    for (int pass = 0; pass < 3; ++pass) {
        ExpectTexture(ReadFrom("test.wad", "first"), 8, 8, 1);
        EXPECT_EQ(ReadFrom("missing.wad", "first").result, 0);
        ExpectTexture(ReadFrom("b.wad", "first"), 4, 4, 4);
        EXPECT_EQ(ReadFrom(".", "first").result, 0);
    }
}

TEST(WadDirectoryCache, LibraryPicksUpWhatTheWadGains) {
    ScopedWorkingDirectory dir;
    WriteBytes("test.wad", BuildWad({TextureLump("first", 8, 8, 1)}));
    TextureLibrary library;
    Texture* fallback = library.head;
    Texture* first = library.LoadWadTexture("test.wad", "first");
    ASSERT_NE(first, fallback);
    // A name the wad lacks is not remembered as missing: its placeholder
    // stands in until the wad holds it.
    EXPECT_EQ(library.LoadWadTexture("test.wad", "later"), library.PlaceholderTexture("later"));
    WriteBytes("test.wad", BuildWad({TextureLump("later", 16, 16, 2), TextureLump("first", 4, 4, 3)}));
    Texture* later = library.LoadWadTexture("test.wad", "LATER");
    ASSERT_NE(later, fallback);
    EXPECT_EQ(later->width, 16);
    EXPECT_EQ(0, std::memcmp(later->pixels, Pattern(16, 16, 2).data(), 16 * 16));
    // A texture already loaded stays the record it was, from whichever wad;
    // another spelling of it shares its pixels.
    WriteBytes("other.wad", BuildWad({TextureLump("first", 32, 32, 4)}));
    EXPECT_EQ(library.LoadWadTexture("test.wad", "first"), first);
    Texture* upper = library.LoadWadTexture("other.wad", "FIRST");
    EXPECT_STREQ(upper->name, "FIRST");
    EXPECT_EQ(upper->pixels, first->pixels);
    EXPECT_EQ(first->width, 8);
    // The empty wad path shows the default texture, loaded name or not.
    EXPECT_EQ(library.LoadWadTexture("", "first"), library.PlaceholderTexture("first"));
    EXPECT_EQ(library.PlaceholderTexture("first")->pixels, fallback->pixels);
    EXPECT_EQ(library.count, 4);
}

// Every texture of the shared wads, read through the cache in an order that
// keeps switching wads, equals what a fresh read of each file gives.
TEST(WadDirectoryCache, RealWadsReadAsFreshFiles) {
    VASP_SKIP_WITHOUT_SHARED_DATA("gfx");
    const std::string folder = testsupport::SharedDataPath("gfx");
    std::vector<std::string> wads;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".wad") wads.push_back(entry.path().string());
    ASSERT_GE(wads.size(), 2u);
    std::vector<std::vector<WadTextureInfo>> listings(wads.size());
    for (size_t w = 0; w < wads.size(); ++w) {
        std::string error;
        ASSERT_TRUE(ListWadTextures(wads[w].c_str(), listings[w], error)) << error;
    }
    for (size_t i = 0;; ++i) {
        bool any = false;
        for (size_t w = 0; w < wads.size(); ++w) {
            if (i >= listings[w].size()) continue;
            any = true;
            const std::string& name = listings[w][i].name;
            SCOPED_TRACE(wads[w] + " " + name);
            WadFile fresh;
            ASSERT_TRUE(fresh.Open(wads[w].c_str()));
            std::vector<WadEntry> entries;
            std::string error;
            ASSERT_TRUE(fresh.ReadDirectory(entries, error));
            Read expected;
            for (const WadEntry& entry : entries) {
                if (entry.type != kWadTextureType || !WadNameEquals(entry, name.c_str())) continue;
                uint8_t* pixels = nullptr;
                expected.result = fresh.ReadTexture(entry, expected.width, expected.height, pixels) ? 1 : 0;
                if (expected.result)
                    expected.pixels.assign(pixels, pixels + static_cast<size_t>(expected.width) * expected.height);
                delete[] pixels;
                break;
            }
            const Read cached = ReadFrom(wads[w].c_str(), name.c_str());
            ASSERT_EQ(cached.result, expected.result);
            EXPECT_EQ(cached.width, expected.width);
            EXPECT_EQ(cached.height, expected.height);
            EXPECT_TRUE(cached.pixels == expected.pixels);
        }
        if (!any) break;
    }
}

}  // namespace
