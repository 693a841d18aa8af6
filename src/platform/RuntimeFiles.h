// Where the editor finds its runtime files (settings, key map, font, entity
// classes, default texture and palette) wherever it is started from.
#pragma once

#include <string>

// The folders searched after a file's own folder, in this order. An empty
// entry is skipped.
struct RuntimeFolders {
    std::string configuration;  // the user's, $XDG_CONFIG_HOME/vasp: settings files only
    std::string program;        // the folder that holds the running program
    std::string data;           // the installed data folder, <prefix>/share/vasp
};

// The user's configuration folder from the environment: $XDG_CONFIG_HOME/vasp,
// or ~/.config/vasp when that is unset or not absolute; empty without either.
std::string UserConfigurationFolder();
// The user's state folder, for what the editor keeps between sessions that
// is not a setting (autosaves): $XDG_STATE_HOME/vasp, or ~/.local/state/vasp
// when that is unset or not absolute; empty without either.
std::string UserStateFolder();
// The folder that holds the running program (the link /proc/self/exe
// resolved); empty when it cannot be read.
std::string ProgramFolder();

// Sets the process's folders: the user's configuration folder, the program's
// folder, and the installed data folder at `dataFromProgram` relative to the
// program's ("../share/vasp"; null or empty for none). Called once at start.
void InitRuntimeFolders(const char* dataFromProgram);
// The folders in force: those of InitRuntimeFolders, or, before it is called,
// the configuration and program folders without a data folder.
const RuntimeFolders& ProcessRuntimeFolders();
// Replaces the folders in force (tests).
void SetRuntimeFolders(const RuntimeFolders& folders);

// `name` in `folder`; `name` alone when the folder is empty (the current
// directory).
std::string JoinPath(const std::string& folder, const std::string& name);
// The path made absolute against the working directory (a relative path's
// "." and ".." parts kept as they are); the path itself when the working
// directory cannot be read.
std::string AbsolutePath(const std::string& path);
// True for a regular file that this process may read.
bool IsReadableFile(const std::string& path);

// The path of runtime file `name`, which belongs in `home` (the start
// directory, or "" for the current directory): `home`'s file when it is
// there, else the first of the configuration folder (only for the settings
// files "vasp.cfg", "keymap.cfg" and "compile.cfg"), the program's folder and the data folder that holds it.
// When none does, `home`'s path: reading it then fails as it always did.
std::string FindRuntimeFile(const std::string& home, const std::string& name,
                            const RuntimeFolders& folders = ProcessRuntimeFolders());

// The settings file the Options command opens, given the one the settings
// were read from: that file, unless it was found in the installed data
// folder, or beside the program where the user may not change it; then a
// copy of it made in the user's configuration folder, which is read before
// those folders at the next start (the file itself when no copy can be made).
std::string EditableSettingsFile(const std::string& readFrom, const std::string& name,
                                 const RuntimeFolders& folders = ProcessRuntimeFolders());
