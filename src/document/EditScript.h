// Edit scripts: commands that change a map, one to a line or separated by
// ";", as `vasp edit` runs them. Every command is a row of one table (its
// name of one or more words, its parameters, a summary and the function
// that runs it), so that new commands are new rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/Clipboard.h"
#include "document/TextureLock.h"
#include "platform/Config.h"

class Map;

// One command of a script: its words (quotes taken off) and the number the
// messages give it.
struct ScriptCommand {
    std::vector<std::string> words;
    int32_t line = 0;
};

// What the first failing command (or the text that could not be read as
// commands) was, and why.
struct ScriptProblem {
    int32_t line = 0;
    std::string message;
};

// How a text's commands are numbered: by the text's lines (a script file),
// or by their places among the pieces that ";" and line ends cut the text
// into, as for commands given on the command line.
enum class ScriptNumbering { Lines, Pieces };

// Reads `text` into commands, appended to `commands`. A command ends at ";"
// or at the end of its line, unless inside double quotes; its words are
// separated by blanks outside quotes, and a quoted part is part of its word
// ("" is an empty word). A command whose first character other than a
// blank is "#" is a comment: to the end of its line in a script file, to
// the end of its piece otherwise. Empty commands are left out. `number` is
// the number of the text's first line or piece, and is left at the one
// after its last. False, with the line, for a quote left open at the end of
// a line.
bool ParseScript(const std::string& text, ScriptNumbering numbering, int32_t& number,
                 std::vector<ScriptCommand>& commands, ScriptProblem& problem);

// A map being edited by a script, with the clipboard its copy and paste use.
// The texture lock is off when a session starts and goes back to what it was
// when the session ends. The grid starts at the settings' BMoveStep, as the
// editor's does; it snaps nothing (script coordinates are used as given)
// and is the walls' thickness of `hollow` without one.
struct EditSession {
    explicit EditSession(Map& edited) : map(edited), grid(GlobalConfig().BMoveStep) {}
    Map& map;
    Clipboard clipboard;
    ScopedTextureLock textureLock{false};
    float grid;
};

// One command of the table. `name` is one or more words ("move", "select
// box"); `parameters` names each argument the command takes, one word each,
// for its usage, those that may be left out in brackets at the end; `run` gets those arguments and returns "" when the
// command was done, else why it failed or was refused (then the map is unchanged).
struct ScriptCommandRow {
    const char* name;
    const char* parameters;
    const char* summary;
    std::string (*run)(EditSession& session, const std::vector<std::string>& arguments);
};
// The rows, in the order the usage lists them (EditScriptCommands.cpp).
const std::vector<ScriptCommandRow>& ScriptCommands();
// The commands as the usage lists them: one line each, the command with its
// parameters and then its summary, each line starting with `indent`.
std::string ScriptCommandList(const std::string& indent);

// Runs one command; "" when it was done, else the message.
std::string RunScriptCommand(EditSession& session, const std::vector<std::string>& words);
// Runs the commands in order up to the first that fails; false then, with
// its number and message.
bool RunScript(EditSession& session, const std::vector<ScriptCommand>& commands, ScriptProblem& problem);

// A script's number, in world units, used as given: a finite decimal
// number and nothing else ("16", "-8", "0.5", "1e3").
bool ParseScriptNumber(const std::string& text, float& value);
