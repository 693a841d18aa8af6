// Speed of the preview on e1m1 at 640 x 480 (bilinear, fog, depth,
// textures), with 1 to 8 board threads: what the preview itself submits
// (transform, outcodes, culling, clipping, projection, overlay, swap with no
// retrace wait) and what the board draws of it. Frames/s, fragments/s and
// the overdraw (fragments per pixel). Besides the player start, two views
// with more depth and overdraw. Skipped without the shared Quake data.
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

RealMap* E1M1() {
    static std::unique_ptr<RealMap> map = [] {
        platform::headless::Reset();
        platform::headless::SetEchoMessageBoxes(false);
        return RealMap::Load(VASP_SHARED_DATA_DIR, "maps/e1m1.map");
    }();
    return map.get();
}

// Views: 0 the player start as the preview opens it (the editor's yaw 0
// looks along +y, the map's start angle turns it to -x, toward a wall);
// 1 turned a quarter back, along the corridor the player faces in the game;
// 2 the same direction 400 units on, down the long hall.
PreviewCamera View(const Map& map, int64_t view) {
    PreviewCamera camera = StartCamera(map);
    if (view != 0) camera.yaw -= 90.0f;
    if (view == 2) camera.position.y += 400.0f;
    return camera;
}

void BM_PreviewE1M1(benchmark::State& state) {
    RealMap* real = E1M1();
    if (!real) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    Map& map = real->map();
    board::Board& b = PreviewBoard();
    b.SetThreadCount(static_cast<int32_t>(state.range(0)));
    if (!OpenPreviewScene(map)) {
        state.SkipWithError("the board did not open");
        return;
    }
    Renderer().swapInterval = 0;
    PlacePreviewCamera(map, View(map, state.range(1)));
    PreviewState& scene = map.preview;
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
    ClosePreviewScene(map);
    b.SetThreadCount(1);
}
BENCHMARK(BM_PreviewE1M1)
    ->ArgNames({"threads", "view"})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
