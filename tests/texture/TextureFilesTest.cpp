// Reading PCX images and WAD2 textures, intact and damaged, and listing the
// textures of a wad; plus the real wads when they are present.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

#include "SharedData.h"
#include "TextureFixtures.h"
#include "texture/TextureLibrary.h"
#include "texture/WadDirectory.h"

namespace {

using namespace texture_fixtures;

// Runs ReadPcx, ReadWadTexture and ListWadTextures over files built in memory, checking what
// intact files give and how damaged ones are refused. The fixtures produce valid bytes, a test
// patches or cuts them, and ReadPcxBytes or ReadWadBytes writes them to a temporary folder, runs
// the reader and returns a struct that owns a copy of the pixels. The kDamage table drives one
// test that also goes through TextureLibrary. The listing and FIFO tests call the readers
// directly, because they need the error text or a special file. File names are mostly relative, so
// a ScopedWorkingDirectory has to outlive the read.
struct PcxImage {
    bool ok = false;
    int32_t width = 0, height = 0;
    Bytes pixels;
};

// The reader hands back a new[] buffer through the pointer; it is copied into the vector and freed
// here, so callers own nothing. After a refused read the pointer is still null, and delete[] on
// null does nothing.
PcxImage ReadPcxBytes(const Bytes& file) {
    ScopedWorkingDirectory dir;
    WriteBytes("image.pcx", file);
    PcxImage image;
    uint8_t* pixels = nullptr;
    image.ok = ReadPcx("image.pcx", pixels, image.width, image.height);
    if (image.ok) image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height);
    delete[] pixels;
    return image;
}

TEST(ReadPcx, DecodesRunsAndLiterals) {
    // Runs of every length up to 63, literals, and values that need a run of 1.
    struct Size {
        int32_t width, height;
    };
    // Pattern repeats a value three times along a row, so widths that are not multiples of 3 end
    // in a shorter run. At 64 x 64 the last column stands alone: in row 4 it is 21 * 7 + 4 * 13 +
    // 5 = 204, which is at least 0xC0 and must be stored as a run of 1 (0xC1, 204).
    for (Size size : {Size{1, 1}, Size{7, 5}, Size{64, 64}, Size{320, 200}, Size{200, 3}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        Bytes pixels = Pattern(size.width, size.height, 5);
        PcxImage image = ReadPcxBytes(EncodePcx(size.width, size.height, pixels));
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, size.width);
        EXPECT_EQ(image.height, size.height);
        EXPECT_EQ(image.pixels, pixels);
    }
}

TEST(ReadPcx, RunsStopAtTheImageEndAndZeroRunsWriteNothing) {
    // Only the header matters here: the resize drops the encoded rows and the palette trailer,
    // leaving a 4 x 2 image whose data is written by hand below.
    Bytes file = EncodePcx(4, 2, Bytes(8, 0));
    file.resize(128);
    file.push_back(0xC0);  // a run of 0
    file.push_back(77);
    file.push_back(0xC3);  // 3 x 9
    file.push_back(9);
    file.push_back(0xFF);  // 63 x 5, cut to the 5 bytes still missing
    file.push_back(5);
    PcxImage image = ReadPcxBytes(file);
    ASSERT_TRUE(image.ok);
    // The 8 pixels are 3 nines and 5 fives. The run of fives starts in the last column of row 0
    // and carries on through row 1, so runs may cross row ends.
    EXPECT_EQ(image.pixels, (Bytes{9, 9, 9, 5, 5, 5, 5, 5}));
}

TEST(ReadPcx, AFileCutShortEndsInIndex255) {
    Bytes pixels(16 * 16, 3);
    // Each row becomes two bytes, 0xC0 | 16 = 0xD0 and the value 3, so 4 bytes past the header
    // hold exactly 2 rows, or 32 pixels.
    Bytes full = EncodePcx(16, 16, pixels);
    // Cut inside the data: the first two rows survive (each row is one run of 16).
    Bytes cut(full.begin(), full.begin() + 128 + 4);
    PcxImage image = ReadPcxBytes(cut);
    ASSERT_TRUE(image.ok);
    for (int i = 0; i < 16 * 16; ++i) ASSERT_EQ(image.pixels[i], i < 32 ? 3 : 255) << i;
    // Cut between a run byte and its value: the value reads as 255.
    cut.push_back(0xC2);
    // The dangling 0xC2 asks for 2 pixels of a value that is not there. Those two and the
    // untouched rest must look the same, so the loop checks everything from pixel 32 on.
    image = ReadPcxBytes(cut);
    ASSERT_TRUE(image.ok);
    for (int i = 32; i < 16 * 16; ++i) ASSERT_EQ(image.pixels[i], 255) << i;
    // Only the header.
    image = ReadPcxBytes(Bytes(full.begin(), full.begin() + 128));
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.pixels, Bytes(16 * 16, 255));
}

TEST(ReadPcx, RefusesUnusableHeaders) {
    Bytes good = EncodePcx(4, 4, Pattern(4, 4));
    struct Case {
        const char* what;
        int32_t xmax, ymax;
        size_t size;
    };
    const Case cases[] = {
        {"no header", 3, 3, 100},           {"negative width", -2, 3, 0},   {"negative height", 3, -1, 0},
        {"32768 x 32768", 32767, 32767, 0}, {"8192 x 8192", 8191, 8191, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = good;
        PutInt16(file, 8, c.xmax);
        PutInt16(file, 10, c.ymax);
        if (c.size) file.resize(c.size);
        EXPECT_FALSE(ReadPcxBytes(file).ok);
    }
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    EXPECT_FALSE(ReadPcx("/nonexistent/vasp.pcx", pixels, width, height));
    EXPECT_FALSE(ReadPcx("/tmp", pixels, width, height));
    EXPECT_EQ(pixels, nullptr);
    // A large image that is allowed still reads; its missing data is 255.
    Bytes wide = good;
    PutInt16(wide, 8, 4095);
    PutInt16(wide, 10, 0);
    PcxImage image = ReadPcxBytes(wide);
    EXPECT_TRUE(image.ok);
    EXPECT_EQ(image.width, 4096);
}

struct WadRead {
    int result = 0;
    int32_t width = -1, height = -1;
    Bytes pixels;
};

// Same pattern as ReadPcxBytes. ReadWadTexture takes the texture name before the wad path, so
// swapping the two strings would still compile.
WadRead ReadWadBytes(const Bytes& wad, const char* name) {
    ScopedWorkingDirectory dir;
    WriteBytes("test.wad", wad);
    WadRead read;
    uint8_t* pixels = nullptr;
    read.result = ReadWadTexture(name, "test.wad", read.width, read.height, pixels);
    if (read.result) read.pixels.assign(pixels, pixels + static_cast<size_t>(read.width) * read.height);
    delete[] pixels;
    return read;
}

TEST(ReadWadTexture, FindsTheFirstTextureEntryOfThatName) {
    const std::string sixteen = "abcdefghijklmnop";  // fills the name field, no NUL
    Bytes wad = BuildWad({
        {"brick", 0x42, Bytes(100, 1)},  // same name, not a texture
        TextureLump("Brick", 8, 4, 1),
        TextureLump("BRICK", 16, 16, 2),  // a later duplicate never counts
        TextureLump(sixteen, 4, 4, 3),
        TextureLump("odd", 3, 5, 4),
    });
    // The lookup has to pass over the first "brick", whose type is 0x42, and stop at the 8 x 4
    // entry before reaching the 16 x 16 duplicate.
    WadRead brick = ReadWadBytes(wad, "bRiCk");
    ASSERT_EQ(brick.result, 1);
    EXPECT_EQ(brick.width, 8);
    EXPECT_EQ(brick.height, 4);
    EXPECT_EQ(brick.pixels, Pattern(8, 4, 1));

    WadRead full = ReadWadBytes(wad, "ABCDEFGHIJKLMNOP");
    ASSERT_EQ(full.result, 1);
    EXPECT_EQ(full.pixels, Pattern(4, 4, 3));
    // Names must match in full even without a terminating NUL: 17 characters are not cut to the 16
    // that are stored, and a 15-character prefix is not enough.
    EXPECT_EQ(ReadWadBytes(wad, "abcdefghijklmnopq").result, 0);
    EXPECT_EQ(ReadWadBytes(wad, "abcdefghijklmno").result, 0);

    // 3 x 5 shows that the reader itself demands no power of two or multiple of 16; the 15 pixels
    // come back as stored.
    WadRead odd = ReadWadBytes(wad, "odd");
    ASSERT_EQ(odd.result, 1);
    EXPECT_EQ(odd.pixels, Pattern(3, 5, 4));

    EXPECT_EQ(ReadWadBytes(wad, "stone").result, 0);
    EXPECT_EQ(ReadWadBytes(wad, "").result, 0);
}

// Damage done to a two-texture wad ("first" 8 x 8, then "second" 16 x 16).
struct Damage {
    const char* what;
    // Changes the bytes in place. The table entries are lambdas without captures, which convert to
    // this plain function pointer.
    void (*apply)(Bytes& wad);
    int firstReadable;   // whether "first" still reads
    int secondReadable;  // whether "second" still reads
};

const Damage kDamage[] = {
    {"intact", [](Bytes&) {}, 1, 1},
    {"negative count", [](Bytes& w) { PutInt32(w, 4, -1); }, 0, 0},
    {"directory past the end", [](Bytes& w) { PutInt32(w, 8, static_cast<int64_t>(w.size()) + 1); }, 0, 0},
    {"negative directory offset", [](Bytes& w) { PutInt32(w, 8, -64); }, 0, 0},
    {"count far beyond the file", [](Bytes& w) { PutInt32(w, 4, 0x7FFFFFFF); }, 1, 1},
    {"second entry cut off", [](Bytes& w) { w.resize(EntryAt(w, 1) + 20); }, 1, 0},
    {"header only", [](Bytes& w) { w.resize(12); }, 0, 0},
    {"shorter than the header", [](Bytes& w) { w.resize(7); }, 0, 0},
    {"entry offset past the end", [](Bytes& w) { PutInt32(w, EntryAt(w, 0), 0x7FFFFFF0); }, 0, 1},
    {"negative entry offset", [](Bytes& w) { PutInt32(w, EntryAt(w, 0), -40); }, 0, 1},
    {"texture header cut by the end", [](Bytes& w) { PutInt32(w, EntryAt(w, 1), static_cast<int64_t>(w.size()) - 20); },
     1, 0},
    {"size larger than the file", [](Bytes& w) { PutInt32(w, LumpAt(w, 0) + 16, 4000); }, 0, 1},
    {"huge size",
     [](Bytes& w) {
         PutInt32(w, LumpAt(w, 0) + 16, 0xFFFFFFFF);
         PutInt32(w, LumpAt(w, 0) + 20, 0xFFFFFFFF);
     },
     0, 1},
    {"square root overflow",
     [](Bytes& w) {
         PutInt32(w, LumpAt(w, 0) + 16, 0x10000);
         PutInt32(w, LumpAt(w, 0) + 20, 0x10000);
     },
     0, 1},
    {"zero width", [](Bytes& w) { PutInt32(w, LumpAt(w, 0) + 16, 0); }, 0, 1},
    {"zero height", [](Bytes& w) { PutInt32(w, LumpAt(w, 1) + 20, 0); }, 1, 0},
    {"image offset past the end", [](Bytes& w) { PutInt32(w, LumpAt(w, 1) + 24, 0xFFFFFF00); }, 1, 0},
    {"image running past the end",
     [](Bytes& w) { PutInt32(w, LumpAt(w, 1) + 24, static_cast<int64_t>(w.size()) - LumpAt(w, 1) - 100); }, 1, 0},
};

// Layout: "first" at 12 with 40 + 64 + 16 + 4 + 1 = 125 bytes, "second" at 137 with 380 bytes, the
// directory at 517 and the end at 581. For "image running past the end" the offset is 581 - 137 -
// 100 = 344, leaving 100 bytes for an image of 256.
Bytes TwoTextureWad() { return BuildWad({TextureLump("first", 8, 8, 1), TextureLump("second", 16, 16, 2)}); }

TEST(ReadWadTexture, DamagedFilesFailWithoutReadingOutside) {
    for (const Damage& damage : kDamage) {
        SCOPED_TRACE(damage.what);
        // Built anew for each case so that damage does not add up. Reading both textures shows
        // that a bad entry does not take its neighbour with it.
        Bytes wad = TwoTextureWad();
        damage.apply(wad);
        WadRead first = ReadWadBytes(wad, "first");
        EXPECT_EQ(first.result, damage.firstReadable);
        if (first.result) {
            EXPECT_EQ(first.pixels, Pattern(8, 8, 1));
        }
        WadRead second = ReadWadBytes(wad, "second");
        EXPECT_EQ(second.result, damage.secondReadable);
        if (second.result) {
            EXPECT_EQ(second.pixels, Pattern(16, 16, 2));
        }

        // Through the library, a damaged texture shows the default one.
        ScopedWorkingDirectory dir;
        WriteBytes("test.wad", wad);
        TextureLibrary library;
        Texture* texture = library.LoadWadTexture("test.wad", "first");
        EXPECT_EQ(texture->placeholder == 1, damage.firstReadable == 0);
        // Compares addresses, not contents: a failed load shows the very buffer of the default
        // texture.
        EXPECT_EQ(texture->pixels == library.FindTexture("default.t3d")->pixels, damage.firstReadable == 0);
    }
}

TEST(ListWadTextures, ListsTextureEntriesInDirectoryOrder) {
    ScopedWorkingDirectory dir;
    Bytes wad = BuildWad({TextureLump("zeta", 32, 16),
                          {"palette", 0x40, Bytes(768)},
                          TextureLump("Alpha", 8, 8),
                          TextureLump("abcdefghijklmnop", 4, 4),
                          TextureLump("broken", 16, 16)});
    PutInt32(wad, LumpAt(wad, 4) + 16, 100000);  // larger than the file
    WriteBytes("test.wad", wad);
    std::vector<WadTextureInfo> textures;
    std::string error;
    ASSERT_TRUE(ListWadTextures("test.wad", textures, error));
    ASSERT_EQ(textures.size(), 4u);
    EXPECT_EQ(textures[0].name, "zeta");
    EXPECT_EQ(textures[0].width, 32u);
    EXPECT_EQ(textures[0].height, 16u);
    EXPECT_EQ(textures[1].name, "Alpha");
    EXPECT_EQ(textures[2].name, "abcdefghijklmnop");
    EXPECT_EQ(textures[3].name, "broken");
    EXPECT_EQ(textures[3].width, 0u);  // shown as unreadable
    EXPECT_EQ(textures[3].height, 0u);
}

TEST(ListWadTextures, ReportsUnreadableFiles) {
    ScopedWorkingDirectory dir;
    Bytes negative = TwoTextureWad();
    PutInt32(negative, 4, -3);
    WriteBytes("negative.wad", negative);
    WriteBytes("short.wad", Bytes(5, 0));
    ASSERT_EQ(::mkfifo("pipe.wad", 0600), 0);
    struct Case {
        const char* path;
        const char* error;  // what the message says
    };
    const Case cases[] = {
        {"missing.wad", "No such file"}, {"negative.wad", "negative"},       {"short.wad", "too short"},
        {".", "not a regular file"},     {"pipe.wad", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<WadTextureInfo> textures(3);
        std::string error;
        EXPECT_FALSE(ListWadTextures(c.path, textures, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(textures.empty());
    }
}

TEST(TextureFiles, AFifoIsRefusedWithoutWaitingForAWriter) {
    // A wad name in a map may point anywhere; a FIFO nobody writes to must
    // not stop the editor. Each reader is given a few seconds; if one waits,
    // a writer is opened to release it so that the test itself ends.
    ScopedWorkingDirectory dir;
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    struct Reader {
        const char* what;
        bool (*read)();
    };
    const Reader readers[] = {
        {"ListWadTextures",
         [] {
             std::vector<WadTextureInfo> textures;
             std::string error;
             return !ListWadTextures("pipe", textures, error) && !error.empty();
         }},
        {"ReadWadTexture",
         [] {
             int32_t width = 0, height = 0;
             uint8_t* pixels = nullptr;
             return ReadWadTexture("brick", "pipe", width, height, pixels) == 0 && pixels == nullptr;
         }},
        {"LoadWadTexture",
         [] {
             TextureLibrary library;
             return library.LoadWadTexture("pipe", "brick")->placeholder == 1;
         }},
        {"ReadPcx",
         [] {
             int32_t width = 0, height = 0;
             uint8_t* pixels = nullptr;
             return !ReadPcx("pipe", pixels, width, height) && pixels == nullptr;
         }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.what);
        std::future<bool> result = std::async(std::launch::async, reader.read);
        if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            ADD_FAILURE() << "waited for a writer";
            while (result.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
                const int writer = ::open("pipe", O_WRONLY | O_NONBLOCK);
                if (writer >= 0) ::close(writer);
            }
        }
        EXPECT_TRUE(result.get());
    }
}

TEST(RealWad, TexturesOfBaseWad) {
    VASP_SKIP_WITHOUT_SHARED_DATA("gfx/base.wad");
    const std::string path = testsupport::SharedDataPath("gfx/base.wad");
    std::vector<WadTextureInfo> textures;
    std::string error;
    ASSERT_TRUE(ListWadTextures(path.c_str(), textures, error)) << error;
    ASSERT_GT(textures.size(), 10u);
    for (const WadTextureInfo& info : textures) {
        EXPECT_GT(info.width, 0u) << info.name;
        EXPECT_GT(info.height, 0u) << info.name;
    }

    ScopedWorkingDirectory dir;
    TextureLibrary library;
    const WadTextureInfo& sample = textures[2];
    Texture* texture = library.LoadWadTexture(path.c_str(), sample.name.c_str());
    ASSERT_NE(texture, library.FindTexture("default.t3d"));
    EXPECT_EQ(texture->fromWad, 1);
    EXPECT_EQ(static_cast<uint32_t>(texture->sourceWidth), sample.width);
    EXPECT_EQ(static_cast<uint32_t>(texture->sourceHeight), sample.height);
    // Every listed texture resolves, and each is read once.
    for (const WadTextureInfo& info : textures) library.LoadWadTexture(path.c_str(), info.name.c_str());
    const int32_t count = library.count;
    EXPECT_LE(count, static_cast<int32_t>(textures.size()) + 1);
    for (const WadTextureInfo& info : textures) library.LoadWadTexture(path.c_str(), info.name.c_str());
    EXPECT_EQ(library.count, count);
}

}  // namespace
