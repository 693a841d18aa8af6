// The WADs of a map's list: finding every piece, the message that names the
// missing ones, and face textures from the first WAD that holds each name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "SharedData.h"
#include "TestSupport.h"
#include "TextureFixtures.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureNameCache.h"
#include "texture/WadDirectory.h"
#include "texture/WadFile.h"

namespace {

using namespace texture_fixtures;

}  // namespace

TEST(MapWads, EveryPieceOfTheListIsLookedUpInOrder) {
    ScopedWorkingDirectory dir;
    ::mkdir("gfx", 0755);
    for (const char* name : {"gfx/a.wad", "gfx/b.wad", "gfx/c.wad", "gfx/odd;name.wad"}) WriteBytes(name, BuildWad({}));
    struct Case {
        const char* wadName;
        std::vector<std::string> paths;
        std::vector<std::string> missing;
        const char* message;
    } cases[] = {
        {"gfx/a.wad", {"gfx/a.wad"}, {}, ""},
        {"gfx/b.wad;gfx/a.wad", {"gfx/b.wad", "gfx/a.wad"}, {}, ""},
        // Blanks around pieces and empty pieces are dropped, a WAD named
        // twice is read once, a Windows path finds the file.
        {" gfx/c.wad ;;gfx\\A.WAD; gfx/c.wad", {"gfx/c.wad", "./gfx/a.wad"}, {}, ""},
        {"gfx/x.wad;gfx/a.wad;gfx/y.wad",
         {"gfx/a.wad"},
         {"gfx/x.wad", "gfx/y.wad"},
         "2 WADs not found: gfx/x.wad, gfx/y.wad"},
        // Nothing found: the value itself stands, and reads as missing. A
        // single WAD missing shows only in the faces, as it always has.
        {"gfx/x.wad", {"gfx/x.wad"}, {"gfx/x.wad"}, ""},
        {"gfx/x.wad;", {"gfx/x.wad;"}, {"gfx/x.wad"}, ""},
        {"gfx/a.wad;gfx/x.wad", {"gfx/a.wad"}, {"gfx/x.wad"}, "WAD not found: gfx/x.wad"},
        {"gfx/x.wad;gfx/y.wad",
         {"gfx/x.wad;gfx/y.wad"},
         {"gfx/x.wad", "gfx/y.wad"},
         "2 WADs not found: gfx/x.wad, gfx/y.wad"},
        // A file whose name holds the ";" is that one WAD.
        {"gfx/odd;name.wad", {"gfx/odd;name.wad"}, {}, ""},
        {"", {}, {}, ""},
        {" ; ", {" ; "}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wadName);
        const MapWads wads = FindMapWads(c.wadName, "x.map");
        EXPECT_EQ(wads.paths, c.paths);
        EXPECT_EQ(wads.missing, c.missing);
        EXPECT_EQ(MissingWadsMessage(wads), c.message);
        // The first WAD found is the one the single lookup gives.
        if (c.missing.empty() && !c.paths.empty()) {
            EXPECT_EQ(FindMapWad(c.wadName, "x.map"), c.paths[0]);
        }
    }
}

TEST(MapWads, FaceTexturesComeFromTheFirstWadThatHoldsTheName) {
    ScopedWorkingDirectory dir;
    WriteBytes("a.wad", BuildWad({TextureLump("both", 8, 8, 1), TextureLump("onlya", 8, 8, 2)}));
    WriteBytes("b.wad", BuildWad({TextureLump("onlyb", 16, 16, 3), TextureLump("BOTH", 32, 32, 4)}));
    TextureLibrary library;
    const std::vector<std::string> list = {"missing.wad", "a.wad", "b.wad"};
    Texture* both = library.LoadWadTexture(list, "both");
    ASSERT_FALSE(both->placeholder);
    EXPECT_EQ(both->width, 8);
    EXPECT_EQ(0, std::memcmp(both->pixels, Pattern(8, 8, 1).data(), 64));
    Texture* onlyB = library.LoadWadTexture(list, "onlyb");
    ASSERT_FALSE(onlyB->placeholder);
    EXPECT_EQ(0, std::memcmp(onlyB->pixels, Pattern(16, 16, 3).data(), 256));
    EXPECT_FALSE(library.LoadWadTexture(list, "onlya")->placeholder);
    // A name none holds keeps its name on the default texture's pixels.
    Texture* none = library.LoadWadTexture(list, "nowhere");
    EXPECT_EQ(none, library.PlaceholderTexture("nowhere"));
    EXPECT_STREQ(none->name, "nowhere");
    // The order of the list decides.
    TextureLibrary other;
    EXPECT_EQ(other.LoadWadTexture(std::vector<std::string>{"b.wad", "a.wad"}, "both")->width, 32);
    // No WAD at all gives placeholders, as an empty path does.
    EXPECT_EQ(other.LoadWadTexture(std::vector<std::string>{}, "both"), other.PlaceholderTexture("both"));
    EXPECT_EQ(other.LoadWadTexture(std::vector<std::string>{""}, "both"), other.PlaceholderTexture("both"));
}

TEST(MapWads, ADamagedEntryInTheFirstWadIsNotTakenFromTheNext) {
    // As within one WAD, the first entry of a name counts, damaged or not:
    // the face shows the default texture rather than another WAD's texture.
    ScopedWorkingDirectory dir;
    Bytes damaged = BuildWad({TextureLump("stone", 8, 8, 1)});
    PutInt32(damaged, LumpAt(damaged, 0) + 16, 1 << 20);  // a width far past the file
    WriteBytes("a.wad", damaged);
    WriteBytes("b.wad", BuildWad({TextureLump("stone", 8, 8, 2)}));
    TextureLibrary library;
    EXPECT_TRUE(library.LoadWadTexture(std::vector<std::string>{"a.wad", "b.wad"}, "stone")->placeholder);
}

TEST(MapWads, TheWadsOfAListKeepTheirDirectoriesWhileLookedUpInTurn) {
    ScopedWorkingDirectory dir;
    SetWadSettleSeconds(-1);
    std::vector<WadLump> lumpsA, lumpsB;
    for (int i = 0; i < 20; ++i) {
        lumpsA.push_back(TextureLump("a" + std::to_string(i), 8, 8, i));
        lumpsB.push_back(TextureLump("b" + std::to_string(i), 8, 8, 100 + i));
    }
    WriteBytes("a.wad", BuildWad(lumpsA));
    WriteBytes("b.wad", BuildWad(lumpsB));
    TextureLibrary library;
    const std::vector<std::string> list = {"a.wad", "b.wad"};
    library.LoadWadTexture(list, "a0");
    library.LoadWadTexture(list, "b0");
    const uint32_t generationA = WadDirectoryFor("a.wad").generation();
    const uint32_t generationB = WadDirectoryFor("b.wad").generation();
    EXPECT_NE(generationA, generationB);
    // Names of the second WAD are first looked for in the first: neither
    // directory is read again.
    for (int i = 1; i < 20; ++i) {
        EXPECT_FALSE(library.LoadWadTexture(list, ("b" + std::to_string(i)).c_str())->placeholder);
        EXPECT_FALSE(library.LoadWadTexture(list, ("a" + std::to_string(i)).c_str())->placeholder);
    }
    EXPECT_EQ(WadDirectoryFor("a.wad").generation(), generationA);
    EXPECT_EQ(WadDirectoryFor("b.wad").generation(), generationB);
    SetWadSettleSeconds(3);
}

TEST(MapWads, LumpsAtTheSameOffsetOfTwoWadsAreNotShared) {
    // Two WADs of the same layout: their first lumps lie at the same offset
    // but hold other pixels, so the decoded pixels of one must not serve the
    // other's name.
    ScopedWorkingDirectory dir;
    SetWadSettleSeconds(-1);
    WriteBytes("a.wad", BuildWad({TextureLump("left", 8, 8, 1)}));
    WriteBytes("b.wad", BuildWad({TextureLump("right", 8, 8, 2)}));
    TextureLibrary library;
    const std::vector<std::string> list = {"a.wad", "b.wad"};
    Texture* left = library.LoadWadTexture(list, "left");
    Texture* right = library.LoadWadTexture(list, "right");
    ASSERT_FALSE(left->placeholder);
    ASSERT_FALSE(right->placeholder);
    EXPECT_EQ(0, std::memcmp(left->pixels, Pattern(8, 8, 1).data(), 64));
    EXPECT_EQ(0, std::memcmp(right->pixels, Pattern(8, 8, 2).data(), 64));
    SetWadSettleSeconds(3);
}

TEST(MapWads, TheSharedWadsTogether) {
    // base.wad and medieval.wad: each name from the first that holds it,
    // with the size that WAD gives.
    VASP_SKIP_WITHOUT_SHARED_DATA("gfx/base.wad");
    VASP_SKIP_WITHOUT_SHARED_DATA("gfx/medieval.wad");
    const std::string base = testsupport::SharedDataPath("gfx/base.wad");
    const std::string medieval = testsupport::SharedDataPath("gfx/medieval.wad");
    std::vector<WadTextureInfo> inBase, inMedieval;
    std::string error;
    ASSERT_TRUE(ListWadTextures(base.c_str(), inBase, error)) << error;
    ASSERT_TRUE(ListWadTextures(medieval.c_str(), inMedieval, error)) << error;
    TextureLibrary library;
    const std::vector<std::string> list = {base, medieval};
    size_t fromMedieval = 0;
    for (const WadTextureInfo& info : inMedieval) {
        bool inFirst = false;
        for (const WadTextureInfo& other : inBase)
            inFirst = inFirst || strcasecmp(other.name.c_str(), info.name.c_str()) == 0;
        if (inFirst) continue;
        Texture* texture = library.LoadWadTexture(list, info.name.c_str());
        ASSERT_FALSE(texture->placeholder) << info.name;
        EXPECT_EQ(texture->sourceWidth, static_cast<int32_t>(info.width)) << info.name;
        ++fromMedieval;
    }
    EXPECT_GT(fromMedieval, 0u);
    for (const WadTextureInfo& info : inBase) {
        Texture* texture = library.LoadWadTexture(list, info.name.c_str());
        ASSERT_FALSE(texture->placeholder) << info.name;
        EXPECT_EQ(texture->sourceWidth, static_cast<int32_t>(info.width)) << info.name;
    }
}
