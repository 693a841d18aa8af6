// Undo and redo on e1m1: for each kind of step, 100 steps made through the
// map's editing commands (no window), then the time of undoing and redoing one
// (the loop), the slowest single undo and redo of the hundred, and what a
// step costs in memory (the history's own count and the heap's growth; the
// heap figure of the whole history includes the shadow of the map).
// Skipped without the shared data.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/Clipboard.h"
#include "document/EditCommands.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "platform/headless/Headless.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

constexpr int kSteps = 100;

Map* ImportE1M1() {
    const std::string dir = VASP_SHARED_DATA_DIR;
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(dir.c_str()) != 0) return nullptr;
    std::vector<std::string> diagnostics;
    Map* map = nullptr;
    (void)ImportQuakeMap("maps/e1m1.map", map, &diagnostics);
    if (chdir(previous) != 0) return map;
    return map;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// One kind of step: what is selected first, and one step of it.
struct StepKind {
    const char* name;
    std::function<void(Map&)> prepare;
    std::function<void(Map&, int)> step;
};

MapObject* NthObject(Map& map, int n) {
    MapObject* object = map.objects;
    for (int i = 0; i < n && object && object->next; ++i) object = object->next;
    return object;
}

void SelectOneSolid(Map& map) { map.SelectObject(NthObject(map, 100)); }

void SelectAllSolids(Map& map) {
    for (MapObject* object = map.objects; object; object = object->next) map.SelectObject(object);
}

Entity* PointEntity(Map& map, int n) {
    for (Entity* entity = map.entities; entity; entity = entity->next)
        if (entity->IsPoint() && n-- == 0) return entity;
    return nullptr;
}

Texture gTextures[2];
Clipboard gClipboard;

const StepKind kKinds[] = {
    {"Move", SelectOneSolid, [](Map& map, int) { MoveSelection(map, Scope::Brushes, ViewKind::Top, 16, 0, 0); }},
    {"MoveAllSolids", SelectAllSolids,
     [](Map& map, int) { MoveSelection(map, Scope::Brushes, ViewKind::Top, 0, 0, 16); }},
    {"Rotate", SelectOneSolid, [](Map& map, int) { RotateSelection(map, Scope::Brushes, ViewKind::Top, 45); }},
    {"Scale", SelectOneSolid,
     [](Map& map, int i) { ScaleSelection(map, Scope::Brushes, ViewKind::Top, i % 2 ? 0.8f : 1.25f); }},
    {"MoveVertices",
     [](Map& map) {
         MapObject* object = NthObject(map, 100);
         for (int32_t i = 0; i < std::min(4, object->vertexCount); ++i) map.SelectVertex(&object->vertices[i], object);
     },
     [](Map& map, int) { MoveSelection(map, Scope::Brushes, ViewKind::Top, 0, 16, 0); }},
    {"Drag", SelectOneSolid,
     [](Map& map, int) {
         // What a mouse drag does: many moves inside one gesture.
         BeginGesture(map);
         for (int i = 0; i < 10; ++i) MoveSelection(map, Scope::Brushes, ViewKind::Top, 16, 0, 16);
         EndGesture(map);
     }},
    {"ApplyTexture", SelectOneSolid, [](Map& map, int i) { ApplyTexture(map, Scope::Brushes, &gTextures[i % 2]); }},
    {"NewCube", [](Map&) {},
     [](Map& map, int) {
         NewPrimitive(map, kPrimitiveCube, PrimitivePlacement{1, 0, 1, 0, 1, 0, {0, 256, 0}});
     }},
    {"PasteAbsolute",
     [](Map& map) {
         SelectOneSolid(map);
         CopySelection(map, Scope::Brushes, gClipboard);
     },
     [](Map& map, int) { PasteAbsolute(map, Scope::Brushes, gClipboard); }},
    {"DeleteSolid", [](Map&) {},
     [](Map& map, int i) {
         map.SelectObject(NthObject(map, 50 + i));
         DeleteSelection(map, Scope::Brushes);
     }},
    {"HideUnselectedShowAll", SelectOneSolid,
     [](Map& map, int i) {
         if (i % 2) ShowAll(map, Scope::Brushes);
         else HideUnselected(map, Scope::Brushes);
     }},
    {"MoveEntity", [](Map& map) { map.SelectEntity(PointEntity(map, 10)); },
     [](Map& map, int) { MoveSelection(map, Scope::Entities, ViewKind::Top, 16, 0, 0); }},
    {"DeleteEntity", [](Map&) {},
     [](Map& map, int i) {
         map.SelectEntity(PointEntity(map, i));
         DeleteSelection(map, Scope::Entities);
     }},
    {"PreviewAlignment", [](Map&) {},
     [](Map& map, int i) {
         // A preview session that realigns the faces of one solid.
         PreviewSessionStarted(map);
         MapObject* object = NthObject(map, 100 + i);
         for (int32_t j = 0; j < object->faceCount; ++j)
             object->faces[j].alignment.soffs = object->faces[j].alignment.soffs + 8.0f;
         PreviewSessionEnded(map);
     }},
};

void BM_UndoRedo(benchmark::State& state) {
    const StepKind& kind = kKinds[state.range(0)];
    state.SetLabel(kind.name);
    platform::headless::Reset();
    platform::headless::SetEchoMessageBoxes(false);
    std::strcpy(gTextures[0].name, "first");
    std::strcpy(gTextures[1].name, "second");
    Map* map = ImportE1M1();
    if (!map) {
        state.SkipWithError("no shared data folder");
        return;
    }
    kind.prepare(*map);
    // The history's first look at the map (its shadow) is no step's cost.
    const size_t heapWithoutHistory = HeapInUse();
    BeginEdit(*map);
    EndEdit(*map);

    const size_t heapBefore = HeapInUse();
    const auto makeStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) kind.step(*map, i);
    const double makeMs = Milliseconds(std::chrono::steady_clock::now() - makeStart);
    const size_t heapAfter = HeapInUse();
    const HistoryStatistics statistics = GetHistoryStatistics(*map);

    // Every one of the hundred undone and redone once, the slowest kept.
    double slowestUndo = 0;
    double slowestRedo = 0;
    for (int i = 0; i < statistics.undoSteps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Undo(*map);
        slowestUndo = std::max(slowestUndo, Milliseconds(std::chrono::steady_clock::now() - start));
    }
    for (int i = 0; i < statistics.undoSteps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Redo(*map);
        slowestRedo = std::max(slowestRedo, Milliseconds(std::chrono::steady_clock::now() - start));
    }

    for (auto _ : state) {
        benchmark::DoNotOptimize(Undo(*map));
        benchmark::DoNotOptimize(Redo(*map));
    }
    state.counters["steps"] = statistics.undoSteps;
    state.counters["bytesPerStep"] = static_cast<double>(statistics.stepBytes) / std::max(1, statistics.undoSteps);
    state.counters["heapPerStep"] =
        static_cast<double>(heapAfter > heapBefore ? heapAfter - heapBefore : 0) / std::max(1, statistics.undoSteps);
    state.counters["historyMB"] = static_cast<double>(statistics.stepBytes) / (1 << 20);
    // Everything the history holds after the hundred steps: shadow and steps, as the heap saw it.
    state.counters["heapMB"] =
        static_cast<double>(heapAfter > heapWithoutHistory ? heapAfter - heapWithoutHistory : 0) / (1 << 20);
    state.counters["slowestUndoMs"] = slowestUndo;
    state.counters["slowestRedoMs"] = slowestRedo;
    state.counters["editMs"] = makeMs / kSteps;  // one command with its step

    delete map;
    gClipboard.Clear();
    platform::headless::Reset();
}
BENCHMARK(BM_UndoRedo)->DenseRange(0, static_cast<int>(std::size(kKinds)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
