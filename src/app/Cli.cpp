// The `vasp` command line: a table of subcommands, each a small function over
// the editor's library, run on the headless backend.
#include "app/Cli.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/MapFileKinds.h"
#include "document/Map.h"
#include "geometry/BSP.h"
#include "platform/Config.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureWindow.h"
#include "texture/WadDirectory.h"

namespace {

constexpr const char* kVersionText = "vasp 0.17 (Vasp alpha 17)";

using Args = std::vector<std::string>;

std::string UsageText();

int PrintHelp(const Args&) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
}

int PrintVersion(const Args&) {
    std::printf("%s\n", kVersionText);
    return 0;
}

int ListTextures(const Args& args) {
    std::vector<WadTextureInfo> textures;
    std::string error;
    if (!ListWadTextures(args[0].c_str(), textures, error)) {
        std::fprintf(stderr, "vasp textures: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    for (const WadTextureInfo& texture : textures)
        std::printf("%s %u %u\n", texture.name.c_str(), texture.width, texture.height);
    return 0;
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
    Map* map = LoadMapForCommandLine(args[0]);
    if (map == nullptr) return 1;
    const bool saved = VspFiles().save(map, args[1].c_str());
    ReleaseCommandLineMap();
    if (!saved) std::fprintf(stderr, "vasp import: %s: the map could not be saved\n", args[1].c_str());
    return saved ? 0 : 1;
}

int ExportToMap(const Args& args) {
    if (const int refused = CheckOutputPath("export", args[0], args[1])) return refused;
    Map* map = LoadMapForCommandLine(args[0]);
    if (map == nullptr) return 1;
    const bool exported = QuakeMapFiles().save(map, args[1].c_str());
    ReleaseCommandLineMap();
    if (!exported) std::fprintf(stderr, "vasp export: %s: the map could not be exported\n", args[1].c_str());
    return exported ? 0 : 1;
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
    int (*run)(const Args&);
    const char* usage;     // in a usage error
    // In the help text: the command line (lines after the first are
    // continued options) and what it does; an alias has no summary.
    const char* synopsis;
    const char* summary;
};

const Subcommand kSubcommands[] = {
    {"--help", 0, -1, false, PrintHelp, "vasp --help", "vasp --help", "show this text"},
    {"-h", 0, -1, false, PrintHelp, "vasp --help", nullptr, nullptr},
    {"--version", 0, 0, false, PrintVersion, "vasp --version", "vasp --version", "show the version"},
    {"textures", 1, 1, false, ListTextures, "vasp textures WAD", "vasp textures WAD",
     "list the textures of a WAD: name width height"},
    {"info", 1, 1, true, PrintInfo, "vasp info FILE", "vasp info FILE",
     "print the map information of a .vsp or .map file"},
    {"import", 2, 2, true, ImportToVsp, "vasp import IN.map OUT.vsp", "vasp import IN.map OUT.vsp",
     "import a Quake map and save it as a .vsp file"},
    {"export", 2, 2, true, ExportToMap, "vasp export IN OUT.map", "vasp export IN OUT.map",
     "export a .vsp or .map file as a Quake map"},
    {"bsp", 1, 1, true, BuildBspTree, "vasp bsp FILE", "vasp bsp FILE",
     "build the BSP tree: node count, leaf count, depth"},
    {"render", 1, -1, true, Render, "vasp render FILE -o OUT.png [options] (see vasp --help)",
     "vasp render FILE -o OUT.png [--view top|front|side|3d]\n"
     "[--mode wireframe|solid|2d|textured] [--scope brushes|entities|faces]\n"
     "[--size WxH] [--pos X,Y,Z] [--angles PITCH,YAW,ROLL] [--zoom Z]",
     "render one frame of a view as an 8-bit PNG"},
    {"preview", 1, -1, true, RunPreviewCommand, "vasp preview FILE -o OUT.png [options] (see vasp --help)",
     "vasp preview FILE -o OUT.png [--pos X,Y,Z] [--angles P,Y,R]\n"
     "[--filter bilinear|point] [--brightness B] [--face-edit]",
     "write one 640x480 preview frame with its overlay as a PNG"},
    {"timedemo", 1, -1, true, RunTimedemoCommand, "vasp timedemo FILE [--frames N] [--threads N]",
     "vasp timedemo FILE [--frames N] [--threads N]",
     "fly the preview from the map's start (a full turn, then ahead) and print the frame rate"},
};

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
    std::string text = entry("usage: ", "vasp", "start the editor");
    for (const Subcommand& subcommand : kSubcommands) {
        if (!subcommand.summary) continue;
        std::string synopsis = subcommand.synopsis;
        // Continued lines line up under the command's first argument.
        const std::string command = std::string("vasp ") + subcommand.name + " ";
        const std::string indent = "\n" + margin + std::string(command.size(), ' ');
        for (size_t at = synopsis.find('\n'); at != std::string::npos; at = synopsis.find('\n', at + indent.size()))
            synopsis.replace(at, 1, indent);
        text += entry(margin, synopsis, subcommand.summary);
    }
    return text + "\nSettings and entity classes are read from the current directory, as the editor does.\n";
}

const Subcommand* FindSubcommand(const char* name) {
    for (const Subcommand& subcommand : kSubcommands)
        if (std::strcmp(subcommand.name, name) == 0) return &subcommand;
    return nullptr;
}

// The exit code once everything printed has reached standard output: a
// listing lost to a full disk or a closed pipe is a failure, not a success.
int FinishOutput(int code) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    const int error = errno;
    std::fprintf(stderr, "vasp: cannot write the output: %s\n", std::strerror(error != 0 ? error : EIO));
    return code != 0 ? code : 1;
}

}  // namespace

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

Map* LoadMapForCommandLine(const std::string& path) {
    ReleaseCommandLineMap();
    if (path.empty() || path.size() >= static_cast<size_t>(kMapNameSize)) {
        std::fprintf(stderr, "vasp: %s: a map path must be 1 to %d characters long\n", path.c_str(),
                     kMapNameSize - 1);
        return nullptr;
    }
    // Only plain files and directories reach the readers: opening a pipe
    // waits for a writer and a device may never end (the readers refuse a
    // directory with their own message).
    struct stat input {};
    if (::stat(path.c_str(), &input) == 0 && !S_ISREG(input.st_mode) && !S_ISDIR(input.st_mode)) {
        std::fprintf(stderr, "vasp: %s: not a plain file\n", path.c_str());
        return nullptr;
    }
    // Anything that is not a Quake map is read as a .vsp file. Brush
    // diagnostics go to stderr, one per line; they do not make the import fail.
    const bool quake = IsOfKind(path, QuakeMapFiles());
    std::vector<std::string> diagnostics;
    Map* map = nullptr;
    const bool loaded = (quake ? QuakeMapFiles() : VspFiles()).load(path, map, &diagnostics);
    for (const std::string& diagnostic : diagnostics) std::fprintf(stderr, "%s\n", diagnostic.c_str());
    if (!loaded) {
        std::fprintf(stderr, quake ? "vasp: %s: the Quake map could not be imported\n"
                                   : "vasp: %s: the map could not be loaded\n",
                     path.c_str());
        delete map;
        map = nullptr;
    }
    App().currentMap = map;
    return map;
}

void ReleaseCommandLineMap() {
    Map* map = App().currentMap;
    App().currentMap = nullptr;
    delete map;
}

bool IsCommandLineRequest(int argc, char** argv) { return argc > 1 && argv[1] != nullptr; }

int RunCommandLine(int argc, char** argv) {
    if (argc < 2) return FinishOutput(PrintHelp({}));
    // A write beyond the file-size limit then fails like any other write,
    // which the writers report and clean up after, instead of ending the
    // process with a half-written file beside the target.
    std::signal(SIGXFSZ, SIG_IGN);
    const Subcommand* subcommand = FindSubcommand(argv[1]);
    if (subcommand == nullptr) {
        std::fprintf(stderr, "vasp: unknown command \"%s\"\n\n%s", argv[1], UsageText().c_str());
        return 2;
    }
    const Args args(argv + 2, argv + argc);
    const int count = static_cast<int>(args.size());
    if (count < subcommand->minArgs || (subcommand->maxArgs >= 0 && count > subcommand->maxArgs)) {
        std::fprintf(stderr, "vasp: wrong number of arguments\nusage: %s\n", subcommand->usage);
        return 2;
    }
    if (subcommand->needsEditorState) {
        // The same process-wide objects as the editor, in the same order.
        GlobalTextureLibrary();
        GlobalTextureWindow();
        GlobalConfig();
    }
    const int code = subcommand->run(args);
    ReleaseCommandLineMap();
    return FinishOutput(code);
}
