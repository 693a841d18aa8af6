// Reading the configuration and key map files: defaults, comments, case,
// number conversions, key names and damaged lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "platform/Config.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory for the two settings files, removed afterwards.
class ConfigDir {
public:
    void Write(const char* name, const std::string& text) const {
        testsupport::WriteWholeFile(folder_.File(name), text);
    }
    Config Read() const { return Config(folder_.path()); }
    const std::string& path() const { return folder_.path(); }

private:
    testsupport::TemporaryFolder folder_{"config"};
};

Config ReadConfigText(const std::string& text) {
    ConfigDir dir;
    dir.Write(kConfigFileName, text);
    return dir.Read();
}

Config ReadKeyMapText(const std::string& text) {
    ConfigDir dir;
    dir.Write(kKeyMapFileName, text);
    return dir.Read();
}

TEST(Config, DefaultsWhenNoFilesExist) {
    ConfigDir dir;
    Config config = dir.Read();
    EXPECT_EQ(config.startDirectory, dir.path());
    EXPECT_EQ(config.Gamma, 32);
    EXPECT_EQ(config.UseWad, "");
    EXPECT_EQ(config.TexWinMipWidth, 64);
    EXPECT_EQ(config.TexWinMipHeight, 64);
    EXPECT_EQ(config.AngleStep, 45.0f);
    EXPECT_EQ(config.ScaleStep, 1.25f);
    EXPECT_EQ(config.BMoveStep, 16.0f);
    EXPECT_EQ(config.XInvertMlook, 0);
    EXPECT_EQ(config.YInvertMlook, 0);
    EXPECT_EQ(config.AutosaveMinutes, 5);
    EXPECT_EQ(config.Preview_Window_Width, 256);
    EXPECT_EQ(config.Preview_Window_Height, 256);
    EXPECT_EQ(config.Preview_Texture_All, 0);
    EXPECT_EQ(config.QuakeDir, "");
    EXPECT_EQ(config.keys.face_edit, 84);
    EXPECT_EQ(config.keys.gamma_inc, 0);
    EXPECT_EQ(config.keys.camera_up, 38);
    EXPECT_EQ(config.keys.move_forward, 38);
    EXPECT_EQ(config.keys.look_left, 37);
    EXPECT_EQ(config.keys.move_up, 65);
    EXPECT_EQ(config.keys.move_down, 90);
    EXPECT_EQ(config.ControlScheme, Controls::Classic);
}

// A pipe or a folder in a settings file's place is not read: opening a pipe
// would wait for a writer before the editor could start.
TEST(Config, PipesAndFoldersInPlaceOfTheFilesLeaveTheDefaults) {
    ConfigDir dir;
    ASSERT_EQ(::mkfifo((dir.path() + "/" + kConfigFileName).c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((dir.path() + "/" + kKeyMapFileName).c_str(), 0755), 0);
    const Config config = dir.Read();
    EXPECT_EQ(config.Gamma, 32);
    EXPECT_EQ(config.BMoveStep, 16.0f);
    EXPECT_EQ(config.keys.face_edit, 84);

    ConfigDir swapped;
    ASSERT_EQ(::mkdir((swapped.path() + "/" + kConfigFileName).c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((swapped.path() + "/" + kKeyMapFileName).c_str(), 0644), 0);
    EXPECT_EQ(swapped.Read().keys.camera_up, 38);
}

TEST(Config, DefaultConstructorRecordsTheWorkingDirectory) {
    ConfigDir dir;
    dir.Write(kConfigFileName, "Gamma 7\n");
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    Config config;
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(fs::canonical(config.startDirectory), fs::canonical(dir.path()));
    EXPECT_EQ(config.Gamma, 7);
}

struct IntegerCase {
    const char* text;
    int32_t gamma;
};

TEST(Config, GammaLines) {
    const IntegerCase cases[] = {
        {"Gamma 100\n", 100},
        {"gamma 100\n", 100},                  // names ignore case
        {"GAMMA\t100 trailing words\n", 100},  // tabs split, extra words ignored
        {"-Gamma 100\n", 32},                  // comment
        {"- Gamma 100\n", 32},                 // comment
        {"Gamma 40.9\n", 40},                  // truncated toward zero
        {"Gamma -40.9\n", -40},
        {"Gamma 1e2\n", 100},
        {"Gamma 10\nGamma 20\n", 20},          // the later line wins
        {"Gamma 10\nGamma\nGamma abc\n", 10},  // no value, not a number: ignored
        {"Gamma 12abc\n", 32},                 // not a number as a whole
        {"Gamma 1e30\n", 32},                  // beyond 32 bits
        {"Gamma inf\n", 32},
        {"Gamma nan\n", 32},
        {"Gamma 50\r\n", 50},         // a DOS line end is white space
        {"Gamma 60", 60},             // no final line end
        {"\n\n   \nGamma 70\n", 70},  // blank lines
        {"Gammas 80\n", 32},          // unknown names are ignored
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadConfigText(c.text).Gamma, c.gamma);
    }
}

TEST(Config, ALineEndsAtItsFirstNulCharacter) {
    // Lines are zero-terminated text: what follows a NUL byte is not part of
    // the line, so a name or value cannot reach past it.
    using namespace std::string_literals;
    EXPECT_EQ(ReadConfigText("Gamma\0junk 5\n"s).Gamma, 32);  // a name with no value
    EXPECT_EQ(ReadConfigText("Gamma 5\0 junk\n"s).Gamma, 5);
    EXPECT_EQ(ReadConfigText("UseWad a.wad\0b.wad\nGamma 6\n"s).UseWad, "a.wad");
    EXPECT_EQ(ReadConfigText("\0Gamma 7\nGamma 8\n"s).Gamma, 8);
    EXPECT_EQ(ReadKeyMapText("face_edit\0 SPACE\n"s).keys.face_edit, 84);
}

struct FlagCase {
    const char* value;
    int32_t flag;
};

TEST(Config, FlagsFromNumbers) {
    const FlagCase cases[] = {
        {"0.5", 1}, {"0", 0}, {"-0", 0}, {"0.0", 0}, {"1", 1}, {"-2", 1}, {"1e-30", 1}, {"yes", 0},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.value);
        Config config = ReadConfigText(std::string("XInvertMlook ") + c.value + "\nyinvertmlook " + c.value + "\n");
        EXPECT_EQ(config.XInvertMlook, c.flag);
        EXPECT_EQ(config.YInvertMlook, c.flag);
    }
}

TEST(Config, EverySettingIsRead) {
    Config config = ReadConfigText(
        "- all the names\n"
        "Gamma 1\nUseWad gfx/base.wad\nTexWinMipWidth 32.7\nTexWinMipHeight 128\n"
        "AngleStep 15.5\nScaleStep 2\nBMoveStep 8.25\nXInvertMlook 1\nYInvertMlook 1\n"
        "Preview_Window_Width 640\nPreview_Window_Height 480\nPreview_Texture_All 3\n"
        "QuakeDir /games/Quake/id1\nAutosaveMinutes 2.9\n");
    EXPECT_EQ(config.Gamma, 1);
    EXPECT_EQ(config.UseWad, "gfx/base.wad");
    EXPECT_EQ(config.TexWinMipWidth, 32);
    EXPECT_EQ(config.TexWinMipHeight, 128);
    EXPECT_EQ(config.AngleStep, 15.5f);
    EXPECT_EQ(config.ScaleStep, 2.0f);
    EXPECT_EQ(config.BMoveStep, 8.25f);
    EXPECT_EQ(config.XInvertMlook, 1);
    EXPECT_EQ(config.YInvertMlook, 1);
    EXPECT_EQ(config.Preview_Window_Width, 640);
    EXPECT_EQ(config.Preview_Window_Height, 480);
    EXPECT_EQ(config.Preview_Texture_All, 1);
    EXPECT_EQ(config.QuakeDir, "/games/Quake/id1");
    EXPECT_EQ(config.AutosaveMinutes, 2);
    EXPECT_EQ(ReadConfigText("AutosaveMinutes 0\n").AutosaveMinutes, 0) << "off";
}

TEST(Config, ControlSchemeByNameIgnoringCase) {
    struct Case {
        const char* text;
        Controls scheme;
    };
    const Case cases[] = {
        {"ControlScheme Mapper\n", Controls::Mapper},
        {"controlscheme mApPeR\n", Controls::Mapper},
        {"ControlScheme Classic\n", Controls::Classic},
        {"ControlScheme Mapper\nControlScheme Classic\n", Controls::Classic},
        // Anything else keeps what came before: the default, or an earlier line.
        {"ControlScheme Mappers\n", Controls::Classic},
        {"ControlScheme 1\n", Controls::Classic},
        {"ControlScheme Mapper\nControlScheme Modern\n", Controls::Mapper},
        {"ControlScheme\n", Controls::Classic},
        {"-ControlScheme Mapper\n", Controls::Classic},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadConfigText(c.text).ControlScheme, c.scheme) << c.text;
}

TEST(Config, MapperControlsFollowsTheProcessWideSettings) {
    const Config saved = GlobalConfig();
    Config mapper = saved;
    mapper.ControlScheme = Controls::Mapper;
    SetGlobalConfig(mapper);
    EXPECT_TRUE(MapperControls());
    mapper.ControlScheme = Controls::Classic;
    SetGlobalConfig(mapper);
    EXPECT_FALSE(MapperControls());
    SetGlobalConfig(saved);
}

TEST(Config, FloatsAreSinglePrecision) {
    Config config = ReadConfigText("AngleStep 0.1\nBMoveStep 16777217\n");
    EXPECT_EQ(config.AngleStep, 0.1f);
    EXPECT_EQ(config.BMoveStep, 16777216.0f);
}

TEST(Config, KeyMapNamesAreNotSettings) {
    // Each file knows only its own names.
    ConfigDir dir;
    dir.Write(kConfigFileName, "face_edit SPACE\n");
    dir.Write(kKeyMapFileName, "Gamma 100\n");
    Config config = dir.Read();
    EXPECT_EQ(config.keys.face_edit, 84);
    EXPECT_EQ(config.Gamma, 32);
}

TEST(Config, LongLinesAreCutAndTheirTailsSkipped) {
    // The value starts past the 255-character limit: the line reads as a name
    // alone and is ignored, and the cut-off tail is not taken for a new line.
    std::string line = "Gamma" + std::string(260, ' ') + "100";
    EXPECT_EQ(ReadConfigText(line + "\n").Gamma, 32);
    // A comment whose 256th character starts "Gamma 5": still one comment line.
    EXPECT_EQ(ReadConfigText("-" + std::string(254, 'x') + "Gamma 5\n").Gamma, 32);
    // A string value is cut at the limit too; the following line still counts.
    std::string wad(300, 'w');
    Config config = ReadConfigText("UseWad " + wad + "\nGamma 9\n");
    EXPECT_EQ(config.UseWad, wad.substr(0, 255 - 7));
    EXPECT_EQ(config.Gamma, 9);
    // A huge line without any line end.
    EXPECT_EQ(ReadConfigText("Gamma 11 " + std::string(100000, 'z')).Gamma, 11);
}

struct KeyNameCase {
    const char* name;
    int32_t code;
};

TEST(Config, KeyCodeFromName) {
    const KeyNameCase cases[] = {
        {"SPACE", 32},     {"space", 32}, {"PAGEUP", 33}, {"PAGEDOWN", 34}, {"PageDown", 34}, {"INSERT", 45},
        {"DELETE", 46},    {"HOME", 36},  {"END", 35},    {"+", 107},       {"-", 109},       {"[", 219},
        {"]", 221},        {"UP", 38},    {"down", 40},   {"LEFT", 37},     {"RIGHT", 39},    {"T", 84},
        {"t", 116},        {"A", 65},     {"a", 97},      {"5", 53},        {"Tab", 84},      {"--", 45},
        {"\xC3\xA9", -61}, {"", 0},
    };
    for (const KeyNameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyCodeFromName(c.name), c.code);
    }
    EXPECT_EQ(KeyCodeFromName(nullptr), 0);
}

TEST(Config, KeyMapLines) {
    Config config = ReadKeyMapText(
        "- preview keys\n"
        "look_right PAGEDOWN\n"
        "camera_in a\n"
        "gamma_dec -\n"
        "-gamma_inc +\n"
        "FACE_EDIT space\n"
        "soffs_inc [\n"
        "soffs_inc ]\n"
        "rot_inc\n"
        "unknown_action X\n");
    EXPECT_EQ(config.keys.look_right, 34);
    EXPECT_EQ(config.keys.look_left, 37);
    EXPECT_EQ(config.keys.camera_in, 97);
    EXPECT_EQ(config.keys.gamma_dec, 109);
    EXPECT_EQ(config.keys.gamma_inc, 0);
    EXPECT_EQ(config.keys.face_edit, 32);
    EXPECT_EQ(config.keys.soffs_inc, 221);
    EXPECT_EQ(config.keys.rot_inc, 0);
}

TEST(Config, EveryActionIsRead) {
    struct Named {
        const char* name;
        int32_t KeyMap::*key;
    };
    const Named actions[] = {
        {"camera_in", &KeyMap::camera_in},       {"camera_out", &KeyMap::camera_out},
        {"camera_left", &KeyMap::camera_left},   {"camera_right", &KeyMap::camera_right},
        {"camera_up", &KeyMap::camera_up},       {"camera_down", &KeyMap::camera_down},
        {"move_forward", &KeyMap::move_forward}, {"move_backward", &KeyMap::move_backward},
        {"move_up", &KeyMap::move_up},           {"move_down", &KeyMap::move_down},
        {"look_left", &KeyMap::look_left},       {"look_right", &KeyMap::look_right},
        {"gamma_inc", &KeyMap::gamma_inc},       {"gamma_dec", &KeyMap::gamma_dec},
        {"face_edit", &KeyMap::face_edit},       {"soffs_inc", &KeyMap::soffs_inc},
        {"soffs_dec", &KeyMap::soffs_dec},       {"toffs_inc", &KeyMap::toffs_inc},
        {"toffs_dec", &KeyMap::toffs_dec},       {"rot_inc", &KeyMap::rot_inc},
        {"rot_dec", &KeyMap::rot_dec},           {"scale_inc", &KeyMap::scale_inc},
        {"scale_dec", &KeyMap::scale_dec},       {"sscale_inc", &KeyMap::sscale_inc},
        {"sscale_dec", &KeyMap::sscale_dec},     {"tscale_inc", &KeyMap::tscale_inc},
        {"tscale_dec", &KeyMap::tscale_dec},
    };
    // Distinct single-character keys '0', '1', ... 'J', none of them a named key.
    std::string text;
    char key = '0';
    for (const Named& action : actions) text += std::string(action.name) + " " + key++ + "\n";
    Config config = ReadKeyMapText(text);
    int32_t expected = '0';
    for (const Named& action : actions) EXPECT_EQ(config.keys.*action.key, expected++) << action.name;
}

TEST(Config, GlobalConfigCanBeReplaced) {
    Config saved = GlobalConfig();
    Config replacement("/nonexistent-vasp-directory");
    replacement.Gamma = 5;
    SetGlobalConfig(replacement);
    EXPECT_EQ(GlobalConfig().Gamma, 5);
    EXPECT_EQ(GlobalConfig().startDirectory, "/nonexistent-vasp-directory");
    SetGlobalConfig(saved);
}

}  // namespace
