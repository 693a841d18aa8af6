// The runtime file lookup: the order of the folders for settings files and
// for the other files, the settings read through it, and which settings file
// the Options command is given.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Config.h"
#include "platform/RuntimeFiles.h"

namespace {

// A start directory and the three fallback folders, each a folder of its
// own, with the folders in force replaced by them while the object lives.
class RuntimeFolderSet {
public:
    RuntimeFolderSet() : saved_(ProcessRuntimeFolders()) {
        folders_.configuration = root_.File("config");
        folders_.program = root_.File("bin");
        folders_.data = root_.File("share");
        for (const std::string& folder : {home(), folders_.configuration, folders_.program, folders_.data})
            ::mkdir(folder.c_str(), 0755);
        SetRuntimeFolders(folders_);
    }
    ~RuntimeFolderSet() { SetRuntimeFolders(saved_); }
    RuntimeFolderSet(const RuntimeFolderSet&) = delete;
    RuntimeFolderSet& operator=(const RuntimeFolderSet&) = delete;

    std::string home() const { return root_.File("start"); }
    const RuntimeFolders& folders() const { return folders_; }
    // The folder of a place: "home", "config", "bin" or "share".
    std::string Folder(const std::string& place) const { return root_.File(place == "home" ? "start" : place); }
    std::string Put(const std::string& place, const std::string& name, const std::string& text = "x") const {
        const std::string path = JoinPath(Folder(place), name);
        testsupport::WriteWholeFile(path, text);
        return path;
    }

private:
    testsupport::TemporaryFolder root_{"runtime"};
    RuntimeFolders saved_;
    RuntimeFolders folders_;
};

}  // namespace

TEST(RuntimeFiles, EachFileIsLookedUpInItsOwnFolderThenTheFallbacksInOrder) {
    // Where copies of the file lie, and where the lookup must find it. The
    // configuration folder counts only for the three settings files.
    const struct {
        const char* name;
        std::vector<std::string> places;
        const char* found;  // "home" also when found nowhere
    } cases[] = {
        {"vasp.cfg", {"home", "config", "bin", "share"}, "home"},
        {"vasp.cfg", {"config", "bin", "share"}, "config"},
        {"vasp.cfg", {"bin", "share"}, "bin"},
        {"vasp.cfg", {"share"}, "share"},
        {"vasp.cfg", {}, "home"},
        {"keymap.cfg", {"config", "share"}, "config"},
        {"compile.cfg", {"config", "bin", "share"}, "config"},
        {"compile.cfg", {"home", "config"}, "home"},
        {"qentity.lst", {"config", "bin", "share"}, "bin"},
        {"qentity.lst", {"config", "share"}, "share"},
        {"qentity.lst", {"config"}, "home"},
        {"newfont.dat", {"home", "bin"}, "home"},
        {"default.p3d", {"share"}, "share"},
        {"default.t3d", {}, "home"},
    };
    for (const auto& c : cases) {
        RuntimeFolderSet set;
        for (const std::string& place : c.places) set.Put(place, c.name);
        EXPECT_EQ(FindRuntimeFile(set.home(), c.name), JoinPath(set.Folder(c.found), c.name))
            << c.name << " expected in " << c.found;
    }
}

TEST(RuntimeFiles, OnlyReadablePlainFilesCount) {
    RuntimeFolderSet set;
    // A folder of the file's name in the start directory, then the real file
    // beside the program.
    ::mkdir(JoinPath(set.home(), "qentity.lst").c_str(), 0755);
    const std::string real = set.Put("bin", "qentity.lst");
    EXPECT_EQ(FindRuntimeFile(set.home(), "qentity.lst"), real);
    // Files of the current directory are named without a folder.
    EXPECT_EQ(FindRuntimeFile("", "no-such-file.p3d"), "no-such-file.p3d");
}

TEST(RuntimeFiles, SettingsComeFromTheFirstFolderThatHasThem) {
    RuntimeFolderSet set;
    set.Put("share", kConfigFileName, "Gamma 7\nBMoveStep 8\n");
    set.Put("config", kConfigFileName, "Gamma 50\n");
    set.Put("bin", kKeyMapFileName, "face_edit PAGEUP\n");
    const Config config(set.home());
    EXPECT_EQ(config.Gamma, 50);
    EXPECT_EQ(config.BMoveStep, 16.0f);  // the data folder's file is not read at all
    EXPECT_EQ(config.keys.face_edit, 33);
    EXPECT_EQ(config.configFile, JoinPath(set.Folder("config"), kConfigFileName));

    // Found nowhere: the defaults, and the start directory's file is the one
    // to edit.
    RuntimeFolderSet empty;
    const Config defaults(empty.home());
    EXPECT_EQ(defaults.Gamma, 32);
    EXPECT_EQ(defaults.configFile, JoinPath(empty.home(), kConfigFileName));
}

TEST(RuntimeFiles, AnInstalledSettingsFileIsCopiedToTheUserFolderBeforeItIsEdited) {
    RuntimeFolderSet set;
    const std::string installed = set.Put("share", kConfigFileName, "Gamma 7\n");
    const std::string copy = JoinPath(set.Folder("config"), kConfigFileName);
    // The configuration folder itself is made when it is missing.
    ::rmdir(set.Folder("config").c_str());
    EXPECT_EQ(EditableSettingsFile(installed, kConfigFileName), copy);
    EXPECT_EQ(testsupport::ReadWholeFile(copy), "Gamma 7\n");
    EXPECT_EQ(testsupport::ReadWholeFile(installed), "Gamma 7\n");
    // The copy is what the next start reads, and it is not made twice.
    EXPECT_EQ(FindRuntimeFile(set.home(), kConfigFileName), copy);
    testsupport::WriteWholeFile(copy, "Gamma 9\n");
    EXPECT_EQ(EditableSettingsFile(installed, kConfigFileName), copy);
    EXPECT_EQ(testsupport::ReadWholeFile(copy), "Gamma 9\n");

    // Files of the start directory, the configuration folder and a build
    // tree the user may write are edited where they are; so is the start
    // directory's file that does not exist yet.
    for (const char* place : {"home", "config", "bin"}) {
        const std::string path = set.Put(place, kConfigFileName);
        EXPECT_EQ(EditableSettingsFile(path, kConfigFileName), path) << place;
    }
    const std::string missing = JoinPath(set.Folder("config") + "-none", kConfigFileName);
    EXPECT_EQ(EditableSettingsFile(missing, kConfigFileName), missing);
}

TEST(RuntimeFiles, TheUserConfigurationFolderFollowsTheBaseDirectoryRules) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CONFIG_HOME", "/etc/xdg-user", 1);
    EXPECT_EQ(UserConfigurationFolder(), "/etc/xdg-user/vasp");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // ignored, as the rules say
    EXPECT_EQ(UserConfigurationFolder(), "/home/someone/.config/vasp");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigurationFolder(), "/home/someone/.config/vasp");
    ::unsetenv("HOME");
    EXPECT_EQ(UserConfigurationFolder(), "");
    if (savedXdg) ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    if (savedHome) ::setenv("HOME", home.c_str(), 1);
}

TEST(RuntimeFiles, TheUserStateFolderFollowsTheBaseDirectoryRules) {
    const char* savedXdg = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_STATE_HOME", "/var/state-user", 1);
    EXPECT_EQ(UserStateFolder(), "/var/state-user/vasp");
    ::setenv("XDG_STATE_HOME", "relative/path", 1);
    EXPECT_EQ(UserStateFolder(), "/home/someone/.local/state/vasp");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(UserStateFolder(), "/home/someone/.local/state/vasp");
    ::unsetenv("HOME");
    EXPECT_EQ(UserStateFolder(), "");
    if (savedXdg) ::setenv("XDG_STATE_HOME", xdg.c_str(), 1);
    if (savedHome) ::setenv("HOME", home.c_str(), 1);
}

TEST(RuntimeFiles, AbsolutePathsAreTakenFromTheWorkingDirectory) {
    testsupport::TemporaryFolder folder("absolute");
    testsupport::WorkingDirectory here(folder.path());
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string base = cwd;
    const struct {
        const char* path;
        std::string absolute;
    } cases[] = {
        {"", ""},
        {"/maps/e1m1.map", "/maps/e1m1.map"},
        {"e1m1.map", base + "/e1m1.map"},
        {"./maps/e1m1.map", base + "/maps/e1m1.map"},
        {"../e1m1.map", base + "/../e1m1.map"},
    };
    for (const auto& c : cases) EXPECT_EQ(AbsolutePath(c.path), c.absolute) << c.path;
}
