// Entity Properties on e1m1 with the shipped definitions, through the
// headless controls as a user drives them:
//   opening the window of a light                              < 5 ms
//   one edit in it (a value edited in place, a spawnflag's box,
//   an undo from the window), with the views it redraws        < 5 ms
// An edit's time holds the undo step (a comparison with the whole map), the
// map's views drawn again and the window brought up to date; `views` is how
// many Standard 4-View-sized map windows are open (0 or 4). Skipped without
// the shared data.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "RealMap.h"
#include "document/Entity.h"
#include "document/EntityDefinitionReader.h"
#include "document/EntityDefinitions.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "platform/headless/Headless.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/MapWindowCommands.h"
#include "view/PropertiesWindow.h"

namespace {

namespace headless = platform::headless;

Map* gCurrent = nullptr;
Map* CurrentForBench() { return gCurrent; }

// e1m1 with the shipped definitions and `views` map windows; null (the
// benchmark skipped) without the shared data.
std::unique_ptr<RealMap> Prepare(benchmark::State& state, int views) {
    std::unique_ptr<RealMap> real = RealMap::Load(VASP_SHARED_DATA_DIR, "maps/e1m1.map");
    if (!real) {
        state.SkipWithError("no shared Quake data");
        return nullptr;
    }
    headless::Reset();
    headless::SetEchoMessageBoxes(false);
    SetEntityDefinitions(EntityDefinitionTable(ReadEntityDefinitionFiles({VASP_ASSET_DIR "/quake.fgd"}).classes));
    gCurrent = &real->map();
    SetCurrentMapSource(CurrentForBench);
    const ViewKind kinds[] = {ViewKind::Top, ViewKind::Side, ViewKind::Front, ViewKind::ThreeD};
    for (int i = 0; i < views; ++i) {
        const int32_t x = (i % 2) * 600, y = (i / 2) * 400;
        MapView* view = OpenView(real->map(), kinds[i], {x, y, x + 600, y + 400});
        if (view) view->setScope(Scope::Entities);
    }
    return real;
}

void Finish(RealMap& real) {
    CloseAllViews(real.map());
    ClosePropertiesWindows(real.map());
    SetCurrentMapSource(nullptr);
    gCurrent = nullptr;
    SetEntityDefinitions(EntityDefinitionTable());
    headless::Reset();
}

Entity* FirstOfClass(Map& map, const char* className) {
    for (Entity* entity = map.entities; entity; entity = entity->next)
        if (std::string(entity->classname) == className) return entity;
    return nullptr;
}

void BM_OpenEntityPropertiesE1M1(benchmark::State& state) {
    std::unique_ptr<RealMap> real = Prepare(state, 0);
    if (!real) return;
    Entity* light = FirstOfClass(real->map(), "light");
    if (!light) {
        state.SkipWithError("no light in e1m1");
        return;
    }
    for (auto _ : state) {
        const platform::WindowHandle window = OpenEntityPropertiesWindow(real->map(), *light);
        headless::PumpPending();
        state.PauseTiming();
        platform::DestroyAppWindow(window);
        state.ResumeTiming();
    }
    state.counters["entities"] = real->map().entityCount;
    Finish(*real);
}
BENCHMARK(BM_OpenEntityPropertiesE1M1)->Unit(benchmark::kMillisecond);

enum EditKind { kValue, kSpawnflag, kUndoRedo };

void BM_EntityPropertiesEditE1M1(benchmark::State& state) {
    std::unique_ptr<RealMap> real = Prepare(state, static_cast<int>(state.range(1)));
    if (!real) return;
    Map& map = real->map();
    Entity* light = FirstOfClass(map, "light");
    if (!light) {
        state.SkipWithError("no light in e1m1");
        return;
    }
    const platform::WindowHandle window = OpenEntityPropertiesWindow(map, *light);
    headless::PumpPending();
    int32_t valueRow = -1;
    for (int32_t i = 0; i < light->pairCount; ++i)
        if (std::string(light->keys[i]) == "light") valueRow = i;
    if (valueRow < 0) {
        // A light without a brightness gets one first.
        headless::TypeText(window, kPropertiesNewKey, "light");
        headless::TypeText(window, kPropertiesNewValue, "300");
        headless::Click(window, kPropertiesSet);
        headless::PumpPending();
        valueRow = light->pairCount - 1;
    }
    const EditKind kind = static_cast<EditKind>(state.range(0));
    if (kind == kUndoRedo) {
        headless::EditCell(window, kPropertiesTable, valueRow, 1, "150");
        headless::PumpPending();
    }
    int64_t edits = 0;
    for (auto _ : state) {
        const bool odd = (edits++ & 1) != 0;
        platform::Message command;
        switch (kind) {
            case kValue: headless::EditCell(window, kPropertiesTable, valueRow, 1, odd ? "300" : "200"); break;
            case kSpawnflag: headless::Click(window, kPropertiesFirstFlag); break;
            case kUndoRedo:
                command.window = window;
                command.type = platform::MessageType::Command;
                command.param = odd ? CmdRedo : CmdUndo;
                platform::PostAppMessage(command);
                break;
        }
        headless::PumpPending();
    }
    state.counters["steps"] = GetHistoryStatistics(map).undoSteps;
    Finish(*real);
}
BENCHMARK(BM_EntityPropertiesEditE1M1)
    ->ArgNames({"edit", "views"})
    ->Args({kValue, 0})
    ->Args({kValue, 4})
    ->Args({kSpawnflag, 0})
    ->Args({kSpawnflag, 4})
    ->Args({kUndoRedo, 0})
    ->Args({kUndoRedo, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace
