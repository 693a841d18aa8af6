// `vasp compile`, and `vasp render` and `vasp preview` with `--pointfile`,
// run as separate processes with stand-in tools the tests write: a line per
// step on stderr, the tools' output on stdout, the exit status, the leak, a
// damaged profile file, and an interrupt that leaves no tool behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "CliTestSupport.h"
#include "ToolScripts.h"

using namespace clitest;

namespace {

class CliCompileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write("cube.map", kCubeMap);
        Tool("qbsp",
             "echo \"qbsp in $(pwd)\"\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\nprintf BSP > \"$2\"\n");
        Tool("vis", "echo vis output >&2\n");
        Tool("light", "echo light output\n");
        Tool("fail", "echo about to fail\nexit 3\n");
        Tool("leak", "printf '0 32 32\\n64 32 32\\n64 64 32\\n' > \"${1%.map}.pts\"\n");
        Tool("hang", "echo $$ > \"$1\"\nexec sleep 1000\n");
        WriteProfiles(
            "[profile full]\nstep qbsp: ${qbsp} ${map} ${bsp}\nstep vis: ${vis} ${bsp}\nstep light: ${light} ${bsp}\n"
            "run game: ${light}\n"
            "[profile fast]\nstep qbsp: ${qbsp} ${map} ${bsp}\nstep light: ${light} ${bsp}\n"
            "[profile failing]\nstep qbsp: ${qbsp} ${map} ${bsp}\nstep fail: ${fail}\nstep light: ${light}\n"
            "[profile missing]\nstep qbsp: vasp-no-such-compiler ${map}\n"
            "[profile leaking]\nstep leak: ${leak} ${map}\nstep light: ${light}\n"
            "[profile hanging]\nstep hang: ${hang} " +
            Path("pid") + "\nstep light: ${light}\n");
    }

    RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) {
        return RunVasp(args, folder_.path(), environment);
    }
    std::string Path(const std::string& name) const { return folder_.File(name); }
    void Write(const std::string& name, const std::string& bytes) const {
        testsupport::WriteWholeFile(Path(name), bytes);
    }
    void Tool(const std::string& name, const std::string& body) const {
        testsupport::WriteToolScript(Path("tool-" + name), body);
    }
    // compile.cfg in the folder vasp runs in, with settings for the tools.
    void WriteProfiles(const std::string& profiles) const {
        std::string text;
        for (const char* tool : {"qbsp", "vis", "light", "fail", "leak", "hang"})
            text += std::string(tool) + " = " + Path(std::string("tool-") + tool) + "\n";
        Write("compile.cfg", text + profiles);
    }

    testsupport::TemporaryFolder folder_{"cli-compile"};
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// A line with the elapsed time "(N.NN s)" taken out, for comparing.
std::string WithoutTime(std::string line) {
    const size_t open = line.rfind(" (");
    const size_t close = line.find(" s)", open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos) line.erase(open, close + 3 - open);
    return line;
}

TEST_F(CliCompileTest, EveryStepRunsInTheWorkFolderWithALineAtItsStartAndEnd) {
    const std::string work = Path("work");
    const RunResult result = Run({"compile", "cube.map", "--work", "work"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string map = work + "/cube.map", bsp = work + "/cube.bsp";
    std::vector<std::string> lines;
    for (const std::string& line : Lines(result.err)) lines.push_back(WithoutTime(line));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "vasp compile: profile full, work folder " + work,
                         "vasp compile: step 1/3 qbsp: " + Path("tool-qbsp") + " " + map + " " + bsp,
                         "vasp compile: step 1/3 qbsp: exit status 0",
                         "vasp compile: step 2/3 vis: " + Path("tool-vis") + " " + bsp,
                         "vasp compile: step 2/3 vis: exit status 0",
                         "vasp compile: step 3/3 light: " + Path("tool-light") + " " + bsp,
                         "vasp compile: step 3/3 light: exit status 0",
                     }))
        << result.err;
    // The tools' output, both of their streams, on stdout; the Run line never runs.
    EXPECT_EQ(result.out, "qbsp in " + work + "\n[" + map + "]\n[" + bsp + "]\nvis output\nlight output\n");
    EXPECT_EQ(testsupport::ReadWholeFile(bsp), "BSP");
    // The map as `vasp export` writes it.
    ASSERT_EQ(Run({"export", "cube.map", "exported.map"}).exitCode, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(map), testsupport::ReadWholeFile(Path("exported.map")));
    // Elapsed times are given in seconds.
    EXPECT_NE(result.err.find(" s)\n"), std::string::npos) << result.err;
    // A .vsp map is exported under its own name as well.
    ASSERT_EQ(Run({"import", "cube.map", "box.vsp"}).exitCode, 0);
    ASSERT_EQ(Run({"compile", "box.vsp", "--profile", "fast", "--work", "work"}).exitCode, 0);
    ASSERT_EQ(Run({"export", "box.vsp", "box-exported.map"}).exitCode, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(work + "/box.map"), testsupport::ReadWholeFile(Path("box-exported.map")));
}

TEST_F(CliCompileTest, TheExitStatusIsZeroOnlyWhenEveryStepSucceeded) {
    const struct {
        const char* profile;
        int exitCode;
        const char* lastLine;
    } cases[] = {
        {"fast", 0, "vasp compile: step 2/2 light: exit status 0"},
        {"failing", 1, "vasp compile: step 2/3 fail: exit status 3; the compile stops"},
        {"missing", 1,
         "vasp compile: step 1/1 qbsp: cannot start vasp-no-such-compiler: no program of that name on PATH; the "
         "compile stops"},
    };
    for (const auto& c : cases) {
        const RunResult result = Run({"compile", "cube.map", "--profile", c.profile, "--work", "work"});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.profile << "\n" << result.err;
        const std::vector<std::string> lines = Lines(result.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(WithoutTime(lines.back()), c.lastLine) << result.err;
        EXPECT_EQ(result.err.find("light output"), std::string::npos);
        if (std::string(c.profile) == "failing") {
            EXPECT_EQ(result.out.find("light"), std::string::npos);
        }
    }
}

TEST_F(CliCompileTest, ALeakIsReportedWithItsPointCount) {
    const RunResult result = Run({"compile", "cube.map", "--profile", "LEAKING", "--work", "work"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("\nvasp: leak: " + Path("work/cube.pts") + ", 3 points\n"), std::string::npos)
        << result.err;
}

TEST_F(CliCompileTest, TheWorkFolderIsTheUsersCacheUnlessNamed) {
    const RunResult result = Run({"compile", "cube.map", "--profile", "fast"}, {"XDG_CACHE_HOME=" + Path("cache")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(testsupport::ReadWholeFile(Path("cache/vasp-compile/cube/cube.bsp")), "BSP");
}

TEST_F(CliCompileTest, AMapNameWithBlanksReachesTheToolAsOneArgument) {
    Write("my cube.map", kCubeMap);
    const RunResult result = Run({"compile", "my cube.map", "--profile", "fast", "--work", "a work folder"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("[" + Path("a work folder/my cube.map") + "]\n"), std::string::npos) << result.out;
    // The command line shown quotes what a shell would split.
    EXPECT_NE(result.err.find("'" + Path("a work folder/my cube.map") + "'"), std::string::npos) << result.err;
}

TEST_F(CliCompileTest, TheMapItselfIsNeverWrittenOver) {
    const std::string before = testsupport::ReadWholeFile(Path("cube.map"));
    const RunResult result = Run({"compile", "cube.map", "--work", "."});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "vasp compile: the work folder " + folder_.path() +
                              " holds the map's own file cube.map; choose another work folder\n");
    EXPECT_EQ(testsupport::ReadWholeFile(Path("cube.map")), before);
}

TEST_F(CliCompileTest, UsageAndProfileFileErrors) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    } cases[] = {
        {{"compile"}, 2, "vasp compile: missing arguments"},
        {{"compile", "cube.map", "--fast"}, 2, "vasp compile: unknown option --fast"},
        {{"compile", "cube.map", "--work"}, 2, "vasp compile: --work needs a value"},
        {{"compile", "cube.map", "other.map"}, 2, "vasp compile: more than one input file: other.map"},
        {{"compile", "cube.map", "--profile", "slow"},
         2,
         "vasp compile: no profile \"slow\" in " + Path("compile.cfg") +
             " (it has full, fast, failing, missing, leaking, hanging)"},
        {{"compile", "absent.map", "--work", "work"},
         1,
         "vasp compile: absent.map: Unable to open Quake Map file: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
    Write("compile.cfg", "qbsp = q\n[profile full]\nstep qbsp: ${qbps} ${map}\n");
    const RunResult damaged = Run({"compile", "cube.map", "--work", "work"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.err, "vasp compile: " + Path("compile.cfg") +
                               " line 3: unknown variable ${qbps} (not a setting of this file)\n");
    struct stat info {};
    EXPECT_NE(::stat(Path("work").c_str(), &info), 0);  // nothing was done
}

TEST_F(CliCompileTest, AnInterruptEndsTheRunningToolAndTheCommand) {
    const pid_t vasp = ::fork();
    if (vasp == 0) {
        ::alarm(60);
        const std::string out = Path(".out"), err = Path(".err");
        if (::chdir(folder_.path().c_str()) != 0 || !::freopen(out.c_str(), "w", stdout) ||
            !::freopen(err.c_str(), "w", stderr))
            ::_exit(127);
        ::execl(VASP_BINARY, VASP_BINARY, "compile", "cube.map", "--profile", "hanging", "--work", "work",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(vasp, 0);
    const pid_t tool = std::atoi(testsupport::WaitForFileText(Path("pid"), 30).c_str());
    ASSERT_GT(tool, 0);
    ::kill(vasp, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(vasp, &status, 0), vasp);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(testsupport::WaitUntilGone(tool));
    const std::string err = testsupport::ReadWholeFile(Path(".err"));
    EXPECT_NE(err.find("step 1/2 hang: cancelled, killed by signal 15"), std::string::npos) << err;
    EXPECT_EQ(err.find("light"), std::string::npos) << err;
}

TEST_F(CliCompileTest, RenderDrawsAPointfileIntoThePicture) {
    Write("leak.pts", "0 32 32\n64 32 32\n64 64 32\n");
    Write("behind.pts", "32 -200 32\n40 -300 32\n");
    Write("damaged.pts", "0 32 32\n64 32\n");
    auto render = [&](const std::vector<std::string>& options) {
        std::vector<std::string> args = {"render", "cube.map", "-o", "out.png", "--size", "96x64"};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return testsupport::ReadWholeFile(Path("out.png"));
    };
    for (const char* mode : {"wireframe", "solid", "textured", "2d"}) {
        const std::string plain = render({"--mode", mode});
        EXPECT_NE(render({"--mode", mode, "--pointfile", "leak.pts"}), plain) << mode;
        // A trail out of sight leaves the picture as it is, byte for byte.
        if (std::string(mode) != "2d") {
            EXPECT_EQ(render({"--mode", mode, "--pointfile", "behind.pts"}), plain) << mode;
        }
    }
    ::unlink(Path("out.png").c_str());
    const RunResult damaged = Run({"render", "cube.map", "-o", "out.png", "--pointfile", "damaged.pts"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.err, "vasp render: damaged.pts line 2: 2 numbers, not points of three (x y z)\n");
    struct stat info {};
    EXPECT_NE(::stat(Path("out.png").c_str(), &info), 0);
    const RunResult missing = Run({"render", "cube.map", "-o", "out.png", "--pointfile", "absent.pts"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "vasp render: absent.pts: No such file or directory\n");
}

}  // namespace

namespace {

TEST_F(CliCompileTest, PreviewDrawsAPointfileWhereTheFacesDoNotHideIt) {
    // A camera 64 units before the cube, looking along +y at it.
    Write("before.pts", "0 -20 32\n64 -20 32\n");
    Write("inside.pts", "0 32 32\n64 32 32\n64 48 32\n");
    Write("damaged.pts", "0 32 32\n64 32\n");
    auto preview = [&](const std::vector<std::string>& options) {
        std::vector<std::string> args = {"preview", "cube.map",  "-o",       "out.png",
                                         "--pos",   "32,-64,32", "--angles", "0,0,0"};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return testsupport::ReadWholeFile(Path("out.png"));
    };
    const std::string plain = preview({});
    EXPECT_TRUE(preview({"--pointfile", "before.pts"}) != plain);
    EXPECT_TRUE(preview({"--pointfile", "inside.pts"}) == plain) << "hidden by the cube's faces";
    ::unlink(Path("out.png").c_str());
    const RunResult damaged = Run({"preview", "cube.map", "-o", "out.png", "--pointfile", "damaged.pts"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.err, "vasp preview: damaged.pts line 2: 2 numbers, not points of three (x y z)\n");
    struct stat info {};
    EXPECT_NE(::stat(Path("out.png").c_str(), &info), 0);
}

}  // namespace
