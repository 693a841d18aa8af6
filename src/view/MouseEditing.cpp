// Mouse editing in a map window: camera pan with the right button, mouse look
// and selection drags with the left, Ctrl and Shift clicks and rubber bands
// that toggle the selection, and hover names in the window title; in both
// control schemes a plain click selects what lies under the cursor, the
// middle button pans and the wheel zooms. The Mapper scheme (platform/
// Config.h) grabs a 2D view with the right button, looks around a 3D view
// with it, drags the selection with the grabbed point under the cursor on
// the grid, and adds to the selection with Shift. The brush tools take
// presses of their own (view/BoxDrag.h, view/ClipTool.h): a plain press
// places the clip tool's points while it is on; in a 2D view of the Brushes
// scope a press on a side of the selection's box resizes it and one
// elsewhere draws a box brush with Ctrl+Shift held, and in the Mapper
// scheme a plain press does so on a side and on empty space.
#include <cmath>
#include <cstdlib>

#include "document/BrushCommands.h"
#include "document/EditCommands.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "texture/TextureLibrary.h"
#include "view/BoxDrag.h"
#include "view/CameraGestures.h"
#include "view/ClickSelect.h"
#include "view/ClipTool.h"
#include "view/EditCommands.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/RenderModes.h"
#include "view/ToolCommands.h"

using platform::Point;

namespace {

// A press whose cursor stays within this many pixels of where it went down
// (and turned nothing) is a click.
constexpr int32_t kClickSlack = 2;
// A middle drag in a perspective view with nothing under the cursor moves
// the camera as a grab of a point this far ahead would.
constexpr float kDefaultGrabDepth = 256.0f;

// One mouse exists, so the rubber band and the consumed press are shared by
// all views: a band started in one view ends wherever the button comes up.
// So are the plain press (a click or a drag) and the Mapper scheme's move
// of the selection.
struct SharedMouseState {
    bool bandByCtrl = false;
    bool bandByShift = false;
    bool pressConsumed = false;
    Point bandPoints[5];
    // A plain left press under way: where it went down (client pixels),
    // whether the cursor has left that place, the pixels a Classic mouse
    // look has turned, and whether the press itself chose the selection.
    bool plainPress = false;
    Point pressPixel;
    bool pressMoved = false;
    int32_t lookTravel = 0;
    bool pressSelected = false;
    // The Mapper scheme's move: the point grabbed, the plane it moves in,
    // and how far the selection has moved so far (on the grid).
    bool moving = false;
    Vec3 grabPoint;
    Vec3 dragNormal;
    Vec3 moved;
    // A press a brush tool took: the clip tool's, or a draw or resize; and
    // the modifiers it came with (a Classic Ctrl+Shift press that stays a
    // click toggles as the Ctrl and Shift clicks do).
    enum class Tool { None, Clip, Box } tool = Tool::None;
    bool toolCtrl = false;
    bool toolShift = false;
};
SharedMouseState& Shared() {
    static SharedMouseState state;
    return state;
}

bool BandUnderWay() { return Shared().bandByCtrl || Shared().bandByShift; }

void ConfineToClient(platform::WindowHandle window) {
    const platform::Rect client = platform::GetClientRect(window);
    const Point corner = platform::ClientToScreen(window, {0, 0});
    const platform::Rect screen{corner.x, corner.y, corner.x + client.width(), corner.y + client.height()};
    platform::ConfineCursor(&screen);
}

void ReleaseConfinement() { platform::ConfineCursor(nullptr); }

Point CursorInClient(platform::WindowHandle window) {
    return platform::ScreenToClient(window, platform::GetCursorPosition());
}

void Redraw(MapView& view) {
    if (view.map) RedrawViews(*view.map);
}

bool IsThreeD(const MapView& view) { return view.kind == ViewKind::ThreeD; }

// Toggles whatever the Ctrl or Shift click picked; true when something was toggled.
bool ToggleAtPoint(MapView& view, Point point, bool ctrl, bool shift) {
    Map* map = view.map;
    if (!map) return false;
    switch (view.scope) {
        case Scope::Brushes:
            if (ctrl) {
                if (MapObject* object = pickObject(&view, point)) {
                    ToggleObject(*map, object);
                    return true;
                }
            }
            if (shift) {
                VertexPick pick = pickVertex(&view, point);
                if (pick.vertex) {
                    ToggleVertex(*map, pick.vertex, pick.object);
                    return true;
                }
            }
            return false;
        case Scope::Entities:
            if (ctrl) {
                if (Entity* entity = pickEntity(&view, point)) {
                    ToggleEntity(*map, entity);
                    return true;
                }
            }
            return false;
        case Scope::Faces:
            if (ctrl) {
                if (Face* face = pickFace(&view, point)) {
                    ToggleFace(*map, face);
                    return true;
                }
            }
            return false;
    }
    return false;
}

void FinishBand(MapView& view) {
    SharedMouseState& state = Shared();
    const Point a = state.bandPoints[0];
    const Point b = state.bandPoints[2];
    switch (view.scope) {
        case Scope::Brushes:
            if (state.bandByCtrl) selectObjectsInRect(&view, a.x, a.y, b.x, b.y);
            else if (state.bandByShift) selectVerticesInRect(&view, a.x, a.y, b.x, b.y);
            break;
        case Scope::Entities:
            if (state.bandByCtrl) selectEntitiesInRect(&view, a.x, a.y, b.x, b.y);
            break;
        case Scope::Faces:
            if (state.bandByCtrl) selectFacesInRect(&view, a.x, a.y, b.x, b.y);
            break;
    }
}

bool FarFromPress(Point pixel) {
    const Point press = Shared().pressPixel;
    return std::abs(pixel.x - press.x) > kClickSlack || std::abs(pixel.y - press.y) > kClickSlack;
}

// The end of a plain press that stayed a click: it selects.
void FinishClick(MapView& view) {
    SharedMouseState& state = Shared();
    const bool click = state.plainPress && !state.pressMoved && !state.pressSelected;
    state.plainPress = false;
    if (click && ClickSelect(view, state.pressPixel, ClickEffect::Replace)) Redraw(view);
}

// ---- the Mapper scheme's drags ----------------------------------------------

// A plain press in the Mapper scheme: on the selection it grabs it; on
// something else it selects it (and grabs it); elsewhere it waits for the
// release, which empties the selection.
void MapperPress(MapView& view, Point pixel) {
    SharedMouseState& state = Shared();
    ClickHit hit;
    bool grabbed = SelectedHitAt(view, pixel, hit);
    if (!grabbed && !ClickHitsAt(view, pixel).empty() && ClickSelect(view, pixel, ClickEffect::Replace)) {
        state.pressSelected = true;
        Redraw(view);
        grabbed = SelectedHitAt(view, pixel, hit);
    }
    if (!grabbed || !view.map) return;
    state.moving = true;
    state.grabPoint = hit.point;
    // A 2D view moves the selection in its own plane, a 3D view along the
    // floor, level with the point grabbed.
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    state.dragNormal = IsThreeD(view) && ProjectsInPerspective(view.renderMode) ? Vec3{0.0f, 0.0f, 1.0f} : forward;
    state.moved = Vec3{};
    // However many moves the drag makes, it is one undo step.
    BeginGesture(*view.map);
}

// The grabbed point goes where the cursor is, in the drag's plane, and the
// selection follows in whole steps of the grid.
void MapperDragTo(MapView& view, Point pixel) {
    SharedMouseState& state = Shared();
    Vec3 met;
    if (!view.map || !RayMeetsPlane(view, pixel, state.grabPoint, state.dragNormal, met)) return;
    Vec3 delta{met.x - state.grabPoint.x, met.y - state.grabPoint.y, met.z - state.grabPoint.z};
    // Nothing along the plane's normal, not even a rounding's worth.
    const float off = Dot(delta, state.dragNormal);
    delta = {delta.x - off * state.dragNormal.x, delta.y - off * state.dragNormal.y,
             delta.z - off * state.dragNormal.z};
    const Vec3 snapped{SnapToGrid(delta.x), SnapToGrid(delta.y), SnapToGrid(delta.z)};
    const Vec3 step{snapped.x - state.moved.x, snapped.y - state.moved.y, snapped.z - state.moved.z};
    if (step.x == 0.0f && step.y == 0.0f && step.z == 0.0f) return;
    // Selected vertices move only as far as their brushes stay convex; a
    // refused step leaves them where they were, to try the next one afresh.
    if (view.scope == Scope::Brushes && view.map->vertexSelection) {
        const BrushEditResult result = MoveSelectedVertices(*view.map, step);
        if (!result) {
            ReportRefusal(view, result.refusal);
            return;
        }
        state.moved = snapped;
        Redraw(view);
        return;
    }
    state.moved = snapped;
    if (MoveSelection(*view.map, view.scope, step)) Redraw(view);
}

// Begins a pan by grabbing: the cursor and the camera as they are now.
void BeginGrab(MapView& view, float unitsPerPixel) {
    view.grabAnchor = CursorInClient(view.window);
    view.grabPosition = view.position;
    view.grabUnitsPerPixel = unitsPerPixel;
}

// A 2D view's pixel, or for a perspective view the world size of a pixel
// at the depth of what lies under the cursor.
float GrabScale(MapView& view) {
    const float units = UnitsPerPixel(view);
    if (units > 0.0f) return units;
    const float w = static_cast<float>(view.client.right);
    if (!(w > 2.0f)) return 1.0f;
    const std::vector<ClickHit> hits = SolidsUnder(view, CursorInClient(view.window));
    const float depth = hits.empty() ? kDefaultGrabDepth : hits.front().along;
    return depth / ((w - 2.0f) * 0.5f);
}

// The mouse look of a 3D view (the Classic left drag, the Mapper right
// drag): the cursor goes back to the anchor, one pixel turns one degree.
void LookBy(MapView& view, Point anchor) {
    const Config& config = GlobalConfig();
    const Point c = platform::GetCursorPosition();
    platform::SetCursorPosition(anchor);
    int32_t dx = anchor.x - c.x;
    int32_t dy = anchor.y - c.y;
    Shared().lookTravel += std::abs(dx) + std::abs(dy);
    if (config.YInvertMlook) dy = -dy;
    if (config.XInvertMlook) dx = -dx;
    view.turnCamera(static_cast<float>(-dy), static_cast<float>(dx), 0.0f);
    view.render();
}

// A press the brush tools take, before anything else sees it: the clip
// tool's plain press, a draw or resize. True when one took it.
bool ToolPress(MapView& view, Point pixel, bool ctrl, bool shift, bool mapper) {
    SharedMouseState& state = Shared();
    if (!ctrl && !shift && view.scope == Scope::Brushes && ClipToolOn()) {
        if (!ClipToolPress(view, pixel)) return false;
        state.tool = SharedMouseState::Tool::Clip;
        Redraw(view);
        return true;
    }
    // Ctrl+Shift draws and resizes in both schemes, anywhere (over other
    // brushes too); the Mapper scheme's plain press resizes on a side of
    // the selection's box, and draws on empty space once it is known to be
    // empty (onLeftButton, after MapperPress).
    const bool both = ctrl && shift;
    const bool plain = !ctrl && !shift;
    if (!(both || (mapper && plain)) || !TakesBoxDrags(view)) return false;
    if (!BeginResizeDrag(view, pixel) && (plain || !BeginDrawDrag(view, pixel))) return false;
    state.tool = SharedMouseState::Tool::Box;
    state.toolCtrl = ctrl;
    state.toolShift = shift && !mapper;  // the Mapper scheme's Ctrl+Shift click is its Ctrl click
    state.pressPixel = pixel;
    state.pressMoved = false;
    return true;
}

}  // namespace

void ResetMouseEditingState() {
    Shared() = SharedMouseState();
    ResetBoxDrags();
    ClipToolRelease();
}

void MapView::onRightButton(int32_t down) {
    if (leftDragActive || middleDragActive) return;
    const bool changed = (rightDragActive != 0) != (down != 0);
    rightDragActive = down ? 1 : 0;
    // The Mapper scheme's 2D views are grabbed: the cursor stays visible and free.
    const bool grab = MapperControls() && !IsThreeD(*this);
    if (down) {
        if (grab) {
            BeginGrab(*this, UnitsPerPixel(*this) > 0.0f ? UnitsPerPixel(*this) : 1.0f);
            return;
        }
        if (changed) platform::ShowCursorCounted(false);
        ConfineToClient(window);
        rightDragAnchor = platform::GetCursorPosition();
    } else {
        if (grab) return;
        if (changed) platform::ShowCursorCounted(true);
        ReleaseConfinement();
    }
}

void MapView::onMiddleButton(int32_t down) {
    if (leftDragActive || rightDragActive) return;
    middleDragActive = down ? 1 : 0;
    if (down) BeginGrab(*this, GrabScale(*this));
}

void MapView::onMouseWheel(int32_t delta, Point pixel) {
    if (WheelTurn(*this, pixel, delta)) render();
}

void MapView::onLeftButton(int32_t down, Point pixel) {
    if (rightDragActive || middleDragActive) return;
    const bool changed = (leftDragActive != 0) != (down != 0);
    leftDragActive = down ? 1 : 0;
    SharedMouseState& state = Shared();
    const bool mapper = MapperControls();

    if (down) {
        // Modifiers count as they are when the button goes down.
        const bool ctrl = platform::GetAsyncKey(platform::vk::Control).held;
        const bool shift = platform::GetAsyncKey(platform::vk::Shift).held;
        state.tool = SharedMouseState::Tool::None;
        // A press starts where the button went down, though the hand may
        // have gone on before the message came to be handled: a box drawn
        // or a point placed with a quick drag starts under the press.
        if (!state.pressConsumed && ToolPress(*this, pixel, ctrl, shift, mapper)) {
            // The Mapper scheme's plain press on a side that stays a click is
            // a click as any other.
            state.plainPress = mapper && !ctrl && !shift && state.tool == SharedMouseState::Tool::Box;
            state.pressSelected = false;
            // The cursor stays visible and within the window.
            if (!mapper) ConfineToClient(window);
            return;
        }
        if (!ctrl && !shift) {
            state.plainPress = true;
            state.pressPixel = pixel;
            state.pressMoved = false;
            state.lookTravel = 0;
            state.pressSelected = false;
            state.moving = false;
            if (mapper) {
                MapperPress(*this, state.pressPixel);
                // Empty space: a drag there draws a box brush.
                if (!state.moving && ClickHitsAt(*this, state.pressPixel).empty() &&
                    BeginDrawDrag(*this, state.pressPixel))
                    state.tool = SharedMouseState::Tool::Box;
                return;
            }
            if (!state.pressConsumed) {
                if (changed) platform::ShowCursorCounted(false);
                ConfineToClient(window);
                leftDragAnchor = platform::GetCursorPosition();
                // However many moves the drag makes, it is one undo step.
                if (map) BeginGesture(*map);
            }
            return;
        }
        state.plainPress = false;
        state.pressConsumed = false;
        const Point point = pixel;
        // The Mapper scheme's Shift adds what lies under the cursor (or a
        // selected solid's vertex); the Ctrl click is the marker pick in both.
        bool toggled = ToggleAtPoint(*this, point, ctrl, shift && !mapper);
        if (!toggled && mapper && shift && !ctrl) toggled = ClickSelect(*this, point, ClickEffect::Toggle);
        if (toggled) {
            Redraw(*this);
            state.pressConsumed = true;
            return;
        }
        // Nothing under the cursor: a rubber band, with the cursor left visible.
        state.bandByCtrl = ctrl;
        state.bandByShift = shift;
        ConfineToClient(window);
        leftDragAnchor = platform::GetCursorPosition();
        for (Point& corner : state.bandPoints) corner = Point{};
        return;
    }

    if (state.tool == SharedMouseState::Tool::Clip) {
        state.tool = SharedMouseState::Tool::None;
        ClipToolRelease();
        return;
    }
    if (state.tool == SharedMouseState::Tool::Box) {
        state.tool = SharedMouseState::Tool::None;
        const bool dragged = EndBoxDrag(*this);
        if (mapper && state.plainPress) {
            // A press on empty space that stayed a click empties the selection.
            if (!dragged) FinishClick(*this);
            state.plainPress = false;
            return;
        }
        ReleaseConfinement();
        // A Ctrl+Shift click toggles as the Ctrl and Shift clicks do (the
        // Mapper scheme's as its Ctrl click does).
        if (!dragged && ToggleAtPoint(*this, state.pressPixel, state.toolCtrl, state.toolShift)) Redraw(*this);
        return;
    }
    if (!BandUnderWay()) {
        if (state.pressConsumed) {
            state.pressConsumed = false;  // the cursor was never hidden
            return;
        }
        if (mapper && state.plainPress) {
            if (state.moving && map) EndGesture(*map);
            state.moving = false;
            FinishClick(*this);
            return;
        }
        if (changed) platform::ShowCursorCounted(true);
        ReleaseConfinement();
        if (map) EndGesture(*map);
        FinishClick(*this);
        return;
    }
    ReleaseConfinement();
    FinishBand(*this);
    state.bandByCtrl = false;
    state.bandByShift = false;
    Redraw(*this);
    state.pressConsumed = false;
}

void MapView::onMouseMove() {
    SharedMouseState& state = Shared();
    const bool mapper = MapperControls();

    if (rightDragActive) {
        if (mapper && IsThreeD(*this)) {
            LookBy(*this, rightDragAnchor);
            return;
        }
        if (mapper) {
            GrabPan(*this, grabPosition, grabAnchor, CursorInClient(window), grabUnitsPerPixel);
            render();
            return;
        }
        // Camera pan: one pixel is one world unit, the cursor goes back to the anchor.
        const Point c = platform::GetCursorPosition();
        const Point a = rightDragAnchor;
        platform::SetCursorPosition(a);
        moveCamera(static_cast<float>(c.x - a.x), 0.0f, static_cast<float>(a.y - c.y));
        render();
        return;
    }

    if (middleDragActive) {
        GrabPan(*this, grabPosition, grabAnchor, CursorInClient(window), grabUnitsPerPixel);
        render();
        return;
    }

    if (leftDragActive && state.tool == SharedMouseState::Tool::Clip) {
        if (ClipToolDrag(*this, CursorInClient(window))) Redraw(*this);
        return;
    }
    if (leftDragActive && state.tool == SharedMouseState::Tool::Box) {
        const Point c = CursorInClient(window);
        if (FarFromPress(c)) state.pressMoved = true;
        ContinueBoxDrag(*this, c);
        return;
    }

    if (leftDragActive && !BandUnderWay()) {
        if (state.pressConsumed) return;
        if (mapper) {
            if (!state.plainPress) return;
            const Point c = CursorInClient(window);
            if (!state.pressMoved && !FarFromPress(c)) return;
            state.pressMoved = true;
            if (state.moving) MapperDragTo(*this, c);
            return;
        }
        if (IsThreeD(*this)) {
            LookBy(*this, leftDragAnchor);
            if (state.lookTravel > kClickSlack) state.pressMoved = true;
            return;
        }
        // Selection drag: the cursor moves freely until it is more than one
        // step away from the anchor; then the selection moves in whole steps
        // and the remainder of the motion is dropped.
        const Point c = platform::GetCursorPosition();
        const Point a = leftDragAnchor;
        const int32_t dx = a.x - c.x;
        const int32_t dy = a.y - c.y;
        if (FarFromPress(platform::ScreenToClient(window, c))) state.pressMoved = true;
        // Steps of the grid (the settings' BMoveStep until it is changed).
        const float limit = GridStep();
        if (static_cast<float>(std::abs(dx)) <= limit && static_cast<float>(std::abs(dy)) <= limit) return;
        platform::SetCursorPosition(a);
        // A step below one unit would truncate to zero: such a drag moves nothing.
        if (!(limit >= 1.0f)) return;
        const int32_t step = static_cast<int32_t>(limit);
        MoveSelection(*this, static_cast<float>(-(dx / step)), 0.0f, static_cast<float>(dy / step));
        return;
    }

    if (leftDragActive) {
        // Rubber band: copying the frame again erases the band drawn last.
        const Point c = CursorInClient(window);
        const Point a = platform::ScreenToClient(window, leftDragAnchor);
        present();
        state.bandPoints[0] = {c.x, c.y};
        state.bandPoints[1] = {a.x, c.y};
        state.bandPoints[2] = {a.x, a.y};
        state.bandPoints[3] = {c.x, a.y};
        state.bandPoints[4] = {c.x, c.y};
        platform::DrawPolyline(window, state.bandPoints, 5, 255, 255, 255);
        return;
    }

    // Hover: the name of the entity or face under the cursor joins the title.
    if (scope == Scope::Entities) {
        if (Entity* entity = pickEntity(this, CursorInClient(window))) setHoverName(entity->classname);
    } else if (scope == Scope::Faces) {
        Face* face = pickFace(this, CursorInClient(window));
        if (face && face->texture) setHoverName(face->texture->name);
    }
}
