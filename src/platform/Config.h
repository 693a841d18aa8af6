// Settings and key bindings, read once from "vasp.cfg" and "keymap.cfg" in the
// start directory (or where the runtime file lookup finds them, RuntimeFiles.h).
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kConfigFileName = "vasp.cfg";
constexpr const char* kKeyMapFileName = "keymap.cfg";
// The Quake definitions installed with the editor.
constexpr const char* kDefaultEntityDefinitions = "quake.fgd";

// How the map windows take the mouse and keys: Classic as the editor has
// always done, Mapper as mappers of today expect (click to select, grab
// pans, camera-relative keys, Ctrl+Z to undo). A settings file without
// the key gets Classic, so older settings behave as before.
enum class Controls : int32_t { Classic = 0, Mapper = 1 };

// One key code per action, in Windows virtual-key numbering; 0 = unbound.
struct KeyMap {
    int32_t camera_in = 65, camera_out = 90, camera_left = 37, camera_right = 39;
    int32_t camera_up = 38, camera_down = 40;
    int32_t move_forward = 38, move_backward = 40, move_up = 65, move_down = 90;
    int32_t look_left = 37, look_right = 39;
    int32_t gamma_inc = 0, gamma_dec = 0;
    int32_t face_edit = 84;
    int32_t soffs_inc = 0, soffs_dec = 0, toffs_inc = 0, toffs_dec = 0;
    int32_t rot_inc = 0, rot_dec = 0;
    int32_t scale_inc = 0, scale_dec = 0, sscale_inc = 0, sscale_dec = 0, tscale_inc = 0, tscale_dec = 0;
};

class Config {
public:
    // Records the start directory (the working directory), sets the defaults,
    // then reads the configuration file and the key map file: those of the
    // start directory, or where FindRuntimeFile finds them.
    Config();
    // Same, with an explicit start directory (tests).
    explicit Config(const std::string& startDirectory);

    void ReadConfigFile(const std::string& path);
    void ReadKeyMapFile(const std::string& path);

    std::string startDirectory;
    // The configuration file that was read, or the start directory's when
    // none was found (the file File > Options starts from).
    std::string configFile;
    int32_t Gamma = 32;
    std::string UseWad;
    int32_t TexWinMipWidth = 64;
    int32_t TexWinMipHeight = 64;
    float AngleStep = 45.0f;
    float ScaleStep = 1.25f;
    float BMoveStep = 16.0f;
    int32_t XInvertMlook = 0;
    int32_t YInvertMlook = 0;
    int32_t Preview_Window_Width = 256;
    int32_t Preview_Window_Height = 256;
    int32_t Preview_Texture_All = 0;
    std::string QuakeDir;
    // Minutes between autosaves of maps with unsaved changes; 0 (or less) turns them off.
    int32_t AutosaveMinutes = 5;
    // Entity definition files (FGD or QuakeEd blocks), separated by ";".
    std::string EntityDefinitions = kDefaultEntityDefinitions;
    // 1: a .vsp save snaps corners to whole units, alignment to its steps and
    // origins to whole numbers, in memory and in the file; 0: it writes
    // everything as it is, so that a save and load give the map back exactly.
    int32_t SnapOnSave = 1;
    // "Classic" or "Mapper" (ignoring case); any other value leaves it as it was.
    Controls ControlScheme = Controls::Classic;
    KeyMap keys;
};

// The process-wide configuration's control scheme is Mapper.
bool MapperControls();

int32_t KeyCodeFromName(const char* name);

// The process-wide configuration.
Config& GlobalConfig();
// Replaces the process-wide configuration (tests, and the editor's start-up).
void SetGlobalConfig(const Config& config);
