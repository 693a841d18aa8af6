// The installed tree: `cmake --install` into a temporary prefix lays out the
// programs, the runtime files, the manual and the desktop files, and the
// installed vasp, run from an empty folder on a map in another folder, finds
// its runtime files and the map's WAD.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CliTestSupport.h"

using namespace clitest;

namespace {

bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        const RunResult install =
            RunProgram(VASP_CMAKE_COMMAND, {"--install", VASP_BUILD_DIR, "--prefix", prefix_.path()}, work_.path());
        ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    }
    std::string Installed(const std::string& path) const { return prefix_.File(path); }

    testsupport::TemporaryFolder prefix_{"prefix"};
    testsupport::TemporaryFolder work_{"work"};  // the empty folder vasp runs in
};

}  // namespace

TEST_F(InstallTest, TheTreeHoldsProgramsRuntimeFilesAndDocumentation) {
    std::vector<std::string> files = {
        "bin/vasp",
        "share/vasp/vasp.cfg",
        "share/vasp/keymap.cfg",
        "share/vasp/compile.cfg",
        "share/vasp/newfont.dat",
        "share/vasp/qentity.lst",
        "share/vasp/quake.fgd",
        "share/vasp/default.t3d",
        "share/vasp/default.p3d",
        "share/man/man1/vasp.1.gz",
        "share/doc/vasp/copyright",
    };
    if (VASP_TEST_WITH_EDITOR) {
        files.insert(files.end(),
                     {"libexec/vasp/vasp-editor", "share/applications/vasp.desktop", "share/mime/packages/vasp.xml",
                      "share/icons/hicolor/48x48/apps/vasp.png", "share/icons/hicolor/256x256/apps/vasp.png"});
    }
    for (const std::string& file : files) EXPECT_TRUE(IsFile(Installed(file))) << file;
    EXPECT_EQ(::access(Installed("bin/vasp").c_str(), X_OK), 0);

    if (!VASP_TEST_WITH_EDITOR) return;
    // The desktop lists the editor and opens both kinds of map with it.
    const std::string desktop = testsupport::ReadWholeFile(Installed("share/applications/vasp.desktop"));
    for (const char* line : {"Exec=vasp %f", "Icon=vasp", "MimeType=application/x-vasp-map;text/x-quake-map;"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    const std::string mime = testsupport::ReadWholeFile(Installed("share/mime/packages/vasp.xml"));
    for (const char* pattern : {"\"*.vsp\"", "\"*.map\""}) EXPECT_NE(mime.find(pattern), std::string::npos) << pattern;
}

TEST_F(InstallTest, InstalledVaspRunsFromAnyFolder) {
    // A map in maps/ naming gfx/base.wad, which lies beside maps/.
    testsupport::TemporaryFolder quake{"quake"};
    ASSERT_EQ(::mkdir(quake.File("maps").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(quake.File("gfx").c_str(), 0755), 0);
    testsupport::WriteWholeFile(quake.File("maps/cube.map"), kCubeMap);
    testsupport::WriteWholeFile(quake.File("gfx/base.wad"), MakeWad({{"base", 64, 64}}));
    const std::string map = quake.File("maps/cube.map");
    const std::string vasp = Installed("bin/vasp");

    const RunResult info = RunProgram(vasp, {"info", map}, work_.path());
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.out.rfind("NumObjects : 1\n", 0), 0u) << info.out;
    EXPECT_EQ(info.err, "");  // qentity.lst and the definitions found in share/vasp

    // The installed settings name the installed Quake definitions.
    const RunResult classes = RunProgram(vasp, {"classes"}, work_.path());
    ASSERT_EQ(classes.exitCode, 0) << classes.err;
    EXPECT_NE(classes.out.find("\ninfo_player_start point -16 -16 -24 16 16 32\n"), std::string::npos) << classes.out;

    // The installed palette, and the WAD's texels (index 5) on the cube.
    const std::string picture = work_.File("cube.png");
    const RunResult render =
        RunProgram(vasp, {"render", map, "-o", picture, "--mode", "textured", "--size", "96x64"}, work_.path());
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const Picture frame = ReadPicture(picture);
    const std::string palette = testsupport::ReadWholeFile(Installed("share/vasp/default.p3d"));
    EXPECT_EQ(frame.palette, BrightenedPalette(palette, 32));
    EXPECT_NE(std::find(frame.indices.begin(), frame.indices.end(), 5), frame.indices.end());

    // The editor program is found where it was installed.
    if (!VASP_TEST_WITH_EDITOR) return;
    const RunResult editor = RunProgram(vasp, {}, work_.path(), {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb"});
    EXPECT_EQ(editor.exitCode, 1);
    EXPECT_NE(editor.err.find("cannot open a display"), std::string::npos) << editor.err;
}
