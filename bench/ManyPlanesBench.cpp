// The export of one brush of many planes (tangent planes of a sphere, each
// keeping its face) against its import: the import alone, the export of the
// imported map (every face through its own plane line, and the read-back
// check), and the export of the map after a .vsp save and load, whose snap
// bends the faces so that every one is searched. Each runs on one thread and
// on every core; the counters give the time of each against the import's on
// as many threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchInputs.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "platform/WorkerThreads.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

const std::string kInputs = VASP_BENCH_INPUTS_DIR;

std::string ManyPlanesInput(int32_t planes) {
    const std::string path = kInputs + "/sphere-" + std::to_string(planes) + ".map";
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return path;
    }
    std::system(("mkdir -p '" + kInputs + "'").c_str());
    return benchinputs::WriteManyPlanesMap(path, planes) ? path : std::string();
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::unique_ptr<Map> Import(const std::string& path) {
    Map* map = nullptr;
    std::vector<std::string> diagnostics;
    (void)ImportQuakeMap(path.c_str(), map, &diagnostics);
    return std::unique_ptr<Map>(map);
}

// state.range(0): planes; state.range(1): threads (0 for every core).
void BM_ManyPlanesBrush(benchmark::State& state) {
    const int32_t planes = static_cast<int32_t>(state.range(0));
    SetWorkerThreadCount(static_cast<int32_t>(state.range(1)));
    const std::string path = ManyPlanesInput(planes);
    if (path.empty()) {
        state.SkipWithError("cannot write the input");
        SetWorkerThreadCount(0);
        return;
    }
    const std::string saved = kInputs + "/sphere-" + std::to_string(planes) + ".vsp";
    double import = 0.0, direct = 0.0, throughFile = 0.0;
    int32_t notWhole = 0, notWholeSaved = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Map> map = Import(path);
        import = Seconds(start);
        ExportChanges changes;
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ExportMapText(*map, changes).size());
        direct = Seconds(start);
        notWhole = changes.planes.brushesNotReadBack;

        (void)SaveMap(map.get(), saved.c_str(), true);
        Map loaded(saved.c_str());
        (void)LoadMap(&loaded);
        ExportChanges savedChanges;
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ExportMapText(loaded, savedChanges).size());
        throughFile = Seconds(start);
        notWholeSaved = savedChanges.planes.brushesNotReadBack;
        state.SetIterationTime(import + direct + throughFile);
    }
    state.counters["threads"] = WorkerThreadCount();
    state.counters["import_s"] = import;
    state.counters["export_s"] = direct;
    state.counters["export_vsp_s"] = throughFile;
    state.counters["export_x"] = direct / import;
    state.counters["export_vsp_x"] = throughFile / import;
    state.counters["not_whole"] = notWhole;
    state.counters["not_whole_vsp"] = notWholeSaved;
    SetWorkerThreadCount(0);
}
BENCHMARK(BM_ManyPlanesBrush)
    ->Args({8000, 1})
    ->Args({8000, 0})
    ->Args({2000, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
