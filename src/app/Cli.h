// The `vasp` command line: subcommands that run on the headless backend.
#pragma once

#include <string>
#include <vector>

#include "platform/Error.h"

class Map;
struct EntityClassDefinition;

// True when the first argument names a subcommand or a command-line option,
// so that the editor is not started.
bool IsCommandLineRequest(int argc, char** argv);
// Runs `vasp ARGS...`; failures are printed on stderr. Returns the exit code:
// 0 on success, 1 when the work failed, 2 for a usage error.
int RunCommandLine(int argc, char** argv);

// The lines the running command prints on stderr for a reader's or a
// writer's messages, one each: "vasp COMMAND: LEAD: message: detail" (no
// LEAD when it is empty, no detail when there is none), with the lines of a
// message of several joined by blanks.
std::string CommandLineMessage(const std::string& lead, const Error& error);
void PrintCommandLineMessages(const std::string& lead, const Result& result);

// Loads a .vsp file, or imports a .map file, as the File menu would; the map
// becomes the current map. Null on failure. The brush diagnostics and the
// reader's messages are printed, each on a line that names the map.
Map* LoadMapForCommandLine(const std::string& path);
// Destroys the current map.
void ReleaseCommandLineMap();
// 0 when `output` may be written by `vasp COMMAND`; otherwise the exit code
// after a message: 2 when it names the input file, 1 when it is not a plain
// file (a pipe or a device).
int CheckOutputPath(const char* command, const std::string& input, const std::string& output);
// CheckOutputPath for a picture, which also refuses (2) a name of a map
// file kind: the PNG would replace that map.
int CheckPictureOutputPath(const char* command, const std::string& input, const std::string& output);

// `vasp render ARGS...` (CliRender.cpp); args exclude "render".
int RunRenderCommand(const std::vector<std::string>& args);
// `vasp preview ARGS...` and `vasp timedemo ARGS...` (CliPreview.cpp).
int RunPreviewCommand(const std::vector<std::string>& args);
int RunTimedemoCommand(const std::vector<std::string>& args);
// `vasp compile ARGS...` (CliCompile.cpp).
int RunCompileCommand(const std::vector<std::string>& args);
// `vasp classes ARGS...` (CliClasses.cpp), and the line it prints for a class.
int RunClassesCommand(const std::vector<std::string>& args);
std::string EntityClassLine(const EntityClassDefinition& definition);
// `vasp edit ARGS...` (CliEdit.cpp): its command line, the rest of its usage
// (the options and the script commands) and the command itself.
extern const char* const kEditSynopsis;
std::string EditCommandDetails();
int RunEditCommand(const std::vector<std::string>& args);
