// The command line as a user meets it: whole `vasp` processes (start-up of
// the headless commands, map information, a full-HD render) and the PNG
// encoder on a frame of that size. Targets, on this project's machines:
//   vasp --version                                      <= 3 ms
//   vasp info maps/e1m1.map                             <= 15 ms
//   vasp render maps/e1m1.map --mode textured --size 1920x1080
//                                                       <= 25 ms beyond the import
// (BM_Command/render_textured_1920x1080 minus BM_Command/render_textured_4x4,
// the same import with almost no frame to draw or write). The same pair with
// VASP_THREADS=1 shows what the command costs on one thread.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "app/PngWriter.h"

namespace {

// Runs the vasp program in the shared data folder (where the maps' WADs
// are), its output thrown away; false when it could not run or failed.
bool RunVasp(const std::vector<std::string>& args, const char* threads) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::chdir(VASP_SHARED_DATA_DIR) != 0) ::_exit(127);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (threads) ::setenv("VASP_THREADS", threads, 1);
        std::vector<char*> argv = {const_cast<char*>(VASP_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(VASP_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `threads` is VASP_THREADS for the process (null: not set).
void RunCommand(benchmark::State& state, const std::vector<std::string>& args, const char* threads) {
    if (::access((std::string(VASP_SHARED_DATA_DIR) + "/maps/e1m1.map").c_str(), R_OK) != 0) {
        state.SkipWithError("no shared data folder");
        return;
    }
    for (auto _ : state) {
        if (!RunVasp(args, threads)) {
            state.SkipWithError("vasp failed");
            return;
        }
    }
}

void BM_Command(benchmark::State& state, std::vector<std::string> args) { RunCommand(state, args, nullptr); }
void BM_CommandOnOneThread(benchmark::State& state, std::vector<std::string> args) { RunCommand(state, args, "1"); }

const std::string kPicture = "/tmp/vasp-bench-render.png";
BENCHMARK_CAPTURE(BM_Command, version, {"--version"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Command, info_e1m1, {"info", "maps/e1m1.map"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Command, render_textured_4x4,
                  {"render", "maps/e1m1.map", "-o", kPicture, "--mode", "textured", "--size", "4x4"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Command, render_textured_1920x1080,
                  {"render", "maps/e1m1.map", "-o", kPicture, "--mode", "textured", "--size", "1920x1080"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandOnOneThread, render_textured_4x4,
                  {"render", "maps/e1m1.map", "-o", kPicture, "--mode", "textured", "--size", "4x4"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandOnOneThread, render_textured_1920x1080,
                  {"render", "maps/e1m1.map", "-o", kPicture, "--mode", "textured", "--size", "1920x1080"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A full-HD frame of texture-like noise in bands, with a flat floor: about
// what a textured view gives the encoder.
void BM_EncodePng1920x1080(benchmark::State& state) {
    std::vector<uint8_t> pixels(1920 * 1080);
    std::mt19937 random(3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i < pixels.size() / 3 ? 0 : static_cast<uint8_t>(random() % 64);
    PaletteImage image;
    image.width = image.stride = 1920;
    image.height = 1080;
    image.pixels = pixels.data();
    image.bottomUp = true;
    for (auto _ : state) benchmark::DoNotOptimize(EncodePalettePng(image).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_EncodePng1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
