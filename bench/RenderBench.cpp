// Cost of one whole map view frame at 1024 x 768 in every render mode, on
// e1m1 seen from its player start (or a large grid of cubes without the
// shared data) with the default frame threads, and of the full-HD textured
// frame `vasp render` draws, on 1 to 8 threads, with the fills' fast path
// and with the plain span loops alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "document/Map.h"
#include "document/Selection.h"
#include "geometry/MapObject.h"
#include "quake/QuakeMap.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/raster/FrameThreads.h"
#include "view/raster/RasterizerInternal.h"

namespace {

// Imports e1m1 with the working directory at the shared data, where the
// map's wad name resolves; null when the data is not there.
Map* LoadE1M1() {
    const std::string dir = VASP_SHARED_DATA_DIR;
    const std::string path = dir + "/maps/e1m1.map";
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
    } else {
        return nullptr;
    }
    char previous[4096];
    if (!getcwd(previous, sizeof previous)) return nullptr;
    if (chdir(dir.c_str()) != 0) return nullptr;
    std::vector<std::string> diagnostics;
    Map* map = nullptr;
    (void)ImportQuakeMap(path.c_str(), map, &diagnostics);
    if (chdir(previous) != 0) return map;
    return map;
}

// 40 x 40 cubes on a floor, each 128 units with 32-unit gaps, in rows that
// run away from the camera.
Map* BuildCubeGrid() {
    Map* map = new Map("grid.vsp");
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            auto* cube = new MapObject(kPrimitiveCube);
            cube->Move(160.0f * (i - 20), 160.0f * j + 200.0f, (i + j) % 3 == 0 ? 64.0f : 0.0f);
            cube->map = map;
            cube->next = map->objects;
            if (map->objects) map->objects->prev = cube;
            map->objects = cube;
            ++map->objectCount;
        }
    }
    map->startPosition = {0, 0, 32};
    return map;
}

Map* BenchMap(bool& isE1M1) {
    static Map* map = nullptr;
    static bool fromData = false;
    if (!map) {
        map = LoadE1M1();
        fromData = map != nullptr;
        if (!map) map = BuildCubeGrid();
    }
    isE1M1 = fromData;
    return map;
}

void RenderFrames(benchmark::State& state, ViewKind kind, RenderMode mode) {
    bool isE1M1 = false;
    Map* map = BenchMap(isE1M1);
    state.SetLabel(isE1M1 ? "e1m1" : "cube grid (no e1m1)");
    MapView view(0);
    view.map = map;
    view.position = map->startPosition;
    view.setKind(kind);
    view.turnCamera(0, map->startYaw, 0);
    view.setFrameSize(1024, 768);
    view.setRenderMode(mode);
    for (auto _ : state) {
        view.render();
        benchmark::DoNotOptimize(view.frameBuffer[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RenderTextured3D(benchmark::State& state) { RenderFrames(state, ViewKind::ThreeD, RenderMode::Textured); }
void BM_RenderSolid3D(benchmark::State& state) { RenderFrames(state, ViewKind::ThreeD, RenderMode::Solid); }
void BM_RenderWireframe3D(benchmark::State& state) { RenderFrames(state, ViewKind::ThreeD, RenderMode::Wireframe); }
void BM_RenderTwoDTop(benchmark::State& state) { RenderFrames(state, ViewKind::Top, RenderMode::TwoD); }

// The frame of `vasp render e1m1 --mode textured --size 1920x1080`: the 3D
// view at the player start without its yaw, cleared and drawn into buffers
// that already exist (the command's own figures are in CommandLineBench.cpp),
// on as many frame threads as the first argument says, with the plain span
// loops alone when the second is 1.
void BM_RenderCommandFrame(benchmark::State& state) {
    const int32_t threads = raster::FrameThreadCount();
    raster::SetFrameThreadCount(static_cast<int32_t>(state.range(0)));
    raster::SetReferenceSpans(state.range(1) != 0);
    bool isE1M1 = false;
    Map* map = BenchMap(isE1M1);
    state.SetLabel(isE1M1 ? "e1m1" : "cube grid (no e1m1)");
    MapView view(0);
    PrepareMapView(view, *map, ViewKind::ThreeD, false);
    view.setFrameSize(1920, 1080);
    view.applyRenderMode(RenderMode::Textured);
    for (auto _ : state) {
        view.renderFrame();
        benchmark::DoNotOptimize(view.frameBuffer[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    raster::SetFrameThreadCount(threads);
    raster::SetReferenceSpans(false);
}

// The textured 3D frame with the first `count` solids of the list selected
// (all of them for -1), outlined over the shading; in the Faces scope with
// the faces of those solids selected instead, tinted where they show.
void BM_RenderTexturedSelection(benchmark::State& state) {
    bool isE1M1 = false;
    Map* map = BenchMap(isE1M1);
    state.SetLabel(isE1M1 ? "e1m1" : "cube grid (no e1m1)");
    const int64_t count = state.range(0);
    const bool faces = state.range(1) != 0;
    int64_t taken = 0;
    for (MapObject* object = map->objects; object && (count < 0 || taken < count); object = object->next, ++taken) {
        if (!faces) map->SelectObject(object);
        else
            for (int32_t f = 0; f < object->faceCount; ++f) map->SelectFace(&object->faces[f]);
    }
    MapView view(0);
    view.map = map;
    view.position = map->startPosition;
    view.setKind(ViewKind::ThreeD);
    view.turnCamera(0, map->startYaw, 0);
    view.setFrameSize(1024, 768);
    view.applyScope(faces ? Scope::Faces : Scope::Brushes);
    view.setRenderMode(RenderMode::Textured);
    for (auto _ : state) {
        view.render();
        benchmark::DoNotOptimize(view.frameBuffer[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    ClearSelection(*map);
}

BENCHMARK(BM_RenderTexturedSelection)
    ->ArgNames({"selected", "faces"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({-1, 0})
    ->Args({0, 1})
    ->Args({16, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCommandFrame)
    ->ArgNames({"threads", "plain"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RenderTextured3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSolid3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWireframe3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTwoDTop)->Unit(benchmark::kMillisecond);

}  // namespace
