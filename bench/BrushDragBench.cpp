// The brush tools' drags on e1m1 as the map windows make them, against the
// frame time of the views they redraw: a Standard 4-View's worth of views
// (Top, Side and Front in 2D, a 3D wireframe, 500 x 300 each) drawn once,
// and one step of a resize drag (the mouse message to the Top view, the
// brushes resized on the grid and every view drawn again) and of a draw
// drag (the new box shown in every view). A step should cost the frame
// time and little more.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "RealMap.h"
#include "document/BrushCommands.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace {

namespace headless = platform::headless;

Map* gBenchMap = nullptr;
Map* BenchMap() { return gBenchMap; }

// e1m1 in four views under the Mapper scheme, a world brush selected.
class FourViews {
public:
    explicit FourViews(benchmark::State& state) {
        real_ = RealMap::Load(VASP_SHARED_DATA_DIR, "maps/e1m1.map");
        if (!real_) {
            state.SkipWithError("no shared Quake data");
            return;
        }
        headless::Reset();
        headless::SetEchoMessageBoxes(false);
        saved_ = GlobalConfig();
        Config config = saved_;
        config.ControlScheme = Controls::Mapper;
        config.BMoveStep = 16.0f;
        SetGlobalConfig(config);
        ResetGridStep();
        gBenchMap = &real_->map();
        previousSource_ = SetCurrentMapSource(BenchMap);
        const ViewKind kinds[] = {ViewKind::ThreeD, ViewKind::Front, ViewKind::Side, ViewKind::Top};
        for (ViewKind kind : kinds) top_ = OpenView(map(), kind, {0, 0, 508, 348});
        // A world brush of ordinary size, centred in the Top view.
        for (MapObject* object = map().objects; object; object = object->next) {
            if (object->entity) continue;
            Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
            for (int32_t i = 0; i < object->vertexCount; ++i) {
                const Vertex& v = object->vertices[i];
                low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
                high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
            }
            if (high.x - low.x < 64 || high.y - low.y < 64 || high.x - low.x > 256 || high.y - low.y > 256) continue;
            brush_ = object;
            brushLow_ = low;
            brushHigh_ = high;
            break;
        }
        if (!brush_ || !top_) {
            state.SkipWithError("no brush to drag");
            return;
        }
        map().SelectObject(brush_);
        top_->position = {(brushLow_.x + brushHigh_.x) * 0.5f, (brushLow_.y + brushHigh_.y) * 0.5f, top_->position.z};
        RedrawViews(map());
        ready_ = true;
    }
    ~FourViews() {
        if (!real_) return;
        CloseAllViews(map());
        SetCurrentMapSource(previousSource_);
        gBenchMap = nullptr;
        SetGlobalConfig(saved_);
        ResetGridStep();
        headless::Reset();
    }
    bool ready() const { return ready_; }
    Map& map() { return real_->map(); }
    MapView* top() { return top_; }
    // The Top view's pixel of a world point.
    platform::Point Shown(const Vec3& point) const {
        ProjectedVertex record;
        ViewTransform(top_, point, record);
        return {static_cast<int32_t>(record.screenX), static_cast<int32_t>(record.screenY)};
    }
    void Mouse(platform::MessageType type, platform::Point at) {
        platform::SetCursorPosition(platform::ClientToScreen(top_->window, at));
        platform::Message message;
        message.window = top_->window;
        message.type = type;
        message.x = at.x;
        message.y = at.y;
        platform::SendAppMessage(message);
    }
    Vec3 brushLow_, brushHigh_;

private:
    std::unique_ptr<RealMap> real_;
    Config saved_;
    CurrentMapSource previousSource_ = nullptr;
    MapView* top_ = nullptr;
    MapObject* brush_ = nullptr;
    bool ready_ = false;
};

void BM_FourViewsFrameE1M1(benchmark::State& state) {
    FourViews views(state);
    if (!views.ready()) return;
    for (auto _ : state) RedrawViews(views.map());
    state.counters["solids"] = views.map().objectCount;
}
BENCHMARK(BM_FourViewsFrameE1M1)->Unit(benchmark::kMillisecond);

// The brush's +x side dragged back and forth by a grid step: every step
// resizes the brush and redraws the four views.
void BM_ResizeDragStepE1M1(benchmark::State& state) {
    FourViews views(state);
    if (!views.ready()) return;
    const float middleY = (views.brushLow_.y + views.brushHigh_.y) * 0.5f;
    const platform::Point side = views.Shown({views.brushHigh_.x, middleY, 0});
    const platform::Point out = views.Shown({views.brushHigh_.x + 16.0f, middleY, 0});
    views.Mouse(platform::MessageType::LeftButtonDown, side);
    // The drag must take the side: one step out moves it a grid step.
    views.Mouse(platform::MessageType::MouseMove, out);
    Vec3 low, high;
    if (!SelectedBrushBounds(views.map(), low, high) || high.x != views.brushHigh_.x + 16.0f) {
        state.SkipWithError("the press missed the side");
        return;
    }
    views.Mouse(platform::MessageType::MouseMove, side);
    bool outward = true;
    for (auto _ : state) {
        views.Mouse(platform::MessageType::MouseMove, outward ? out : side);
        outward = !outward;
    }
    views.Mouse(platform::MessageType::LeftButtonUp, side);
    Undo(views.map());
}
BENCHMARK(BM_ResizeDragStepE1M1)->Unit(benchmark::kMillisecond);

// A new box drawn from empty space (beyond the map): every step changes the
// box every view shows.
void BM_DrawDragStepE1M1(benchmark::State& state) {
    FourViews views(state);
    if (!views.ready()) return;
    views.map().ClearObjectSelection();
    // The Top view's corner, far from the map's brushes near its middle.
    views.top()->position = {-8192.0f, -8192.0f, views.top()->position.z};
    RedrawViews(views.map());
    const platform::Point from{20, 20};
    views.Mouse(platform::MessageType::LeftButtonDown, from);
    int32_t step = 0;
    for (auto _ : state) {
        views.Mouse(platform::MessageType::MouseMove, {from.x + 40 + (step & 1) * 16, from.y + 40});
        ++step;
    }
    views.Mouse(platform::MessageType::LeftButtonUp, {from.x + 40, from.y + 40});
    Undo(views.map());
}
BENCHMARK(BM_DrawDragStepE1M1)->Unit(benchmark::kMillisecond);

}  // namespace
