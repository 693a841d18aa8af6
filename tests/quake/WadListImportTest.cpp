// A map naming several WADs: imported and saved as .vsp and loaded, every
// face takes its texture from the first WAD of the list that holds the name,
// faces keep their names whether found or not, and the export writes the list
// as the map gave it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "../texture/TextureFixtures.h"
#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "platform/headless/Headless.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

using namespace texture_fixtures;

const char* const kListMap =
    "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/a.wad;gfx/gone.wad;gfx/b.wad\"\n"
    "{\n"
    "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) wl_alpha 0 0 0 1 1\n"
    "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) wl_beta 0 0 0 1 1\n"
    "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) wl_both 0 0 0 1 1\n"
    "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) wl_nowhere 0 0 0 1 1\n"
    "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) wl_alpha 0 0 0 1 1\n"
    "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) wl_beta 0 0 0 1 1\n"
    "}\n}\n";

// The face with that texture name.
const Face* FaceNamed(const Map& map, const char* name) {
    for (MapObject* o = map.objects; o; o = o->next)
        for (int32_t f = 0; f < o->faceCount; ++f)
            if (std::string(o->faces[f].texture->name) == name) return &o->faces[f];
    return nullptr;
}

// The messages of a reader that speak of WADs.
std::vector<Error> WadNotices(const Result& result) {
    std::vector<Error> notices;
    for (const Error& error : result.errors())
        if (error.message.find("WAD") != std::string::npos) notices.push_back(error);
    return notices;
}

void ExpectListTextures(const Map& map) {
    const Face* alpha = FaceNamed(map, "wl_alpha");
    const Face* beta = FaceNamed(map, "wl_beta");
    const Face* both = FaceNamed(map, "wl_both");
    const Face* nowhere = FaceNamed(map, "wl_nowhere");
    ASSERT_TRUE(alpha && beta && both && nowhere);
    EXPECT_EQ(alpha->texture->sourceWidth, 8);
    EXPECT_EQ(beta->texture->sourceWidth, 16);  // from the third piece of the list
    EXPECT_EQ(both->texture->sourceWidth, 32);  // the first WAD's, not the last's
    EXPECT_EQ(0, std::memcmp(both->texture->pixels, Pattern(32, 32, 3).data(), 32 * 32));
    for (const Face* face : {alpha, beta, both}) EXPECT_EQ(face->texture->fromWad, 1);
    EXPECT_EQ(nowhere->texture->placeholder, 1);
}

}  // namespace

TEST(WadListImport, EveryWadOfTheListGivesTextures) {
    testsupport::ResetQuietHeadless();
    testsupport::TemporaryFolder folder("wadlist");
    ::mkdir(folder.File("gfx").c_str(), 0755);
    ::mkdir(folder.File("maps").c_str(), 0755);
    WriteBytes(folder.File("gfx/a.wad"),
               BuildWad({TextureLump("wl_alpha", 8, 8, 1), TextureLump("wl_both", 32, 32, 3)}));
    WriteBytes(folder.File("gfx/b.wad"),
               BuildWad({TextureLump("WL_BOTH", 64, 64, 4), TextureLump("wl_beta", 16, 16, 2)}));
    const std::string path = folder.File("maps/list.map");
    testsupport::WriteWholeFile(path, kListMap);

    std::vector<std::string> diagnostics;
    Result result;
    Map* imported = quaketest::Import(path, &diagnostics, &result);
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(diagnostics.empty());
    ExpectListTextures(*imported);
    // The WAD not found is named in a notice of the import; it does not fail.
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(WadNotices(result), (std::vector<Error>{{"WAD not found: gfx/gone.wad", "QuakeMap::Load()", ""}}));

    const std::string vsp = folder.File("maps/list.vsp");
    ASSERT_TRUE(SaveMap(imported, vsp.c_str()).ok());
    Map loaded(vsp.c_str());
    const Result opened = LoadMap(&loaded);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(WadNotices(opened), (std::vector<Error>{{"WAD not found: gfx/gone.wad", "LoadMap", ""}}));
    EXPECT_STREQ(loaded.wadName, "gfx/a.wad;gfx/gone.wad;gfx/b.wad");
    ExpectListTextures(loaded);

    // The export writes the list as it is, with every face's name.
    ExportChanges changes;
    const std::string text = ExportMapText(loaded, changes);
    EXPECT_NE(text.find("\"wad\" \"gfx/a.wad;gfx/gone.wad;gfx/b.wad\""), std::string::npos);
    for (const char* name : {"wl_alpha", "wl_beta", "wl_both", "wl_nowhere"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    delete imported;
    platform::headless::Reset();
}
