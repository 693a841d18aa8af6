// The process-wide definitions: the marker colour a definition's colour
// gives, its place after the entity class list's colours, and the files the
// EntityDefinitions setting names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/Entity.h"
#include "document/EntityDefinitionReader.h"
#include "document/EntityDefinitions.h"
#include "platform/Config.h"
#include "platform/RuntimeFiles.h"

namespace {

Entity MakeEntity(const std::string& classname) {
    const char* keys[] = {"classname"};
    const char* values[] = {classname.c_str()};
    return Entity(keys, values, 1, 0);
}

// The table, the class list and the settings are process-wide; each test
// leaves them as it found them.
class DefinitionsTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetEntityDefinitions(EntityDefinitionTable());
        SetEntityClasses(nullptr, 0);
        SetGlobalConfig(savedConfig_);
    }

    static void UseDefinitions(const std::string& fgd) {
        EntityDefinitionReader reader;
        ASSERT_TRUE(reader.ReadText(fgd, "test.fgd"));
        SetEntityDefinitions(EntityDefinitionTable(reader.Take().classes));
    }
    static void UseClassList(const std::vector<std::pair<std::string, uint8_t>>& classes) {
        std::vector<EntityClass> list(classes.size());
        for (size_t i = 0; i < classes.size(); ++i) {
            std::strncpy(list[i].name, classes[i].first.c_str(), kEntityFieldSize - 1);
            list[i].colour = classes[i].second;
        }
        SetEntityClasses(std::move(list));
    }

    Config savedConfig_ = GlobalConfig();
};

TEST(MarkerColour, IsTheNearestEntryOfTheEditorPaletteButNeverTheBackground) {
    struct Case {
        uint8_t r, g, b;
        uint8_t entry;
    };
    // Entries 1-7 are white and the pure colours, 8-255 a ramp of reds
    // (but for the selection's and the grid's entries).
    const Case cases[] = {
        {255, 255, 255, 1},
        {255, 0, 0, 2},
        {0, 255, 0, 3},
        {0, 0, 255, 4},
        {255, 0, 255, 5},
        {255, 255, 0, 6},
        {0, 255, 255, 7},
        {100, 0, 0, 100},
        {200, 10, 10, 200},
        {0, 128, 204, 7},
        {0, 0, 0, 8},
        {220, 220, 220, 1},
        {0, 200, 0, 3},
        // The views' selection colour (entry 9) is never a class's, nor
        // are the grid's greys (entries 10 and 11).
        {255, 144, 0, 6},
        {9, 0, 0, 8},
        {11, 0, 0, 12},
        {44, 44, 44, 44},
        {92, 92, 92, 92},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestMarkerColour(c.r, c.g, c.b), c.entry) << int(c.r) << " " << int(c.g) << " " << int(c.b);
}

TEST_F(DefinitionsTest, ClassListColoursWinAndDefinitionsColourTheRest) {
    UseDefinitions(
        "@PointClass color(0 0 255) = light []\n"
        "@PointClass color(255 0 255) = monster_new []\n"
        "@PointClass = info_plain []\n");
    UseClassList({{"light", 6}, {"info_listed", 9}});
    EXPECT_EQ(MakeEntity("light").colour, 6);        // the list's colour, not the definition's 4
    EXPECT_EQ(MakeEntity("LIGHT").colour, 6);        // both ignore case
    EXPECT_EQ(MakeEntity("monster_new").colour, 5);  // only defined: the definition's colour
    EXPECT_EQ(MakeEntity("Monster_New").colour, 5);
    EXPECT_EQ(MakeEntity("info_listed").colour, 9);   // only listed
    EXPECT_EQ(MakeEntity("info_plain").colour, 255);  // defined without a colour
    EXPECT_EQ(MakeEntity("unknown").colour, 255);

    // Without a class list (no qentity.lst) the definitions colour every class they know.
    SetEntityClasses(nullptr, 0);
    EXPECT_EQ(MakeEntity("light").colour, 4);
}

TEST_F(DefinitionsTest, LookupIgnoresCaseAndAnEmptyTableKnowsNothing) {
    uint8_t colour = 77;
    EXPECT_FALSE(FindDefinitionColour("light", colour));
    EXPECT_EQ(FindEntityDefinition("light"), nullptr);
    UseDefinitions("@SolidClass color(255 255 0) = func_Door []\n");
    ASSERT_NE(FindEntityDefinition("FUNC_DOOR"), nullptr);
    EXPECT_TRUE(FindEntityDefinition("func_door")->IsSolid());
    EXPECT_TRUE(FindDefinitionColour("func_door", colour));
    EXPECT_EQ(colour, 6);
    EXPECT_FALSE(FindDefinitionColour(nullptr, colour));
}

TEST_F(DefinitionsTest, SettingNamesFilesFoundAsRuntimeFilesAre) {
    testsupport::TemporaryFolder start("defs-start");
    testsupport::TemporaryFolder program("defs-program");
    testsupport::TemporaryFolder elsewhere("defs-abs");
    testsupport::WriteWholeFile(start.File("vasp.cfg"),
                                "EntityDefinitions mine.fgd;;shared.def;" + elsewhere.File("abs.fgd") + ";gone.fgd\n");
    testsupport::WriteWholeFile(start.File("mine.fgd"), "@PointClass color(0 255 0) = mine_a []\n");
    testsupport::WriteWholeFile(program.File("shared.def"), "/*QUAKED shared_b (1 0 0) ?\n*/\n");
    testsupport::WriteWholeFile(elsewhere.File("abs.fgd"), "@PointClass = abs_c [\n");
    const RuntimeFolders saved = ProcessRuntimeFolders();
    RuntimeFolders folders;
    folders.program = program.path();
    SetRuntimeFolders(folders);
    SetGlobalConfig(Config(start.path()));

    EXPECT_EQ(ConfiguredEntityDefinitionFiles(),
              (std::vector<std::string>{start.File("mine.fgd"), program.File("shared.def"), elsewhere.File("abs.fgd"),
                                        start.File("gone.fgd")}));
    const std::vector<std::string> problems = LoadConfiguredEntityDefinitions();
    SetRuntimeFolders(saved);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            elsewhere.File("abs.fgd") + ":2: the file ends inside the keys of abs_c opened at line 1",
                            start.File("gone.fgd") + ": cannot be opened: No such file or directory",
                        }));
    // What could be read is in the table.
    ASSERT_EQ(EntityDefinitions().classes().size(), 2u);
    EXPECT_NE(FindEntityDefinition("mine_a"), nullptr);
    EXPECT_NE(FindEntityDefinition("shared_b"), nullptr);
}

TEST_F(DefinitionsTest, DefaultSettingIsTheShippedQuakeFile) {
    SetGlobalConfig(Config("/nonexistent-vasp-directory"));
    EXPECT_EQ(GlobalConfig().EntityDefinitions, "quake.fgd");
    testsupport::TemporaryFolder start("defs-empty");
    testsupport::WriteWholeFile(start.File("vasp.cfg"), "EntityDefinitions\n");  // no value: the default stays
    EXPECT_EQ(Config(start.path()).EntityDefinitions, "quake.fgd");
}

}  // namespace
