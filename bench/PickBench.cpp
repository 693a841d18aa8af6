// Cost of picking in a map view of e1m1 (seen from its player start) at
// 1024 x 768: a click on a solid's centre in a Top view, on a face centre and
// on an entity in a 3D wireframe view, each right after a frame of that view
// (the frame's records reused) and in a view that has drawn no frame (every
// candidate projected for the pick), and a rubber band over the middle of the
// Top view; and the plain click's picks by what the picture shows (every
// solid under the pixel, smallest outline first in a Top view, nearest first
// along the ray in a textured 3D view; the entities by marker or box), which
// a click on e1m1 must make in under a millisecond. Skipped without the
// shared Quake data.
#include <benchmark/benchmark.h>

#include <memory>

#include "RealMap.h"
#include "document/Map.h"
#include "platform/headless/Headless.h"
#include "view/ClickPick.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;

RealMap* E1M1() {
    static std::unique_ptr<RealMap> map;
    static bool tried = false;
    if (!tried) {
        platform::headless::SetEchoMessageBoxes(false);
        map = RealMap::Load(VASP_SHARED_DATA_DIR, "maps/e1m1.map");
        tried = true;
    }
    return map.get();
}

// A view of the kind as a new map window has it, in the given scope, with
// one frame drawn when asked.
void SetUpView(MapView& view, Map& map, ViewKind kind, Scope scope, bool drawn) {
    PrepareMapView(view, map, kind, true);
    view.setFrameSize(kWidth, kHeight);
    view.applyScope(scope);
    if (drawn) view.renderFrame();
}

// Points on a grid over the frame, one per pick, so that some picks find
// something and most walk every candidate.
platform::Point GridPoint(int64_t i) {
    const int32_t column = static_cast<int32_t>(i % 32), row = static_cast<int32_t>((i / 32) % 24);
    return {column * kWidth / 32 + 7, row * kHeight / 24 + 5};
}

template <typename Pick>
void RunPicks(benchmark::State& state, ViewKind kind, Scope scope, Pick pick) {
    RealMap* real = E1M1();
    if (!real) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    MapView view(0);
    SetUpView(view, real->map(), kind, scope, state.range(0) != 0);
    int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(pick(view, GridPoint(i++)));
    state.SetItemsProcessed(state.iterations());
    view.map = nullptr;
}

void BM_PickObjectTop(benchmark::State& state) {
    RunPicks(state, ViewKind::Top, Scope::Brushes, [](MapView& v, platform::Point p) { return pickObject(&v, p); });
}

void BM_PickFace3D(benchmark::State& state) {
    RunPicks(state, ViewKind::ThreeD, Scope::Faces, [](MapView& v, platform::Point p) { return pickFace(&v, p); });
}

void BM_PickEntity3D(benchmark::State& state) {
    RunPicks(state, ViewKind::ThreeD, Scope::Entities, [](MapView& v, platform::Point p) { return pickEntity(&v, p); });
}

// The same band twice per iteration, so that the selection comes back as it was.
void BM_PickRectangleTop(benchmark::State& state) {
    RunPicks(state, ViewKind::Top, Scope::Brushes, [](MapView& v, platform::Point) {
        selectObjectsInRect(&v, kWidth / 4, kHeight / 4, 3 * kWidth / 4, 3 * kHeight / 4);
        selectObjectsInRect(&v, kWidth / 4, kHeight / 4, 3 * kWidth / 4, 3 * kHeight / 4);
        return v.map->objectSelectionCount;
    });
}

void BM_ClickSolidsTop(benchmark::State& state) {
    RunPicks(state, ViewKind::Top, Scope::Brushes,
             [](MapView& v, platform::Point p) { return SolidsUnder(v, p).size(); });
}

void BM_ClickSolids3D(benchmark::State& state) {
    RunPicks(state, ViewKind::ThreeD, Scope::Brushes, [](MapView& v, platform::Point p) {
        v.renderMode = RenderMode::Textured;
        return SolidsUnder(v, p).size();
    });
}

void BM_ClickEntities3D(benchmark::State& state) {
    RunPicks(state, ViewKind::ThreeD, Scope::Entities,
             [](MapView& v, platform::Point p) { return EntitiesUnder(v, p).size(); });
}

BENCHMARK(BM_ClickSolidsTop)->ArgName("drawn")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickSolids3D)->ArgName("drawn")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickEntities3D)->ArgName("drawn")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickObjectTop)->ArgName("drawn")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickFace3D)->ArgName("drawn")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickEntity3D)->ArgName("drawn")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickRectangleTop)->ArgName("drawn")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
