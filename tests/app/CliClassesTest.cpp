// `vasp classes`, run as a separate process on the definition files of
// tests/app/definitions/: its lines, its messages and exit codes, the
// configured files, and the other commands telling damaged definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliTestSupport.h"

using namespace clitest;

namespace {

const std::string kDefinitions = std::string(VASP_TEST_DIR) + "/app/definitions";

class CliClassesTest : public ::testing::Test {
protected:
    RunResult Run(const std::vector<std::string>& args) { return RunVasp(args, folder_.path()); }
    void Write(const std::string& name, const std::string& text) const {
        testsupport::WriteWholeFile(folder_.File(name), text);
    }
    void CopyFixture(const std::string& name) const {
        Write(name, testsupport::ReadWholeFile(kDefinitions + "/" + name));
    }

    testsupport::TemporaryFolder folder_{"cli-classes"};
};

TEST_F(CliClassesTest, ListsTheClassesOfTheFilesInOrder) {
    CopyFixture("small.fgd");
    CopyFixture("small.def");
    const RunResult result = Run({"classes", "small.fgd", "small.def"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Numbers plainly, flags in bit order with blanks as "_", an empty label as "".
    EXPECT_EQ(result.out,
              "info_start point -16 -16 -24 16 16 32 Not_in_Deathmatch\n"
              "lamp point -8 -8 -8 8 8 8.5 Starts_off Two_words \"\"\n"
              "marker point -\n"
              "func_slab solid ? Toggle\n"
              "odd_numbers point 0.25 0 100 16 16 24\n"
              "monster_thing point -32 -32 -24 32 32 64 AMBUSH DEAF\n"
              "func_thing solid ? START_OPEN\n");
}

TEST_F(CliClassesTest, DamageIsToldOnStderrAndFailsAfterTheClassesBeforeIt) {
    Write("bad.fgd", "@PointClass = a []\n@PointClass = b\n[\n");
    CopyFixture("small.def");
    const RunResult result = Run({"classes", "bad.fgd", "missing.fgd", "small.def"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              "a point -\nmonster_thing point -32 -32 -24 32 32 64 AMBUSH DEAF\nfunc_thing solid ? START_OPEN\n");
    EXPECT_EQ(result.err,
              "vasp classes: bad.fgd:4: the file ends inside the keys of b opened at line 3\n"
              "vasp classes: missing.fgd: cannot be opened: No such file or directory\n");
}

TEST_F(CliClassesTest, AFileOfNoDefinitionIsToldAndFails) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"notes.txt", "a map of the slipgate complex\nwith /* a comment */ and no class\n"},
        {"empty.def", ""},
        {"textures.wad", std::string("WAD2\x02\0\0\0\x0c\0\0\0", 12) + std::string(64, '\0')},
        {"comments.fgd", "// nothing but a comment\n"},
    };
    CopyFixture("small.def");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.text);
        const RunResult alone = Run({"classes", c.name});
        EXPECT_EQ(alone.exitCode, 1);
        EXPECT_EQ(alone.out, "");
        EXPECT_EQ(alone.err, std::string("vasp classes: ") + c.name + ": holds no entity definitions\n");
        // The classes of the other files are listed all the same.
        const RunResult mixed = Run({"classes", c.name, "small.def"});
        EXPECT_EQ(mixed.exitCode, 1);
        EXPECT_EQ(mixed.out, "monster_thing point -32 -32 -24 32 32 64 AMBUSH DEAF\nfunc_thing solid ? START_OPEN\n");
        EXPECT_EQ(mixed.err, alone.err);
    }
    // A file of base classes alone holds definitions, which other files use.
    Write("bases.fgd", "@BaseClass = Targetname [ targetname(string) : \"Name\" ]\n");
    const RunResult bases = Run({"classes", "bases.fgd"});
    EXPECT_EQ(bases.exitCode, 0) << bases.err;
    EXPECT_EQ(bases.out, "");
    EXPECT_EQ(bases.err, "");
}

TEST_F(CliClassesTest, WithoutFilesListsTheConfiguredDefinitions) {
    // The build directory's settings name the shipped Quake file beside the program.
    const RunResult shipped = Run({"classes"});
    EXPECT_EQ(shipped.exitCode, 0) << shipped.err;
    EXPECT_EQ(shipped.out.rfind("worldspawn solid ?\n", 0), 0u) << shipped.out;
    EXPECT_NE(shipped.out.find("\nmonster_army point -16 -16 -24 16 16 40 Ambush Not_in_Easy Not_in_Normal "
                               "Not_in_Hard Not_in_Deathmatch\n"),
              std::string::npos);
    EXPECT_NE(shipped.out.find("\nfunc_door solid ? Starts_open Don't_link Gold_key Silver_key Toggle"),
              std::string::npos);

    // The start directory's settings win, and name files of their own.
    CopyFixture("small.def");
    Write("vasp.cfg", "- mine\nEntityDefinitions small.def\n");
    const RunResult mine = Run({"classes"});
    EXPECT_EQ(mine.exitCode, 0) << mine.err;
    EXPECT_EQ(mine.out, "monster_thing point -32 -32 -24 32 32 64 AMBUSH DEAF\nfunc_thing solid ? START_OPEN\n");
}

TEST_F(CliClassesTest, HelpSaysTheFormatAndOptionsAreRefused) {
    const RunResult help = Run({"classes", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : {"usage: vasp classes [FILE...]", "NAME point X1 Y1 Z1 X2 Y2 Z2 FLAGS...",
                             "NAME point - FLAGS...", "NAME solid ? FLAGS...", "EntityDefinitions"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    const RunResult all = Run({"--help"});
    EXPECT_NE(all.out.find("vasp classes [FILE...]"), std::string::npos) << all.out;

    const RunResult option = Run({"classes", "-x"});
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_NE(option.err.find("unknown option -x"), std::string::npos) << option.err;
}

TEST_F(CliClassesTest, OtherCommandsTellDamagedDefinitionsAndGoOn) {
    Write("vasp.cfg", "EntityDefinitions broken.fgd\n");
    Write("broken.fgd", "@PointClass = a [\n");
    Write("cube.map", kCubeMap);
    const RunResult info = Run({"info", "cube.map"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("NumEntities: "), std::string::npos);
    EXPECT_EQ(info.err, "vasp info: " + folder_.File("broken.fgd") +
                            ":2: the file ends inside the keys of a opened at "
                            "line 1\n");
}

}  // namespace
