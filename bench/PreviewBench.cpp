// Speed of the preview at 640 x 480 (bilinear, fog, depth, textures), with 1
// to 8 board threads: what the preview itself submits (transform, outcodes,
// culling, clipping, projection, overlay, swap) and what the board draws of
// it. Frames/s, fragments/s, the overdraw (fragments per pixel) and the CPU
// time of a frame summed over all the process's threads. On e1m1 from the
// player start and two views with more depth and overdraw, and on e1m3 and
// dm2 from their starts. Flat out (no retrace wait), and paced as in the
// editor (every swap waits for a retrace, here one that has always just
// come). Skipped without the shared Quake data.
#include <benchmark/benchmark.h>

#include <memory>

#include "RealMap.h"
#include "board/Board.h"
#include "document/Map.h"
#include "platform/headless/Headless.h"
#include "preview/Overlay.h"
#include "preview/PreviewRenderer.h"
#include "preview/PreviewStill.h"

namespace {

const char* const kMaps[] = {"maps/e1m1.map", "maps/e1m3.map", "maps/dm2.map"};

RealMap* LoadedMap(int64_t which) {
    // One map at a time: each holds the global texture library's palette.
    static std::unique_ptr<RealMap> map;
    static int64_t loaded = -1;
    if (loaded != which) {
        map.reset();
        platform::headless::Reset();
        platform::headless::SetEchoMessageBoxes(false);
        map = RealMap::Load(VASP_SHARED_DATA_DIR, kMaps[which]);
        loaded = which;
    }
    return map.get();
}

// Views of e1m1: 0 the player start as the preview opens it (the editor's
// yaw 0 looks along +y, the map's start angle turns it to -x, toward a
// wall); 1 turned a quarter back, along the corridor the player faces in the
// game; 2 the same direction 400 units on, down the long hall.
PreviewCamera View(const Map& map, int64_t view) {
    PreviewCamera camera = StartCamera(map);
    if (view != 0) camera.yaw -= 90.0f;
    if (view == 2) camera.position.y += 400.0f;
    return camera;
}

void RunPreview(benchmark::State& state, int64_t mapIndex, int64_t view) {
    RealMap* real = LoadedMap(mapIndex);
    if (!real) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    Map& map = real->map();
    board::Board& b = PreviewBoard();
    b.SetThreadCount(static_cast<int32_t>(state.range(0)));
    const bool paced = state.range(1) != 0;
    if (paced) b.SetClock(nullptr, [](int64_t) {});
    PreviewState scene;
    if (!OpenPreviewScene(map, scene).ok()) {
        state.SkipWithError("the board did not open");
        return;
    }
    Renderer().swapInterval = paced ? 1 : 0;
    PlacePreviewCamera(scene, View(map, view));
    for (auto _ : state) {
        ClearPreviewFrame();
        RenderPreviewScene(scene);
        DrawPreviewStats(scene.drawnFaceCount, scene.framesPerSecond);
        PresentPreviewFrame();
        benchmark::DoNotOptimize(b.FrontBuffer()[0]);
    }
    const double pixels = static_cast<double>(board::kScreenWidth) * board::kScreenHeight;
    const double fragments = static_cast<double>(b.fragmentCount());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["fragments/s"] = benchmark::Counter(fragments, benchmark::Counter::kIsRate);
    state.counters["overdraw"] = fragments / pixels / static_cast<double>(state.iterations());
    state.counters["faces"] = scene.drawnFaceCount;
    ClosePreviewScene(scene);
    b.SetThreadCount(1);
    b.SetClock(nullptr, nullptr);
}

void BM_PreviewE1M1(benchmark::State& state) { RunPreview(state, 0, state.range(2)); }
BENCHMARK(BM_PreviewE1M1)
    ->ArgNames({"threads", "paced", "view"})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_PreviewE1M3(benchmark::State& state) { RunPreview(state, 1, 0); }
void BM_PreviewDM2(benchmark::State& state) { RunPreview(state, 2, 0); }
BENCHMARK(BM_PreviewE1M3)
    ->ArgNames({"threads", "paced"})
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PreviewDM2)
    ->ArgNames({"threads", "paced"})
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
