// The clip tool's points and plane, and the shape every view shows of them.
#include "view/ClipTool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/Map.h"
#include "geometry/ConvexSolid.h"
#include "geometry/MapObject.h"
#include "geometry/SolidCut.h"
#include "view/ClickPick.h"
#include "view/EditCommands.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/RenderModes.h"
#include "view/ScreenAxes.h"
#include "view/ToolShapes.h"

using platform::Point;

namespace {

// Editor palette entries: yellow for the points, the lines between them
// and the plane, green for the parts a cut keeps.
constexpr uint8_t kPointColour = 6;
constexpr uint8_t kKeptColour = 3;
// How far the plane is drawn beyond the selection's box.
constexpr float kPlaneMargin = 32.0f;
// The plane's extent around the points when nothing is selected.
constexpr float kPlaneReach = 256.0f;

struct ClipPointState {
    Vec3 point;
    // The line of sight of the view that placed it, and whether that view
    // is a 2D one (whose line of sight a plane of two points contains).
    Vec3 lineOfSight;
    bool flat = false;
};

// The brushes a shape was made for, to tell when the selection changed.
struct BrushKey {
    const MapObject* brush;
    int32_t vertices;
    float sum;
};

struct ClipToolState {
    bool on = false;
    const Map* map = nullptr;
    ClipPointState points[kMaxClipPoints];
    int32_t count = 0;
    int32_t dragged = -1;
    ClipSide side = ClipSide::Front;
    // The shape, and what it was made from.
    ToolShape shape;
    bool shapeValid = false;
    std::vector<BrushKey> shapeBrushes;
};
ClipToolState& State() {
    static ClipToolState state;
    return state;
}

void Forget() {
    ClipToolState& state = State();
    state.count = 0;
    state.dragged = -1;
    state.map = nullptr;
    state.shapeValid = false;
}

Vec3 Snapped(Vec3 p) { return {SnapToGrid(p.x), SnapToGrid(p.y), SnapToGrid(p.z)}; }

// The point a press in the view places: in a 2D view under the cursor at
// the depth of the selection's middle (or of what the view shows), in a 3D
// view where the ray meets the first surface; on the grid either way.
bool PointAt(const MapView& view, Point pixel, ClipPointState& placed) {
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    placed.lineOfSight = forward;
    ScreenAxes axes;
    if (view.kind != ViewKind::ThreeD && ScreenAxesOf(view, axes)) {
        Vec3 low, high;
        const float depth = SelectedBrushBounds(*view.map, low, high)
                                ? (Component(low, axes.depth) + Component(high, axes.depth)) * 0.5f
                                : Component(MiddleOfTwoDView(view), axes.depth);
        Vec3 point;
        if (!PointUnderPixel(view, pixel, axes, depth, point)) return false;
        placed.point = Snapped(point);
        placed.flat = true;
        return true;
    }
    const std::vector<ClickHit> hits = SolidsUnder(view, pixel);
    if (hits.empty()) return false;
    placed.point = Snapped(hits.front().point);
    placed.flat = false;
    return true;
}

// The placed point within reach of the pixel in the view, or -1.
int32_t PointNear(const MapView& view, Point pixel) {
    const ClipToolState& state = State();
    int32_t best = -1;
    float bestDistance = static_cast<float>(kClipPointReach) + 0.5f;
    for (int32_t i = 0; i < state.count; ++i) {
        ProjectedVertex record;
        ViewTransform(&view, state.points[i].point, record);
        if (record.outcode != 0) continue;
        const float dx = record.screenX - static_cast<float>(pixel.x);
        const float dy = record.screenY - static_cast<float>(pixel.y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The shown, selected brushes, in selection order.
std::vector<const MapObject*> SelectedBrushes(const Map& map) {
    std::vector<const MapObject*> brushes;
    for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next)
        if (!node->object->hidden) brushes.push_back(node->object);
    return brushes;
}

std::vector<BrushKey> KeysOf(const std::vector<const MapObject*>& brushes) {
    std::vector<BrushKey> keys;
    for (const MapObject* brush : brushes) {
        float sum = 0.0f;
        for (int32_t i = 0; i < brush->vertexCount; ++i)
            sum += brush->vertices[i].x + brush->vertices[i].y * 3.0f + brush->vertices[i].z * 7.0f;
        keys.push_back({brush, brush->vertexCount, sum});
    }
    return keys;
}

bool SameKeys(const std::vector<BrushKey>& a, const std::vector<BrushKey>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].brush != b[i].brush || a[i].vertices != b[i].vertices || !(a[i].sum == b[i].sum)) return false;
    return true;
}

// The polygon where the plane crosses the box, as lines of the shape.
void AddPlaneInBox(ToolShape& shape, const CutPlane& plane, const Vec3& low, const Vec3& high) {
    auto corner = [&](int32_t i) {
        return Vec3{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
    };
    std::vector<Vec3> crossings;
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t bit : {1, 2, 4}) {
            if (i & bit) continue;
            const Vec3 a = corner(i), b = corner(i | bit);
            const float da = Dot(plane.normal, a) - plane.dist;
            const float db = Dot(plane.normal, b) - plane.dist;
            if ((da > 0.0f && db > 0.0f) || (da < 0.0f && db < 0.0f) || da == db) continue;
            const float t = da / (da - db);
            crossings.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
        }
    if (crossings.size() < 2) return;
    // Round their middle, in the plane's own axes.
    Vec3 centre;
    for (const Vec3& p : crossings) centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
    const float n = static_cast<float>(crossings.size());
    centre = {centre.x / n, centre.y / n, centre.z / n};
    Vec3 u{1.0f, 0.0f, 0.0f};
    if (std::fabs(plane.normal.x) > 0.9f) u = {0.0f, 1.0f, 0.0f};
    Vec3 v;
    Cross(plane.normal, u, v);
    Normalize(v);
    Cross(v, plane.normal, u);
    auto angle = [&](const Vec3& p) {
        const Vec3 d{p.x - centre.x, p.y - centre.y, p.z - centre.z};
        return std::atan2(Dot(d, v), Dot(d, u));
    };
    std::sort(crossings.begin(), crossings.end(), [&](const Vec3& a, const Vec3& b) { return angle(a) < angle(b); });
    for (size_t i = 0; i < crossings.size(); ++i)
        shape.lines.push_back({crossings[i], crossings[(i + 1) % crossings.size()], kPointColour});
}

void AddSolidEdges(ToolShape& shape, const ConvexSolid& solid, uint8_t colour) {
    for (const SolidFace& face : solid.faces)
        for (size_t i = 0; i < face.points.size(); ++i)
            shape.lines.push_back({face.points[i], face.points[(i + 1) % face.points.size()], colour});
}

void BuildShape(const Map& map, const std::vector<const MapObject*>& brushes) {
    ClipToolState& state = State();
    ToolShape& shape = state.shape;
    shape.clear();
    for (int32_t i = 0; i < state.count; ++i) {
        shape.markers.push_back({state.points[i].point, kPointColour});
        if (i > 0) shape.lines.push_back({state.points[i - 1].point, state.points[i].point, kPointColour});
    }
    CutPlane plane;
    if (!ClipToolPlane(map, plane)) return;
    // Across the selection's box, or around the points.
    Vec3 low, high;
    bool any = false;
    for (const MapObject* brush : brushes)
        for (int32_t i = 0; i < brush->vertexCount; ++i) {
            const Vertex& p = brush->vertices[i];
            if (!any) {
                low = high = Vec3{p.x, p.y, p.z};
                any = true;
            }
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    const float margin = any ? kPlaneMargin : kPlaneReach;
    if (!any) low = high = state.points[0].point;
    low = {low.x - margin, low.y - margin, low.z - margin};
    high = {high.x + margin, high.y + margin, high.z + margin};
    AddPlaneInBox(shape, plane, low, high);
    for (const MapObject* brush : brushes) {
        ConvexSolid back, front;
        const CutPieces cut = CutSolid(SolidFromObject(*brush), plane, FaceLook{}, &back, &front);
        if (!cut.back || !cut.front) continue;
        if (state.side != ClipSide::Back) AddSolidEdges(shape, front, kKeptColour);
        if (state.side != ClipSide::Front) AddSolidEdges(shape, back, kKeptColour);
    }
}

}  // namespace

bool ClipToolOn() { return State().on; }

void SetClipToolOn(bool on) {
    Forget();
    State().on = on;
}

ClipSide ClipToolSide() { return State().side; }

void NextClipSide() {
    ClipToolState& state = State();
    state.side = state.side == ClipSide::Front  ? ClipSide::Back
                 : state.side == ClipSide::Back ? ClipSide::Both
                                                : ClipSide::Front;
    state.shapeValid = false;
}

bool ClipToolPress(MapView& view, Point pixel) {
    ClipToolState& state = State();
    if (!state.on || !view.map) return false;
    if (state.map != view.map) Forget();
    state.dragged = -1;
    const int32_t near = PointNear(view, pixel);
    if (near >= 0) {
        state.dragged = near;
        return true;
    }
    ClipPointState placed;
    if (!PointAt(view, pixel, placed)) return false;
    // A fourth point starts a new set.
    if (state.count >= kMaxClipPoints) state.count = 0;
    state.map = view.map;
    state.points[state.count] = placed;
    // Only a point placed in a 2D view may be dragged there.
    state.dragged = placed.flat ? state.count : -1;
    ++state.count;
    state.shapeValid = false;
    return true;
}

bool ClipToolDrag(MapView& view, Point pixel) {
    ClipToolState& state = State();
    if (state.dragged < 0 || state.dragged >= state.count || state.map != view.map) return false;
    ScreenAxes axes;
    if (view.kind == ViewKind::ThreeD || !ScreenAxesOf(view, axes)) return false;
    ClipPointState& dragged = state.points[state.dragged];
    Vec3 point;
    if (!PointUnderPixel(view, pixel, axes, Component(dragged.point, axes.depth), point)) return false;
    point = Snapped(point);
    SetComponent(point, axes.depth, Component(dragged.point, axes.depth));
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    if (point.x == dragged.point.x && point.y == dragged.point.y && point.z == dragged.point.z) return false;
    dragged.point = point;
    dragged.lineOfSight = forward;
    dragged.flat = true;
    state.shapeValid = false;
    return true;
}

void ClipToolRelease() { State().dragged = -1; }

bool ClipPointDragged() { return State().dragged >= 0; }

int32_t ClipPointCount(const Map& map) { return State().map == &map ? State().count : 0; }

Vec3 ClipPoint(int32_t index) {
    const ClipToolState& state = State();
    return index >= 0 && index < state.count ? state.points[index].point : Vec3{};
}

bool ClipToolPlane(const Map& map, CutPlane& plane) {
    const ClipToolState& state = State();
    if (!state.on || state.map != &map) return false;
    const ClipPointState* p = state.points;
    if (state.count == 3) return CutPlaneThrough(p[0].point, p[1].point, p[2].point, plane);
    if (state.count != 2 || !p[1].flat) return false;
    // Two points of a 2D view: the plane holds the view's line of sight, and
    // its front lies to the right of the way from the first to the second
    // as the view shows it (the third point is towards the viewer).
    const Vec3& a = p[0].point;
    const Vec3 c{a.x - p[1].lineOfSight.x * 64.0f, a.y - p[1].lineOfSight.y * 64.0f, a.z - p[1].lineOfSight.z * 64.0f};
    return CutPlaneThrough(a, p[1].point, c, plane);
}

BrushEditResult ApplyClipTool(Map& map, Texture* texture) {
    CutPlane plane;
    if (!ClipToolPlane(map, plane)) {
        BrushEditResult refused;
        refused.refusal = ClipPointCount(map) == 0 ? "Place the clip tool's points first."
                                                   : "The clip tool's points give no plane yet.";
        return refused;
    }
    const BrushEditResult result = ClipSelection(map, plane, State().side, texture);
    if (result) Forget();
    return result;
}

std::string ClipToolStatus(const Map& map) {
    const ClipToolState& state = State();
    if (!state.on) return {};
    const char* side = state.side == ClipSide::Front ? "front" : (state.side == ClipSide::Back ? "back" : "both");
    CutPlane plane;
    if (ClipToolPlane(map, plane)) return std::string("Clip: keeps ") + side + " (Shift+X), Enter cuts";
    switch (ClipPointCount(map)) {
        case 0: return "Clip: click 2 points in a 2D view, or 3";
        case 1: return "Clip: 1 point, click the next";
        default: return "Clip: the points give no plane, move one";
    }
}

const ToolShape* ClipToolShape(const Map& map) {
    ClipToolState& state = State();
    if (!state.on || state.map != &map || state.count == 0) return nullptr;
    const std::vector<const MapObject*> brushes = SelectedBrushes(map);
    std::vector<BrushKey> keys = KeysOf(brushes);
    if (!state.shapeValid || !SameKeys(keys, state.shapeBrushes)) {
        BuildShape(map, brushes);
        state.shapeBrushes = std::move(keys);
        state.shapeValid = true;
    }
    return &state.shape;
}
