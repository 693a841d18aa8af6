// The texture library: the editor palette, construction from the default
// texture and palette files, lookup, insertion and wad texture resolution.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "TextureFixtures.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureName.h"
#include "texture/WadFile.h"

namespace {

using namespace texture_fixtures;

void ExpectDefaultFallback(const TextureLibrary& library) {
    ASSERT_EQ(library.count, 1);
    const Texture* texture = library.head;
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->name, "default.t3d");
    EXPECT_EQ(texture->width, 32);
    EXPECT_EQ(texture->height, 32);
    EXPECT_EQ(texture->sourceWidth, 32);
    EXPECT_EQ(texture->sourceHeight, 32);
    EXPECT_EQ(texture->fromWad, 0);
    EXPECT_EQ(texture->next, nullptr);
    EXPECT_EQ(texture->prev, nullptr);
    for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(texture->pixels[i], 8) << i;
}

TEST(EditorPalette, FixedColoursThenARampOfRedsWithTheSelectionAndGridColours) {
    const uint8_t* table = EditorPalette();
    const uint8_t rgb[8][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                               {0, 0, 255}, {255, 0, 255},   {255, 255, 0}, {0, 255, 255}};
    ASSERT_EQ(kSelectionColour, 9);
    ASSERT_EQ(kGridColour, 10);
    ASSERT_EQ(kGridMajorColour, 11);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        uint8_t red = i < 8 ? rgb[i][0] : static_cast<uint8_t>(i);
        uint8_t green = i < 8 ? rgb[i][1] : 0;
        uint8_t blue = i < 8 ? rgb[i][2] : 0;
        // The ramp's second step is the views' selection orange instead, the
        // next two the grid's greys.
        if (i == 9) red = 255, green = 144, blue = 0;
        if (i == 10) red = green = blue = 44;
        if (i == 11) red = green = blue = 92;
        EXPECT_EQ(table[i * 4 + 0], blue);
        EXPECT_EQ(table[i * 4 + 1], green);
        EXPECT_EQ(table[i * 4 + 2], red);
        EXPECT_EQ(table[i * 4 + 3], 0);
    }
}

TEST(TextureLibrary, WithoutFilesHoldsTheBuiltInDefault) {
    ScopedWorkingDirectory dir;
    TextureLibrary library;
    ExpectDefaultFallback(library);
    // The palette comes from the editor palette.
    EXPECT_EQ(library.palette[8 * 3 + 0], 8);
    EXPECT_EQ(library.palette[8 * 3 + 1], 0);
    EXPECT_EQ(library.palette[8 * 3 + 2], 0);
    // The selection's and the grid's entries are the views' alone; textures
    // keep the ramp there.
    for (int i : {9, 10, 11}) {
        EXPECT_EQ(library.palette[i * 3 + 0], i);
        EXPECT_EQ(library.palette[i * 3 + 1], 0);
        EXPECT_EQ(library.palette[i * 3 + 2], 0);
    }
    EXPECT_EQ(library.palette[4 * 3 + 2], 255);
    EXPECT_EQ(library.palette[7 * 3 + 0], 0);
    EXPECT_EQ(library.palette[7 * 3 + 1], 255);
}

TEST(TextureLibrary, ReadsAndFitsTheDefaultTexture) {
    ScopedWorkingDirectory dir;
    WriteBytes("default.t3d", EncodePcx(320, 200, Pattern(320, 200)));
    TextureLibrary library;
    ASSERT_EQ(library.count, 1);
    Texture* texture = library.head;
    EXPECT_STREQ(texture->name, "default.t3d");
    // The width shrinks from 320 and the height grows from 200, both to 256, while the source
    // sizes keep the file's own values.
    EXPECT_EQ(texture->width, 256);
    EXPECT_EQ(texture->height, 256);
    EXPECT_EQ(texture->sourceWidth, 320);
    EXPECT_EQ(texture->sourceHeight, 200);
    EXPECT_EQ(texture->fromWad, 0);
    // Spot checks of the nearest texel.
    const Bytes source = Pattern(320, 200);
    EXPECT_EQ(texture->pixels[0], source[0]);
    // Source positions are cut, not rounded: column 255 * 320 / 256 = 318.75 gives 318, and row
    // 255 * 200 / 256 = 199.2 gives 199.
    EXPECT_EQ(texture->pixels[255 * 256 + 255], source[static_cast<int>(200.0f / 256.0f * 255.0f) * 320 + 318]);
}

TEST(TextureLibrary, UnusableDefaultTexturesFallBack) {
    Bytes tiny(50, 0);  // shorter than the header
    Bytes negative = EncodePcx(4, 4, Pattern(4, 4));
    PutInt16(negative, 8, -5);  // width -4
    Bytes huge = EncodePcx(4, 4, Pattern(4, 4));
    PutInt16(huge, 8, 32767);  // 32768 x 32768 from a few bytes
    PutInt16(huge, 10, 32767);
    const Bytes* cases[] = {&tiny, &negative, &huge};
    for (const Bytes* file : cases) {
        ScopedWorkingDirectory dir;
        WriteBytes("default.t3d", *file);
        TextureLibrary library;
        ExpectDefaultFallback(library);
    }
    ScopedWorkingDirectory dir;  // a directory of that name
    std::filesystem::create_directory("default.t3d");
    std::filesystem::create_directory("default.p3d");
    TextureLibrary library;
    ExpectDefaultFallback(library);
    EXPECT_EQ(library.palette[1 * 3 + 1], 255);
}

TEST(TextureLibrary, ReadsThePaletteFile) {
    // Exact, too long, too short and empty. Bytes past 768 are ignored, and whatever a short file
    // lacks is 0: the 3-byte file gives 255, 254, 253 and then zeros. An empty file counts as a
    // palette of zeros, which differs from a missing file, where the editor palette steps in.
    for (size_t size : {768u, 900u, 3u, 0u}) {
        SCOPED_TRACE(size);
        ScopedWorkingDirectory dir;
        Bytes palette(size);
        for (size_t i = 0; i < size; ++i) palette[i] = static_cast<uint8_t>(255 - i % 256);
        WriteBytes("default.p3d", palette);
        TextureLibrary library;
        for (size_t i = 0; i < 768; ++i) {
            const uint8_t expected = i < size ? static_cast<uint8_t>(255 - i % 256) : 0;
            ASSERT_EQ(library.palette[i], expected) << i;
        }
    }
}

TEST(TextureLibrary, FindTextureIgnoresCaseAndAddTextureLinksAtTheHead) {
    ScopedWorkingDirectory dir;
    TextureLibrary library;
    Texture* first = library.head;
    // AddTexture links the record it is given and makes no copy, as the pointer comparisons below
    // show, so it has to be a heap object and not a local.
    auto* brick = new Texture;
    std::strcpy(brick->name, "Brick_1");
    library.AddTexture(brick);
    auto* sky = new Texture;
    std::strcpy(sky->name, "sky4");
    library.AddTexture(sky);
    EXPECT_EQ(library.count, 3);
    EXPECT_EQ(library.head, sky);
    EXPECT_EQ(sky->prev, nullptr);
    EXPECT_EQ(sky->next, brick);
    EXPECT_EQ(brick->prev, sky);
    EXPECT_EQ(brick->next, first);
    EXPECT_EQ(first->prev, brick);
    EXPECT_EQ(library.FindTexture("BRICK_1"), brick);
    EXPECT_EQ(library.FindTexture("brick_1"), brick);
    EXPECT_EQ(library.FindTexture("SKY4"), sky);
    EXPECT_EQ(library.FindTexture("DEFAULT.T3D"), first);
    // A prefix of "Brick_1" is no match, and empty or null names are answered with null.
    EXPECT_EQ(library.FindTexture("brick"), nullptr);
    EXPECT_EQ(library.FindTexture(""), nullptr);
    EXPECT_EQ(library.FindTexture(nullptr), nullptr);
    // Clearing removes the default texture too, and the destructor then runs on an empty library.
    library.ClearTextures();
    EXPECT_EQ(library.head, nullptr);
    EXPECT_EQ(library.count, 0);
}

TEST(TextureLibrary, LoadWadTextureReadsOnceAndFits) {
    ScopedWorkingDirectory dir;
    WriteBytes("test.wad", BuildWad({TextureLump("square", 64, 64, 1),
                                     TextureLump("WIDE", 100, 40, 2),
                                     {"palette", 0x40, Bytes(768, 1)}}));
    TextureLibrary library;
    Texture* fallback = library.head;

    Texture* square = library.LoadWadTexture("test.wad", "SQUARE");
    ASSERT_NE(square, fallback);
    EXPECT_STREQ(square->name, "SQUARE");  // the name asked for
    EXPECT_EQ(square->width, 64);
    EXPECT_EQ(square->height, 64);
    EXPECT_EQ(square->sourceWidth, 64);
    EXPECT_EQ(square->fromWad, 1);
    const Bytes squarePixels = Pattern(64, 64, 1);
    EXPECT_EQ(0, std::memcmp(square->pixels, squarePixels.data(), squarePixels.size()));

    Texture* wide = library.LoadWadTexture("test.wad", "wide");
    EXPECT_EQ(wide->width, 128);
    EXPECT_EQ(wide->height, 64);
    EXPECT_EQ(wide->sourceWidth, 100);
    EXPECT_EQ(wide->sourceHeight, 40);
    EXPECT_EQ(library.count, 3);
    EXPECT_EQ(library.head, wide);

    // Once in the library, a texture is never read again: not even the wad
    // has to exist, and another wad gets the same record. Each spelling of
    // the name has its own record, made once, sharing the pixels.
    std::remove("test.wad");
    EXPECT_EQ(library.LoadWadTexture("test.wad", "SQUARE"), square);
    EXPECT_EQ(library.LoadWadTexture("other.wad", "SQUARE"), square);
    Texture* lower = library.LoadWadTexture("test.wad", "square");
    Texture* mixed = library.LoadWadTexture("other.wad", "Square");
    EXPECT_EQ(library.count, 5);
    for (Texture* spelled : {lower, mixed}) {
        EXPECT_NE(spelled, square);
        EXPECT_EQ(spelled->pixels, square->pixels);
        EXPECT_EQ(spelled->width, 64);
        EXPECT_EQ(spelled->sourceWidth, 64);
        EXPECT_EQ(spelled->fromWad, 1);
    }
    EXPECT_STREQ(lower->name, "square");
    EXPECT_STREQ(mixed->name, "Square");
    // Asked again in any order, each spelling gives its own record.
    const struct {
        const char* name;
        Texture* record;
    } spellings[] = {{"square", lower}, {"SQUARE", square}, {"Square", mixed}, {"square", lower}};
    for (const auto& c : spellings) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library.LoadWadTexture("test.wad", c.name), c.record);
        EXPECT_EQ(library.FindSpelling(c.name), c.record);
    }
    EXPECT_EQ(library.FindSpelling("sQuare"), nullptr);
    EXPECT_EQ(library.FindTexture("sQuare"), mixed);  // the newest of the name
    EXPECT_EQ(library.count, 5);
    // The index built afresh from the list answers the same.
    Texture* manual = new Texture;
    std::strcpy(manual->name, "other");
    manual->next = library.head;
    library.head->prev = manual;
    library.head = manual;
    ++library.count;
    for (const auto& c : spellings) EXPECT_EQ(library.FindSpelling(c.name), c.record) << c.name;
    // Shared pixels outlive the record that read them.
    library.ClearTextures();
}

TEST(TextureLibrary, LoadWadTextureFallsBackToTheDefaultButKeepsTheName) {
    ScopedWorkingDirectory dir;
    WriteBytes("test.wad", BuildWad({TextureLump("brick", 16, 16), {"notatex", 0x42, Bytes(64, 3)}}));
    TextureLibrary library;
    Texture* fallback = library.head;
    Texture* brick = library.LoadWadTexture("test.wad", "brick");
    ASSERT_NE(brick, fallback);
    // No name, or the default texture's own: the default texture itself.
    struct Unnamed {
        const char* wad;
        const char* name;
    };
    const Unnamed unnamed[] = {{"test.wad", ""},    {"test.wad", nullptr},
                               {"", nullptr},       {"test.wad", "default.t3d"},
                               {"", "DEFAULT.T3D"}, {"missing.wad", "Default.t3d"}};
    for (const Unnamed& c : unnamed) {
        SCOPED_TRACE(testing::Message() << (c.wad ? c.wad : "null") << " " << (c.name ? c.name : "null"));
        EXPECT_EQ(library.LoadWadTexture(c.wad, c.name), fallback);
    }
    // A name without its texture: a placeholder of that name that shows the
    // default texture, one per spelling of the name.
    struct Named {
        const char* wad;
        const char* name;
    };
    const Named named[] = {
        {"", "brick"},  // an empty wad path, even for a texture already loaded
        {nullptr, "Brick"},      {"missing.wad", "stone"}, {"test.wad", "STONE"},  // not in the wad
        {"test.wad", "notatex"},                                                   // not a texture entry
        {".", "stone"},                                                            // a directory
    };
    for (const Named& c : named) {
        SCOPED_TRACE(testing::Message() << (c.wad ? c.wad : "null") << " " << c.name);
        Texture* placeholder = library.LoadWadTexture(c.wad, c.name);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_NE(placeholder, fallback);
        EXPECT_NE(placeholder, brick);
        EXPECT_EQ(placeholder->placeholder, 1);
        EXPECT_EQ(placeholder->fromWad, 0);
        EXPECT_STREQ(placeholder->name, c.name);
        EXPECT_EQ(placeholder->pixels, fallback->pixels);
        EXPECT_EQ(placeholder->width, fallback->width);
        EXPECT_EQ(placeholder->height, fallback->height);
        EXPECT_EQ(placeholder->sourceWidth, fallback->sourceWidth);
        EXPECT_EQ(placeholder->sourceHeight, fallback->sourceHeight);
        EXPECT_EQ(library.PlaceholderTexture(c.name), placeholder);
    }
    EXPECT_EQ(library.LoadWadTexture("missing.wad", "stone"), library.LoadWadTexture("test.wad", "stone"));
    Texture* spelledStone = library.LoadWadTexture("test.wad", "Stone");
    EXPECT_NE(spelledStone, library.LoadWadTexture("test.wad", "stone"));
    EXPECT_STREQ(spelledStone->name, "Stone");
    EXPECT_EQ(spelledStone->pixels, fallback->pixels);
    // Placeholders are not in the list: the list holds what was read.
    EXPECT_EQ(library.count, 2);
    EXPECT_EQ(library.FindTexture("stone"), nullptr);
    EXPECT_EQ(library.FindTexture("brick"), brick);

    // Once the wad holds the texture it is read, and the placeholder stays
    // for whatever still points at it.
    Texture* placeholder = library.LoadWadTexture("test.wad", "stone");
    WriteBytes("later.wad", BuildWad({TextureLump("stone", 32, 16, 5)}));
    Texture* stone = library.LoadWadTexture("later.wad", "stone");
    EXPECT_NE(stone, placeholder);
    EXPECT_EQ(stone->placeholder, 0);
    EXPECT_EQ(stone->fromWad, 1);
    EXPECT_EQ(stone->width, 32);
    EXPECT_STREQ(placeholder->name, "stone");  // the first spelling asked for
    EXPECT_EQ(placeholder->pixels, fallback->pixels);
    EXPECT_EQ(library.count, 3);
}

TEST(BrightenedColourTable, AddsGammaAndClamps) {
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) {
        palette[i * 3 + 0] = static_cast<uint8_t>(i);        // red
        palette[i * 3 + 1] = static_cast<uint8_t>(255 - i);  // green
        palette[i * 3 + 2] = static_cast<uint8_t>(i / 2);    // blue
    }
    // The values cover a normal shift, none, a negative one that clamps at 0, one that turns every
    // channel to 255, and the largest int32_t, where a 32-bit addition would overflow.
    for (int32_t gamma : {32, 0, -20, 300, 2147483647}) {
        SCOPED_TRACE(gamma);
        uint8_t table[1024];
        // A fill value that makes bytes the function leaves unwritten show up, the fourth byte of
        // each entry included.
        std::memset(table, 0xAA, sizeof table);
        BuildBrightenedColourTable(palette, gamma, table);
        // Recomputes the result in 64 bits. With gamma 32, index 240 has red 240 + 32 = 272,
        // clamped to 255, green 15 + 32 = 47 and blue 120 + 32 = 152, stored blue first.
        auto expected = [gamma](int channel) {
            const int64_t v = static_cast<int64_t>(channel) + gamma;
            return v > 255 ? 255 : v < 0 ? 0 : static_cast<int>(v);
        };
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(table[i * 4 + 0], expected(i / 2)) << i;
            ASSERT_EQ(table[i * 4 + 1], expected(255 - i)) << i;
            ASSERT_EQ(table[i * 4 + 2], expected(i)) << i;
            ASSERT_EQ(table[i * 4 + 3], 0) << i;
        }
    }
}

}  // namespace

namespace {

// Directory entries that all point at the first lump of `wad`.
Bytes Aliased(Bytes wad, int entries) {
    // Only the lump offset of an entry changes; its name, type and sizes stay. The aliases thus
    // still carry the byte sizes of their 8 x 8 lumps, and the 100 x 40 expected later has to come
    // from the header of the shared lump.
    for (int i = 1; i < entries; ++i) PutInt32(wad, EntryAt(wad, i), static_cast<int64_t>(LumpAt(wad, 0)));
    return wad;
}

}  // namespace

TEST(TextureLibrary, NamesOfOneLumpShareItsPixels) {
    ScopedWorkingDirectory dir;
    // A lump that FitPowerOfTwo resamples, named three times.
    WriteBytes("test.wad", Aliased(BuildWad({TextureLump("base", 100, 40, 5), TextureLump("alias1", 8, 8, 6),
                                             TextureLump("alias2", 8, 8, 7)}),
                                   3));
    WriteBytes("plain.wad", BuildWad({TextureLump("base", 100, 40, 5)}));
    TextureLibrary reference;
    // Loaded from a separate wad without aliases into its own library, so the expected pixels
    // cannot be touched by the sharing under test.
    const Texture* expected = reference.LoadWadTexture("plain.wad", "base");
    ASSERT_EQ(expected->width, 128);
    const size_t size = 128 * 64;

    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled file" : "file just written");
        // Only a file that has not changed for a while is known to keep its lumps.
        SetWadSettleSeconds(settled ? -1 : 3);
        // The directory kept from the last wad outlives the library, so it is dropped to let each
        // pass start anew under its own setting.
        LastWadDirectory().Reset();
        TextureLibrary library;
        // An alias is loaded before the entry that owns the lump, so sharing must not depend on
        // "base" coming first.
        Texture* alias1 = library.LoadWadTexture("test.wad", "ALIAS1");
        Texture* base = library.LoadWadTexture("test.wad", "base");
        Texture* alias2 = library.LoadWadTexture("test.wad", "alias2");
        // Three records plus the default: shared pixels do not mean a shared record, since each
        // name keeps its own.
        EXPECT_EQ(library.count, 4);
        for (const Texture* t : {alias1, base, alias2}) {
            EXPECT_EQ(t->width, 128);
            EXPECT_EQ(t->height, 64);
            EXPECT_EQ(t->sourceWidth, 100);
            EXPECT_EQ(t->sourceHeight, 40);
            EXPECT_EQ(t->fromWad, 1);
            EXPECT_EQ(0, std::memcmp(t->pixels, expected->pixels, size));
        }
        EXPECT_STREQ(alias2->name, "alias2");
        // Compares addresses. In the settled pass all three records must use one buffer; in the
        // other pass they must not all do so, although their contents are equal.
        EXPECT_EQ(alias1->pixels == base->pixels && base->pixels == alias2->pixels, settled);
        // Resampling one record leaves the others their pixels.
        ResampleTexture(alias1, 16, 16, 1);
        EXPECT_EQ(0, std::memcmp(base->pixels, expected->pixels, size));
        EXPECT_EQ(0, std::memcmp(alias2->pixels, expected->pixels, size));
    }
    // Both are process-wide, so they are put back for tests that run later in the same program.
    SetWadSettleSeconds(3);
    LastWadDirectory().Reset();
}
