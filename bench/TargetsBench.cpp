// The speed and memory targets for large and worst-case inputs: each input is
// written into the build tree the first time it is needed (bench/inputs),
// then measured as users meet it, by running the `vasp` command on it, with
// wall time and peak memory; the import and the BSP build also in the process
// itself, on one thread and on every core.
//
// Targets (the counters to compare; run on an otherwise idle machine):
//   vasp info of the 20 MB world          <= 0.12 s wall, <= 80 MB peak
//   vasp bsp of the 20 MB world           <= 1.5 s, <= 250 MB, same tree
//   BSP memory                            <= 100 bytes per node all told
//   two copies of the world 65,536 apart  fits in 2 GB (run it alone: it takes a while)
//   .vsp, 100,000 brush entities          <= 0.5 s
//   .vsp, 200,000 solids of one entity    <= 0.5 s
//   100,000 keys in one entity            <= 0.5 s
//   100,000 entities, 1,000,000 classes   <= 2 s
//   20,000 names of one 256 x 256 lump    <= 100 MB
//   texture window, 500,000 names of one 16 x 16 lump   <= 200 MB
//   a brush of 32,000 planes              no target (see the README's Limits); run it alone
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchInputs.h"
#include "document/Map.h"
#include "geometry/BSP.h"
#include "platform/WorkerThreads.h"
#include "quake/QuakeMap.h"
#include "texture/TextureWindow.h"

namespace {

using namespace benchinputs;

const std::string kInputs = VASP_BENCH_INPUTS_DIR;
const std::string kData = VASP_SHARED_DATA_DIR;

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The input of that name, written now unless it is there already; empty
// (after telling the benchmark) when it cannot be written.
std::string Input(benchmark::State& state, const std::string& name,
                  const std::function<bool(const std::string&)>& write) {
    ::mkdir(kInputs.c_str(), 0755);
    const std::string path = kInputs + "/" + name;
    if (Exists(path)) return path;
    if (!write(path)) {
        std::remove(path.c_str());
        state.SkipWithError(("cannot write " + name + " (is the shared Quake data there?)").c_str());
        return {};
    }
    // A wad that changed a moment ago may still be being written, so it is
    // read afresh for every name; the one measured is settled, as installed
    // wads are.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wad") == 0) ::sleep(4);
    return path;
}

std::string World(benchmark::State& state) {
    return Input(state, "world20mb.map", [](const std::string& path) {
        return WriteWorldMap(kData + "/maps", path, 20000000, kData + "/gfx/base.wad");
    });
}

std::string TwoWorlds(benchmark::State& state) {
    return Input(state, "world-two-copies.map", [](const std::string& path) {
        return WriteWorldMap(kData + "/maps", path, 40000000, kData + "/gfx/base.wad", 65536);
    });
}

// One run of `vasp ARGS` in `folder`: wall time, peak memory and what it wrote.
struct Run {
    double seconds = 0;
    double peakMegabytes = 0;
    int status = -1;
    std::string output;
};

Run RunVasp(const std::vector<std::string>& args, const std::string& folder) {
    Run run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(pipeEnds[0]);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(VASP_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(VASP_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    struct rusage usage {};
    int status = 0;
    ::wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The number after "label" in a command's output, or -1.
double NumberAfter(const std::string& output, const std::string& label) {
    const size_t at = output.find(label);
    return at == std::string::npos ? -1 : std::strtod(output.c_str() + at + label.size(), nullptr);
}

// Times `vasp ARGS` (from `folder`, the build tree unless given) as the
// benchmark's iterations; the peak memory and the answer's counts as counters.
void MeasureCommand(benchmark::State& state, const std::vector<std::string>& args, std::string folder = {}) {
    if (folder.empty()) folder = VASP_BUILD_DIR;
    Run run;
    for (auto _ : state) {
        run = RunVasp(args, folder);
        state.SetIterationTime(run.seconds);
        if (run.status != 0) {
            state.SkipWithError("vasp failed");
            return;
        }
    }
    state.counters["peak_MB"] = run.peakMegabytes;
    for (const char* label : {"NumObjects :", "NumFaces   :", "NumEntities:", "Nodes :", "Depth :"}) {
        const double value = NumberAfter(run.output, label);
        if (value >= 0) state.counters[std::string(label).substr(0, std::string(label).find(' '))] = value;
    }
}

// ---- the command line ---------------------------------------------------------

void BM_InfoWorld20MB(benchmark::State& state) {
    const std::string world = World(state);
    if (!world.empty()) MeasureCommand(state, {"info", world});
}
BENCHMARK(BM_InfoWorld20MB)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BspWorld20MB(benchmark::State& state) {
    const std::string world = World(state);
    if (!world.empty()) MeasureCommand(state, {"bsp", world});
}
BENCHMARK(BM_BspWorld20MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Tens of millions of nodes and about a minute: run it alone
// (--benchmark_filter=TwoWorlds). Counters: the tree's nodes and the peak
// memory of the whole command, map included.
void BM_BspTwoWorlds(benchmark::State& state) {
    const std::string worlds = TwoWorlds(state);
    if (!worlds.empty()) MeasureCommand(state, {"bsp", worlds});
}
BENCHMARK(BM_BspTwoWorlds)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_InfoBrushEntitiesVsp(benchmark::State& state) {
    const std::string file =
        Input(state, "brush-entities.vsp", [](const std::string& path) { return WriteBrushEntitiesVsp(path, 100000); });
    if (!file.empty()) MeasureCommand(state, {"info", file});
}
BENCHMARK(BM_InfoBrushEntitiesVsp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_InfoOneOwnerVsp(benchmark::State& state) {
    const std::string file =
        Input(state, "one-owner.vsp", [](const std::string& path) { return WriteOneOwnerVsp(path, 200000, 100000); });
    if (!file.empty()) MeasureCommand(state, {"info", file});
}
BENCHMARK(BM_InfoOneOwnerVsp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_InfoManyKeys(benchmark::State& state) {
    const std::string file =
        Input(state, "many-keys.map", [](const std::string& path) { return WriteManyKeysMap(path, 100000); });
    if (!file.empty()) MeasureCommand(state, {"info", file});
}
BENCHMARK(BM_InfoManyKeys)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Run where the million-line class list is the "qentity.lst" read.
void BM_InfoManyEntitiesAndClasses(benchmark::State& state) {
    const std::string file = Input(state, "many-entities.map",
                                   [](const std::string& path) { return WriteManyEntitiesMap(path, 100000, 1000); });
    const std::string classes =
        Input(state, "qentity.lst", [](const std::string& path) { return WriteClassList(path, 1000000, 1000); });
    if (!file.empty() && !classes.empty()) MeasureCommand(state, {"info", file}, kInputs);
}
BENCHMARK(BM_InfoManyEntitiesAndClasses)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_InfoAliasedTextures(benchmark::State& state) {
    const std::string wad =
        Input(state, "aliased-256.wad", [](const std::string& path) { return WriteAliasedWad(path, 20000, 256); });
    if (wad.empty()) return;
    const std::string file = Input(state, "aliased-textures.map", [&wad](const std::string& path) {
        return WriteAliasedTexturesMap(path, 3334, 20000, wad);
    });
    if (!file.empty()) MeasureCommand(state, {"info", file});
}
BENCHMARK(BM_InfoAliasedTextures)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The polygon clip is quadratic in the planes of a brush: seconds on every core,
// half a minute on one.
// Run it alone (--benchmark_filter=ManyPlanes).
void BM_InfoManyPlanesBrush(benchmark::State& state) {
    const std::string file =
        Input(state, "many-planes.map", [](const std::string& path) { return WriteManyPlanesMap(path, 32000); });
    if (!file.empty()) MeasureCommand(state, {"info", file});
}
BENCHMARK(BM_InfoManyPlanesBrush)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- in the process -------------------------------------------------------------

// Resident memory now, in bytes.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(file);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The import on 1 thread and on every core (argument 0).
void BM_ImportWorld20MB(benchmark::State& state) {
    const std::string world = World(state);
    if (world.empty()) return;
    SetWorkerThreadCount(static_cast<int32_t>(state.range(0)));
    int32_t objects = 0;
    for (auto _ : state) {
        Map* map = nullptr;
        (void)ImportQuakeMap(world.c_str(), map);
        objects = map ? map->objectCount : -1;
        state.PauseTiming();
        delete map;
        state.ResumeTiming();
    }
    SetWorkerThreadCount(0);
    state.counters["threads"] = state.range(0) ? static_cast<double>(state.range(0)) : WorkerThreadCount();
    state.counters["objects"] = objects;
}
BENCHMARK(BM_ImportWorld20MB)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// The BSP build alone, and what its tree holds per node.
void BM_BuildBSPWorld20MB(benchmark::State& state) {
    const std::string world = World(state);
    if (world.empty()) return;
    Map* map = nullptr;
    (void)ImportQuakeMap(world.c_str(), map);
    if (!map) {
        state.SkipWithError("the world did not import");
        return;
    }
    double bytes = 0;
    BSPStatistics statistics;
    for (auto _ : state) {
        state.PauseTiming();
        if (map->bspTree) DeleteBSPTree(map->bspTree);
        map->bspTree = nullptr;
        const double before = ResidentBytes();
        state.ResumeTiming();
        BuildBSP(*map);
        state.PauseTiming();
        bytes = ResidentBytes() - before;
        statistics = MeasureBSPTree(map->bspTree);
        state.ResumeTiming();
    }
    state.counters["nodes"] = statistics.nodes;
    state.counters["bytes_per_node"] = bytes / statistics.nodes;
    delete map;
}
BENCHMARK(BM_BuildBSPWorld20MB)->Iterations(3)->Unit(benchmark::kMillisecond);

// The texture window's library holding 500,000 names of one lump: the
// memory it takes (thumbnails 64 x 64).
void BM_TextureWindowAliasedEntries(benchmark::State& state) {
    const std::string wad =
        Input(state, "aliased-16.wad", [](const std::string& path) { return WriteAliasedWad(path, 500000, 16); });
    if (wad.empty()) return;
    double bytes = 0;
    int32_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetGlobalTextureWindow();
        const double before = ResidentBytes();
        state.ResumeTiming();
        LoadWadIntoWindow(wad.c_str());
        state.PauseTiming();
        bytes = ResidentBytes() - before;
        count = GlobalTextureWindow().library.count;
        state.ResumeTiming();
    }
    ResetGlobalTextureWindow();
    state.counters["textures"] = count;
    state.counters["held_MB"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_TextureWindowAliasedEntries)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
