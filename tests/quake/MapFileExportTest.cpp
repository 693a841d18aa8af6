// Strings of a map through the .vsp file and the .MAP export: the world
// entity's keys from an import to an export, and bytes a .MAP line cannot
// hold, which the export replaces and reports.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MapFileFixture.h"
#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

using testsupport::ReadWholeFile;

class MapFileExport : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return folder_.File(name); }
    // Returns the full path so that the caller can pass it straight to an import or a load.
    std::string Write(const char* name, const std::string& bytes) {
        const std::string path = Path(name);
        testsupport::WriteWholeFile(path, bytes);
        return path;
    }

    testsupport::TemporaryFolder folder_{"vsp-export"};
    quaketest::StartDirectory start_{VASP_ASSET_DIR};
};

// The lines of a text, each without its newline.
std::vector<std::string> Lines(const std::string& text) {
    // A newline at the end of the text adds no empty last line, so the expected lists end with the
    // closing brace. A carriage return would stay in its line and show up as a difference.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every face's texture name, sorted (saving and loading reverse the order).
std::vector<std::string> FaceTextureNames(const Map& map) {
    // Being sorted, the list shows which names occur and how often, not which face has which. A
    // face without a texture adds "(none)", so a lost texture shows up as a difference and not as
    // a crash. Sorting goes by character code, which puts capitals before small letters.
    std::vector<std::string> names;
    for (const MapObject* object = map.objects; object; object = object->next)
        for (int32_t f = 0; f < object->faceCount; ++f)
            names.push_back(object->faces[f].texture ? object->faces[f].texture->name : "(none)");
    std::sort(names.begin(), names.end());
    return names;
}

// A box from (x, 0, 0) to (x + 64, 64, 64) with its six planes, as a brush block.
std::string BoxBrush(int x, const std::vector<std::string>& textures) {
    // a and b are the lower and upper x of the box, so BoxBrush(128, ...) spans 128 to 192. The
    // planes come in the order top, bottom, y = 0, y = 64, x = a, x = b.
    const std::string a = std::to_string(x), b = std::to_string(x + 64);
    const std::string planes[6] = {
        "( " + a + " 64 64 ) ( " + b + " 64 64 ) ( " + b + " 0 64 ) ",
        "( " + a + " 0 0 ) ( " + b + " 0 0 ) ( " + b + " 64 0 ) ",
        "( " + a + " 0 64 ) ( " + b + " 0 64 ) ( " + b + " 0 0 ) ",
        "( " + b + " 64 64 ) ( " + a + " 64 64 ) ( " + a + " 64 0 ) ",
        "( " + a + " 64 64 ) ( " + a + " 0 64 ) ( " + a + " 0 0 ) ",
        "( " + b + " 0 64 ) ( " + b + " 64 64 ) ( " + b + " 64 0 ) ",
    };
    std::string text = "{\n";
    // The names repeat over the six faces: three names give each to two faces, one name goes to
    // all six. The list must not be empty, because its size is the divisor.
    for (int i = 0; i < 6; ++i) text += planes[i] + textures[static_cast<size_t>(i) % textures.size()] + " 0 0 0 1 1\n";
    return text + "}\n";
}

}  // namespace

TEST_F(MapFileExport, TextureNamesOfAWadNotFoundSurviveSaveLoadAndExport) {
    // The map names a WAD that is not there: every named face shows the
    // default texture, and keeps its name through the .vsp file and the
    // export; the default texture's own name and an empty one stay as they are.
    std::filesystem::create_directory(Path("maps"));
    const std::string source = Write("maps/lost.map", "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/lost.wad\"\n" +
                                                          BoxBrush(0, {"LOST_BRICK1", "lost_metal2", "default.t3d"}) +
                                                          BoxBrush(128, {"lost_sky4"}) + "}\n");
    Result importedRead;
    Map* imported = quaketest::Import(source.c_str(), nullptr, &importedRead);
    EXPECT_TRUE(testsupport::Quiet(importedRead));
    ASSERT_NE(imported, nullptr);
    const std::vector<std::string> names = FaceTextureNames(*imported);
    std::vector<std::string> expected;
    for (const char* name : {"LOST_BRICK1", "lost_metal2", "default.t3d"}) expected.insert(expected.end(), 2, name);
    expected.insert(expected.end(), 6, "lost_sky4");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    const Texture* fallback = GlobalTextureLibrary().FindTexture(kDefaultTextureName);
    for (const MapObject* object = imported->objects; object; object = object->next)
        for (int32_t f = 0; f < object->faceCount; ++f) {
            const Texture* texture = object->faces[f].texture;
            EXPECT_EQ(texture->pixels, fallback->pixels) << texture->name;
            EXPECT_EQ(texture->width, fallback->width);
            EXPECT_EQ(texture->height, fallback->height);
        }

    const std::string saved = Path("maps/lost.vsp");
    ASSERT_TRUE(testsupport::Quiet(SaveMap(imported, saved.c_str())));
    delete imported;
    {
        Map loaded(saved.c_str());
        ASSERT_TRUE(testsupport::Quiet(LoadMap(&loaded)));
        EXPECT_EQ(FaceTextureNames(loaded), names);
        const std::string exported = Path("maps/again.map");
        ASSERT_TRUE(testsupport::Quiet(ExportMap(&loaded, exported.c_str())));
        Result againRead;
        Map* again = quaketest::Import(exported.c_str(), nullptr, &againRead);
        EXPECT_TRUE(testsupport::Quiet(againRead));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(FaceTextureNames(*again), names);
        delete again;
    }

    // With the WAD in place the same file shows the real textures.
    std::filesystem::create_directory(Path("gfx"));
    testsupport::WriteWholeFile(Path("gfx/lost.wad"),
                                fixture::EncodeWad({{"lost_brick1", 16}, {"lost_metal2", 32}, {"lost_sky4", 64}}));
    Map loaded(saved.c_str());
    ASSERT_TRUE(testsupport::Quiet(LoadMap(&loaded)));
    EXPECT_EQ(FaceTextureNames(loaded), names);
    for (const MapObject* object = loaded.objects; object; object = object->next)
        for (int32_t f = 0; f < object->faceCount; ++f) {
            const Texture* texture = object->faces[f].texture;
            if (texture == fallback) continue;
            EXPECT_EQ(texture->placeholder, 0) << texture->name;
            EXPECT_EQ(texture->fromWad, 1) << texture->name;
            const std::string name = texture->name;
            EXPECT_EQ(texture->width, name == "LOST_BRICK1" ? 16 : name == "lost_metal2" ? 32 : 64) << name;
        }
}

TEST_F(MapFileExport, EveryFaceKeepsItsOwnSpellingOfATextureName) {
    // One WAD texture spelled three ways in one map, and a fourth way in a
    // map read after it: each face is written as its map spelled it, in the
    // .vsp and in the export, and all spellings show the lump's pixels.
    std::filesystem::create_directory(Path("gfx"));
    testsupport::WriteWholeFile(Path("gfx/case.wad"), fixture::EncodeWad({{"case_metal2_2", 16}, {"case_sky", 32}}));
    std::filesystem::create_directory(Path("maps"));
    const std::string world = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/case.wad\"\n";
    const std::string first =
        Write("maps/first.map", world + BoxBrush(0, {"case_metal2_2", "CASE_METAL2_2", "case_sky"}) +
                                    BoxBrush(128, {"Case_Metal2_2", "CASE_METAL2_2"}) + "}\n");
    const std::string second = Write("maps/second.map", world + BoxBrush(0, {"CASE_metal2_2"}) + "}\n");
    std::vector<std::string> firstNames;
    for (const char* name : {"case_metal2_2", "CASE_METAL2_2", "case_sky"})
        firstNames.insert(firstNames.end(), 2, name);
    for (const char* name : {"Case_Metal2_2", "CASE_METAL2_2"}) firstNames.insert(firstNames.end(), 3, name);
    std::sort(firstNames.begin(), firstNames.end());
    const std::vector<std::string> secondNames(6, "CASE_metal2_2");

    const struct {
        const std::string& source;
        const std::vector<std::string>& names;
    } maps[] = {{first, firstNames}, {second, secondNames}, {first, firstNames}};
    const uint8_t* metalPixels = nullptr;
    for (const auto& m : maps) {
        SCOPED_TRACE(m.source);
        Result read;
        std::unique_ptr<Map> imported(quaketest::Import(m.source.c_str(), nullptr, &read));
        ASSERT_NE(imported, nullptr);
        EXPECT_TRUE(testsupport::Quiet(read));
        EXPECT_EQ(FaceTextureNames(*imported), m.names);
        for (const MapObject* object = imported->objects; object; object = object->next)
            for (int32_t f = 0; f < object->faceCount; ++f) {
                const Texture* texture = object->faces[f].texture;
                EXPECT_EQ(texture->fromWad, 1) << texture->name;
                if (strcasecmp(texture->name, "case_metal2_2") != 0) continue;
                EXPECT_EQ(texture->width, 16);
                if (!metalPixels) metalPixels = texture->pixels;
                EXPECT_EQ(texture->pixels, metalPixels) << texture->name;
            }

        // The export writes each face's own spelling, directly and after a
        // .vsp save and load.
        const std::string exported = Path("maps/out.map");
        ASSERT_TRUE(testsupport::Quiet(ExportMap(imported.get(), exported.c_str())));
        std::vector<std::string> written;
        for (const std::string& line : Lines(ReadWholeFile(exported)))
            if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] == '(')
                written.push_back(line.substr(line.rfind(')') + 2));
        for (std::string& line : written) line = line.substr(0, line.find(' '));
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, m.names);

        const std::string saved = Path("maps/out.vsp");
        ASSERT_TRUE(testsupport::Quiet(SaveMap(imported.get(), saved.c_str())));
        Map loaded(saved.c_str());
        ASSERT_TRUE(testsupport::Quiet(LoadMap(&loaded)));
        EXPECT_EQ(FaceTextureNames(loaded), m.names);
        ASSERT_TRUE(testsupport::Quiet(ExportMap(&loaded, exported.c_str())));
        std::unique_ptr<Map> again(quaketest::Import(exported.c_str()));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(FaceTextureNames(*again), m.names);
    }
}

TEST_F(MapFileExport, WorldKeysGoFromImportThroughSaveAndLoadToExport) {
    const std::string source = Write("level.map",
                                     "{\n"
                                     "\"message\" \"the Slipgate Complex\"\n"
                                     "\"WAD\" \"gfx/base.wad\"\n"
                                     "\"Classname\" \"WorldSpawn\"\n"
                                     "\"sounds\" \"6\"\n"
                                     "\"worldtype\" \"2\"\n"
                                     "\"empty\" \"\"\n"
                                     "}\n"
                                     "{\n\"classname\" \"light\"\n\"origin\" \"0 0 64\"\n}\n");
    Result importedRead;
    Map* imported = quaketest::Import(source.c_str(), nullptr, &importedRead);
    EXPECT_TRUE(testsupport::Quiet(importedRead));
    ASSERT_NE(imported, nullptr);
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"message", "the Slipgate Complex"}, {"sounds", "6"}, {"worldtype", "2"}};
    EXPECT_EQ(imported->worldPairs, pairs);
    EXPECT_EQ(imported->entityCount, 1);

    const std::string saved = Path("level.vsp");
    ASSERT_TRUE(testsupport::Quiet(SaveMap(imported, saved.c_str())));
    delete imported;
    Map loaded(saved.c_str());
    ASSERT_TRUE(testsupport::Quiet(LoadMap(&loaded)));
    EXPECT_EQ(loaded.worldPairs, pairs);

    const std::string exported = Path("again.map");
    ASSERT_TRUE(testsupport::Quiet(ExportMap(&loaded, exported.c_str())));
    const std::vector<std::string> lines = Lines(ReadWholeFile(exported));
    const std::vector<std::string> world = {"{",
                                            "\"classname\" \"worldspawn\"",
                                            "\"wad\" \"gfx/base.wad\"",
                                            "\"message\" \"the Slipgate Complex\"",
                                            "\"sounds\" \"6\"",
                                            "\"worldtype\" \"2\"",
                                            "}"};
    ASSERT_GE(lines.size(), world.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + world.size()), world);
    Result againRead;
    Map* again = quaketest::Import(exported.c_str(), nullptr, &againRead);
    EXPECT_TRUE(testsupport::Quiet(againRead));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->worldPairs, pairs);
    delete again;
}

TEST_F(MapFileExport, TextureAxesAreKeptAndTheStandardFormWritesTheirNearestFit) {
    // A map in the texture-axes form newer tools write: its version key and
    // its axes stay; the standard form writes offsets, rotation and scales.
    const std::string source =
        Write("axes.map",
              "// Format: Valve\n{\n\"classname\" \"worldspawn\"\n\"mapversion\" \"220\"\n\"sounds\" \"2\"\n{\n"
              "( -64 -64 -16 ) ( -64 -63 -16 ) ( -64 -64 -15 ) w [ 0 -1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
              "( -64 -64 -16 ) ( -64 -64 -15 ) ( -63 -64 -16 ) w [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
              "( -64 -64 -16 ) ( -63 -64 -16 ) ( -64 -63 -16 ) w [ -1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n"
              "( 64 64 16 ) ( 64 65 16 ) ( 65 64 16 ) top [ 1 0 0 16 ] [ 0 -1 0 8 ] 0 0.5 0.5\n"
              "( 64 64 16 ) ( 65 64 16 ) ( 64 64 17 ) w [ -1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
              "( 64 64 16 ) ( 64 64 17 ) ( 64 65 16 ) w [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n}\n}\n");
    Result importedRead;
    Map* imported = quaketest::Import(source.c_str(), nullptr, &importedRead);
    EXPECT_TRUE(testsupport::Quiet(importedRead));
    ASSERT_NE(imported, nullptr);
    const std::vector<std::pair<std::string, std::string>> pairs = {{"mapversion", "220"}, {"sounds", "2"}};
    EXPECT_EQ(imported->worldPairs, pairs);
    ASSERT_EQ(imported->CountFaces(), 6);
    EXPECT_TRUE(MapIsValve(*imported));

    const std::string asRead = Path("axes-out.map");
    ASSERT_TRUE(testsupport::Quiet(ExportMap(imported, asRead.c_str())));
    const std::string valve = ReadWholeFile(asRead);
    EXPECT_NE(valve.find("\"wad\" \"\"\n\"mapversion\" \"220\"\n\"sounds\" \"2\"\n"), std::string::npos) << valve;
    EXPECT_NE(valve.find(" top [ 1 0 0 16 ] [ 0 -1 0 8 ] 0 0.500000 0.500000\n"), std::string::npos) << valve;

    const std::string standard = Path("axes-standard.map");
    ASSERT_TRUE(testsupport::Quiet(ExportMap(imported, standard.c_str(), ExportForm::Standard)));
    delete imported;
    const std::string text = ReadWholeFile(standard);
    EXPECT_EQ(text.find("mapversion"), std::string::npos);
    EXPECT_EQ(text.find('['), std::string::npos);
    EXPECT_NE(text.find(" top 16 8 0 0.500000 0.500000\n"), std::string::npos) << text;
}

TEST_F(MapFileExport, QuotesAndLineBreaksInStringsExportToAMapThatImports) {
    fixture::MapRecord record;
    record.wad = "gfx/\"base\".wad";
    fixture::EntityRecord light;
    light.pairs = {
        {"classname", "info_\"null\""}, {"message", "two\nlines\r"}, {"tab\tkey", "x\x7fy"}, {"my key", "a b"}};
    // A key that a blank after its quote would turn into "classname", which
    // would make this entity the world.
    fixture::EntityRecord trap;
    trap.pairs = {{"classname\"\x19\x19", "worldspawn"}, {"origin", "0 0 0"}};
    record.entities = {trap, light};
    record.worldPairs = {{"message", "say \"hi\"\n"}, {"sounds\t", "4"}};
    const std::string path = Write("strings.vsp", fixture::Encode(record).data);
    Map map(path.c_str());
    ASSERT_TRUE(testsupport::Quiet(LoadMap(&map)));

    const std::string exported = Path("strings.map");
    const Result written = ExportMap(&map, exported.c_str());
    ASSERT_TRUE(written.ok());
    // A key with a blank (a space or a tab) is kept in the .vsp file but no
    // pair line can hold it: its pair is left out, named, and the export is
    // not whole.
    EXPECT_FALSE(written.whole());
    // Quotes: 2 in the WAD name, 2 in the classname, 2 in the world's
    // message, 1 in the trap's key; control characters in values: CR and LF
    // in the entity's message, the world message's LF; control characters in
    // keys: the trap's two.
    EXPECT_EQ(testsupport::MessagesOf(written),
              testsupport::Messages{"ExportMap: The map was exported with these changes:\n"
                                    "12 characters in keys, values or the WAD name replaced (\" by ', control "
                                    "characters in keys by _, other control characters by blanks).\n"
                                    "3 pairs left out: a key of a Quake map cannot hold a blank (entity 0: "
                                    "\"sounds\t\", entity 1: \"tab\tkey\", entity 1: \"my key\")."});
    const std::vector<std::string> lines = Lines(ReadWholeFile(exported));
    const std::vector<std::string> expected = {"{",
                                               "\"classname\" \"worldspawn\"",
                                               "\"wad\" \"gfx/'base'.wad\"",
                                               "\"message\" \"say 'hi' \"",
                                               "}",
                                               "{",
                                               "\"classname\" \"info_'null'\"",
                                               "\"message\" \"two lines \"",
                                               "}",
                                               "{",
                                               "\"classname'__\" \"worldspawn\"",
                                               "\"origin\" \"0 0 0\"",
                                               "}"};
    EXPECT_EQ(lines, expected);

    // Every key reads back as written: both entities stay entities.
    Map* again = quaketest::Import(exported.c_str(), nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->wadName, "gfx/'base'.wad");
    const std::vector<std::pair<std::string, std::string>> worldPairs = {{"message", "say 'hi' "}};
    EXPECT_EQ(again->worldPairs, worldPairs);
    ASSERT_EQ(again->entityCount, 2);
    const Entity* readLight = again->entities;
    const Entity* readTrap = readLight->next;
    EXPECT_STREQ(readLight->classname, "info_'null'");
    ASSERT_EQ(readLight->pairCount, 2);
    const char* const keys[] = {"classname", "message"};
    const char* const values[] = {"info_'null'", "two lines "};
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(readLight->keys[i], keys[i]);
        EXPECT_STREQ(readLight->values[i], values[i]);
    }
    ASSERT_EQ(readTrap->pairCount, 2);
    EXPECT_STREQ(readTrap->keys[0], "classname'__");
    EXPECT_STREQ(readTrap->values[0], "worldspawn");
    delete again;
}
