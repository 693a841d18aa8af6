// The compile profiles file, "compile.cfg": settings that name the tools and
// folders, and named profiles, each an ordered list of steps (a program and
// its arguments) that turn an exported map into a .bsp, and the steps that
// start the game on it. Plain lines a mapper can read and edit:
//
//   # a comment
//   qbsp = /opt/ericw-tools/bin/qbsp        a setting, used as ${qbsp}
//   work ~/maps/build/${name}                the work folder of every profile
//   [profile full]                           a profile and its lines:
//   work DIR                                 its own work folder
//   step qbsp: ${qbsp} ${map} ${bsp}         a compile step: NAME: PROGRAM ARG...
//   run game: ${game} +map ${name}           a step of Run (the last one is
//                                            started on its own)
//
// Arguments are separated by blanks; "double quotes" keep blanks in one,
// with \" and \\ for a quote and a backslash inside them. ${NAME} is a
// variable and $$ a dollar sign. A variable is replaced inside the argument
// that holds it and never splits it or adds one, whatever its value holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

constexpr const char* kCompileProfilesFileName = "compile.cfg";

// The variables every compile sets, besides the settings.
constexpr const char* kCompileVariableMap = "map";        // the exported map, WORK/NAME.map
constexpr const char* kCompileVariableMapDir = "mapdir";  // its folder, the work folder
constexpr const char* kCompileVariableName = "name";      // the map's base name, NAME
constexpr const char* kCompileVariableBsp = "bsp";        // WORK/NAME.bsp
constexpr const char* kCompileVariableWadDir = "waddir";  // the folder the map's WAD name is relative to

// A step as the file writes it: its name and its words, the program first,
// each word one argument with its variables not yet replaced.
struct CompileStep {
    std::string name;
    std::vector<std::string> words;
    int32_t line = 0;
};

struct CompileProfile {
    std::string name;
    std::string work;  // the profile's own work folder as written; empty: the file's
    int32_t workLine = 0;
    std::vector<CompileStep> steps;
    std::vector<CompileStep> run;
    int32_t line = 0;
};

struct CompileProfiles {
    std::string path;                             // the file they were read from
    std::map<std::string, std::string> settings;  // NAME = VALUE, "~/" already the home folder
    std::string work;                             // the file's work folder as written; empty: the default
    int32_t workLine = 0;
    std::vector<CompileProfile> profiles;  // in file order

    // The profile of that name, without regard to case; null when none is.
    const CompileProfile* Find(const std::string& name) const;
};

// Reads profiles from text; false, with `error` "PATH line N: what is wrong",
// when a line cannot be read or names a variable that is not there. `path`
// names the file in messages.
bool ParseCompileProfiles(const std::string& text, const std::string& path, CompileProfiles& profiles,
                          std::string& error);
// The same from a file; a file that cannot be read gives "PATH: reason".
bool ReadCompileProfiles(const std::string& path, CompileProfiles& profiles, std::string& error);

// The setting that names the Quake folder (the one holding id1) that Run
// copies the map into and starts the game on.
constexpr const char* kCompileGameFolderSetting = "gamedir";
// Fills a game folder the file leaves empty from the editor's own setting
// (vasp.cfg's QuakeDir): "~/" becomes the home folder, and a folder given as
// the id1 folder itself counts as the Quake folder above it. A gamedir the
// file sets, or one it does not have, stays as it is; so does everything
// when `quakeDir` is empty.
void UseQuakeDirAsGameFolder(CompileProfiles& profiles, const std::string& quakeDir);

// The values of one compile's variables: the settings and the five above.
using CompileVariables = std::map<std::string, std::string>;
CompileVariables MakeCompileVariables(const CompileProfiles& profiles, const std::string& exportedMap,
                                      const std::string& wadFolder);

// Replaces the variables of one word; false, with `error` naming the
// variable, when one is not in `variables` or is a setting left empty
// (a step that needs a game folder cannot run without one).
bool ExpandCompileWord(const std::string& word, const CompileVariables& variables,
                       const std::map<std::string, std::string>& settings, std::string& expanded, std::string& error);
// The program, arguments and folder a step runs with; false, with `error`
// "step NAME: ...", as ExpandCompileWord fails.
bool ExpandCompileStep(const CompileStep& step, const CompileVariables& variables,
                       const std::map<std::string, std::string>& settings, const std::string& workFolder,
                       platform::ProcessRequest& request, std::string& error);

// The folder the compiles of the map named `name` work in when nothing sets
// one: vasp-compile/NAME in $XDG_CACHE_HOME, else ~/.cache, else /tmp.
std::string DefaultCompileWorkFolder(const std::string& name);
// "~/x" as the home folder's x; anything else unchanged.
std::string ExpandHomeFolder(const std::string& path);
