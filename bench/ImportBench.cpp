// Costs of the Quake import: one large map with its WAD textures, the parse
// alone, every shared map in a row, the export, and the large map moved near
// the coordinate limit (every brush built again from the large squares).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/Map.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

// The maps name their WADs relative to the data folder.
bool EnterDataFolder(benchmark::State& state) {
    if (chdir(VASP_SHARED_DATA_DIR) != 0) {
        state.SkipWithError("no shared data folder");
        return false;
    }
    return true;
}

std::vector<std::string> MapFiles() {
    std::vector<std::string> names;
    if (DIR* dir = opendir("maps")) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".map") names.push_back("maps/" + name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The first import of the process, which also reads every texture from the
// WAD; registered first so that it runs before anything fills the library.
void BM_ImportE1M1FirstTime(benchmark::State& state) {
    if (!EnterDataFolder(state)) return;
    std::vector<std::string> diagnostics;
    for (auto _ : state) {
        Map* map = nullptr;
        (void)ImportQuakeMap("maps/e1m1.map", map, &diagnostics);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        delete map;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportE1M1FirstTime)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every shared map once, each reading its own textures from its WAD. Only
// e1m1's textures are already in the library when this runs after
// BM_ImportE1M1FirstTime; run it alone (--benchmark_filter=AllMapsFirstTime)
// for the figure of a fresh process.
void BM_ImportAllMapsFirstTime(benchmark::State& state) {
    if (!EnterDataFolder(state)) return;
    const std::vector<std::string> names = MapFiles();
    std::vector<std::string> diagnostics;
    for (auto _ : state) {
        for (const std::string& name : names) {
            Map* map = nullptr;
            (void)ImportQuakeMap(name.c_str(), map, &diagnostics);
            benchmark::DoNotOptimize(map);
            state.PauseTiming();
            delete map;
            state.ResumeTiming();
        }
    }
    state.counters["maps"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ImportAllMapsFirstTime)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ImportE1M1(benchmark::State& state) {
    if (!EnterDataFolder(state)) return;
    std::vector<std::string> diagnostics;
    int32_t objects = 0;
    for (auto _ : state) {
        Map* map = nullptr;
        (void)ImportQuakeMap("maps/e1m1.map", map, &diagnostics);
        benchmark::DoNotOptimize(map);
        objects = map ? map->objectCount : -1;
        delete map;
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_ImportE1M1)->Unit(benchmark::kMillisecond);

void BM_ParseE1M1(benchmark::State& state) {
    if (!EnterDataFolder(state)) return;
    std::ifstream in("maps/e1m1.map", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    for (auto _ : state) {
        QuakeMap quakeMap("maps/e1m1.map");
        benchmark::DoNotOptimize(quakeMap.Parse(content));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(content.size()));
}
BENCHMARK(BM_ParseE1M1)->Unit(benchmark::kMillisecond);

void BM_ImportAllMaps(benchmark::State& state) {
    if (!EnterDataFolder(state)) return;
    const std::vector<std::string> names = MapFiles();
    std::vector<std::string> diagnostics;
    for (auto _ : state) {
        for (const std::string& name : names) {
            Map* map = nullptr;
            (void)ImportQuakeMap(name.c_str(), map, &diagnostics);
            benchmark::DoNotOptimize(map);
            delete map;
        }
    }
    state.counters["maps"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ImportAllMaps)->Unit(benchmark::kMillisecond);

void BM_ExportE1M1(benchmark::State& state) {
    if (!EnterDataFolder(state)) return;
    std::vector<std::string> diagnostics;
    Map* map = nullptr;
    (void)ImportQuakeMap("maps/e1m1.map", map, &diagnostics);
    if (!map) {
        state.SkipWithError("e1m1 did not import");
        return;
    }
    const std::string path = "/tmp/vasp_bench_export.map";
    for (auto _ : state) benchmark::DoNotOptimize(ExportMap(map, path.c_str()));
    std::remove(path.c_str());
    delete map;
}
BENCHMARK(BM_ExportE1M1)->Unit(benchmark::kMillisecond);

// e1m1 moved by (120000, -120000, 100000): every plane point and origin, so
// that no brush lies within the start squares. Written once to /tmp; the
// map's WAD name still resolves from the data folder.
std::string FarE1M1() {
    const std::string path = "/tmp/vasp_bench_far_e1m1.map";
    std::ifstream in("maps/e1m1.map", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    std::string moved;
    moved.reserve(source.size() + source.size() / 4);
    const long shift[3] = {120000, -120000, 100000};
    for (size_t i = 0; i < source.size();) {
        // "( x y z )" and "origin" "x y z" both hold three numbers in a row.
        const bool triple = source[i] == '(' || source.compare(i, 10, "\"origin\" \"") == 0;
        if (!triple) {
            moved += source[i++];
            continue;
        }
        const size_t start = source[i] == '(' ? i + 1 : i + 10;
        moved.append(source, i, start - i);
        char* end = const_cast<char*>(source.c_str()) + start;
        for (int axis = 0; axis < 3; ++axis) {
            const double value = std::strtod(end, &end);
            moved += " " + std::to_string(static_cast<long>(value) + shift[axis]);
        }
        i = static_cast<size_t>(end - source.c_str());
    }
    std::ofstream(path, std::ios::binary) << moved;
    return path;
}

void BM_ImportE1M1NearTheLimit(benchmark::State& state) {
    if (!EnterDataFolder(state)) return;
    const std::string path = FarE1M1();
    std::vector<std::string> diagnostics;
    int32_t objects = 0;
    for (auto _ : state) {
        Map* map = nullptr;
        (void)ImportQuakeMap(path.c_str(), map, &diagnostics);
        benchmark::DoNotOptimize(map);
        objects = map ? map->objectCount : -1;
        delete map;
    }
    state.counters["objects"] = objects;
    std::remove(path.c_str());
}
BENCHMARK(BM_ImportE1M1NearTheLimit)->Unit(benchmark::kMillisecond);

void BM_ExportE1M1NearTheLimit(benchmark::State& state) {
    if (!EnterDataFolder(state)) return;
    const std::string far = FarE1M1();
    std::vector<std::string> diagnostics;
    Map* map = nullptr;
    (void)ImportQuakeMap(far.c_str(), map, &diagnostics);
    std::remove(far.c_str());
    if (!map) {
        state.SkipWithError("the moved e1m1 did not import");
        return;
    }
    const std::string path = "/tmp/vasp_bench_export_far.map";
    for (auto _ : state) benchmark::DoNotOptimize(ExportMap(map, path.c_str()));
    std::remove(path.c_str());
    delete map;
}
BENCHMARK(BM_ExportE1M1NearTheLimit)->Unit(benchmark::kMillisecond);

}  // namespace
