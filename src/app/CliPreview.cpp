// `vasp preview`: one preview frame with its overlay as a PNG, and
// `vasp timedemo`: a timed fly-through of the preview without retrace waits.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/CliArguments.h"
#include "app/PngWriter.h"
#include "board/Board.h"
#include "document/Map.h"
#include "document/PointFile.h"
#include "platform/RuntimeFiles.h"
#include "platform/Services.h"
#include "preview/Font.h"
#include "preview/PreviewStill.h"

namespace {

constexpr int32_t kMaxTimedemoFrames = 1000000;
constexpr int32_t kDefaultTimedemoFrames = 600;
// What leads the board's messages ("Unable to init 640x480").
constexpr const char* kBoardFailure = "the 3D board did not open";

struct PreviewArguments {
    std::string input;
    std::string output;
    bool positionGiven = false;
    Vec3 position;
    bool anglesGiven = false;
    float angles[3] = {0.0f, 0.0f, 0.0f};
    bool bilinear = true;
    float brightness = 200.0f;
    bool faceEdit = false;
    std::string pointFile;  // a leak trail drawn into the frame
    int32_t frames = kDefaultTimedemoFrames;
    int32_t threads = 0;  // 0: the editor's thread count
};

// The options each command takes; false after a message on stderr.
enum class Command { Preview, Timedemo };

bool ParseArguments(Command command, const std::vector<std::string>& args, PreviewArguments& out) {
    const char* name = command == Command::Preview ? "preview" : "timedemo";
    auto fail = [name](const std::string& message) {
        std::fprintf(stderr, "vasp %s: %s\n", name, message.c_str());
        return false;
    };
    const bool still = command == Command::Preview;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsStandardStreamName(arg)) return fail(kStandardStreamProblem);
        if (arg.empty() || arg[0] != '-') {
            if (!out.input.empty()) return fail("more than one input file: " + arg);
            out.input = arg;
            continue;
        }
        if (still && arg == "--face-edit") {
            out.faceEdit = true;
            continue;
        }
        if (i + 1 >= args.size()) return fail(arg + " needs a value");
        const std::string& value = args[++i];
        if (still && (arg == "-o" || arg == "--output")) {
            out.output = value;
        } else if (still && arg == "--pos") {
            float p[3];
            if (!ParseFloats(value, p, 3)) return fail("bad position \"" + value + "\" (X,Y,Z)");
            out.position = Vec3{p[0], p[1], p[2]};
            out.positionGiven = true;
        } else if (still && arg == "--angles") {
            if (!ParseFloats(value, out.angles, 3)) return fail("bad angles \"" + value + "\" (PITCH,YAW,ROLL)");
            out.anglesGiven = true;
        } else if (still && arg == "--pointfile") {
            if (IsStandardStreamName(value)) return fail(kStandardStreamProblem);
            out.pointFile = value;
        } else if (still && arg == "--filter") {
            if (value != "bilinear" && value != "point")
                return fail("unknown filter \"" + value + "\" (bilinear|point)");
            out.bilinear = value == "bilinear";
        } else if (still && arg == "--brightness") {
            if (!ParseFloat(value, out.brightness) || out.brightness < 0.0f || out.brightness > 255.0f)
                return fail("bad brightness \"" + value + "\" (0 to 255)");
        } else if (!still && arg == "--frames") {
            if (!ParseCount(value, 1, kMaxTimedemoFrames, out.frames))
                return fail("bad frame count \"" + value + "\" (1 to " + std::to_string(kMaxTimedemoFrames) + ")");
        } else if (!still && arg == "--threads") {
            if (!ParseCount(value, 1, board::kMaxThreads, out.threads))
                return fail("bad thread count \"" + value + "\" (1 to " + std::to_string(board::kMaxThreads) + ")");
        } else {
            return fail("unknown option " + arg);
        }
    }
    if (out.input.empty()) return fail("no input file");
    if (still && out.output.empty()) return fail("no output file (-o OUT.png)");
    if (still && IsStandardStreamName(out.output)) return fail(kStandardStreamProblem);
    return true;
}

}  // namespace

int RunPreviewCommand(const std::vector<std::string>& args) {
    PreviewArguments arguments;
    if (!ParseArguments(Command::Preview, args, arguments)) return 2;
    if (const int refused = CheckPictureOutputPath("preview", arguments.input, arguments.output)) return refused;
    // The overlay's font, from the start directory as the editor reads it.
    if (const Result font = InitFont(); !font.ok()) {
        PrintCommandLineMessages(kFontFileName, font);
        return 1;
    }
    // The trail is read first: a damaged one fails before any work is done.
    LeakTrail trail;
    if (!arguments.pointFile.empty()) {
        std::string error;
        if (!ReadPointFile(arguments.pointFile, trail, error)) {
            std::fprintf(stderr, "vasp preview: %s\n", error.c_str());
            return 1;
        }
    }
    Map* map = LoadMapForCommandLine(arguments.input);
    if (map == nullptr) return 1;

    PreviewStillOptions options;
    options.camera = StartCamera(*map);
    if (arguments.positionGiven) options.camera.position = arguments.position;
    if (arguments.anglesGiven) {
        options.camera.pitch = arguments.angles[0];
        options.camera.yaw = arguments.angles[1];
        options.camera.roll = arguments.angles[2];
    }
    options.bilinear = arguments.bilinear;
    options.brightness = arguments.brightness;
    options.faceEdit = arguments.faceEdit;
    // The frame is drawn the way the editor's single-threaded tests draw it.
    std::vector<uint32_t> frame;
    SetCurrentLeakTrail(trail);
    const Result drawn = RenderPreviewStill(*map, options, frame);
    ClearCurrentLeakTrail();
    ReleaseCommandLineMap();
    PrintCommandLineMessages(kBoardFailure, drawn);
    if (!drawn.ok()) return 1;
    RgbImage image;
    image.width = board::kScreenWidth;
    image.height = board::kScreenHeight;
    image.pixels = frame.data();
    image.stride = board::kScreenWidth;
    std::string error;
    if (!WriteRgbPng(arguments.output, image, error)) {
        std::fprintf(stderr, "vasp preview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int RunTimedemoCommand(const std::vector<std::string>& args) {
    PreviewArguments arguments;
    if (!ParseArguments(Command::Timedemo, args, arguments)) return 2;
    // The overlay is drawn in every frame, with blank glyphs when the font
    // is found nowhere; one that is found but cannot be read is said.
    if (IsReadableFile(FindStartDirectoryFile(kFontFileName))) PrintCommandLineMessages(kFontFileName, InitFont());
    Map* map = LoadMapForCommandLine(arguments.input);
    if (map == nullptr) return 1;
    const int32_t threads = arguments.threads > 0 ? arguments.threads : board::EditorThreadCount();
    board::SharedBoard().SetThreadCount(threads);
    TimedemoResult result;
    const Result ran = RunTimedemo(*map, arguments.frames, result);
    ReleaseCommandLineMap();
    PrintCommandLineMessages(kBoardFailure, ran);
    if (!ran.ok()) return 1;
    std::printf("frames            : %d\n", result.frames);
    std::printf("seconds           : %.3f\n", result.seconds);
    std::printf("frames per second : %.1f\n", result.seconds > 0.0 ? result.frames / result.seconds : 0.0);
    std::printf("mean faces drawn  : %.1f\n", result.meanFacesDrawn);
    std::printf("threads           : %d\n", threads);
    return 0;
}
