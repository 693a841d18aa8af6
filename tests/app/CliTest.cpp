// The vasp command line, run as a separate process: options, argument
// checking, and the subcommands on small files made by the tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"

using namespace clitest;

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with its own empty
// folder. The commands name their files relative to that folder, and Path() gives the test the
// same file from outside it.
class CliTest : public ::testing::Test {
protected:
    // The tests put a bare name in `environment` for a variable that must be absent and NAME=value
    // for one to be set. A fileSizeLimit of 0 has to mean no limit, as the runs that leave it out
    // expect their files to be written whole.
    RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                  rlim_t fileSizeLimit = 0) {
        return RunVasp(args, folder_.path(), environment, fileSizeLimit);
    }
    // Names in the directory other than the captured output streams.
    std::vector<std::string> Entries() const {
        // The captured streams lie in the same folder as the files under test and would show up in
        // every listing. The filter keeps the order it is given, and the callers compare with
        // alphabetical lists, so FolderEntries has to return sorted names.
        std::vector<std::string> names = testsupport::FolderEntries(folder_.path());
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& name) { return name == ".stdout" || name == ".stderr"; }),
                    names.end());
        return names;
    }
    bool IsFifo(const std::string& name) const {
        struct stat status;
        // lstat looks at the entry itself, so a pipe that was replaced by a plain file or by a
        // link no longer counts.
        return ::lstat(Path(name).c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    }
    std::string Path(const std::string& name) const { return folder_.File(name); }
    void Write(const std::string& name, const std::string& bytes) const {
        testsupport::WriteWholeFile(Path(name), bytes);
    }
    bool Exists(const std::string& name) const {
        struct stat status;
        // stat follows links: a link to a missing file counts as absent, while a directory counts
        // as present.
        return ::stat(Path(name).c_str(), &status) == 0;
    }

    testsupport::TemporaryFolder folder_{"cli"};
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A final line break adds no empty line, but an empty line in the middle counts: "a\nb\n"
    // gives 2 lines, "a\n\nb" gives 3 and an empty text gives none.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(CliTest, HelpAndVersionNeedNoDisplay) {
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY"};
    const RunResult help = Run({"--help"}, noDisplay);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"usage: vasp", "textures WAD", "info FILE", "import IN.map OUT.vsp", "export IN OUT.map",
                             "edit IN OUT", "render FILE -o OUT.png", "bsp FILE", "--size WxH"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    EXPECT_TRUE(help.err.empty()) << help.err;

    const RunResult version = Run({"--version"}, noDisplay);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("0.17"), std::string::npos) << version.out;
    EXPECT_TRUE(version.err.empty()) << version.err;
}

TEST_F(CliTest, EachCommandShowsItsOwnUsage) {
    for (const char* command :
         {"textures", "info", "import", "export", "edit", "bsp", "render", "preview", "timedemo", "--version"}) {
        const std::string usage = std::string("usage: vasp ") + command;
        // `vasp COMMAND --help`, whatever else is given, and `vasp --help COMMAND`.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {command, "--help"}, {command, "a.map", "-h"}, {"--help", command}}) {
            const RunResult result = Run(args);
            EXPECT_EQ(result.exitCode, 0) << command << "\n" << result.err;
            EXPECT_EQ(result.out.rfind(usage, 0), 0u) << command << ": " << result.out;
            EXPECT_TRUE(result.err.empty()) << command << ": " << result.err;
        }
    }
    // The render options are explained in its own usage.
    const RunResult render = Run({"render", "--help"});
    for (const char* option : {"--output", "--view", "--mode", "--scope", "--size", "--pos", "--angles", "--zoom"})
        EXPECT_NE(render.out.find(option), std::string::npos) << option;
    const RunResult unknown = Run({"--help", "frobnicate"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("frobnicate"), std::string::npos) << unknown.err;
}

TEST_F(CliTest, UnknownOptionsAreNamed) {
    // The map is a good one, so the unknown option is the only thing these commands can fail on.
    Write("cube.map", kCubeMap);
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--verbose"}, "unknown option --verbose"},
        {{"info", "--frobnicate", "cube.map"}, "unknown option --frobnicate"},
        {{"bsp", "cube.map", "-x"}, "unknown option -x"},
        {{"render", "cube.map", "-o", "out.png", "--shiny", "1"}, "unknown option --shiny"},
    };
    for (const auto& c : cases) {
        const RunResult result = Run(c.args);
        // The tests tell two failures apart by the exit code: 2 for a command line that is wrong
        // in itself, 1 for a correct one whose work failed.
        EXPECT_EQ(result.exitCode, 2) << c.named;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << c.named;
    }
    // The render row gives a readable map and its output before the unknown option, so a picture
    // here would mean that work began before all options were checked.
    EXPECT_FALSE(Exists("out.png"));
}

TEST_F(CliTest, TheVersionIsOneLine) {
    const RunResult version = Run({"--version"});
    ASSERT_EQ(version.exitCode, 0);
    EXPECT_EQ(Lines(version.out).size(), 1u) << version.out;
    // The number is also expected in HelpAndVersionNeedNoDisplay, so a new version has to be
    // entered in both tests.
    EXPECT_EQ(version.out.rfind("vasp 0.17", 0), 0u) << version.out;
}

// The build tree's runtime files lie beside the program: run from a folder
// that holds only a map, vasp finds the entity classes, the settings and the
// Quake palette there.
TEST_F(CliTest, RunFromAnEmptyFolderItFindsItsRuntimeFiles) {
    Write("cube.map", kCubeMap);
    const RunResult info = Run({"info", "cube.map"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // The command can succeed and still print messages, so the class file's name is looked for in
    // them as well.
    EXPECT_EQ(info.err.find("qentity.lst"), std::string::npos) << info.err;
    const RunResult render = Run({"render", "cube.map", "-o", "out.png", "--mode", "textured", "--size", "64x48"});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    // The assets' settings keep the default Gamma of 32.
    const std::string quake = testsupport::ReadWholeFile(std::string(VASP_ASSET_DIR) + "/default.p3d");
    // 256 colours of three bytes each. A file of another size would make the comparison below
    // meaningless, so the test stops here.
    ASSERT_EQ(quake.size(), 768u);
    // One comparison covers two files: the palette has to be the one in the assets, and the Gamma
    // applied to it has to come from the settings.
    EXPECT_EQ(ReadPicture(Path("out.png")).palette, BrightenedPalette(quake, 32));
}

// The grid only when asked: a 2D picture with --grid is the one without it
// with the grid's greys where it showed the background.
TEST_F(CliTest, RenderDrawsTheGridOnlyWhenAsked) {
    Write("cube.map", kCubeMap);
    const std::vector<std::string> top = {"render", "cube.map", "-o", "out.png", "--view", "top", "--size", "400x300"};
    ASSERT_EQ(Run(top).exitCode, 0);
    const Picture plain = ReadPicture(Path("out.png"));
    std::vector<std::string> gridded = top;
    gridded.insert(gridded.end(), {"--grid", "8"});
    const RunResult run = Run(gridded);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Picture grid = ReadPicture(Path("out.png"));
    ASSERT_EQ(plain.indices.size(), grid.indices.size());
    size_t plainLines = 0, strongLines = 0;
    for (size_t i = 0; i < plain.indices.size(); ++i) {
        EXPECT_NE(plain.indices[i], 10);
        EXPECT_NE(plain.indices[i], 11);
        if (plain.indices[i] == grid.indices[i]) continue;
        EXPECT_EQ(plain.indices[i], 0) << i;
        plainLines += grid.indices[i] == 10;
        strongLines += grid.indices[i] == 11;
    }
    EXPECT_GT(plainLines, 0u);
    EXPECT_GT(strongLines, 0u);
    for (const char* bad : {"0", "512", "x", "-8"}) {
        std::vector<std::string> args = top;
        args.insert(args.end(), {"--grid", bad});
        const RunResult refused = Run(args);
        EXPECT_EQ(refused.exitCode, 2) << bad;
        EXPECT_NE(refused.err.find("bad grid"), std::string::npos) << refused.err;
    }
}

// Maps from a Quake tree opened from elsewhere: the WAD beside maps/ is
// found for an imported map and for a .vsp file alike (the cube's texels are
// index 5, which the default texture does not have).
TEST_F(CliTest, AMapsWadIsFoundFromTheMapsFolder) {
    // mkdir makes one level only, so the parent has to come before its subfolders.
    ASSERT_EQ(::mkdir(Path("quake").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Path("quake/maps").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Path("quake/gfx").c_str(), 0755), 0);
    Write("quake/maps/cube.map", kCubeMap);
    // Renders a map from a fixed position and tells whether a texel of the WAD's texture shows. It
    // uses EXPECT because GoogleTest's ASSERT macros return without a value, which a lambda
    // returning bool does not allow.
    auto hasWadTexels = [&](const std::string& map) {
        // From the player start (a .vsp file keeps none).
        const RunResult result =
            Run({"render", map, "-o", "out.png", "--mode", "textured", "--size", "96x64", "--pos", "32,-64,32"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::vector<uint8_t> indices = ReadPicture(Path("out.png")).indices;
        return std::find(indices.begin(), indices.end(), 5) != indices.end();
    };
    // This run is the control: the same view shows no index 5 without the WAD, so a 5 found later
    // can only have come from it.
    EXPECT_FALSE(hasWadTexels("quake/maps/cube.map"));  // no WAD anywhere yet
    Write("quake/gfx/base.wad", MakeWad({{"base", 64, 64}}));
    EXPECT_TRUE(hasWadTexels("quake/maps/cube.map"));
    // The .vsp file is written beside the map it came from, so the same gfx folder is the one to
    // find for both.
    ASSERT_EQ(Run({"import", "quake/maps/cube.map", "quake/maps/cube.vsp"}).exitCode, 0);
    EXPECT_TRUE(hasWadTexels("quake/maps/cube.vsp"));
}

// A map naming several WADs: the textures of each show, and the WADs that
// are not there are named on one line by every command that reads the map.
TEST_F(CliTest, EveryWadOfTheListIsReadAndTheMissingOnesNamedOnce) {
    ASSERT_EQ(::mkdir(Path("gfx").c_str(), 0755), 0);
    std::string map = kCubeMap;
    const std::string wad = "\"wad\" \"gfx/base.wad\"";
    map.replace(map.find(wad), wad.size(), "\"wad\" \"gfx/gone.wad;gfx/walls.wad; lost.wad\"");
    Write("cube.map", map);
    Write("gfx/walls.wad", MakeWad({{"base", 64, 64}}));
    for (const char* command : {"info", "render"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "cube.map"};
        if (std::string(command) == "render")
            args.insert(args.end(), {"-o", "out.png", "--mode", "textured", "--size", "96x64", "--pos", "32,-64,32"});
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err,
                  std::string("vasp ") + command + ": cube.map: 2 WADs not found: gfx/gone.wad, lost.wad\n");
    }
    // The cube's texels (index 5) came from the second WAD of the list.
    const std::vector<uint8_t> indices = ReadPicture(Path("out.png")).indices;
    EXPECT_NE(std::find(indices.begin(), indices.end(), 5), indices.end());
    // Once every WAD is there, nothing is said.
    Write("gfx/gone.wad", MakeWad({}));
    Write("lost.wad", MakeWad({}));
    EXPECT_EQ(Run({"info", "cube.map"}).err, "");
}

TEST_F(CliTest, AMapFileAloneStartsTheEditorWithIt) {
    Write("cube.map", kCubeMap);
    // Without a display the editor program says so: the file was not taken
    // for an unknown command.
    const RunResult result = Run({"cube.map"}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb"});
    // Exit 1 means that the argument was accepted and starting the editor failed; a name not
    // recognised as a map would give 2.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("display"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("unknown command"), std::string::npos) << result.err;
    // Anything else that is not a command still is one.
    EXPECT_EQ(Run({"cube.txt"}).exitCode, 2);
    // The short form takes the map and nothing else: a second argument makes the same name a usage
    // error.
    EXPECT_EQ(Run({"cube.map", "extra"}).exitCode, 2);
}

TEST_F(CliTest, EditorWithoutADisplayFailsWithAMessage) {
    // Naming the xcb platform ties Qt to X11, so the run fails without a display even where the
    // surrounding environment selects a platform that needs none.
    const RunResult result = Run({}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb"});
    EXPECT_NE(result.exitCode, 0);
    // A crash would give a nonzero exit code too, so the message must also carry the program's own
    // prefix.
    EXPECT_NE(result.err.find("vasp: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("display"), std::string::npos) << result.err;
}

TEST_F(CliTest, BadArgumentsAreUsageErrors) {
    // None of the files named here exist. A missing input gives exit 1, so the 2 expected below
    // also shows that each command line is judged before any file is opened.
    const std::vector<std::vector<std::string>> cases = {
        {"frobnicate"},
        {"--verbose"},
        {"--version", "extra"},
        {"textures"},
        {"textures", "a.wad", "b.wad"},
        {"info"},
        {"info", "a.vsp", "b.vsp"},
        {"import", "in.map"},
        {"import", "in.vsp", "out.vsp"},
        {"import", "in.map", "out.map"},  // a .vsp file under a Quake map's name
        {"export", "in.vsp"},
        {"export", "in.map", "out.vsp"},  // Quake text under a .vsp name
        {"bsp"},
        {"render"},
        {"render", "in.vsp"},
        {"render", "-o", "out.png"},
        {"render", "in.vsp", "-o"},
        {"render", "in.vsp", "-o", "out.png", "--view", "bottom"},
        {"render", "in.vsp", "-o", "out.png", "--mode", "shiny"},
        {"render", "in.vsp", "-o", "out.png", "--scope", "lights"},
        {"render", "in.vsp", "-o", "out.png", "--size", "0x480"},
        {"render", "in.vsp", "-o", "out.png", "--size", "640"},
        {"render", "in.vsp", "-o", "out.png", "--size", "100000x100000"},
        {"render", "in.vsp", "-o", "out.png", "--size", "-5x4"},
        {"render", "in.vsp", "-o", "out.png", "--pos", "1,2"},
        {"render", "in.vsp", "-o", "out.png", "--pos", "1,2,3,4"},
        {"render", "in.vsp", "-o", "out.png", "--pos", "1,x,3"},
        {"render", "in.vsp", "-o", "out.png", "--angles", "0,nan,0"},
        {"render", "in.vsp", "-o", "out.png", "--zoom", "0"},
        {"render", "in.vsp", "-o", "out.png", "--zoom", "-2"},
        {"render", "in.vsp", "-o", "out.png", "--frobnicate", "1"},
        {"render", "in.vsp", "other.vsp", "-o", "out.png"},
        {"preview"},
        {"preview", "in.vsp"},
        {"preview", "in.vsp", "-o", "out.png", "--filter", "cubic"},
        {"preview", "in.vsp", "-o", "out.png", "--brightness", "256"},
        {"preview", "in.vsp", "-o", "out.png", "--angles", "1,2"},
        {"preview", "in.vsp", "-o", "out.png", "--frames", "10"},
        {"timedemo"},
        {"timedemo", "in.vsp", "--frames", "0"},
        {"timedemo", "in.vsp", "--frames", "12x"},
        {"timedemo", "in.vsp", "--threads", "9"},
        {"timedemo", "in.vsp", "-o", "out.png"},
        {"info", ""},
        {"textures", ""},
        {"import", "in.map", ""},
        {"export", "in.vsp", ""},
        {"render", "", "-o", "out.png"},
        {"render", "in.vsp", "-o", ""},
        {"timedemo", ""},
        {"info", "-"},
        {"export", "in.vsp", "-"},
        {"render", "in.vsp", "-o", "-"},
        {"preview", "in.vsp", "-o", "-"},
        {"render", "-", "-o", "out.png"},
        {"render", "in.vsp", "-o", "other.map"},  // a picture under a map's name
        {"preview", "in.vsp", "-o", "other.VSP"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const std::string& arg : args) joined += arg + " ";
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << joined << "\n" << result.err;
        EXPECT_FALSE(result.err.empty()) << joined;
        // The complaint belongs on standard error alone: a script that reads the listing from
        // standard output must not take it for data.
        EXPECT_TRUE(result.out.empty()) << joined;
    }
    // Nothing was written on the way.
    EXPECT_FALSE(Exists("out.png"));
    // Two of the rows name out.vsp as their output, an import and an export.
    EXPECT_FALSE(Exists("out.vsp"));
}

TEST_F(CliTest, TexturesListsAWadInDirectoryOrder) {
    Write("small.wad", MakeWad({{"brick1", 64, 32}, {"+0sky", 16, 16}, {"*water", 128, 64}}));
    const RunResult result = Run({"textures", "small.wad"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Sorting by name would give exactly the reverse, as '*' comes before '+' and '+' before
    // letters. The expected text therefore holds only for the order of the directory.
    EXPECT_EQ(result.out, "brick1 64 32\n+0sky 16 16\n*water 128 64\n");
}

TEST_F(CliTest, TexturesOfAnUnreadableWadFail) {
    const std::string good = MakeWad({{"brick1", 64, 32}, {"metal", 32, 32}});
    // A WAD begins with a four-byte tag, then the entry count at byte 4 and the directory's offset
    // at byte 8, both little-endian. The offset becomes 0x7FFFFFFF, about two gigabytes past this
    // small file.
    std::string farDirectory = good;
    farDirectory.replace(8, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    // The bytes FE FF FF FF read as a signed count give -2, which must not pass for an empty or a
    // huge directory.
    std::string negativeCount = good;
    negativeCount.replace(4, 4, std::string("\xFE\xFF\xFF\xFF", 4));
    // The last two files end before the header does: one holds nothing, the other 7 bytes of the
    // 12 that tag, count and offset take.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"far.wad", farDirectory},
        {"negative.wad", negativeCount},
        {"empty.wad", ""},
        {"header.wad", good.substr(0, 7)},
    };
    for (const auto& c : cases) {
        Write(c.name, c.bytes);
        const RunResult result = Run({"textures", c.name});
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_NE(result.err.find(c.name), std::string::npos) << c.name << ": " << result.err;
        // Without a usable directory there is nothing to list, not even a part.
        EXPECT_TRUE(result.out.empty()) << c.name;
    }
    const RunResult missing = Run({"textures", "absent.wad"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("absent.wad"), std::string::npos) << missing.err;
}

TEST_F(CliTest, TexturesOfADamagedWadListNoMoreThanIsThere) {
    const std::string good = MakeWad({{"brick1", 64, 32}, {"metal", 32, 32}});
    std::string hugeCount = good;
    // The count now claims 2147483647 entries where the directory holds two, so the listing has to
    // stop at the end of the file and not at the count.
    hugeCount.replace(4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    // The directory's 32-byte entries end the file, so dropping 10 bytes cuts into the second
    // entry and leaves the first one whole.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated.wad", good.substr(0, good.size() - 10)},
        {"huge.wad", hugeCount},
    };
    for (const auto& c : cases) {
        Write(c.name, c.bytes);
        const RunResult result = Run({"textures", c.name});
        // What can be read is listed, and the damage makes the command fail.
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_NE(result.err.find(c.name), std::string::npos) << c.name << ": " << result.err;
        const std::vector<std::string> lines = Lines(result.out);
        // Two entries were written, so a third line could only come from bytes that are not in the
        // directory.
        EXPECT_LE(lines.size(), 2u) << c.name;
        // Listing nothing is accepted for a damaged file, but a first line that is printed has to
        // be the undamaged first entry.
        if (!lines.empty()) {
            EXPECT_EQ(lines[0], "brick1 64 32") << c.name;
        }
    }
}

// Runs vasp in `directory` with standard output closed (`output` empty) or
// sent to `output`; standard error is captured and returned in `err`.
RunResult RunWithStandardOutput(const std::vector<std::string>& args, const std::string& directory,
                                const char* output) {
    // Entries() leaves this name out, so the capture does not disturb a listing of the folder.
    const std::string errPath = directory + "/.stderr";
    const pid_t child = ::fork();
    // The child sets an alarm that outlives execv, so a vasp that hangs is ended by SIGALRM after
    // 60 seconds and the test cannot wait for ever. The parent then sees a death by signal, on
    // Linux 128 + 14 = 142.
    if (child == 0) {
        ::alarm(60);
        // Opened before the change of directory, so that a relative `directory` still leads to the
        // right place.
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit leaves without running exit handlers or flushing the stream buffers copied from
        // the test process, which would otherwise be written twice. 127 is what shells return for
        // a program that could not be run.
        if (err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
        ::dup2(err, 2);
        ::close(err);
        ::close(1);
        // open returns the lowest free descriptor. That is 1, just closed, as long as standard
        // input still holds 0; with any other number the output would not be redirected, so the
        // child gives up.
        if (output && ::open(output, O_WRONLY) != 1) ::_exit(127);
        // The array starts with the program's own name, as argv[0]. execv takes pointers to
        // non-const characters but does not change them, which is why the const can be cast away.
        std::vector<char*> argv{const_cast<char*>(VASP_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(VASP_BINARY, argv.data());
        ::_exit(127);
    }
    RunResult result;
    int status = 0;
    // A normal end gives the program's own code, a death by signal gives 128 plus the signal, as
    // in a shell: an abort (signal 6) gives 134. If the fork or the wait fails, exitCode keeps its
    // initial value.
    if (child > 0 && ::waitpid(child, &status, 0) == child)
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the wait, when the child can write no more.
    result.err = testsupport::ReadWholeFile(errPath);
    return result;
}

TEST_F(CliTest, OutputThatCannotBeWrittenFailsWithItsReason) {
    // A plane with collinear points prints its report on standard output
    // while the map is read, and the map's WAD stays open after it.
    std::string map = kCubeMap;
    map.replace(map.find("( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 )"), 29, "( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 )");
    Write("axis.map", map);
    ASSERT_EQ(::mkdir(Path("gfx").c_str(), 0755), 0);
    Write("gfx/base.wad", MakeWad({{"base", 16, 16}}));
    const struct {
        std::vector<std::string> args;
        const char* output;
        const char* reason;
    } cases[] = {
        {{"info", "axis.map"}, nullptr, "Bad file descriptor"},
        {{"info", "axis.map"}, "/dev/full", "No space left on device"},
        {{"import", "axis.map", "axis.vsp"}, nullptr, "Bad file descriptor"},
        {{"textures", "gfx/base.wad"}, nullptr, "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.output ? c.output : " (closed)"));
        const RunResult result = RunWithStandardOutput(c.args, folder_.path(), c.output);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(std::string("vasp: cannot write the output: ") + c.reason), std::string::npos)
            << result.err;
    }
    // With standard output closed, nothing meant for it reaches the file written.
    // (The brush of the collinear plane is left out, so the export exits 1.)
    const RunResult open = Run({"export", "axis.map", "open.map"});
    ASSERT_EQ(open.exitCode, 1) << open.err;
    ASSERT_EQ(open.err, "vasp export: axis.map: Error encountered on line  12\n");
    RunWithStandardOutput({"export", "axis.map", "closed.map"}, folder_.path(), nullptr);
    EXPECT_EQ(testsupport::ReadWholeFile(Path("closed.map")), testsupport::ReadWholeFile(Path("open.map")));
}

TEST_F(CliTest, BrushDiagnosticsNameTheMap) {
    // A brush of two planes bounds nothing.
    Write("open.map",
          "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) base 0 0 0 1 1\n"
          "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) base 0 0 0 1 1\n}\n}\n");
    // The rest of the map is read and told of; the brush left out makes the
    // command exit 1.
    const RunResult result = Run({"info", "open.map"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err, "vasp info: open.map: Error encountered on line  6\n");
    EXPECT_NE(result.out.find("NumObjects : 0"), std::string::npos) << result.out;
}

TEST_F(CliTest, TexturesNameTheEntriesThatCannotBeRead) {
    // An entry starts with its data offset, which becomes 0x10000000 below. The length 4 has to be
    // given with those bytes: they begin with a zero, and a plain C string would end there and
    // leave the replacement empty.
    std::string wad = MakeWad({{"brick1", 64, 32}, {"metal", 32, 32}});
    // The second directory entry (the last 32 bytes) points far past the end.
    wad.replace(wad.size() - 32, 4, std::string("\x00\x00\x00\x10", 4));
    Write("far.wad", wad);
    const RunResult result = Run({"textures", "far.wad"});
    EXPECT_EQ(result.exitCode, 1);
    // The damaged entry keeps its line, with size 0 0, because its name can still be read from the
    // directory.
    EXPECT_EQ(result.out, "brick1 64 32\nmetal 0 0\n");
    EXPECT_NE(result.err.find("far.wad: texture metal:"), std::string::npos) << result.err;
}

TEST_F(CliTest, InfoOfAMissingOrDamagedFileFails) {
    Write("junk.vsp", "not a map at all");
    for (const char* name : {"absent.vsp", "absent.map", "junk.vsp"}) {
        const RunResult result = Run({"info", name});
        EXPECT_EQ(result.exitCode, 1) << name;
        EXPECT_FALSE(result.err.empty()) << name;
        EXPECT_EQ(result.out.find("NumObjects"), std::string::npos) << name;
    }
}

// Every failure is one line on stderr, "vasp COMMAND: ...": the editor's
// message for it, and what the system said when there is that to say. No
// message is said twice.
TEST_F(CliTest, EachFailureIsOneLine) {
    Write("cube.map", kCubeMap);
    Write("junk.vsp", "not a map at all");
    Write("broken.map", "{\n\"classname\" \"worldspawn\"\n}\n}\n");
    ASSERT_EQ(::mkdir(Path("folder.map").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Path("pipe.vsp").c_str(), 0644), 0);
    Write("read-only.map", "kept");
    ASSERT_EQ(::chmod(Path("read-only.map").c_str(), 0444), 0);
    const std::string longName(4100, 'm');
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        std::string line;
    } cases[] = {
        {{"info", "absent.vsp"}, {}, "vasp info: absent.vsp: Couldn't open map file: No such file or directory"},
        {{"info", "absent.map"}, {}, "vasp info: absent.map: Unable to open Quake Map file: No such file or directory"},
        {{"info", "folder.map"}, {}, "vasp info: folder.map: Unable to open Quake Map file: Is a directory"},
        {{"info", "pipe.vsp"}, {}, "vasp info: pipe.vsp: Couldn't open map file: not a plain file"},
        {{"info", "junk.vsp"}, {}, "vasp info: junk.vsp: Map file is damaged or incomplete"},
        {{"info", longName + ".map"},
         {},
         "vasp info: " + longName + ".map: a map path must be 1 to 4095 characters long"},
        {{"bsp", "broken.map"},
         {},
         "vasp bsp: broken.map: Error in Quake Map file on line 4: \"}\" without an open entity"},
        {{"import", "broken.map", "out.vsp"},
         {},
         "vasp import: broken.map: Error in Quake Map file on line 4: \"}\" without an open entity"},
        {{"import", "cube.map", "no-such-directory/out.vsp"},
         {},
         "vasp import: no-such-directory/out.vsp: Couldn't save map: No such file or directory"},
        {{"export", "junk.vsp", "out.map"}, {}, "vasp export: junk.vsp: Map file is damaged or incomplete"},
        {{"export", "cube.map", "no-such-directory/out.map"},
         {},
         "vasp export: no-such-directory/out.map: Couldn't save map: No such file or directory"},
        {{"export", "cube.map", "read-only.map"},
         {},
         "vasp export: read-only.map: Couldn't save map: Permission denied"},
        {{"render", "absent.vsp", "-o", "out.png"},
         {},
         "vasp render: absent.vsp: Couldn't open map file: No such file or directory"},
        {{"preview", "cube.map", "-o", "out.png"},
         {"VASP_BOARD_FAIL=open"},
         "vasp preview: the 3D board did not open: Unable to init 640x480"},
        {{"timedemo", "cube.map", "--frames", "2"},
         {"VASP_BOARD_FAIL=boards"},
         "vasp timedemo: the 3D board did not open: Unable to init your 3DFX"},
    };
    for (const auto& c : cases) {
        const RunResult result = Run(c.args, c.environment);
        EXPECT_EQ(result.exitCode, 1) << c.line;
        EXPECT_EQ(result.err, c.line + "\n");
    }
    EXPECT_EQ(testsupport::ReadWholeFile(Path("read-only.map")), "kept");
}

TEST_F(CliTest, ImportThenInfoAndExportRoundTrip) {
    Write("cube.map", kCubeMap);
    const RunResult info = Run({"info", "cube.map"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const std::vector<std::string> lines = Lines(info.out);
    // The lines are indexed below, so a shorter report has to end the test here.
    ASSERT_EQ(lines.size(), 5u) << info.out;
    EXPECT_EQ(lines[0], "NumObjects : 1");
    EXPECT_EQ(lines[1], "NumVertices: 8");
    EXPECT_EQ(lines[2], "NumFaces   : 6");
    EXPECT_EQ(lines[3], "Map Name   : cube.map");
    // The number is left open here; what matters is that it is the same after the import, which
    // the last comparison of the second report checks.
    EXPECT_EQ(lines[4].rfind("NumEntities: ", 0), 0u) << lines[4];

    const RunResult imported = Run({"import", "cube.map", "cube.vsp"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    ASSERT_TRUE(Exists("cube.vsp"));
    const RunResult reread = Run({"info", "cube.vsp"});
    ASSERT_EQ(reread.exitCode, 0) << reread.err;
    const std::vector<std::string> rereadLines = Lines(reread.out);
    ASSERT_EQ(rereadLines.size(), 5u);
    EXPECT_EQ(rereadLines[0], lines[0]);
    EXPECT_EQ(rereadLines[1], lines[1]);
    EXPECT_EQ(rereadLines[2], lines[2]);
    // The name line is the only one that may differ, as it follows the file being read.
    EXPECT_EQ(rereadLines[3], "Map Name   : cube.vsp");
    EXPECT_EQ(rereadLines[4], lines[4]);

    const RunResult exported = Run({"export", "cube.vsp", "again.map"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string text = testsupport::ReadWholeFile(Path("again.map"));
    EXPECT_NE(text.find("worldspawn"), std::string::npos);
    EXPECT_NE(text.find("info_player_start"), std::string::npos);
    // Reading the exported text back shows that it is a map the importer accepts, not only that it
    // contains the right words.
    const RunResult again = Run({"info", "again.map"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Lines(again.out)[0], "NumObjects : 1");
}

// What the export changed to write a readable .MAP goes to stderr; the
// export still succeeds.
TEST_F(CliTest, ExportSaysWhatItChanged) {
    // A lone CR is part of a value when read, but would end the line when written.
    Write("cr.map", std::string(kCubeMap) + "{\n\"classname\" \"info_null\"\n\"message\" \"a\rb\"\n}\n");
    const RunResult exported = Run({"export", "cr.map", "out.map"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // One line, the message's own lines joined.
    EXPECT_EQ(exported.err,
              "vasp export: out.map: The map was exported with these changes: 1 character in keys, values or the WAD "
              "name replaced (\" by ', control characters in keys by _, other control characters by blanks).\n");
    EXPECT_NE(testsupport::ReadWholeFile(Path("out.map")).find("\"message\" \"a b\"\n"), std::string::npos);
}

// --format turns every face into one form; a wrong value is a usage error
// that writes nothing.
TEST_F(CliTest, ExportFormatWritesEveryFaceInTheFormAskedFor) {
    Write("axes.map", testsupport::ReadWholeFile(std::string(VASP_TEST_DIR) + "/quake/fixtures/valve220.map"));
    const RunResult own = Run({"export", "axes.map", "own.map"});
    ASSERT_EQ(own.exitCode, 0) << own.err;
    EXPECT_EQ(own.err, "");
    EXPECT_NE(testsupport::ReadWholeFile(Path("own.map")).find("\"mapversion\" \"220\""), std::string::npos);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "--format", "standard", "axes.map", "standard.map"},
          std::vector<std::string>{"export", "axes.map", "standard.map", "--format=standard"}}) {
        const RunResult standard = Run(args);
        ASSERT_EQ(standard.exitCode, 0) << standard.err;
        EXPECT_NE(standard.err.find("2 faces with texture axes lost a shear or a free rotation"), std::string::npos)
            << standard.err;
        EXPECT_EQ(testsupport::ReadWholeFile(Path("standard.map")).find('['), std::string::npos);
    }

    Write("cube.map", kCubeMap);
    const RunResult valve = Run({"export", "cube.map", "valve.map", "--format", "valve"});
    ASSERT_EQ(valve.exitCode, 0) << valve.err;
    EXPECT_NE(testsupport::ReadWholeFile(Path("valve.map")).find("] [ "), std::string::npos);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "cube.map", "bad.map", "--format", "220"},
          std::vector<std::string>{"export", "cube.map", "bad.map", "--format"},
          std::vector<std::string>{"export", "cube.map", "bad.map", "--form", "valve"},
          std::vector<std::string>{"export", "cube.map", "--format", "valve"},
          std::vector<std::string>{"export", "cube.map", "bad.map", "more.map"}}) {
        const RunResult refused = Run(args);
        EXPECT_EQ(refused.exitCode, 2) << args.back();
        EXPECT_NE(refused.err.find("usage: vasp export IN OUT.map [--format standard|valve]"), std::string::npos)
            << refused.err;
        EXPECT_NE(access(Path("bad.map").c_str(), F_OK), 0);
    }
}

TEST_F(CliTest, ImportAndExportFailuresExitNonZero) {
    Write("cube.map", kCubeMap);
    Write("broken.map", "{\n\"classname\" \"worldspawn\"\n}\n}\n");
    const struct {
        std::vector<std::string> args;
        const char* output;
    } cases[] = {
        {{"import", "absent.map", "out.vsp"}, "out.vsp"},
        {{"import", "broken.map", "out.vsp"}, "out.vsp"},
        {{"import", "cube.map", "no-such-directory/out.vsp"}, "no-such-directory/out.vsp"},
        {{"export", "absent.vsp", "out.map"}, "out.map"},
        {{"export", "cube.map", "no-such-directory/out.map"}, "no-such-directory/out.map"},
    };
    for (const auto& c : cases) {
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.args[1] << " " << c.args[2] << "\n" << result.err;
        EXPECT_FALSE(result.err.empty()) << c.args[1];
        EXPECT_FALSE(Exists(c.output)) << c.output;
    }
    // A file that cannot be written says why.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"import", "cube.map", "no-such-directory/out.vsp"},
                                               {"export", "cube.map", "no-such-directory/out.map"},
                                               {"render", "cube.map", "-o", "no-such-directory/out.png"}}) {
        const RunResult result = Run(args);
        EXPECT_NE(result.err.find(args.back()), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(": No such file or directory\n"), std::string::npos) << result.err;
    }
}

// A binary file is not a Quake map: nothing is written, and a map already
// at the output stays as it was.
TEST_F(CliTest, ABinaryFileReplacesNothing) {
    Write("zeros.map", std::string(1 << 16, '\0'));
    Write("keep.vsp", "the map that was there");
    const RunResult result = Run({"import", "zeros.map", "keep.vsp"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "vasp import: zeros.map: Error in Quake Map file on line 1: not a Quake map: the text holds NUL bytes\n");
    EXPECT_EQ(testsupport::ReadWholeFile(Path("keep.vsp")), "the map that was there");
}

// What a reader or the export leaves out is said on stderr, the rest is
// written, and the command exits 1.
TEST_F(CliTest, WhatIsLeftOutMakesTheCommandExitOne) {
    // A brush outside any entity, after the world.
    Write("outside.map", std::string(kCubeMap) + "{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) base 0 0 0 1 1\n}\n");
    const RunResult imported = Run({"import", "outside.map", "outside.vsp"});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_EQ(imported.err, "vasp import: outside.map: Brush on line 23 left out: it stands outside any entity\n");
    ASSERT_TRUE(Exists("outside.vsp"));
    const RunResult info = Run({"info", "outside.vsp"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("NumObjects : 1"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("NumEntities: 2"), std::string::npos) << info.out;

    // A key with a blank: kept in the .vsp file, left out of the export.
    Write("blank.map", std::string(kCubeMap) + "{\n\"classname\" \"info_null\"\n\"my key\" \"1\"\n}\n");
    ASSERT_EQ(Run({"import", "blank.map", "blank.vsp"}).exitCode, 0);
    const RunResult exported = Run({"export", "blank.vsp", "blank-out.map"});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_NE(exported.err.find("1 pair left out: a key of a Quake map cannot hold a blank (entity 1: \"my key\")"),
              std::string::npos)
        << exported.err;
    EXPECT_NE(testsupport::ReadWholeFile(Path("blank-out.map")).find("\"classname\" \"info_null\""), std::string::npos);
}

// Every command takes the same paths: a map written under a long path is
// read under it again.
TEST_F(CliTest, OnePathLimitForEveryCommand) {
    Write("cube.map", kCubeMap);
    std::string folder = folder_.path();
    while (folder.size() < 600) {
        folder += "/" + std::string(100, 'd');
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    const std::string vsp = folder + "/" + std::string(100, 'v') + ".vsp";
    const std::string map = folder + "/" + std::string(100, 'm') + ".map";
    ASSERT_EQ(Run({"import", "cube.map", vsp}).exitCode, 0);
    const RunResult info = Run({"info", vsp});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("NumObjects : 1"), std::string::npos);
    ASSERT_EQ(Run({"export", vsp, map}).exitCode, 0);
    EXPECT_EQ(Run({"info", map}).exitCode, 0);
    EXPECT_EQ(Run({"edit", map, vsp, "-e", "select all; move 16 0 0"}).exitCode, 0);
}

TEST_F(CliTest, RenderWritesTheFrameOfAMapWindowOfThatSize) {
    Write("cube.map", kCubeMap);
    const RunResult defaults = Run({"render", "cube.map", "-o", "default.png"});
    ASSERT_EQ(defaults.exitCode, 0) << defaults.err;
    const Picture picture = ReadPicture(Path("default.png"));
    EXPECT_EQ(picture.width, 640u);
    EXPECT_EQ(picture.height, 480u);
    // One palette index for each pixel, so the count follows from the size.
    ASSERT_EQ(picture.indices.size(), 640u * 480u);
    ASSERT_EQ(picture.palette.size(), 768u);
    // From the player start the cube is in sight.
    EXPECT_GT(picture.lit(), 0u);

    // A client 321 pixels wide shows a frame 320 wide, as a map window does.
    const RunResult odd = Run({"render", "cube.map", "-o", "odd.png", "--view", "top", "--size", "321x200"});
    ASSERT_EQ(odd.exitCode, 0) << odd.err;
    const Picture top = ReadPicture(Path("odd.png"));
    // The width of 320 here, and the empty frame that RenderFailuresExitNonZero gets from a width
    // of 3, both fit a width cut down to a multiple of 4.
    EXPECT_EQ(top.width, 320u);
    EXPECT_EQ(top.height, 200u);
    EXPECT_GT(top.lit(), 0u);
}

TEST_F(CliTest, RenderAppliesItsOptions) {
    Write("cube.map", kCubeMap);
    auto render = [&](const std::vector<std::string>& options) {
        std::vector<std::string> args = {"render", "cube.map", "-o", "out.png", "--size", "96x64"};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadPicture(Path("out.png"));
    };
    const Picture wireframe = render({});
    const Picture solid = render({"--mode", "solid"});
    const Picture textured = render({"--mode", "textured"});
    // Perspective modes with a depth buffer use the texture palette plus Gamma.
    EXPECT_NE(wireframe.palette, solid.palette);
    EXPECT_EQ(solid.palette, textured.palette);
    EXPECT_GT(solid.lit(), wireframe.lit());
    EXPECT_EQ(render({"--mode", "wireframe", "--scope", "faces"}).palette, wireframe.palette);
    // From the start one face of the cube is in sight. Solid fills it with
    // one colour; Textured covers the same pixels with the texels of its
    // texture (the default texture, as the map's WAD is not there), so more
    // than one colour, changing from pixel to pixel within a row.
    ASSERT_EQ(textured.indices.size(), solid.indices.size());
    std::set<uint8_t> solidColours, texturedColours;
    size_t differentCoverage = 0, solidSteps = 0, texturedSteps = 0;
    for (size_t i = 0; i < solid.indices.size(); ++i) {
        differentCoverage += (solid.indices[i] != 0) != (textured.indices[i] != 0);
        if (solid.indices[i] != 0) solidColours.insert(solid.indices[i]);
        if (textured.indices[i] != 0) texturedColours.insert(textured.indices[i]);
        if (i % solid.width == 0 || solid.indices[i] == 0 || solid.indices[i - 1] == 0) continue;
        solidSteps += solid.indices[i] != solid.indices[i - 1];
        texturedSteps += textured.indices[i] != textured.indices[i - 1];
    }
    EXPECT_GT(solid.lit(), 500u);
    EXPECT_EQ(differentCoverage, 0u);
    EXPECT_EQ(solidColours.size(), 1u);
    EXPECT_GE(texturedColours.size(), 2u);
    EXPECT_EQ(solidSteps, 0u);
    EXPECT_GT(texturedSteps, 20u);

    // Looking away from the cube, or standing far from it, shows nothing.
    EXPECT_EQ(render({"--angles", "0,180,0"}).lit(), 0u);
    EXPECT_EQ(render({"--pos", "100000,100000,100000"}).lit(), 0u);
    // Zooming a 2D view changes the picture.
    EXPECT_NE(render({"--view", "top", "--zoom", "4"}).indices, render({"--view", "top"}).indices);
}

TEST_F(CliTest, RenderFailuresExitNonZero) {
    Write("cube.map", kCubeMap);
    const RunResult missing = Run({"render", "absent.vsp", "-o", "out.png"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "vasp render: absent.vsp: Couldn't open map file: No such file or directory\n");
    const RunResult unwritable = Run({"render", "cube.map", "-o", "no-such-directory/out.png"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("no-such-directory/out.png"), std::string::npos) << unwritable.err;
    EXPECT_FALSE(Exists("out.png"));
    // A window narrower than 4 pixels has an empty frame: nothing to write.
    const RunResult narrow = Run({"render", "cube.map", "-o", "out.png", "--size", "3x300"});
    EXPECT_EQ(narrow.exitCode, 1);
    EXPECT_NE(narrow.err.find("3x300"), std::string::npos) << narrow.err;
    EXPECT_FALSE(Exists("out.png"));
}

TEST_F(CliTest, BspOfOneCubeIsAChainOfSixNodes) {
    Write("cube.map", kCubeMap);
    const RunResult result = Run({"bsp", "cube.map"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    // A cube is convex: whichever face splits first, all the others lie on the same side of it.
    // Each node therefore takes one of the 6 faces and has a single child node, which gives a
    // depth of 6. A binary tree has one leaf more than it has nodes, hence 7.
    EXPECT_EQ(lines[0], "Nodes : 6");
    EXPECT_EQ(lines[1], "Leaves: 7");
    EXPECT_EQ(lines[2], "Depth : 6");

    const RunResult missing = Run({"bsp", "absent.map"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.empty());
}

// A mapper who names the input again as the output would lose the input: a
// .map overwritten by the binary map, a map file overwritten by a picture.
TEST_F(CliTest, AnOutputNamingTheInputIsRefused) {
    Write("cube.map", kCubeMap);
    ASSERT_EQ(Run({"import", "cube.map", "cube.vsp"}).exitCode, 0);
    ASSERT_EQ(::symlink("cube.map", Path("link.map").c_str()), 0);
    const std::string map = testsupport::ReadWholeFile(Path("cube.map"));
    const std::string vsp = testsupport::ReadWholeFile(Path("cube.vsp"));
    const std::vector<std::vector<std::string>> cases = {
        {"import", "cube.map", "cube.map"},       {"import", "cube.map", "./cube.map"},
        {"import", "link.map", "cube.map"},       {"export", "cube.map", "cube.map"},
        {"export", "cube.vsp", "cube.vsp"},       {"export", "cube.map", "link.map"},
        {"render", "cube.vsp", "-o", "cube.vsp"}, {"render", "cube.map", "-o", "link.map"},
    };
    for (const auto& args : cases) {
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << args[0] << " " << args[1] << " " << args.back() << "\n" << result.err;
        EXPECT_NE(result.err.find("input"), std::string::npos) << result.err;
        EXPECT_TRUE(testsupport::ReadWholeFile(Path("cube.map")) == map) << args[0] << " " << args.back();
        EXPECT_TRUE(testsupport::ReadWholeFile(Path("cube.vsp")) == vsp) << args[0] << " " << args.back();
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"cube.map", "cube.vsp", "link.map"}));
}

// A pipe given as a map is never opened: reading it would wait for a writer
// (or, for a device, read without end). A pipe given as an output is neither
// written into nor replaced by a plain file.
TEST_F(CliTest, PipesAsInputOrOutputFailWithAMessage) {
    Write("cube.map", kCubeMap);
    ASSERT_EQ(Run({"import", "cube.map", "cube.vsp"}).exitCode, 0);
    // One pipe for each file ending, so that the commands accept the names and fail on what the
    // file is, with exit 1 and not 2.
    for (const char* pipe : {"pipe.map", "pipe.vsp", "pipe.png"}) ASSERT_EQ(::mkfifo(Path(pipe).c_str(), 0644), 0);
    const std::vector<std::vector<std::string>> cases = {
        {"info", "pipe.map"},
        {"info", "pipe.vsp"},
        {"bsp", "pipe.map"},
        {"import", "pipe.map", "out.vsp"},
        {"export", "pipe.map", "out.map"},
        {"render", "pipe.map", "-o", "out.png"},
        {"import", "cube.map", "pipe.vsp"},
        {"export", "cube.vsp", "pipe.map"},
        {"render", "cube.vsp", "-o", "pipe.png"},
    };
    for (const auto& args : cases) {
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 1) << args[0] << " " << args[1] << " " << args.back() << "\n" << result.err;
        // The common start "pipe." matches whichever of the three pipes the command was given, as
        // input or as output.
        EXPECT_NE(result.err.find("pipe."), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
    // A program that writes a new file and renames it over the old one would succeed on a pipe and
    // turn it into a plain file; the type of the entry shows that this did not happen.
    for (const char* pipe : {"pipe.map", "pipe.vsp", "pipe.png"}) EXPECT_TRUE(IsFifo(pipe)) << pipe;
    // No out.* file may appear, although three of the commands named one.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"cube.map", "cube.vsp", "pipe.map", "pipe.png", "pipe.vsp"}));
}

// Under a file-size limit the writes fail part way: the command says so and
// exits 1 (it is not killed), the old output is kept and nothing is left
// beside it.
TEST_F(CliTest, WritesCutShortByAFileSizeLimitKeepTheOldOutput) {
    std::string map = "{\n\"classname\" \"worldspawn\"\n";
    for (int i = 0; i < 60; ++i) {
        const int x = 64 * i;
        char brush[512];
        std::snprintf(brush, sizeof(brush),
                      "{\n( %d 0 0 ) ( %d 1 0 ) ( %d 0 1 ) a 0 0 0 1 1\n( %d 0 0 ) ( %d 0 1 ) ( %d 1 0 ) a 0 0 0 1 1\n"
                      "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) a 0 0 0 1 1\n( 0 32 0 ) ( 1 32 0 ) ( 0 32 1 ) a 0 0 0 1 1\n"
                      "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) a 0 0 0 1 1\n( 0 0 32 ) ( 0 1 32 ) ( 1 0 32 ) a 0 0 0 1 1\n}\n",
                      x, x, x, x + 32, x + 32, x + 32);
        map += brush;
    }
    map += "}\n{\n\"classname\" \"info_player_start\"\n\"origin\" \"960 -200 16\"\n\"angle\" \"0\"\n}\n";
    Write("row.map", map);
    ASSERT_EQ(Run({"import", "row.map", "row.vsp"}).exitCode, 0);
    ASSERT_GT(testsupport::ReadWholeFile(Path("row.vsp")).size(), 20000u);
    for (const char* old : {"old.vsp", "old.map", "old.png"}) Write(old, "old contents");
    const std::vector<std::vector<std::string>> cases = {
        {"import", "row.map", "old.vsp"},
        {"export", "row.vsp", "old.map"},
        {"render", "row.map", "-o", "old.png", "--size", "800x600", "--mode", "textured"},
    };
    for (const auto& args : cases) {
        const RunResult result = Run(args, {}, 4096);
        EXPECT_EQ(result.exitCode, 1) << args[0] << "\n" << result.err;
        EXPECT_NE(result.err.find("old."), std::string::npos) << result.err;
    }
    for (const char* old : {"old.vsp", "old.map", "old.png"})
        EXPECT_TRUE(testsupport::ReadWholeFile(Path(old)) == "old contents") << old;
    EXPECT_EQ(Entries(), (std::vector<std::string>{"old.map", "old.png", "old.vsp", "row.map", "row.vsp"}));
}

// Listings and map information that cannot be written (a full disk, here a
// file-size limit on the captured output) are a failure, not a success.
TEST_F(CliTest, OutputThatCannotBeWrittenFails) {
    Write("small.wad", MakeWad({{"brick1", 64, 32}, {"+0sky", 16, 16}, {"*water", 128, 64}}));
    Write("cube.map", kCubeMap);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"textures", "small.wad"}, {"info", "cube.map"}, {"bsp", "cube.map"}, {"--help"}}) {
        // 12 bytes are fewer than any of these outputs needs: the first texture line alone,
        // "brick1 64 32" with its line break, has 13.
        const RunResult result = Run(args, {}, 12);
        EXPECT_EQ(result.exitCode, 1) << args[0];
        EXPECT_FALSE(result.err.empty()) << args[0];  // as much of the message as the limit lets through
    }
}

namespace {

// The preview writes an RGB picture without a palette, so it needs another decoder than the
// pictures of render. `width` and `height` are set from the file.
std::vector<uint32_t> ReadRgbPicture(const std::string& path, uint32_t& width, uint32_t& height) {
    const std::string bytes = testsupport::ReadWholeFile(path);
    return pngtest::DecodeRgb(std::vector<uint8_t>(bytes.begin(), bytes.end()), width, height);
}

// Counts the pure white pixels of a rectangle whose right and lower edges are not included. The
// row length is fixed at 640, so it works only on frames of that width, and the rectangle has to
// lie inside the frame.
size_t CountWhite(const std::vector<uint32_t>& pixels, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    size_t count = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) count += pixels[y * 640 + x] == 0xFFFFFF;
    return count;
}

}  // namespace

TEST_F(CliTest, PreviewWritesOneFrameWithItsOverlay) {
    Write("cube.map", kCubeMap);
    // The runtime files, from the current directory (the default texture
    // stands in for the map's missing WAD).
    for (const char* name : {"newfont.dat", "default.t3d", "default.p3d"})
        Write(name, testsupport::ReadWholeFile(std::string(VASP_ASSET_DIR) + "/" + name));
    // The start angle turns the camera away from the cube; along +y it is in sight.
    const RunResult result = Run({"preview", "cube.map", "-o", "out.png", "--angles", "0,0,0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> frame = ReadRgbPicture(Path("out.png"), width, height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    // The checks below index the pixels directly, so a frame of another size has to stop the test.
    ASSERT_EQ(frame.size(), 640u * 480u);
    // Row 240, column 320 is the middle of the 640x480 frame.
    EXPECT_NE(frame[240 * 640 + 320], 0u) << "the cube ahead";
    EXPECT_GT(CountWhite(frame, 0, 32, 120, 58), 20u) << "the statistics";
    // Without --face-edit the middle has to be free of white; this is the control for the marker
    // looked for below.
    EXPECT_EQ(CountWhite(frame, 300, 230, 340, 250), 0u) << "no centre marker";

    // Renders into a second file with further options. The size is not returned, as the frame is
    // compared with the first one pixel by pixel.
    auto render = [&](const std::vector<std::string>& options) {
        std::vector<std::string> args = {"preview", "cube.map", "-o", "more.png", "--angles", "0,0,0"};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        uint32_t w = 0, h = 0;
        return ReadRgbPicture(Path("more.png"), w, h);
    };
    const std::vector<uint32_t> edited = render({"--face-edit"});
    EXPECT_GT(CountWhite(edited, 310, 230, 330, 250), 0u) << "the centre marker";
    EXPECT_GT(CountWhite(edited, 0, 80, 120, 154), 20u) << "the face's values";
    const std::vector<uint32_t> dark = render({"--brightness", "0"});
    // The same pixel was not black in the first frame, so the darkness comes from the option.
    EXPECT_EQ(dark[240 * 640 + 320], 0u);
    // The frame without the option has to differ, which also shows that point sampling is not the
    // default.
    EXPECT_NE(render({"--filter", "point"}), frame);
    EXPECT_NE(render({"--pos", "32,-200,32"}), frame);
}

TEST_F(CliTest, PreviewFailuresExitNonZero) {
    Write("cube.map", kCubeMap);
    // A copy of vasp in a folder of its own finds no font anywhere (the build
    // tree's lies beside the original).
    ASSERT_EQ(::mkdir(Path("bin").c_str(), 0755), 0);
    Write("bin/vasp", testsupport::ReadWholeFile(VASP_BINARY));
    ASSERT_EQ(::chmod(Path("bin/vasp").c_str(), 0755), 0);
    const RunResult noFont = RunProgram(Path("bin/vasp"), {"preview", "cube.map", "-o", "out.png"}, folder_.path());
    EXPECT_EQ(noFont.exitCode, 1);
    // (The copy finds no entity definitions either, and says so first.)
    EXPECT_EQ(noFont.err, "vasp preview: " + Path("quake.fgd") +
                              ": cannot be opened: No such file or directory\n"
                              "vasp preview: newfont.dat: Couldn't open font file: No such file or directory\n");
    Write("newfont.dat", testsupport::ReadWholeFile(VASP_ASSET_DIR "/newfont.dat"));
    const RunResult noBoard = Run({"preview", "cube.map", "-o", "out.png"}, {"VASP_BOARD_FAIL=open"});
    EXPECT_EQ(noBoard.exitCode, 1);
    EXPECT_EQ(noBoard.err, "vasp preview: the 3D board did not open: Unable to init 640x480\n");
    const RunResult missing = Run({"preview", "absent.vsp", "-o", "out.png"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(Exists("out.png"));
}

TEST_F(CliTest, TimedemoPrintsFramesTimeRateAndFacesDrawn) {
    Write("cube.map", kCubeMap);
    const RunResult result = Run({"timedemo", "cube.map", "--frames", "40", "--threads", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_EQ(lines[0], "frames            : 40");
    // Time and rate differ from run to run, so only their labels are checked.
    EXPECT_EQ(lines[1].rfind("seconds           : ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("frames per second : ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("mean faces drawn  : ", 0), 0u);
    // The label "mean faces drawn  : " is 20 characters long, so the number starts at index 20.
    // atof gives 0 for text that is no number, which fails the check as well.
    EXPECT_GT(std::atof(lines[3].c_str() + 20), 0.0) << "the turn passes the cube";
    EXPECT_EQ(lines[4], "threads           : 2");
}
