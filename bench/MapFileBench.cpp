// Costs of saving and loading .vsp map files of many solids.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"

namespace {

// The process id keeps two benchmark runs at the same time from writing over each other's files.
std::string BenchPath(const char* name) { return "/tmp/vasp_bench_" + std::to_string(getpid()) + "_" + name; }

void FillWithCubes(Map& map, int count) {
    for (int i = 0; i < count; ++i) {
        auto* cube = new MapObject(kPrimitiveCube);
        map.AddObject(cube);
        // Integer division starts a new row after every 100 cubes: i = 250 lands at x = 50 * 160 =
        // 8000, y = 2 * 160 = 320.
        cube->Move(160.0f * (i % 100), 160.0f * (i / 100), 0.0f);
    }
}

void BM_SaveMap(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string path = BenchPath("save.vsp");
    Map map(path.c_str());
    FillWithCubes(map, count);
    for (auto _ : state) benchmark::DoNotOptimize(SaveMap(&map, path.c_str()));
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SaveMap)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LoadMap(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string path = BenchPath("load.vsp");
    {
        Map source(path.c_str());
        FillWithCubes(source, count);
        (void)SaveMap(&source, path.c_str());
    }
    for (auto _ : state) {
        Map map(path.c_str());
        benchmark::DoNotOptimize(LoadMap(&map));
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadMap)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
