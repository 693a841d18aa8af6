// The compile profiles file: its lines, its errors by line, and variables
// that always stay inside the argument that holds them.
#include "platform/CompileProfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using Words = std::vector<std::string>;

CompileProfiles Parse(const std::string& text) {
    CompileProfiles profiles;
    std::string error;
    EXPECT_TRUE(ParseCompileProfiles(text, "compile.cfg", profiles, error)) << error;
    return profiles;
}

// Sets an environment variable for the test's span (null: unset).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(CompileProfiles, SettingsProfilesStepsAndRunLinesAreRead) {
    const CompileProfiles profiles = Parse(
        "# tools\n"
        "qbsp = /opt/tools/qbsp\n"
        "  game   =   \"/opt/My Games/quake\"  \n"
        "empty =\n"
        "work /tmp/build/${name}\n"
        "\n"
        "[profile Full]\n"
        "step qbsp: ${qbsp} ${map} ${bsp}\n"
        "step vis: vis -level 4 ${bsp}\n"
        "run game: ${game} +map ${name}\n"
        "[ profile  quick test ]\n"
        "work \"~/my build\"\n"
        "step only: ${qbsp}\n");
    EXPECT_EQ(profiles.settings.at("qbsp"), "/opt/tools/qbsp");
    EXPECT_EQ(profiles.settings.at("game"), "/opt/My Games/quake");
    EXPECT_EQ(profiles.settings.at("empty"), "");
    EXPECT_EQ(profiles.work, "/tmp/build/${name}");
    ASSERT_EQ(profiles.profiles.size(), 2u);
    const CompileProfile& full = profiles.profiles[0];
    EXPECT_EQ(full.name, "Full");
    EXPECT_EQ(full.line, 7);
    EXPECT_EQ(full.work, "");
    ASSERT_EQ(full.steps.size(), 2u);
    EXPECT_EQ(full.steps[0].name, "qbsp");
    EXPECT_EQ(full.steps[0].words, (Words{"${qbsp}", "${map}", "${bsp}"}));
    EXPECT_EQ(full.steps[1].words, (Words{"vis", "-level", "4", "${bsp}"}));
    EXPECT_EQ(full.steps[1].line, 9);
    ASSERT_EQ(full.run.size(), 1u);
    EXPECT_EQ(full.run[0].name, "game");
    EXPECT_EQ(profiles.profiles[1].name, "quick test");
    EXPECT_EQ(profiles.profiles[1].work, "~/my build");
    EXPECT_EQ(profiles.Find("FULL"), &profiles.profiles[0]);
    EXPECT_EQ(profiles.Find("Quick Test"), &profiles.profiles[1]);
    EXPECT_EQ(profiles.Find("fast"), nullptr);
}

TEST(CompileProfiles, WordsSplitAtBlanksOutsideDoubleQuotes) {
    const struct {
        const char* command;
        Words words;
    } cases[] = {
        {"tool a  b\tc", {"tool", "a", "b", "c"}},
        {"tool \"two words\" x", {"tool", "two words", "x"}},
        {"tool \"\" end", {"tool", "", "end"}},
        {"tool pre\"fix and\"post", {"tool", "prefix andpost"}},
        {"tool \"say \\\"hi\\\"\" \"back\\\\slash\"", {"tool", "say \"hi\"", "back\\slash"}},
        {"tool C:\\maps\\x.map", {"tool", "C:\\maps\\x.map"}},
        {"tool it's ; rm", {"tool", "it's", ";", "rm"}},
    };
    for (const auto& c : cases) {
        const CompileProfiles profiles = Parse(std::string("[profile p]\nstep s: ") + c.command + "\n");
        ASSERT_EQ(profiles.profiles.size(), 1u);
        ASSERT_EQ(profiles.profiles[0].steps.size(), 1u);
        EXPECT_EQ(profiles.profiles[0].steps[0].words, c.words) << c.command;
    }
}

TEST(CompileProfiles, ADamagedFileIsNamedWithItsLine) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"qbsp = q\nbogus line\n", "compile.cfg line 2: \"bogus line\" is not a setting"},
        {"[profile]\n", "compile.cfg line 1: a profile needs a name"},
        {"[profile a\n", "compile.cfg line 1: a section line ends with \"]\""},
        {"[group a]\n", "compile.cfg line 1: \"[group a]\" is not a [profile NAME] line"},
        {"[profile a]\n[profile A]\n", "compile.cfg line 2: a second profile named \"A\""},
        {"step s: tool\n", "compile.cfg line 1: a step line belongs to a [profile NAME]"},
        {"[profile a]\nstep tool x\n", "compile.cfg line 2: a step line reads step NAME: PROGRAM ARG..."},
        {"[profile a]\nstep : tool\n", "compile.cfg line 2: a step needs a name"},
        {"[profile a]\nrun game:\n", "compile.cfg line 2: run game names no program"},
        {"[profile a]\nstep s: \"\" x\n", "compile.cfg line 2: step s names no program"},
        {"[profile a]\nstep s: tool \"open\n", "compile.cfg line 2: a double quote is not closed"},
        {"[profile a]\nstep s: tool ${qbps}\n", "compile.cfg line 2: unknown variable ${qbps}"},
        {"[profile a]\n\nstep s: tool ${map\n", "compile.cfg line 3: \"${\" without a closing \"}\""},
        {"[profile a]\nstep s: tool ${a-b}\n", "compile.cfg line 2: \"${a-b}\" is not a variable name"},
        {"[profile a]\nx = 1\n", "compile.cfg line 2: settings come before the first [profile] line"},
        {"map = /x\n", "compile.cfg line 1: ${map} is set by each compile"},
        {"2x = 1\n", "compile.cfg line 1: \"2x\" is not a setting name"},
        {"a = 1\na = 2\n", "compile.cfg line 2: a second setting of \"a\""},
        {"work\n", "compile.cfg line 1: a work line names a folder"},
        {"work a\nwork b\n", "compile.cfg line 2: a second work line"},
        {"work /x/${bsp}\n", "compile.cfg line 1: a work folder cannot use ${bsp}"},
        {"[profile a]\nwork ${nope}\n", "compile.cfg line 2: unknown variable ${nope}"},
        {std::string("a = 1\n\0\n", 8), "compile.cfg line 2: not a line of text"},
    };
    for (const auto& c : cases) {
        CompileProfiles profiles;
        profiles.work = "kept";
        std::string error;
        EXPECT_FALSE(ParseCompileProfiles(c.text, "compile.cfg", profiles, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(profiles.work, "kept");  // nothing is taken from a damaged file
    }
}

TEST(CompileProfiles, VariablesStayInsideTheirArgument) {
    const CompileProfiles profiles = Parse(
        "tool = /opt/my tools/qbsp\n"
        "extra = -x \"y\"; rm -rf /\n"
        "[profile p]\n"
        "step s: ${tool} ${map} pre${extra}post $$HOME ${name}.bsp cost$5 ${waddir}\n");
    const CompileVariables variables = MakeCompileVariables(profiles, "/work/my map/e1m1.map", "");
    platform::ProcessRequest request;
    std::string error;
    ASSERT_TRUE(
        ExpandCompileStep(profiles.profiles[0].steps[0], variables, profiles.settings, "/work/my map", request, error))
        << error;
    EXPECT_EQ(request.program, "/opt/my tools/qbsp");
    EXPECT_EQ(request.arguments,
              (Words{"/work/my map/e1m1.map", "pre-x \"y\"; rm -rf /post", "$HOME", "e1m1.bsp", "cost$5", ""}));
    EXPECT_EQ(request.workFolder, "/work/my map");
}

TEST(CompileProfiles, EachCompileSetsTheMapsPathsAndName) {
    CompileProfiles profiles;
    profiles.settings["gamedir"] = "/games/quake";
    const CompileVariables variables = MakeCompileVariables(profiles, "/w/start/start.map", "/data/quake");
    EXPECT_EQ(variables.at("map"), "/w/start/start.map");
    EXPECT_EQ(variables.at("mapdir"), "/w/start");
    EXPECT_EQ(variables.at("name"), "start");
    EXPECT_EQ(variables.at("bsp"), "/w/start/start.bsp");
    EXPECT_EQ(variables.at("waddir"), "/data/quake");
    EXPECT_EQ(variables.at("gamedir"), "/games/quake");
}

TEST(CompileProfiles, AStepThatNeedsAnEmptySettingDoesNotRun) {
    const CompileProfiles profiles =
        Parse("game = quakespasm\ngamedir =\n[profile p]\nrun game: ${game} -basedir ${gamedir}\n");
    const CompileVariables variables = MakeCompileVariables(profiles, "/w/a.map", "");
    platform::ProcessRequest request;
    std::string error;
    EXPECT_FALSE(ExpandCompileStep(profiles.profiles[0].run[0], variables, profiles.settings, "/w", request, error));
    EXPECT_EQ(error, "step game: ${gamedir} is empty: set gamedir = ... in compile.cfg, or QuakeDir in vasp.cfg");
}

TEST(CompileProfiles, AnEmptyGameFolderIsTheEditorsQuakeDir) {
    ScopedEnvironment home("HOME", "/home/mapper");
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    const struct {
        const char* file;  // the gamedir line, or none
        const char* quakeDir;
        const char* gameFolder;  // null: no gamedir setting at all
    } cases[] = {
        {"gamedir =\n", "/games/quake", "/games/quake"},
        {"gamedir =\n", "/games/quake/", "/games/quake"},
        {"gamedir =\n", "  /games/quake  ", "/games/quake"},
        // The id1 folder itself names the Quake folder above it.
        {"gamedir =\n", "/games/quake/id1", "/games/quake"},
        {"gamedir =\n", "/games/quake/ID1/", "/games/quake"},
        {"gamedir =\n", "/id1", "/"},
        {"gamedir =\n", "/games/quake/id10", "/games/quake/id10"},
        {"gamedir =\n", "~/quake", "/home/mapper/quake"},
        {"gamedir =\n", "quake", "./quake"},  // relative: from the editor's folder
        {"gamedir =\n", "", ""},
        {"gamedir = /mine\n", "/games/quake", "/mine"},
        {"", "/games/quake", nullptr},
    };
    for (const auto& c : cases) {
        CompileProfiles profiles = Parse(std::string(c.file) + "[profile p]\nstep a: a\n");
        UseQuakeDirAsGameFolder(profiles, c.quakeDir);
        const auto found = profiles.settings.find("gamedir");
        if (c.gameFolder == nullptr) {
            EXPECT_EQ(found, profiles.settings.end()) << c.quakeDir;
            continue;
        }
        std::string expected = c.gameFolder;
        if (expected.compare(0, 2, "./") == 0) expected = std::string(here) + expected.substr(1);
        ASSERT_NE(found, profiles.settings.end()) << c.quakeDir;
        EXPECT_EQ(found->second, expected) << c.quakeDir;
    }
}

TEST(CompileProfiles, TheShippedFileHasTheFullAndTheFastCompile) {
    CompileProfiles profiles;
    std::string error;
    ASSERT_TRUE(ReadCompileProfiles(std::string(VASP_ASSET_DIR) + "/compile.cfg", profiles, error)) << error;
    ASSERT_GE(profiles.profiles.size(), 2u);
    auto stepNames = [](const CompileProfile& profile) {
        Words names;
        for (const CompileStep& step : profile.steps) names.push_back(step.name);
        return names;
    };
    // The first profile is the one `vasp compile` runs without --profile.
    EXPECT_EQ(profiles.profiles[0].name, "full");
    EXPECT_EQ(stepNames(profiles.profiles[0]), (Words{"qbsp", "vis", "light"}));
    ASSERT_NE(profiles.Find("fast"), nullptr);
    EXPECT_EQ(stepNames(*profiles.Find("fast")), (Words{"qbsp", "light"}));
    for (const CompileProfile& profile : profiles.profiles) {
        ASSERT_FALSE(profile.run.empty()) << profile.name;
        EXPECT_EQ(profile.run.back().words[0], "${game}") << profile.name;
    }
    for (const char* tool : {"qbsp", "vis", "light"}) EXPECT_EQ(profiles.settings.at(tool), tool);
}

TEST(CompileProfiles, AFileThatCannotBeReadIsNamed) {
    testsupport::TemporaryFolder folder("profiles");
    CompileProfiles profiles;
    std::string error;
    EXPECT_FALSE(ReadCompileProfiles(folder.File("compile.cfg"), profiles, error));
    EXPECT_EQ(error, folder.File("compile.cfg") + ": not found");
    EXPECT_FALSE(ReadCompileProfiles(folder.path(), profiles, error));
    EXPECT_EQ(error, folder.path() + ": not a plain file that can be read");
    testsupport::WriteWholeFile(folder.File("big.cfg"), std::string(2 << 20, '#'));
    EXPECT_FALSE(ReadCompileProfiles(folder.File("big.cfg"), profiles, error));
    EXPECT_EQ(error, folder.File("big.cfg") + ": larger than 1024 KB, not a profile file");
}

TEST(CompileProfiles, TheDefaultWorkFolderIsInTheUsersCache) {
    {
        ScopedEnvironment cache("XDG_CACHE_HOME", "/c");
        EXPECT_EQ(DefaultCompileWorkFolder("e1m1"), "/c/vasp-compile/e1m1");
    }
    {
        ScopedEnvironment cache("XDG_CACHE_HOME", "relative");
        ScopedEnvironment home("HOME", "/home/mapper");
        EXPECT_EQ(DefaultCompileWorkFolder("e1m1"), "/home/mapper/.cache/vasp-compile/e1m1");
        EXPECT_EQ(ExpandHomeFolder("~/maps"), "/home/mapper/maps");
        EXPECT_EQ(ExpandHomeFolder("~"), "/home/mapper");
        EXPECT_EQ(ExpandHomeFolder("~user/maps"), "~user/maps");
        EXPECT_EQ(ExpandHomeFolder("/x/~/y"), "/x/~/y");
    }
}

}  // namespace
