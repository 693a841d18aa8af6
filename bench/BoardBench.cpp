// Speed of the 3D board on the e1m1 preview scene at 640 x 480 (bilinear,
// fog, depth, textures downloaded, swap interval 0), with 1 to 8 band
// threads: frames/s, fragments/s and the overdraw (fragments per pixel).
// Besides the player start, two views with more depth and overdraw.
// Skipped without the shared Quake data.
#include <benchmark/benchmark.h>

#include <memory>

#include "BoardScene.h"
#include "board/Board.h"
#include "platform/headless/Headless.h"

namespace {

BoardScene* E1M1() {
    static std::unique_ptr<BoardScene> scene = [] {
        platform::headless::Reset();
        platform::headless::SetEchoMessageBoxes(false);
        return BoardScene::Load(VASP_SHARED_DATA_DIR, "maps/e1m1.map");
    }();
    return scene.get();
}

// Views: 0 the player start as the preview opens it (the editor's yaw 0
// looks along +y, the map's start angle turns it to -x, toward a wall);
// 1 turned a quarter back, along the corridor the player faces in the game;
// 2 the same direction 400 units on, down the long hall.
void SetView(BoardScene& scene, int64_t view) {
    static const Vec3 start = scene.position;
    static const float startYaw = scene.yaw;
    scene.position = start;
    scene.pitch = 0.0f;
    scene.yaw = view == 0 ? startYaw : startYaw - 90.0f;
    if (view == 2) scene.position.y += 400.0f;
}

void BM_BoardE1M1(benchmark::State& state) {
    BoardScene* scene = E1M1();
    if (!scene) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    SetView(*scene, state.range(1));
    board::Board b;
    b.SetThreadCount(static_cast<int32_t>(state.range(0)));
    if (!scene->Open(b)) {
        state.SkipWithError("the board did not open");
        return;
    }
    int32_t faces = 0;
    for (auto _ : state) {
        faces = scene->Draw(b);
        b.BufferSwap(0);
        benchmark::DoNotOptimize(b.FrontBuffer()[0]);
    }
    const double pixels = static_cast<double>(board::kScreenWidth) * board::kScreenHeight;
    const double fragments = static_cast<double>(b.fragmentCount());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["fragments/s"] = benchmark::Counter(fragments, benchmark::Counter::kIsRate);
    state.counters["overdraw"] = fragments / pixels / static_cast<double>(state.iterations());
    state.counters["faces"] = faces;
    b.Shutdown();
}
BENCHMARK(BM_BoardE1M1)
    ->ArgNames({"threads", "view"})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
