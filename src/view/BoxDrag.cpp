// The draw and resize drags: where the sides of the selection's box are on
// the screen, the box that follows the cursor on the grid, and the document
// commands that make and resize the brushes.
#include "view/BoxDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/BrushCommands.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "texture/TextureLibrary.h"
#include "view/EditCommands.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/ScreenAxes.h"
#include "view/ToolCommands.h"
#include "view/ToolShapes.h"

using platform::Point;

namespace {

// A press that turned nothing stays a click while the cursor is within
// this many pixels of it.
constexpr int32_t kClickSlack = 2;

enum class DragKind { None, Resize, Draw };

struct BoxDragState {
    DragKind kind = DragKind::None;
    const Map* map = nullptr;
    const MapView* view = nullptr;
    ScreenAxes axes;
    Point press;
    // Resize: which side of the box moves along the across and upward axes
    // (-1 the low one, +1 the high one, 0 neither).
    int32_t acrossSide = 0;
    int32_t upwardSide = 0;
    // Draw: the corner where it began, the depth range, and whether the
    // cursor has left the press (the box shows from then on).
    Vec3 anchor;
    float depthLow = 0.0f, depthHigh = 0.0f;
    bool shown = false;
    // Resize: whether a step changed the brushes.
    bool resized = false;
    Vec3 low, high;
    ToolShape shape;
    // The last brush drawn, whose depth a new one takes when nothing is
    // selected.
    const Map* lastMap = nullptr;
    Vec3 lastLow, lastHigh;
};
BoxDragState& State() {
    static BoxDragState state;
    return state;
}

// The selection's box on the screen, and which world side each of its
// screen edges is.
struct ScreenBox {
    float left = 0, right = 0, top = 0, bottom = 0;
    int32_t leftSide = -1, topSide = 1;  // the world side (-1 low, +1 high) at the left and top edges
};

bool SelectionOnScreen(const MapView& view, Vec3& low, Vec3& high, ScreenBox& box) {
    if (!view.map || !SelectedBrushBounds(*view.map, low, high)) return false;
    ProjectedVertex a, b;
    ViewTransform(&view, low, a);
    ViewTransform(&view, high, b);
    box.left = std::min(a.screenX, b.screenX);
    box.right = std::max(a.screenX, b.screenX);
    box.top = std::min(a.screenY, b.screenY);
    box.bottom = std::max(a.screenY, b.screenY);
    box.leftSide = a.screenX <= b.screenX ? -1 : 1;
    box.topSide = a.screenY <= b.screenY ? -1 : 1;
    return true;
}

// Which edge of a span [from, to] on the screen the coordinate is on: -1
// the first, +1 the second, 0 neither; the nearer one when both are near.
int32_t EdgeAt(float at, float from, float to) {
    const float inside = std::min(static_cast<float>(kSideInside), (to - from) * 0.25f);
    auto near = [&](float edge, float outward) {
        const float d = (at - edge) * outward;  // positive outside the span
        return d <= static_cast<float>(kSideOutside) && d >= -inside;
    };
    const bool first = near(from, -1.0f), second = near(to, 1.0f);
    if (first && second) return std::fabs(at - from) <= std::fabs(at - to) ? -1 : 1;
    return first ? -1 : (second ? 1 : 0);
}

// The sides of the selection's box under the pixel; false when it is on none.
bool SidesAt(const MapView& view, Point pixel, ScreenAxes& axes, int32_t& acrossSide, int32_t& upwardSide) {
    // Selected vertices are what a press on the selection moves.
    if (!TakesBoxDrags(view) || !ScreenAxesOf(view, axes) || view.map->vertexSelection) return false;
    Vec3 low, high;
    ScreenBox box;
    if (!SelectionOnScreen(view, low, high, box)) return false;
    const float x = static_cast<float>(pixel.x), y = static_cast<float>(pixel.y);
    const float reach = static_cast<float>(kSideOutside);
    if (x < box.left - reach || x > box.right + reach || y < box.top - reach || y > box.bottom + reach) return false;
    const int32_t column = EdgeAt(x, box.left, box.right);
    const int32_t row = EdgeAt(y, box.top, box.bottom);
    if (column == 0 && row == 0) return false;
    acrossSide = column == 0 ? 0 : (column < 0 ? box.leftSide : -box.leftSide);
    upwardSide = row == 0 ? 0 : (row < 0 ? box.topSide : -box.topSide);
    return true;
}

// The grid line nearest `value`, kept beyond `opposite` on the side
// `direction` points to (the first grid line past it at the least).
float SideOnGrid(float value, float opposite, float direction) {
    float snapped = SnapToGrid(value);
    if ((snapped - opposite) * direction > 0.0f) return snapped;
    const float step = GridStep();
    if (!(step > 0.0f)) return opposite + direction;
    const float k = direction > 0.0f ? std::floor(opposite / step) + 1.0f : std::ceil(opposite / step) - 1.0f;
    snapped = k * step;
    return snapped;
}

// The depth range of a new box: the selection's, the last brush drawn's,
// or 64 units up from the grid line below the depth the view shows.
void DrawDepth(const MapView& view, const ScreenAxes& axes, float& low, float& high) {
    BoxDragState& state = State();
    Vec3 selLow, selHigh;
    if (SelectedBrushBounds(*view.map, selLow, selHigh) &&
        Component(selHigh, axes.depth) > Component(selLow, axes.depth)) {
        low = Component(selLow, axes.depth);
        high = Component(selHigh, axes.depth);
        return;
    }
    if (state.lastMap == view.map) {
        low = Component(state.lastLow, axes.depth);
        high = Component(state.lastHigh, axes.depth);
        return;
    }
    const float depth = Component(MiddleOfTwoDView(view), axes.depth);
    const float step = GridStep();
    low = step > 0.0f ? std::floor(depth / step) * step : std::floor(depth);
    high = low + kDefaultDrawDepth;
}

Vec3 SnappedUnder(const MapView& view, Point pixel, const ScreenAxes& axes, float depth) {
    Vec3 point;
    if (!PointUnderPixel(view, pixel, axes, depth, point)) return State().anchor;
    SetComponent(point, axes.across, SnapToGrid(Component(point, axes.across)));
    SetComponent(point, axes.upward, SnapToGrid(Component(point, axes.upward)));
    return point;
}

void ContinueResize(MapView& view, Point pixel) {
    BoxDragState& state = State();
    Vec3 low, high;
    if (!SelectedBrushBounds(*view.map, low, high)) return;
    Vec3 cursor;
    if (!PointUnderPixel(view, pixel, state.axes, 0.0f, cursor)) return;
    Vec3 newLow = low, newHigh = high;
    auto move = [&](int32_t axis, int32_t side) {
        if (side < 0) SetComponent(newLow, axis, SideOnGrid(Component(cursor, axis), Component(high, axis), -1.0f));
        if (side > 0) SetComponent(newHigh, axis, SideOnGrid(Component(cursor, axis), Component(low, axis), 1.0f));
    };
    move(state.axes.across, state.acrossSide);
    move(state.axes.upward, state.upwardSide);
    if (newLow.x == low.x && newLow.y == low.y && newLow.z == low.z && newHigh.x == high.x && newHigh.y == high.y &&
        newHigh.z == high.z)
        return;
    const BrushEditResult result = ResizeSelection(*view.map, newLow, newHigh);
    if (result) {
        state.resized = true;
        RedrawViews(*view.map);
    } else {
        ReportRefusal(view, result.refusal);
    }
}

void ContinueDraw(MapView& view, Point pixel) {
    BoxDragState& state = State();
    if (!state.shown && std::abs(pixel.x - state.press.x) <= kClickSlack &&
        std::abs(pixel.y - state.press.y) <= kClickSlack)
        return;
    const Vec3 corner = SnappedUnder(view, pixel, state.axes, state.depthLow);
    Vec3 low = state.anchor, high = corner;
    for (int32_t axis : {state.axes.across, state.axes.upward}) {
        SetComponent(low, axis, std::min(Component(state.anchor, axis), Component(corner, axis)));
        SetComponent(high, axis, std::max(Component(state.anchor, axis), Component(corner, axis)));
    }
    SetComponent(low, state.axes.depth, state.depthLow);
    SetComponent(high, state.axes.depth, state.depthHigh);
    if (state.shown && low.x == state.low.x && low.y == state.low.y && low.z == state.low.z && high.x == state.high.x &&
        high.y == state.high.y && high.z == state.high.z)
        return;
    state.shown = true;
    state.low = low;
    state.high = high;
    state.shape.clear();
    state.shape.addBox(low, high, kSelectionColour);
    RedrawViews(*view.map);
}

}  // namespace

bool TakesBoxDrags(const MapView& view) {
    ScreenAxes axes;
    return view.map && view.scope == Scope::Brushes && view.kind != ViewKind::ThreeD && ScreenAxesOf(view, axes);
}

bool OnSelectionBoxSide(const MapView& view, Point pixel) {
    ScreenAxes axes;
    int32_t across = 0, upward = 0;
    return SidesAt(view, pixel, axes, across, upward);
}

bool BeginResizeDrag(MapView& view, Point pixel) {
    BoxDragState& state = State();
    ScreenAxes axes;
    int32_t across = 0, upward = 0;
    if (!SidesAt(view, pixel, axes, across, upward)) return false;
    state.kind = DragKind::Resize;
    state.map = view.map;
    state.view = &view;
    state.axes = axes;
    state.press = pixel;
    state.acrossSide = across;
    state.upwardSide = upward;
    state.resized = false;
    // However many steps the drag makes, it is one undo step.
    BeginGesture(*view.map);
    return true;
}

bool BeginDrawDrag(MapView& view, Point pixel) {
    BoxDragState& state = State();
    ScreenAxes axes;
    if (!TakesBoxDrags(view) || !ScreenAxesOf(view, axes)) return false;
    state.kind = DragKind::Draw;
    state.map = view.map;
    state.view = &view;
    state.axes = axes;
    state.press = pixel;
    state.shown = false;
    state.shape.clear();
    DrawDepth(view, axes, state.depthLow, state.depthHigh);
    state.anchor = SnappedUnder(view, pixel, axes, state.depthLow);
    return true;
}

bool BoxDragUnderWay() { return State().kind != DragKind::None; }

void ContinueBoxDrag(MapView& view, Point pixel) {
    BoxDragState& state = State();
    if (state.view != &view || state.map != view.map || !view.map) return;
    if (state.kind == DragKind::Resize) ContinueResize(view, pixel);
    else if (state.kind == DragKind::Draw) ContinueDraw(view, pixel);
}

bool EndBoxDrag(MapView& view) {
    BoxDragState& state = State();
    const DragKind kind = state.kind;
    state.kind = DragKind::None;
    state.view = nullptr;
    if (kind == DragKind::Resize) {
        if (view.map) EndGesture(*view.map);
        return state.resized;
    }
    if (kind != DragKind::Draw || !state.shown) return false;
    state.shape.clear();
    Map* map = view.map;
    if (!map || map != state.map) return true;
    const float across = Component(state.high, state.axes.across) - Component(state.low, state.axes.across);
    const float upward = Component(state.high, state.axes.upward) - Component(state.low, state.axes.upward);
    if (across > 0.0f && upward > 0.0f) {
        const BrushEditResult result = DrawBoxBrush(*map, state.low, state.high, TextureWindowTexture(*map));
        if (result) {
            state.lastMap = map;
            state.lastLow = state.low;
            state.lastHigh = state.high;
        } else {
            ReportRefusal(view, result.refusal);
        }
    }
    RedrawViews(*map);
    return true;
}

void ResetBoxDrags() { State() = BoxDragState(); }

const ToolShape* BoxDragShape(const Map& map) {
    const BoxDragState& state = State();
    if (state.kind != DragKind::Draw || !state.shown || state.map != &map) return nullptr;
    return &state.shape;
}
