// The brush tools at the sizes a mapper meets: a 64-unit brush subtracted
// from e1m1's world, and a 1024-unit room hollowed. Each edit is undone
// outside the timing, so every iteration starts from the same map.
#include <benchmark/benchmark.h>

#include <memory>

#include "RealMap.h"
#include "document/BrushCommands.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"

namespace {

void BM_SubtractFromE1M1(benchmark::State& state) {
    std::unique_ptr<RealMap> real = RealMap::Load(VASP_SHARED_DATA_DIR, "maps/e1m1.map");
    if (!real) {
        state.SkipWithError("no shared Quake data");
        return;
    }
    Map& map = real->map();
    // A 64-unit cube on the corner of a world brush, so that it carves it
    // and whatever else is there.
    const MapObject* wall = nullptr;
    for (const MapObject* object = map.objects; object; object = object->next)
        if (!object->entity) wall = object;
    const Vertex corner = wall->vertices[0];
    map.ClearObjectSelection();
    if (!DrawBoxBrush(map, {corner.x - 32, corner.y - 32, corner.z - 32}, {corner.x + 32, corner.y + 32, corner.z + 32},
                      nullptr)) {
        state.SkipWithError("no box");
        return;
    }
    int64_t pieces = 0;
    for (auto _ : state) {
        const int32_t before = map.objectCount;
        const BrushEditResult result = SubtractSelection(map);
        state.PauseTiming();
        if (!result) {
            state.SkipWithError(result.refusal.c_str());
            break;
        }
        pieces = map.objectCount - before;
        Undo(map);
        state.ResumeTiming();
    }
    state.counters["brushes"] = map.objectCount;
    state.counters["added"] = static_cast<double>(pieces);
}
BENCHMARK(BM_SubtractFromE1M1)->Unit(benchmark::kMillisecond);

void BM_HollowRoom1024(benchmark::State& state) {
    Map map("room");
    DrawBoxBrush(map, {-512, -512, -512}, {512, 512, 512}, nullptr);
    for (auto _ : state) {
        const BrushEditResult result = HollowSelection(map, 16);
        state.PauseTiming();
        if (!result) {
            state.SkipWithError(result.refusal.c_str());
            break;
        }
        Undo(map);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HollowRoom1024)->Unit(benchmark::kMillisecond);

// N cubes in a row merged into one: the hull search grows with the fourth
// power of the corners.
void BM_MergeCubes(benchmark::State& state) {
    Map map("row");
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) DrawBoxBrush(map, {96.0f * i, 0, 0}, {96.0f * i + 64, 64, 64 + 8.0f * i}, nullptr);
    // Each box drawn became the selection: select them all.
    for (MapObject* object = map.objects; object; object = object->next)
        if (!object->selected) map.SelectObject(object);
    for (auto _ : state) {
        const BrushEditResult result = MergeSelection(map);
        state.PauseTiming();
        if (!result) {
            state.SkipWithError(result.refusal.c_str());
            break;
        }
        Undo(map);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeCubes)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
