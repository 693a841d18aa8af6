// `vasp edit`, run as a separate process: commands from -e and script files,
// OUT written by its extension, failures told with the script and line and
// leaving OUT as it was, usage errors, and moves that carry every plane line
// of a sloped map by exactly the move.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"

using namespace clitest;

namespace {

class CliEditTest : public ::testing::Test {
protected:
    void SetUp() override { Write("cube.map", kCubeMap); }

    RunResult Run(const std::vector<std::string>& args) { return RunVasp(args, folder_.path()); }
    std::string Path(const std::string& name) const { return folder_.File(name); }
    void Write(const std::string& name, const std::string& bytes) const {
        testsupport::WriteWholeFile(Path(name), bytes);
    }
    std::string Read(const std::string& name) const { return testsupport::ReadWholeFile(Path(name)); }
    bool Exists(const std::string& name) const {
        struct stat status;
        return ::stat(Path(name).c_str(), &status) == 0;
    }
    // Names in the folder other than the captured output streams.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names = testsupport::FolderEntries(folder_.path());
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& name) { return name == ".stdout" || name == ".stderr"; }),
                    names.end());
        return names;
    }

    testsupport::TemporaryFolder folder_{"cli-edit"};
};

// The numbers of a plane line " ( x y z ) ( x y z ) ( x y z ) name ...", or
// false for any other line; `rest` is what follows the points.
bool PlaneLine(const std::string& line, std::array<long, 9>& points, std::string& rest) {
    static const std::regex pattern(R"(^ \( (-?\d+) (-?\d+) (-?\d+) \) \( (-?\d+) (-?\d+) (-?\d+) \) )"
                                    R"(\( (-?\d+) (-?\d+) (-?\d+) \) (.*)$)");
    std::smatch match;
    if (!std::regex_match(line, match, pattern)) return false;
    for (int i = 0; i < 9; ++i) points[i] = std::stol(match[i + 1].str());
    rest = match[10].str();
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Every plane line of `moved` is the one of `original` at the same place
// with its points moved by (dx, dy, dz); other lines are the same, but for
// the "origin" of point entities, moved too. Returns the plane lines seen.
int ExpectMovedBy(const std::string& original, const std::string& moved, long dx, long dy, long dz) {
    const std::vector<std::string> a = Lines(original);
    const std::vector<std::string> b = Lines(moved);
    EXPECT_EQ(a.size(), b.size());
    int planes = 0;
    int wrong = 0;
    for (size_t i = 0; i < a.size() && i < b.size() && wrong < 5; ++i) {
        std::array<long, 9> pa{}, pb{};
        std::string restA, restB;
        if (PlaneLine(a[i], pa, restA)) {
            ++planes;
            const bool same = PlaneLine(b[i], pb, restB) && restA == restB && pb[0] == pa[0] + dx &&
                              pb[1] == pa[1] + dy && pb[2] == pa[2] + dz && pb[3] == pa[3] + dx &&
                              pb[4] == pa[4] + dy && pb[5] == pa[5] + dz && pb[6] == pa[6] + dx &&
                              pb[7] == pa[7] + dy && pb[8] == pa[8] + dz;
            EXPECT_TRUE(same) << "line " << i + 1 << ":\n" << a[i] << "\n" << b[i];
            wrong += same ? 0 : 1;
            continue;
        }
        long x = 0, y = 0, z = 0;
        if (std::sscanf(a[i].c_str(), "\"origin\" \"%ld %ld %ld\"", &x, &y, &z) == 3) {
            const std::string expected = "\"origin\" \"" + std::to_string(x + dx) + " " + std::to_string(y + dy) + " " +
                                         std::to_string(z + dz) + "\"";
            EXPECT_EQ(b[i], expected) << "line " << i + 1;
            continue;
        }
        EXPECT_EQ(b[i], a[i]) << "line " << i + 1;
    }
    return planes;
}

}  // namespace

TEST_F(CliEditTest, WritesOutAsSaveOrExportByItsExtension) {
    const RunResult vsp = Run({"edit", "cube.map", "moved.vsp", "-e", "select all; move 16 0 -8"});
    ASSERT_EQ(vsp.exitCode, 0) << vsp.err;
    EXPECT_TRUE(vsp.out.empty()) << vsp.out;
    const RunResult info = Run({"info", "moved.vsp"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("NumObjects : 1"), std::string::npos) << info.out;
    // The .vsp file is a map as Save writes it: exported, it is the moved map.
    ASSERT_EQ(Run({"export", "moved.vsp", "from-vsp.map"}).exitCode, 0);

    // Written directly, the face keeps the plane line it was read with, moved;
    // through the .vsp file, whose save keeps no plane lines, the plane goes
    // through the moved corners.
    const RunResult map = Run({"edit", "cube.map", "moved.map", "-e", "select all; move 16 0 -8"});
    ASSERT_EQ(map.exitCode, 0) << map.err;
    const std::string text = Read("moved.map");
    EXPECT_NE(text.find(" ( 16 0 -8 ) ( 16 1 -8 ) ( 16 0 -7 ) base 0 0 0 1.000000 1.000000\n"), std::string::npos)
        << text;
    EXPECT_NE(Read("from-vsp.map").find(" ( 16 0 56 ) ( 16 0 -8 ) ( 16 64 -8 ) base 0 0 0 1.000000 1.000000\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"origin\" \"48 32 40\""), std::string::npos) << text;   // the light
    EXPECT_NE(text.find("\"origin\" \"48 -64 24\""), std::string::npos) << text;  // the player start
    EXPECT_EQ(text.find("\"origin\" \"32 32 48\""), std::string::npos) << text;   // nothing left behind

    // Without commands the map goes through as it is.
    ASSERT_EQ(Run({"edit", "cube.map", "same.map"}).exitCode, 0);
    ASSERT_EQ(Run({"export", "cube.map", "exported.map"}).exitCode, 0);
    EXPECT_EQ(Read("same.map"), Read("exported.map"));
}

TEST_F(CliEditTest, EntitiesArePlacedTiedAndGivenKeysWithTheShippedDefinitions) {
    const RunResult made = Run({"edit", "cube.map", "made.map", "-e",
                                "entity monster_ogre 16 16 24; set angle 90; select brushes-of worldspawn; "
                                "tie func_door; set spawnflags 32; world-set message \"Made; here\""});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string text = Read("made.map");
    EXPECT_NE(text.find("\"message\" \"Made; here\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"classname\" \"monster_ogre\"\n\"origin\" \"16 16 24\"\n\"angle\" \"90\"\n"),
              std::string::npos)
        << text;
    // The door owns the room's brush; the world keeps none.
    const size_t door = text.find("\"classname\" \"func_door\"\n");
    ASSERT_NE(door, std::string::npos) << text;
    EXPECT_NE(text.find("\"spawnflags\" \"32\"\n", door), std::string::npos) << text;
    EXPECT_NE(text.find("( 0 0 0 )", door), std::string::npos) << text;
    EXPECT_EQ(text.find("( 0 0 0 )"), text.find("( 0 0 0 )", door));
    const RunResult info = Run({"info", "made.map"});
    ASSERT_EQ(info.exitCode, 0) << info.err;

    // A refusal names its command, and nothing is written.
    const RunResult refused = Run({"edit", "cube.map", "refused.map", "-e", "entity func_door 0 0 0"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "vasp: -e:1: \"func_door\" is a brush entity class: tie selected solids to it instead\n");
    EXPECT_FALSE(Exists("refused.map"));
}

TEST_F(CliEditTest, AWholeUnitMoveCarriesEverySlopedPlaneExactly) {
    // The fixture is written as the export writes it: its plane lines moved
    // by hand are what the export of the moved map must write.
    const std::string original = testsupport::ReadWholeFile(std::string(VASP_TEST_DIR) + "/app/fixtures/sloped.map");
    ASSERT_FALSE(original.empty());
    Write("sloped.map", original);
    const RunResult moved = Run({"edit", "sloped.map", "moved.map", "-e", "select all; move 16 0 -8"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    const std::string text = Read("moved.map");
    // The fixture's two comment lines are not written back.
    const std::string body = original.substr(original.find("{\n"));
    EXPECT_EQ(ExpectMovedBy(body, text, 16, 0, -8), 20);
    // Back again, the same map.
    ASSERT_EQ(Run({"edit", "moved.map", "back.map", "-e", "select all; move -16 0 8"}).exitCode, 0);
    EXPECT_EQ(Read("back.map"), body);
}

TEST_F(CliEditTest, AWholeUnitMoveOfARealMapMovesEveryPlaneLine) {
    const std::string data = VASP_SHARED_DATA_DIR;
    if (::access((data + "/maps/e1m1.map").c_str(), R_OK) != 0) GTEST_SKIP() << "no shared Quake data";
    ::symlink((data + "/maps").c_str(), Path("maps").c_str());
    ::symlink((data + "/gfx").c_str(), Path("gfx").c_str());
    ASSERT_EQ(Run({"export", "maps/e1m1.map", "direct.map"}).exitCode, 0);
    const RunResult moved = Run({"edit", "maps/e1m1.map", "moved.map", "-e", "select all; move 16 0 -8"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_GT(ExpectMovedBy(Read("direct.map"), Read("moved.map"), 16, 0, -8), 7000);
}

TEST_F(CliEditTest, ScriptFilesHaveLinesCommentsAndSeveralCommandsToALine) {
    Write("lift.txt",
          "# lift everything, then make a cube beside it\n"
          "select all\n"
          "\n"
          "move 0 0 64   ; cube 200 0 0 32\n"
          "select class \"info_player_start\"\n"
          "move 0 0 8\n");
    const RunResult done = Run({"edit", "cube.map", "out.map", "--script", "lift.txt"});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    const std::string text = Read("out.map");
    EXPECT_NE(text.find("\"origin\" \"32 32 112\""), std::string::npos) << text;   // the light, lifted once
    EXPECT_NE(text.find("\"origin\" \"32 -64 104\""), std::string::npos) << text;  // the start, twice
    EXPECT_NE(text.find(" ( 216 16 16 ) "), std::string::npos) << text;            // a corner of the new cube

    // -e and --script run in the order given.
    const RunResult ordered =
        Run({"edit", "cube.map", "ordered.map", "-e", "select class light", "--script", "lift.txt", "-e", "undo"});
    ASSERT_EQ(ordered.exitCode, 0) << ordered.err;
    EXPECT_NE(Read("ordered.map").find("\"origin\" \"32 -64 96\""), std::string::npos);  // the last move undone
}

TEST_F(CliEditTest, TheFirstFailureNamesItsScriptAndLineAndWritesNothing) {
    Write("bad.txt", "select all\n# a comment\nmove 16 0 0\nmvoe 1 2 3\nmove 16 0 0\n");
    Write("quote.txt", "select all\ntexture \"open\n");
    struct Case {
        std::vector<std::string> commands;
        const char* message;
    } cases[] = {
        {{"-e", "select all; mvoe 1 2 3"}, "vasp: -e:2: unknown command \"mvoe\"\n"},
        {{"-e", "select all", "-e", "move 1 2"}, "vasp: -e:2: move takes 3 arguments: move DX DY DZ\n"},
        {{"-e", "select none; delete"}, "vasp: -e:2: nothing is selected\n"},
        {{"-e", "select class monster_army"}, "vasp: -e:1: no point entity of class \"monster_army\" is shown\n"},
        {{"-e", "select all;; move 1 x 3"}, "vasp: -e:3: \"x\" is not a number\n"},
        {{"-e", "undo"}, "vasp: -e:1: there is nothing to undo\n"},
        {{"--script", "bad.txt"}, "vasp: bad.txt:4: unknown command \"mvoe\"\n"},
        {{"--script", "quote.txt"}, "vasp: quote.txt:2: a double quote is not closed\n"},
        {{"-e", "texture \"open"}, "vasp: -e:1: a double quote is not closed\n"},
        // Scripts are read first: a mistake late in one fails before anything is run.
        {{"-e", "select all", "--script", "quote.txt"}, "vasp: quote.txt:2: a double quote is not closed\n"},
    };
    const std::string old = "an older file that must stay as it is";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Write("kept.map", old);
        std::vector<std::string> args = {"edit", "cube.map", "kept.map"};
        args.insert(args.end(), c.commands.begin(), c.commands.end());
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.message);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(Read("kept.map"), old);
        args[2] = "new.vsp";
        EXPECT_EQ(Run(args).exitCode, 1);
        EXPECT_FALSE(Exists("new.vsp"));
    }
    // Nothing was left beside the outputs.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"bad.txt", "cube.map", "kept.map", "quote.txt"}));
}

TEST_F(CliEditTest, TexturesComeFromTheMapsWad) {
    ::mkdir(Path("gfx").c_str(), 0755);
    Write("gfx/base.wad", MakeWad({{"base", 64, 64}, {"qa_edit_rock", 32, 32}}));
    const RunResult done = Run({"edit", "cube.map", "rock.map", "-e", "select all; texture qa_edit_rock"});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    const std::string text = Read("rock.map");
    size_t count = 0;
    for (size_t at = text.find(" qa_edit_rock "); at != std::string::npos; at = text.find(" qa_edit_rock ", at + 1))
        ++count;
    EXPECT_EQ(count, 6u) << text;
    const RunResult missing = Run({"edit", "cube.map", "none.map", "-e", "select all; texture qa_absent"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "vasp: -e:2: the map's WAD gfx/base.wad has no texture \"qa_absent\"\n");
    EXPECT_FALSE(Exists("none.map"));
}

TEST_F(CliEditTest, UsageErrorsExitWithTwoAndWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"edit"},
        {"edit", "cube.map"},
        {"edit", "cube.map", "out.map", "extra.map"},
        {"edit", "cube.map", "out.txt", "-e", "select all"},  // neither kind of map
        {"edit", "cube.map", "out", "-e", "select all"},
        {"edit", "cube.map", "out.map", "-e"},
        {"edit", "cube.map", "out.map", "--script"},
        {"edit", "cube.map", "out.map", "--script", ""},
        {"edit", "cube.map", "out.map", "--script", "-"},
        {"edit", "cube.map", "out.map", "--frobnicate"},
        {"edit", "-", "out.map"},
        {"edit", "cube.map", ""},
        {"edit", "cube.map", "cube.map", "-e", "select all"},  // the input itself
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const std::string& arg : args) joined += arg + " ";
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << joined << "\n" << result.err;
        EXPECT_NE(result.err.find("vasp edit: "), std::string::npos) << joined << "\n" << result.err;
        EXPECT_TRUE(result.out.empty()) << joined;
    }
    EXPECT_FALSE(Exists("out.map"));
    EXPECT_FALSE(Exists("out.txt"));
    EXPECT_EQ(Read("cube.map"), kCubeMap);
}

TEST_F(CliEditTest, ScriptsAndMapsThatCannotBeReadFail) {
    ::mkdir(Path("folder").c_str(), 0755);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"edit", "cube.map", "out.map", "--script", "absent.txt"},
         "vasp edit: absent.txt: No such file or directory\n"},
        {{"edit", "cube.map", "out.map", "--script", "folder"}, "vasp edit: folder: not a plain file\n"},
        {{"edit", "absent.map", "out.map", "-e", "select all"},
         "vasp edit: absent.map: Unable to open Quake Map file: No such file or directory\n"},
        {{"edit", "cube.map", "no-such-folder/out.map", "-e", "select all"},
         "vasp edit: no-such-folder/out.map: Couldn't save map: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        if (c.message) EXPECT_EQ(result.err, c.message);
        else EXPECT_NE(result.err.find("absent.map"), std::string::npos) << result.err;
        EXPECT_FALSE(Exists("out.map"));
    }
}

TEST_F(CliEditTest, TheUsageListsTheCommands) {
    const RunResult help = Run({"edit", "--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out.rfind("usage: vasp edit IN OUT [-e 'CMD; CMD ...'] [--script FILE]\n", 0), 0u) << help.out;
    for (const char* command : {"select all",
                                "select none",
                                "select class NAME",
                                "select brushes-of CLASS",
                                "select box X1 Y1 Z1 X2 Y2 Z2",
                                "move DX DY DZ",
                                "rotate AXIS DEGREES",
                                "scale F",
                                "delete",
                                "copy",
                                "paste",
                                "cube X Y Z SIZE",
                                "texture NAME",
                                "hide",
                                "show-all",
                                "undo",
                                "redo",
                                "entity CLASS X Y Z",
                                "set KEY VALUE",
                                "unset KEY",
                                "tie CLASS",
                                "untie",
                                "world-set KEY VALUE",
                                "-e COMMANDS",
                                "--script FILE"})
        EXPECT_NE(help.out.find("  " + std::string(command) + " "), std::string::npos) << command;
    const RunResult all = Run({"--help"});
    EXPECT_NE(all.out.find("vasp edit IN OUT"), std::string::npos) << all.out;
}
