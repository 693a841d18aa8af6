// The costs a mapper meets all the time on the interface thread:
//   a map window's status bar following one cursor move on e1m1, with the
//   whole map selected, in each scope                  < 0.2 ms
//   the autosave's copy of e1m1 (its .vsp bytes)       < 10 ms
// (the copy is then written on a worker thread; that part is not timed here).
#include <benchmark/benchmark.h>

#include <memory>

#include "RealMap.h"
#include "document/AutosaveFiles.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/headless/Headless.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/StatusBar.h"

namespace {

void BM_StatusBarCursorMoveE1M1(benchmark::State& state) {
    std::unique_ptr<RealMap> real = RealMap::Load(VASP_SHARED_DATA_DIR, "maps/e1m1.map");
    if (!real) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    platform::headless::Reset();
    platform::headless::SetEchoMessageBoxes(false);
    Map& map = real->map();
    for (MapObject* object = map.objects; object; object = object->next) map.SelectObject(object);
    MapView* view = OpenView(map, ViewKind::Top, {0, 0, 808, 660});
    if (!view) {
        state.SkipWithError("no map window");
        return;
    }
    view->setScope(static_cast<Scope>(state.range(0)));
    // The cursor sweeps the view, as a mouse does, one pixel at a time.
    int32_t x = 0;
    for (auto _ : state) {
        UpdateStatusBar(*view, {x, view->height() / 2});
        x = x + 1 < view->width() ? x + 1 : 0;
    }
    state.counters["solids"] = map.objectCount;
    state.counters["faces"] = map.CountFaces();
    CloseAllViews(map);
    platform::headless::Reset();
}
BENCHMARK(BM_StatusBarCursorMoveE1M1)
    ->ArgName("scope")
    ->Arg(static_cast<int>(Scope::Brushes))
    ->Arg(static_cast<int>(Scope::Entities))
    ->Arg(static_cast<int>(Scope::Faces))
    ->Unit(benchmark::kMicrosecond);

void BM_AutosaveSnapshotE1M1(benchmark::State& state) {
    std::unique_ptr<RealMap> real = RealMap::Load(VASP_SHARED_DATA_DIR, "maps/e1m1.map");
    if (!real) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        AutosaveSnapshot snapshot = TakeAutosaveSnapshot(real->map());
        bytes = snapshot.bytes.size();
        benchmark::DoNotOptimize(snapshot.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["solids"] = real->map().objectCount;
}
BENCHMARK(BM_AutosaveSnapshotE1M1)->Unit(benchmark::kMillisecond);

}  // namespace
