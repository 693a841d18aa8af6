// The `vasp` command line: a table of subcommands, each a small function over
// the editor's library, run on the headless backend.
#include "app/Cli.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/CliArguments.h"
#include "app/MapFileKinds.h"
#include "document/EntityDefinitions.h"
#include "document/FileReplacement.h"
#include "document/Map.h"
#include "geometry/BSP.h"
#include "platform/Config.h"
#include "quake/MapExport.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureWindow.h"
#include "texture/WadDirectory.h"

namespace {

constexpr const char* kVersionText = "vasp " VASP_VERSION " (Vasp alpha 17)";

using Args = std::vector<std::string>;

// `vasp --help [COMMAND]`, below the table it reads.
int PrintHelp(const Args& args);

int PrintVersion(const Args&) {
    std::printf("%s\n", kVersionText);
    return 0;
}

int ListTextures(const Args& args) {
    std::vector<WadTextureInfo> textures;
    std::string error;
    std::vector<std::string> problems;
    if (!ListWadTextures(args[0].c_str(), textures, error, &problems)) {
        std::fprintf(stderr, "vasp textures: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    for (const WadTextureInfo& texture : textures)
        std::printf("%s %u %u\n", texture.name.c_str(), texture.width, texture.height);
    // A damaged WAD is listed as far as it can be read, and fails.
    for (const std::string& problem : problems)
        std::fprintf(stderr, "vasp textures: %s: %s\n", args[0].c_str(), problem.c_str());
    return problems.empty() ? 0 : 1;
}

int PrintInfo(const Args& args) {
    Map* map = LoadMapForCommandLine(args[0]);
    if (map == nullptr) return 1;
    // The four lines of the Map Information dialog, and the entity count.
    for (const std::string& line : MapInfoLines(*map)) std::printf("%s\n", line.c_str());
    std::printf("NumEntities: %d\n", map->entityCount);
    ReleaseCommandLineMap();
    return 0;
}

int ImportToVsp(const Args& args) {
    if (!IsOfKind(args[0], QuakeMapFiles())) {
        std::fprintf(stderr, "vasp import: %s is not a .map file\n", args[0].c_str());
        return 2;
    }
    if (const int refused = CheckOutputPath("import", args[0], args[1])) return refused;
    // The .vsp file written under a Quake map's name would replace that map's text.
    if (IsOfKind(args[1], QuakeMapFiles())) {
        std::fprintf(stderr, "vasp import: %s names a Quake map; the output is a .vsp file\n", args[1].c_str());
        return 2;
    }
    Map* map = LoadMapForCommandLine(args[0]);
    if (map == nullptr) return 1;
    const Result saved = VspFiles().save(map, args[1].c_str());
    ReleaseCommandLineMap();
    PrintCommandLineMessages(args[1], saved);
    return saved.ok() && saved.whole() ? 0 : 1;
}

constexpr const char* kExportSynopsis = "vasp export IN OUT.map [--format standard|valve]";

int ExportUsageError(const std::string& problem) {
    std::fprintf(stderr, "vasp export: %s\nusage: %s\n", problem.c_str(), kExportSynopsis);
    return 2;
}

int ExportToMap(const Args& given) {
    // IN and OUT, and the form every face is written in when one is asked for.
    Args args;
    ExportForm form = ExportForm::AsMap;
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string& arg = given[i];
        if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
            const bool joined = arg != "--format";
            if (!joined && i + 1 == given.size()) return ExportUsageError("--format needs standard or valve");
            const std::string value = joined ? arg.substr(9) : given[++i];
            if (!ParseExportForm(value, form))
                return ExportUsageError("--format takes standard or valve, not \"" + value + "\"");
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') return ExportUsageError("unknown option " + arg);
        if (arg.empty()) return ExportUsageError("an empty file name");
        if (IsStandardStreamName(arg)) return ExportUsageError(kStandardStreamProblem);
        args.push_back(arg);
    }
    if (args.size() != 2) return ExportUsageError(args.size() < 2 ? "missing arguments" : "too many arguments");
    if (const int refused = CheckOutputPath("export", args[0], args[1])) return refused;
    // Quake map text written under a .vsp name would replace that map file.
    if (IsOfKind(args[1], VspFiles())) {
        std::fprintf(stderr, "vasp export: %s names a .vsp file; the output is a Quake .map file\n", args[1].c_str());
        return 2;
    }
    Map* map = LoadMapForCommandLine(args[0]);
    if (map == nullptr) return 1;
    // What the export had to change is said too; it does not make it fail.
    // What it had to leave out, or will not read back as it is, does (the
    // file is written all the same).
    const Result exported = ExportMap(map, args[1].c_str(), form);
    ReleaseCommandLineMap();
    PrintCommandLineMessages(args[1], exported);
    return exported.ok() && exported.whole() ? 0 : 1;
}

int BuildBspTree(const Args& args) {
    Map* map = LoadMapForCommandLine(args[0]);
    if (map == nullptr) return 1;
    BuildBSP(*map);
    const BSPStatistics statistics = MeasureBSPTree(map->bspTree);
    std::printf("Nodes : %d\n", statistics.nodes);
    std::printf("Leaves: %d\n", statistics.leaves);
    std::printf("Depth : %d\n", statistics.depth);
    ReleaseCommandLineMap();
    return 0;
}

int Render(const Args& args) { return RunRenderCommand(args); }

struct Subcommand {
    const char* name;
    int minArgs;
    int maxArgs;  // -1: any number
    bool needsEditorState;
    bool takesOptions;  // parses its own options; otherwise an argument starting with "-" is refused
    int (*run)(const Args&);
    // The command line (lines after the first are continued options) and
    // what it does, for the help text; an alias has no summary. `details`
    // follows the summary in the command's own help.
    const char* synopsis;
    const char* summary;
    const char* details;
    // Details made when asked, for a command whose usage lists a table.
    std::string (*moreDetails)() = nullptr;
};

const Subcommand kSubcommands[] = {
    {"--help", 0, 1, false, true, PrintHelp, "vasp --help [COMMAND]", "show this text, or a command's usage", nullptr},
    {"-h", 0, 1, false, true, PrintHelp, "vasp --help [COMMAND]", nullptr, nullptr},
    {"--version", 0, 0, false, false, PrintVersion, "vasp --version", "show the version", nullptr},
    {"textures", 1, 1, false, false, ListTextures, "vasp textures WAD", "list the textures of a WAD: name width height",
     "One line per texture of the WAD2 file, in directory order. A damaged WAD is\n"
     "listed as far as it can be read (a texture whose data cannot be read as\n"
     "0 0), its damage said on stderr, and the command fails.\n"},
    {"classes", 0, -1, false, false, RunClassesCommand, "vasp classes [FILE...]",
     "list the entity classes of definition files",
     "One line per class of the FGD or QuakeEd (/*QUAKED) files, in the order read;\n"
     "without FILE, those of the EntityDefinitions setting of vasp.cfg:\n"
     "\n"
     "  NAME point X1 Y1 Z1 X2 Y2 Z2 FLAGS...   a point class and its box\n"
     "  NAME point - FLAGS...                   a point class without a size\n"
     "  NAME solid ? FLAGS...                   a brush class\n"
     "\n"
     "The numbers are the box's corners as the file gives them, written plainly\n"
     "(-16, 24, 0.5). FLAGS are the labels of the spawnflags in bit order, each\n"
     "blank in a label written as _ and an empty label as \"\". A class defined\n"
     "again is listed once, as defined last, in the place of the first. Damage\n"
     "(FILE:LINE: what) is said on stderr, one line each, and the command fails;\n"
     "the classes read before it are listed. A file that holds no definition at\n"
     "all (a WAD, a text) is said as \"FILE: holds no entity definitions\" and fails.\n"},
    {"info", 1, 1, true, false, PrintInfo, "vasp info FILE", "print the map information of a .vsp or .map file",
     "The lines of Map > Info (objects, vertices, faces, map name) and the number of\n"
     "entities. A .map file is imported as File > Import reads it.\n"},
    {"import", 2, 2, true, false, ImportToVsp, "vasp import IN.map OUT.vsp",
     "import a Quake map and save it as a .vsp file", nullptr},
    {"export", 2, 4, true, true, ExportToMap, kExportSynopsis, "export a .vsp or .map file as a Quake map",
     "Each face is written in the form it was read in, and a face the editor made\n"
     "in the form of its map: a map read with \"mapversion\" \"220\" (texture axes)\n"
     "is written with them again, any other with offsets, rotation and scales.\n"
     "\n"
     "  --format standard      every face with offsets, rotation and scales; a face\n"
     "                         with texture axes gets the nearest fit, and the\n"
     "                         faces that lose a shear or a free rotation by it\n"
     "                         are counted on stderr\n"
     "  --format valve         every face with texture axes (exactly the texture\n"
     "                         it shows), \"mapversion\" \"220\" in the world\n"},
    {"edit", 0, -1, true, true, RunEditCommand, kEditSynopsis, "run editing commands on a map and write the result",
     nullptr, EditCommandDetails},
    {"bsp", 1, 1, true, false, BuildBspTree, "vasp bsp FILE", "build the BSP tree: node count, leaf count, depth",
     nullptr},
    {"render", 1, -1, true, true, Render,
     "vasp render FILE -o OUT.png [--view top|front|side|3d]\n"
     "[--mode wireframe|solid|2d|textured] [--scope brushes|entities|faces]\n"
     "[--size WxH] [--pos X,Y,Z] [--angles PITCH,YAW,ROLL] [--zoom Z]\n"
     "[--pointfile FILE.pts] [--grid N]",
     "render one frame of a view as an 8-bit PNG",
     "The view is made as Window > New Map Window makes it: the map's start\n"
     "position and the kind's preset angles and render mode, which the options\n"
     "change. The default is a 640x480 3D wireframe view of the brushes.\n"
     "\n"
     "  -o, --output OUT.png   the picture to write\n"
     "  --view KIND            top, front, side or 3d\n"
     "  --mode MODE            wireframe, solid, 2d or textured\n"
     "  --scope SCOPE          brushes, entities or faces\n"
     "  --size WxH             the map window's client size, each side 1 to 8192\n"
     "                         (the frame is the largest multiple of 4 wide)\n"
     "  --pos X,Y,Z            the camera position\n"
     "  --angles P,Y,R         the camera's pitch, yaw and roll in degrees\n"
     "  --zoom Z               the zoom of a 2D view, a positive number\n"
     "  --pointfile FILE.pts   draw the leak trail of a map compiler's pointfile\n"
     "  --grid N               draw the grid of N units (1 to 256) in a 2D view,\n"
     "                         as the map windows do; without it, no grid\n"},
    {"preview", 1, -1, true, true, RunPreviewCommand,
     "vasp preview FILE -o OUT.png [--pos X,Y,Z] [--angles P,Y,R]\n"
     "[--filter bilinear|point] [--brightness B] [--face-edit] [--pointfile FILE.pts]",
     "write one 640x480 preview frame as a PNG",
     "The Full Preview's frame with its overlay, from the map's start as the 3D\n"
     "view of the Standard 4-View sees it, written as an RGB PNG.\n"
     "\n"
     "  -o, --output OUT.png   the picture to write\n"
     "  --pos X,Y,Z            the camera position\n"
     "  --angles P,Y,R         the camera's pitch, yaw and roll in degrees\n"
     "  --filter FILTER        bilinear (the default) or point-sampled textures\n"
     "  --brightness B         0 to 255\n"
     "  --face-edit            show the face under the centre as face editing does\n"
     "  --pointfile FILE.pts   draw the leak trail of a map compiler's pointfile\n"},
    {"timedemo", 1, -1, true, true, RunTimedemoCommand, "vasp timedemo FILE [--frames N] [--threads N]",
     "fly the preview and print the frame rate",
     "Flies the preview from the map's start (a full turn on the spot, then\n"
     "straight ahead) without waiting for the retrace and prints the frames,\n"
     "seconds, frames per second, mean faces drawn and the thread count.\n"
     "\n"
     "  --frames N             how many frames to draw\n"
     "  --threads N            the 3D board's thread count (default: the cores, at most 8)\n"},
    {"compile", 1, -1, true, true, RunCompileCommand, "vasp compile FILE [--profile NAME] [--work DIR]",
     "run the tools of a compile profile on a map",
     "The map (.vsp or .map) is exported as WORK/NAME.map, as Export writes it,\n"
     "and the steps of a profile of compile.cfg run in WORK one after another\n"
     "(its Run lines never do). Each step's start (its command line) and end\n"
     "(exit status, elapsed time) is a line on stderr, the tools' output goes\n"
     "to stdout, and the first step that fails stops the rest. A pointfile a\n"
     "step leaves is reported as \"vasp: leak: PATH, N points\". The exit status\n"
     "is 0 only when every step succeeded. The work folder never holds the map\n"
     "itself, and a NAME.map there that no compile wrote is not replaced.\n"
     "\n"
     "  --profile NAME         the profile to run (default: the file's first,\n"
     "                         the full compile of the shipped file)\n"
     "  --work DIR             the work folder (default: the profile's work line,\n"
     "                         else vasp-compile/NAME in ~/.cache)\n"},
};

// The command line of a help text: lines after the first continue under the
// command's first argument, `margin` in from the left.
std::string FormatSynopsis(const Subcommand& subcommand, const std::string& margin) {
    std::string synopsis = subcommand.synopsis;
    const std::string command = std::string("vasp ") + subcommand.name + " ";
    const std::string indent = "\n" + margin + std::string(command.size(), ' ');
    for (size_t at = synopsis.find('\n'); at != std::string::npos; at = synopsis.find('\n', at + indent.size()))
        synopsis.replace(at, 1, indent);
    return synopsis;
}

// The help text, from the table: one line per command with its summary in a
// column of its own; a command that takes more than a line has its options
// continued under its arguments and the summary on a line of its own.
std::string UsageText() {
    constexpr size_t kSummaryColumn = 37;
    const std::string margin = "       ";  // as wide as "usage: "
    // The summary stands at its column on the synopsis's last line, or on a
    // line of its own when that line reaches the column.
    auto entry = [](const std::string& lead, const std::string& synopsis, const char* summary) {
        std::string text = lead + synopsis;
        size_t width = text.size() - (text.rfind('\n') + 1);  // no newline: npos + 1 is 0
        if (width >= kSummaryColumn) {
            text += '\n';
            width = 0;
        }
        return text + std::string(kSummaryColumn - width, ' ') + summary + '\n';
    };
    std::string text = entry("usage: ", "vasp [FILE.vsp|FILE.map]", "start the editor (opening or importing FILE)");
    for (const Subcommand& subcommand : kSubcommands)
        if (subcommand.summary) text += entry(margin, FormatSynopsis(subcommand, margin), subcommand.summary);
    return text +
           "\n`vasp COMMAND --help` shows a command's usage. Exit status: 0 on success, 1 when\n"
           "the work failed, 2 for a usage error.\n"
           "\nRuntime files (vasp.cfg, keymap.cfg, compile.cfg, qentity.lst, quake.fgd,\n"
           "newfont.dat, default.t3d, default.p3d) are read from the current directory, else\n"
           "from ~/.config/vasp (the three settings files), the program's folder or the installed\n"
           "data folder. A map's WAD is looked up from the current directory, then from the\n"
           "map's folder and its parent. See vasp(1).\n";
}

// One command's own help: its command line, what it does and its details.
std::string CommandUsageText(const Subcommand& subcommand) {
    std::string text = "usage: " + FormatSynopsis(subcommand, "       ") + "\n";
    if (subcommand.summary)
        text +=
            std::string(1, static_cast<char>(std::toupper(subcommand.summary[0]))) + (subcommand.summary + 1) + ".\n";
    if (subcommand.details) text += std::string("\n") + subcommand.details;
    if (subcommand.moreDetails) text += "\n" + subcommand.moreDetails();
    return text;
}

const Subcommand* FindSubcommand(const char* name) {
    for (const Subcommand& subcommand : kSubcommands)
        if (std::strcmp(subcommand.name, name) == 0) return &subcommand;
    return nullptr;
}

int PrintHelp(const Args& args) {
    if (args.empty()) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    const Subcommand* subcommand = FindSubcommand(args[0].c_str());
    if (subcommand == nullptr) {
        std::fprintf(stderr, "vasp --help: unknown command \"%s\"\n", args[0].c_str());
        return 2;
    }
    std::fputs(CommandUsageText(*subcommand).c_str(), stdout);
    return 0;
}

bool IsHelpOption(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// A usage error of one command: what is wrong, then how the command is used.
int UsageError(const Subcommand& subcommand, const std::string& problem) {
    std::fprintf(stderr, "vasp %s: %s\nusage: %s\n", subcommand.name, problem.c_str(),
                 FormatSynopsis(subcommand, "       ").c_str());
    return 2;
}

// A single .vsp or .map path, which starts the editor with that map.
bool IsEditorMapArgument(const char* arg) {
    if (arg == nullptr || arg[0] == 0 || arg[0] == '-' || FindSubcommand(arg) != nullptr) return false;
    return IsOfKind(arg, VspFiles()) || IsOfKind(arg, QuakeMapFiles());
}

// The exit code once everything printed has reached standard output: a
// listing lost to a full disk or a closed pipe is a failure, not a success.
int FinishOutput(int code) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    int error = errno;
    if (flushed && !std::ferror(stdout)) return code;
    // A write that failed earlier left no reason behind; a closed standard
    // output is the one that can still be told.
    if (flushed || error == 0) {
        const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
        error = flags == -1 || (flags & O_ACCMODE) == O_RDONLY ? EBADF : EIO;
    }
    std::fprintf(stderr, "vasp: cannot write the output: %s\n", std::strerror(error));
    return code != 0 ? code : 1;
}

// A standard stream that was closed is held by /dev/null opened for reading
// only: writes to it still fail as on a closed stream, but no file the
// command opens can take its number and receive text meant for it.
void HoldClosedStandardStreams() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != stream) {
            ::dup2(held, stream);
            ::close(held);
        }
    }
}

// The subcommand being run, whose name leads every line it prints.
const Subcommand* gRunning = nullptr;
// Set once a map the command read had something left out: the command does
// its work with the rest and exits 1.
bool gLoadedPartly = false;

}  // namespace

std::string CommandLineMessage(const std::string& lead, const Error& error) {
    std::string line = "vasp";
    if (gRunning) line += std::string(" ") + gRunning->name;
    line += ": ";
    if (!lead.empty()) line += lead + ": ";
    std::string message = error.message;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    std::replace(message.begin(), message.end(), '\n', ' ');
    line += message;
    if (!error.detail.empty()) line += ": " + error.detail;
    return line;
}

void PrintCommandLineMessages(const std::string& lead, const Result& result) {
    for (const Error& error : result.errors()) std::fprintf(stderr, "%s\n", CommandLineMessage(lead, error).c_str());
}

int CheckOutputPath(const char* command, const std::string& input, const std::string& output) {
    struct stat target {};
    if (::stat(output.c_str(), &target) != 0) return 0;  // a new file
    struct stat source {};
    if (::stat(input.c_str(), &source) == 0 && source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
        std::fprintf(stderr, "vasp %s: %s is the input file; name another output\n", command, output.c_str());
        return 2;
    }
    // A pipe or device would be replaced by a plain file, or a pipe nobody
    // reads would take the output and block.
    if (!S_ISREG(target.st_mode)) {
        std::fprintf(stderr, "vasp %s: %s: not a plain file\n", command, output.c_str());
        return 1;
    }
    return 0;
}

int CheckPictureOutputPath(const char* command, const std::string& input, const std::string& output) {
    if (const int refused = CheckOutputPath(command, input, output)) return refused;
    if (IsOfKind(output, VspFiles()) || IsOfKind(output, QuakeMapFiles())) {
        std::fprintf(stderr, "vasp %s: %s names a map file; the output is a PNG picture\n", command, output.c_str());
        return 2;
    }
    return 0;
}

Map* LoadMapForCommandLine(const std::string& path) {
    ReleaseCommandLineMap();
    if (path.empty() || path.size() >= static_cast<size_t>(kMapNameSize)) {
        const std::string limit = "a map path must be 1 to " + std::to_string(kMapNameSize - 1) + " characters long";
        std::fprintf(stderr, "%s\n", CommandLineMessage(path, {limit, {}, {}}).c_str());
        return nullptr;
    }
    // Anything that is not a Quake map is read as a .vsp file. The readers
    // open only regular files, so a pipe or a device is refused, never
    // waited on. What the reader left out (brushes that could not be built,
    // pairs, faces and brushes it cannot keep whole) goes to stderr, one line
    // each; the command goes on with the rest, and exits 1 at its end.
    const bool quake = IsOfKind(path, QuakeMapFiles());
    std::vector<std::string> diagnostics;
    Map* map = nullptr;
    const Result loaded = (quake ? QuakeMapFiles() : VspFiles()).load(path, map, &diagnostics);
    // Each names the map, so that the lines of several commands can be told apart.
    for (const std::string& diagnostic : diagnostics)
        std::fprintf(stderr, "%s\n", CommandLineMessage(path, {diagnostic, {}, {}}).c_str());
    PrintCommandLineMessages(path, loaded);
    if (!loaded.ok()) {
        delete map;
        map = nullptr;
    }
    if (!loaded.whole() || !diagnostics.empty()) gLoadedPartly = true;
    App().currentMap = map;
    return map;
}

namespace {

// Set while the command the process runs for goes on: the process ends with
// it, and the system takes back a map's memory at once, where destroying it
// object by object would take a good part of the command's time. The maps
// stay reachable, so leak checkers do not count them.
bool endsWithProcess = false;
std::vector<Map*>& MapsLeftToTheSystem() {
    // Never destroyed, so that the maps stay reachable to the very end.
    static auto* maps = new std::vector<Map*>;
    return *maps;
}

}  // namespace

void ReleaseCommandLineMap() {
    Map* map = App().currentMap;
    App().currentMap = nullptr;
    if (map && endsWithProcess) {
        MapsLeftToTheSystem().push_back(map);
        return;
    }
    delete map;
}

bool IsCommandLineRequest(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr) return false;
    return argc > 2 || !IsEditorMapArgument(argv[1]);
}

int RunCommandLine(int argc, char** argv) {
    HoldClosedStandardStreams();
    if (argc < 2) return FinishOutput(PrintHelp({}));
    // A write beyond the file-size limit then fails like any other write,
    // which the writers report and clean up after, instead of ending the
    // process with a half-written file beside the target.
    std::signal(SIGXFSZ, SIG_IGN);
    FileReplacement::RemoveTemporariesOnSignals();
    const Subcommand* subcommand = FindSubcommand(argv[1]);
    if (subcommand == nullptr) {
        std::fprintf(stderr, argv[1][0] == '-' ? "vasp: unknown option %s\n\n%s" : "vasp: unknown command \"%s\"\n\n%s",
                     argv[1], UsageText().c_str());
        return 2;
    }
    const Args args(argv + 2, argv + argc);
    // `vasp COMMAND --help` shows that command's usage, whatever else is given.
    if (subcommand->run != PrintHelp && std::any_of(args.begin(), args.end(), IsHelpOption))
        return FinishOutput(PrintHelp({subcommand->name}));
    if (!subcommand->takesOptions)
        for (const std::string& arg : args) {
            if (arg.size() > 1 && arg[0] == '-') return UsageError(*subcommand, "unknown option " + arg);
            if (arg.empty()) return UsageError(*subcommand, "an empty file name");
            if (IsStandardStreamName(arg)) return UsageError(*subcommand, kStandardStreamProblem);
        }
    const int count = static_cast<int>(args.size());
    if (count < subcommand->minArgs || (subcommand->maxArgs >= 0 && count > subcommand->maxArgs))
        return UsageError(*subcommand, count < subcommand->minArgs ? "missing arguments" : "too many arguments");
    gRunning = subcommand;
    if (subcommand->needsEditorState) {
        // The same process-wide objects as the editor, in the same order.
        GlobalTextureLibrary();
        GlobalTextureWindow();
        GlobalConfig();
        // Imports colour entities as the editor does; damage is told but
        // does not stop the command.
        for (const std::string& problem : LoadConfiguredEntityDefinitions())
            std::fprintf(stderr, "%s\n", CommandLineMessage({}, {problem, {}, {}}).c_str());
    }
    endsWithProcess = true;
    int code = subcommand->run(args);
    ReleaseCommandLineMap();
    if (code == 0 && gLoadedPartly) code = 1;
    return FinishOutput(code);
}
