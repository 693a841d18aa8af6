// Worst cases of the .MAP export's plane search: e1m1 with every brush turned
// by 7 degrees about z, whose sloped faces no simple whole-number plane
// holds, exported as it is and after a .vsp save and load has snapped its
// corners to whole units.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "geometry/ViewAxes.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

// e1m1 with every solid turned about its centre; null (after skipping the
// benchmark) when the shared data is not there.
std::unique_ptr<Map> RotatedE1M1(benchmark::State& state) {
    if (chdir(VASP_SHARED_DATA_DIR) != 0) {
        state.SkipWithError("no shared data folder");
        return nullptr;
    }
    std::vector<std::string> diagnostics;
    Map* read = nullptr;
    (void)ImportQuakeMap("maps/e1m1.map", read, &diagnostics);
    std::unique_ptr<Map> map(read);

    if (!map) {
        state.SkipWithError("e1m1 did not import");
        return nullptr;
    }
    for (MapObject* object = map->objects; object; object = object->next) object->RotateInView(ViewKind::Top, 7.0f);
    return map;
}

void ExportEachIteration(benchmark::State& state, Map& map) {
    ExportChanges changes;
    for (auto _ : state) {
        changes = ExportChanges{};
        benchmark::DoNotOptimize(ExportMapText(map, changes).size());
    }
    state.counters["faces"] = map.CountFaces();
    state.counters["fitted"] = changes.planes.facesFitted;
    state.counters["not_whole"] = changes.planes.brushesNotReadBack;
}

void BM_ExportE1M1Rotated(benchmark::State& state) {
    std::unique_ptr<Map> map = RotatedE1M1(state);
    if (map) ExportEachIteration(state, *map);
}
BENCHMARK(BM_ExportE1M1Rotated)->Unit(benchmark::kMillisecond);

void BM_ExportE1M1RotatedSaved(benchmark::State& state) {
    std::unique_ptr<Map> rotated = RotatedE1M1(state);
    if (!rotated) return;
    const std::string path = "/tmp/vasp_bench_rotated_e1m1.vsp";
    if (!SaveMap(rotated.get(), path.c_str()).ok()) {
        state.SkipWithError("the rotated map could not be saved");
        return;
    }
    Map loaded(path.c_str());
    const bool read = LoadMap(&loaded).ok();
    std::remove(path.c_str());
    if (!read) {
        state.SkipWithError("the rotated map did not load");
        return;
    }
    ExportEachIteration(state, loaded);
}
BENCHMARK(BM_ExportE1M1RotatedSaved)->Unit(benchmark::kMillisecond);

// The search's worst cases: one cube of side 2 * 64 * factor turned by odd
// angles about two axes, so that no plane of a small whole-number normal
// holds any of its faces; with its corners as turned and snapped by a save;
// and with one corner moved 0.02 units off its faces, so that no plane holds
// them within their noise and the search runs to its end.
enum class Corners { Turned, Snapped, Warped };

void ExportTiltedCube(benchmark::State& state, Corners corners) {
    Map map("tilted.vsp");
    auto* cube = new MapObject(kPrimitiveCube);
    cube->ScaleInView(ViewKind::Top, static_cast<float>(state.range(0)));
    cube->RotateInView(ViewKind::Top, 7.0f);
    cube->RotateInView(ViewKind::Front, 11.0f);
    if (corners == Corners::Snapped) cube->Snap();
    if (corners == Corners::Warped) {
        cube->vertices[0].x += 0.02f;
        cube->Update();
    }
    map.AddObject(cube);
    ExportEachIteration(state, map);
}

void BM_ExportTiltedCube(benchmark::State& state) { ExportTiltedCube(state, Corners::Turned); }
BENCHMARK(BM_ExportTiltedCube)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_ExportTiltedCubeSnapped(benchmark::State& state) { ExportTiltedCube(state, Corners::Snapped); }
BENCHMARK(BM_ExportTiltedCubeSnapped)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_ExportTiltedCubeWarped(benchmark::State& state) { ExportTiltedCube(state, Corners::Warped); }
BENCHMARK(BM_ExportTiltedCubeWarped)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
