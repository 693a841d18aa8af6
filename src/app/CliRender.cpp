// `vasp render`: one frame of a view onto a map, made as a map window makes
// it, written as an 8-bit palette PNG with the view's colour table.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/Cli.h"
#include "app/CliArguments.h"
#include "app/PngWriter.h"
#include "document/Map.h"
#include "document/PointFile.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/RenderModes.h"

namespace {

// Turns the command's words into a RenderOptions, loads the map, sets up a MapView on it, renders
// one frame and hands the pixels and colours to WritePalettePng. The words are checked in full
// before the map is loaded, so a bad argument ends with 2 and costs no loading, while a failed
// load, frame or write ends with 1. Once the map is loaded, success and failure both run down to
// the single ReleaseCommandLineMap call at the end.
constexpr int32_t kMaxRenderSide = 8192;

struct RenderOptions {
    std::string input;
    std::string output;
    ViewKind kind = ViewKind::ThreeD;
    bool modeGiven = false;
    RenderMode mode = RenderMode::Wireframe;
    Scope scope = Scope::Brushes;
    int32_t width = 640;
    int32_t height = 480;
    bool positionGiven = false;
    Vec3 position;
    bool anglesGiven = false;
    float angles[3] = {0.0f, 0.0f, 0.0f};
    bool zoomGiven = false;
    float zoom = 1.0f;
    std::string pointFile;  // a leak trail drawn into the picture
    float grid = 0.0f;      // the grid's step; 0: no grid
};

template <typename T>
struct NamedValue {
    const char* name;
    T value;
};
const NamedValue<ViewKind> kKinds[] = {
    {"top", ViewKind::Top}, {"front", ViewKind::Front}, {"side", ViewKind::Side}, {"3d", ViewKind::ThreeD}};
const NamedValue<Scope> kScopes[] = {
    {"brushes", Scope::Brushes}, {"entities", Scope::Entities}, {"faces", Scope::Faces}};

// Writes `value` only on a match, so a name that is not in the table leaves the caller's default
// alone. N is deduced from the array, so a table can grow without a count to keep in step.
template <typename T, size_t N>
bool ParseName(const std::string& text, const NamedValue<T> (&table)[N], T& value) {
    for (const NamedValue<T>& entry : table)
        if (strcasecmp(entry.name, text.c_str()) == 0) {
            value = entry.value;
            return true;
        }
    return false;
}

// Render modes by the names of the render mode table.
bool ParseMode(const std::string& text, RenderMode& mode) {
    for (const RenderModeInfo& info : kRenderModes)
        if (strcasecmp(info.name, text.c_str()) == 0) {
            mode = info.mode;
            return true;
        }
    return false;
}

// Splits at the first x of either case: "800x600" gives "800" and "600". The width may already be
// stored when the height is refused, so the two results count only when this returns true.
bool ParseSize(const std::string& text, int32_t& width, int32_t& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    auto parseSide = [](const std::string& part, int32_t& side) { return ParseCount(part, 1, kMaxRenderSide, side); };
    return parseSide(text.substr(0, x), width) && parseSide(text.substr(x + 1), height);
}

// False after a message on stderr.
bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "vasp render: %s\n", message.c_str());
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsStandardStreamName(arg)) return fail(kStandardStreamProblem);
        if (arg.empty() || arg[0] != '-') {
            if (!options.input.empty()) return fail("more than one input file: " + arg);
            options.input = arg;
            continue;
        }
        if (i + 1 >= args.size()) return fail(arg + " needs a value");
        const std::string& value = args[++i];
        if (arg == "-o" || arg == "--output") {
            options.output = value;
        } else if (arg == "--view") {
            if (!ParseName(value, kKinds, options.kind)) return fail("unknown view \"" + value + "\"");
        } else if (arg == "--mode") {
            if (!ParseMode(value, options.mode)) return fail("unknown mode \"" + value + "\"");
            options.modeGiven = true;
        } else if (arg == "--scope") {
            if (!ParseName(value, kScopes, options.scope)) return fail("unknown scope \"" + value + "\"");
        } else if (arg == "--size") {
            if (!ParseSize(value, options.width, options.height))
                return fail("bad size \"" + value + "\" (WxH, each 1 to " + std::to_string(kMaxRenderSide) + ")");
        } else if (arg == "--pos") {
            float p[3];
            if (!ParseFloats(value, p, 3)) return fail("bad position \"" + value + "\" (X,Y,Z)");
            options.position = Vec3{p[0], p[1], p[2]};
            options.positionGiven = true;
        } else if (arg == "--angles") {
            if (!ParseFloats(value, options.angles, 3)) return fail("bad angles \"" + value + "\" (PITCH,YAW,ROLL)");
            options.anglesGiven = true;
        } else if (arg == "--pointfile") {
            if (IsStandardStreamName(value)) return fail(kStandardStreamProblem);
            options.pointFile = value;
        } else if (arg == "--grid") {
            if (!ParseFloat(value, options.grid) || !(options.grid >= kMinGridStep && options.grid <= kMaxGridStep))
                return fail("bad grid \"" + value + "\" (1 to 256 units)");
        } else if (arg == "--zoom") {
            if (!ParseFloat(value, options.zoom) || !(options.zoom > 0.0f))
                return fail("bad zoom \"" + value + "\" (a positive number)");
            options.zoomGiven = true;
        } else {
            return fail("unknown option " + arg);
        }
    }
    if (options.input.empty()) return fail("no input file");
    if (options.output.empty()) return fail("no output file (-o OUT.png)");
    if (IsStandardStreamName(options.output)) return fail(kStandardStreamProblem);
    return true;
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>& args) {
    RenderOptions options;
    if (!ParseRenderOptions(args, options)) return 2;
    if (const int refused = CheckPictureOutputPath("render", options.input, options.output)) return refused;

    // The trail is read first: a damaged one fails before any work is done.
    LeakTrail trail;
    if (!options.pointFile.empty()) {
        std::string error;
        if (!ReadPointFile(options.pointFile, trail, error)) {
            std::fprintf(stderr, "vasp render: %s\n", error.c_str());
            return 1;
        }
    }

    Map* map = LoadMapForCommandLine(options.input);
    if (map == nullptr) return 1;
    SetCurrentLeakTrail(trail);

    // The view a new map window of that client size would show, made without
    // the window (the picture is written from the frame) and drawn once,
    // after every option is applied. A map window's frame is as wide as the
    // largest multiple of 4 pixels that fits its client area.
    MapView view(0);
    PrepareMapView(view, *map, options.kind, false);
    view.setFrameSize(options.width - options.width % 4, options.height);
    if (options.positionGiven) {
        view.position = options.position;
        view.updateTarget();
    }
    if (options.anglesGiven) view.setAngles(options.angles[0], options.angles[1], options.angles[2]);
    if (options.zoomGiven) view.zoom = options.zoom;
    if (options.modeGiven) view.applyRenderMode(options.mode);
    view.applyScope(options.scope);
    // The grid only when asked, so that pictures without it stay as they were.
    if (options.grid > 0.0f) {
        SetGridStep(options.grid);
        view.showGrid = true;
    }

    int code = 0;
    if (!view.renderFrame() || view.bitmapHeader == nullptr || view.width() <= 0 || view.height() <= 0) {
        // A client narrower than 4 pixels has no frame.
        std::fprintf(stderr, "vasp render: a %dx%d window shows no frame (frames are a multiple of 4 pixels wide)\n",
                     options.width, options.height);
        code = 1;
    } else {
        PaletteImage image;
        image.width = view.width();
        image.height = view.height();
        image.pixels = view.frameBuffer;
        image.stride = view.width();
        image.bottomUp = true;
        for (int i = 0; i < 256; ++i) {
            image.palette[i][0] = view.bitmapHeader->colours[i][2];
            image.palette[i][1] = view.bitmapHeader->colours[i][1];
            image.palette[i][2] = view.bitmapHeader->colours[i][0];
        }
        std::string error;
        if (!WritePalettePng(options.output, image, error)) {
            std::fprintf(stderr, "vasp render: %s\n", error.c_str());
            code = 1;
        }
    }
    ClearCurrentLeakTrail();
    ReleaseCommandLineMap();
    return code;
}
