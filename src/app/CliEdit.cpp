// `vasp edit IN OUT [-e 'CMD; CMD ...'] [--script FILE]`: runs edit script
// commands (document/EditScript.h) on a map without a window and writes the
// result by OUT's extension, as File > Save (.vsp) or File > Export (.map)
// writes it. Nothing is written unless every command was done.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/CliArguments.h"
#include "app/MapFileKinds.h"
#include "document/EditScript.h"
#include "document/Map.h"
#include "platform/RegularFile.h"

namespace {

// What messages call the commands given with -e.
constexpr const char* kInlineScript = "-e";

// One -e or --script, in the order given.
struct ScriptSource {
    bool inlineText = false;
    std::string text;  // the commands, or the script file's path
};

struct EditOptions {
    std::vector<std::string> files;
    std::vector<ScriptSource> scripts;
};

int UsageProblem(const std::string& problem) {
    std::fprintf(stderr, "vasp edit: %s\nusage: %s\n", problem.c_str(), kEditSynopsis);
    return 2;
}

// 0, or the exit code after a message.
int ParseEditOptions(const std::vector<std::string>& args, EditOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-e" || arg == "--script") {
            if (i + 1 == args.size()) return UsageProblem(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--script" && (value.empty() || IsStandardStreamName(value)))
                return UsageProblem(value.empty() ? "an empty script file name" : kStandardStreamProblem);
            options.scripts.push_back({arg == "-e", value});
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') return UsageProblem("unknown option " + arg);
        if (arg.empty()) return UsageProblem("an empty file name");
        if (IsStandardStreamName(arg)) return UsageProblem(kStandardStreamProblem);
        options.files.push_back(arg);
    }
    if (options.files.size() < 2) return UsageProblem("missing arguments");
    if (options.files.size() > 2) return UsageProblem("too many arguments");
    return 0;
}

// The script file's text; false after a message.
bool ReadScriptFile(const std::string& path, std::string& text) {
    OpenFailure failure;
    std::FILE* file = OpenRegularFile(path.c_str(), &failure);
    if (!file) {
        std::fprintf(stderr, "vasp edit: %s: %s\n", path.c_str(),
                     failure.error != 0 ? std::strerror(failure.error) : "not a plain file");
        return false;
    }
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) std::fprintf(stderr, "vasp edit: %s: the script could not be read\n", path.c_str());
    return !failed;
}

// A script's commands with the name its messages give it.
struct Script {
    std::string name;
    std::vector<ScriptCommand> commands;
};

void PrintProblem(const std::string& script, const ScriptProblem& problem) {
    std::fprintf(stderr, "vasp: %s:%d: %s\n", script.c_str(), problem.line, problem.message.c_str());
}

// Every script read into commands before the map is read, so that a
// mistyped script costs no import; false after a message.
bool ReadScripts(const std::vector<ScriptSource>& sources, std::vector<Script>& scripts) {
    int32_t piece = 1;  // the -e commands are numbered on across every -e
    for (const ScriptSource& source : sources) {
        Script script;
        std::string text;
        int32_t line = 1;
        int32_t& number = source.inlineText ? piece : line;
        if (source.inlineText) {
            script.name = kInlineScript;
            text = source.text;
        } else {
            script.name = source.text;
            if (!ReadScriptFile(source.text, text)) return false;
        }
        ScriptProblem problem;
        const ScriptNumbering numbering = source.inlineText ? ScriptNumbering::Pieces : ScriptNumbering::Lines;
        if (!ParseScript(text, numbering, number, script.commands, problem)) {
            PrintProblem(script.name, problem);
            return false;
        }
        scripts.push_back(std::move(script));
    }
    return true;
}

}  // namespace

const char* const kEditSynopsis = "vasp edit IN OUT [-e 'CMD; CMD ...'] [--script FILE]";

std::string EditCommandDetails() {
    return "Reads IN (a .vsp or .map file), runs the commands of each -e and --script\n"
           "in the order given, and writes OUT as File > Save writes a .vsp file or\n"
           "File > Export a .map file, by OUT's extension. Commands end at \";\" or at\n"
           "a line end outside double quotes (which hold words with blanks); a line\n"
           "starting with \"#\" is a comment. Numbers are world units, used as given.\n"
           "Each select replaces the selection; the other commands act on the selected\n"
           "solids and point entities together, and each is one step of undo. rotate\n"
           "and scale work about the centre of the selection's box; rotate is\n"
           "right-handed (rotate z 90 takes +x to +y). The first command that fails,\n"
           "or is refused for having nothing to act on, is told as\n"
           "\"vasp: SCRIPT:LINE: message\" (SCRIPT is -e for the commands of -e, LINE\n"
           "then the command's place among them), and OUT is not written.\n"
           "\n"
           "  -e COMMANDS            commands separated by \";\"\n"
           "  --script FILE          a file of commands, one or more to a line\n"
           "\n"
           "Commands:\n" +
           ScriptCommandList("  ");
}

int RunEditCommand(const std::vector<std::string>& args) {
    EditOptions options;
    if (const int refused = ParseEditOptions(args, options)) return refused;
    const std::string& input = options.files[0];
    const std::string& output = options.files[1];
    const bool toVsp = IsOfKind(output, VspFiles());
    if (!toVsp && !IsOfKind(output, QuakeMapFiles()))
        return UsageProblem(output + " names neither a .vsp nor a .map file; its extension says what to write");
    if (const int refused = CheckOutputPath("edit", input, output)) return refused;

    std::vector<Script> scripts;
    if (!ReadScripts(options.scripts, scripts)) return 1;
    Map* map = LoadMapForCommandLine(input);
    if (map == nullptr) return 1;
    EditSession session(*map);
    for (const Script& script : scripts) {
        ScriptProblem problem;
        if (RunScript(session, script.commands, problem)) continue;
        PrintProblem(script.name, problem);
        return 1;
    }
    // What an export had to change is said too; it does not make it fail.
    const Result written = (toVsp ? VspFiles() : QuakeMapFiles()).save(map, output.c_str());
    PrintCommandLineMessages(output, written);
    return written.ok() && written.whole() ? 0 : 1;
}
