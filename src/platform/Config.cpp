// Reading "vasp.cfg" and "keymap.cfg": settings, key bindings and the key-name table.
#include "platform/Config.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/RegularFile.h"
#include "platform/RuntimeFiles.h"

namespace {

// Lines are read with a limit of 255 characters; the rest of a longer line is
// skipped so that its tail is never taken for a line of its own.
constexpr size_t kLineLimit = 255;

enum class Kind { Integer, Flag, Float, String, Scheme };

struct Setting {
    const char* name;
    Kind kind;
    int32_t Config::*integer;
    float Config::*real;
    std::string Config::*text;
};

constexpr Setting Int(const char* name, int32_t Config::*member) {
    return {name, Kind::Integer, member, nullptr, nullptr};
}
constexpr Setting Flag(const char* name, int32_t Config::*member) {
    return {name, Kind::Flag, member, nullptr, nullptr};
}
constexpr Setting Real(const char* name, float Config::*member) {
    return {name, Kind::Float, nullptr, member, nullptr};
}
constexpr Setting Text(const char* name, std::string Config::*member) {
    return {name, Kind::String, nullptr, nullptr, member};
}
// The one setting of its kind: ControlScheme, by name.
constexpr Setting Scheme(const char* name) { return {name, Kind::Scheme, nullptr, nullptr, nullptr}; }

struct SchemeName {
    const char* name;
    Controls scheme;
};
const SchemeName kSchemeNames[] = {{"Classic", Controls::Classic}, {"Mapper", Controls::Mapper}};

const Setting kSettings[] = {
    Int("Gamma", &Config::Gamma),
    Text("UseWad", &Config::UseWad),
    Int("TexWinMipWidth", &Config::TexWinMipWidth),
    Int("TexWinMipHeight", &Config::TexWinMipHeight),
    Real("AngleStep", &Config::AngleStep),
    Real("ScaleStep", &Config::ScaleStep),
    Real("BMoveStep", &Config::BMoveStep),
    Flag("XInvertMlook", &Config::XInvertMlook),
    Flag("YInvertMlook", &Config::YInvertMlook),
    Int("Preview_Window_Width", &Config::Preview_Window_Width),
    Int("Preview_Window_Height", &Config::Preview_Window_Height),
    Flag("Preview_Texture_All", &Config::Preview_Texture_All),
    Text("QuakeDir", &Config::QuakeDir),
    Int("AutosaveMinutes", &Config::AutosaveMinutes),
    Text("EntityDefinitions", &Config::EntityDefinitions),
    Flag("SnapOnSave", &Config::SnapOnSave),
    Scheme("ControlScheme"),
};

struct Action {
    const char* name;
    int32_t KeyMap::*key;
};

const Action kActions[] = {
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

struct NamedKey {
    const char* name;
    int32_t code;
};

const NamedKey kNamedKeys[] = {
    {"SPACE", 32}, {"PAGEUP", 33}, {"PAGEDOWN", 34}, {"INSERT", 45}, {"DELETE", 46},
    {"HOME", 36},  {"END", 35},    {"+", 107},       {"-", 109},     {"[", 219},
    {"]", 221},    {"UP", 38},     {"DOWN", 40},     {"LEFT", 37},   {"RIGHT", 39},
};

// Reads one line into `line` (without its end), keeping at most kLineLimit
// characters. A line is zero-terminated text: a NUL byte ends what is kept.
// False at the end of the file with nothing read.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = std::getc(file);
    if (c == EOF) return false;
    bool ended = false;
    while (c != EOF && c != '\n') {
        if (c == '\0') ended = true;
        if (!ended && line.size() < kLineLimit) line.push_back(static_cast<char>(c));
        c = std::getc(file);
    }
    return true;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Splits a line into its first two words; false when it has fewer than two.
bool SplitNameValue(const std::string& line, std::string& name, std::string& value) {
    size_t i = 0;
    const size_t n = line.size();
    auto word = [&](std::string& out) {
        while (i < n && IsBlank(line[i])) ++i;
        size_t start = i;
        while (i < n && !IsBlank(line[i])) ++i;
        out.assign(line, start, i - start);
        return !out.empty();
    };
    return word(name) && word(value);
}

// A whole word that reads as a finite 32-bit float.
bool ParseNumber(const std::string& word, float& result) {
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return false;
    if (!std::isfinite(value)) return false;
    result = value;
    return true;
}

// Reads a settings file line by line; `apply` receives every name and value.
template <typename Apply>
void ReadSettingsFile(const std::string& path, Apply apply) {
    // A missing file leaves the defaults, and so does anything but a plain
    // file: a pipe would wait for a writer before the editor starts.
    std::FILE* file = OpenRegularFile(path.c_str());
    if (!file) return;
    std::string line, name, value;
    while (ReadLine(file, line)) {
        if (!line.empty() && line[0] == '-') continue;  // comment
        if (!SplitNameValue(line, name, value)) continue;
        apply(name, value);
    }
    std::fclose(file);
}

std::string CurrentDirectory() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

Config::Config() : Config(CurrentDirectory()) {}

Config::Config(const std::string& directory) : startDirectory(directory) {
    // Found from the start directory given here rather than through
    // PathInStartDirectory, which reads the process-wide configuration that
    // this constructor may be building.
    configFile = FindRuntimeFile(startDirectory, kConfigFileName);
    ReadConfigFile(configFile);
    ReadKeyMapFile(FindRuntimeFile(startDirectory, kKeyMapFileName));
}

void Config::ReadConfigFile(const std::string& path) {
    ReadSettingsFile(path, [this](const std::string& name, const std::string& value) {
        for (const Setting& setting : kSettings) {
            if (strcasecmp(setting.name, name.c_str()) != 0) continue;
            float number = 0.0f;
            switch (setting.kind) {
                case Kind::Integer:
                    // Truncation toward zero; values beyond 32 bits are ignored.
                    if (ParseNumber(value, number) && number >= -2147483648.0f && number < 2147483648.0f)
                        this->*setting.integer = static_cast<int32_t>(number);
                    break;
                case Kind::Flag:
                    if (ParseNumber(value, number)) this->*setting.integer = number != 0.0f ? 1 : 0;
                    break;
                case Kind::Float:
                    if (ParseNumber(value, number)) this->*setting.real = number;
                    break;
                case Kind::String: this->*setting.text = value; break;
                case Kind::Scheme:
                    // A misspelt scheme keeps the one before rather than guessing.
                    for (const SchemeName& scheme : kSchemeNames)
                        if (strcasecmp(scheme.name, value.c_str()) == 0) ControlScheme = scheme.scheme;
                    break;
            }
            return;
        }
    });
}

void Config::ReadKeyMapFile(const std::string& path) {
    ReadSettingsFile(path, [this](const std::string& name, const std::string& value) {
        for (const Action& action : kActions) {
            if (strcasecmp(action.name, name.c_str()) == 0) {
                keys.*action.key = KeyCodeFromName(value.c_str());
                return;
            }
        }
    });
}

int32_t KeyCodeFromName(const char* name) {
    if (!name) return 0;
    for (const NamedKey& key : kNamedKeys)
        if (strcasecmp(key.name, name) == 0) return key.code;
    return static_cast<int32_t>(static_cast<int8_t>(name[0]));
}

static Config& Storage() {
    static Config config;
    return config;
}
Config& GlobalConfig() { return Storage(); }
void SetGlobalConfig(const Config& config) { Storage() = config; }
bool MapperControls() { return Storage().ControlScheme == Controls::Mapper; }
