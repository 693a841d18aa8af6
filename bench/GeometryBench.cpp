// Costs of the brush recomputation, the preview flattening and the BSP build.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "document/Map.h"
#include "geometry/BSP.h"
#include "geometry/MapObject.h"
#include "quake/QuakeMap.h"

namespace {

// The cube is built once, outside the loop, so only the recomputation is timed, repeated on
// unchanged corners.
void BM_CubeUpdate(benchmark::State& state) {
    MapObject cube(kPrimitiveCube);
    for (auto _ : state) {
        cube.Update();
        benchmark::DoNotOptimize(cube.faces[0].texCoords[0]);
    }
}
BENCHMARK(BM_CubeUpdate);

void BM_AppendToFlatList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<MapObject>> cubes;
    for (int i = 0; i < count; ++i) {
        cubes.push_back(std::make_unique<MapObject>(kPrimitiveCube));
        cubes.back()->Move(160.0f * i, 0, 0);
    }
    // Eight corners and, below, six faces per cube: exactly what the cubes append.
    std::vector<Vertex> vertexBuffer(8 * count);
    for (auto _ : state) {
        // Allocated anew each round, so creating and freeing the faces is part of the measured
        // time; the vertex buffer is reused.
        std::unique_ptr<Face[]> faceBuffer(new Face[6 * count]);
        // Append positions as well as totals: without the reset, the second round would write past
        // both buffers.
        int32_t vertexTotal = 0, faceTotal = 0;
        for (auto& cube : cubes) cube->AppendToFlatList(vertexBuffer.data(), faceBuffer.get(), vertexTotal, faceTotal);
        benchmark::DoNotOptimize(faceTotal);
    }
    // Counts cubes, so the rate reads as objects per second.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendToFlatList)->Arg(1000);

// A grid of separate cubes: every cube lies in front of some face of the others.
void BM_BuildBSPGrid(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    Map map("bench");
    std::vector<std::unique_ptr<MapObject>> cubes;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            cubes.push_back(std::make_unique<MapObject>(kPrimitiveCube));
            // Heights step through 0, 37, 74, 111 and 148, so neighbouring tops and bottoms don't
            // share one plane.
            cubes.back()->Move(200.0f * i, 200.0f * j, 37.0f * ((i + j) % 5));
            if (cubes.size() > 1) cubes[cubes.size() - 2]->next = cubes.back().get();
        }
    // The map only borrows the list; the vector owns the cubes.
    map.objects = cubes.front().get();
    map.objectCount = static_cast<int32_t>(cubes.size());
    BSPStatistics statistics;
    for (auto _ : state) {
        BuildBSP(map);
        // Measuring the tree is timed along with the build.
        statistics = MeasureBSPTree(map.bspTree);
    }
    state.counters["nodes"] = statistics.nodes;
    state.counters["depth"] = statistics.depth;
    DeleteBSPTree(map.bspTree);
    map.bspTree = nullptr;
    // The cubes, declared after the map, are destroyed before it, so it must not still point at
    // them when its own destructor runs.
    map.objects = nullptr;
    map.objectCount = 0;
}
// Sides of 10 and 20 give 100 and 400 cubes.
BENCHMARK(BM_BuildBSPGrid)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The build over a real map, when the shared Quake data is there.
void BM_BuildBSPQuakeMap(benchmark::State& state) {
    const std::string directory = VASP_SHARED_DATA_DIR;
    std::vector<std::string> diagnostics;
    Map* map = nullptr;
    (void)ImportQuakeMap((directory + "/maps/e1m1.map").c_str(), map, &diagnostics);
    if (!map) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    BSPStatistics statistics;
    for (auto _ : state) {
        BuildBSP(*map);
        statistics = MeasureBSPTree(map->bspTree);
    }
    state.counters["objects"] = map->objectCount;
    state.counters["nodes"] = statistics.nodes;
    state.counters["depth"] = statistics.depth;
    delete map;
}
BENCHMARK(BM_BuildBSPQuakeMap)->Unit(benchmark::kMillisecond);

}  // namespace
