// Mouse editing in a map window: camera pan with the right button, mouse look
// and selection drags with the left, Ctrl and Shift clicks and rubber bands
// that toggle the selection, and hover names in the window title.
#include <cstdlib>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "texture/TextureLibrary.h"
#include "view/EditCommands.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

using platform::Point;

namespace {

// One mouse exists, so the rubber band and the consumed press are shared by
// all views: a band started in one view ends wherever the button comes up.
struct SharedMouseState {
    bool bandByCtrl = false;
    bool bandByShift = false;
    bool pressConsumed = false;
    Point bandPoints[5];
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

}  // namespace

void ResetMouseEditingState() { Shared() = SharedMouseState(); }

void MapView::onRightButton(int32_t down) {
    if (leftDragActive) return;
    const bool changed = (rightDragActive != 0) != (down != 0);
    rightDragActive = down ? 1 : 0;
    if (down) {
        if (changed) platform::ShowCursorCounted(false);
        ConfineToClient(window);
        rightDragAnchor = platform::GetCursorPosition();
    } else {
        if (changed) platform::ShowCursorCounted(true);
        ReleaseConfinement();
    }
}

void MapView::onLeftButton(int32_t down) {
    if (rightDragActive) return;
    const bool changed = (leftDragActive != 0) != (down != 0);
    leftDragActive = down ? 1 : 0;
    SharedMouseState& state = Shared();

    if (down) {
        // Modifiers count as they are when the button goes down.
        const bool ctrl = platform::GetAsyncKey(platform::vk::Control).held;
        const bool shift = platform::GetAsyncKey(platform::vk::Shift).held;
        if (!ctrl && !shift) {
            if (!state.pressConsumed) {
                if (changed) platform::ShowCursorCounted(false);
                ConfineToClient(window);
                leftDragAnchor = platform::GetCursorPosition();
                // However many moves the drag makes, it is one undo step.
                if (map) BeginGesture(*map);
            }
            return;
        }
        state.pressConsumed = false;
        if (ToggleAtPoint(*this, CursorInClient(window), ctrl, shift)) {
            Redraw(*this);
            state.pressConsumed = true;
            return;
        }
        // Nothing under the cursor: a rubber band, with the cursor left visible.
        state.bandByCtrl = ctrl;
        state.bandByShift = shift;
        ConfineToClient(window);
        leftDragAnchor = platform::GetCursorPosition();
        for (Point& point : state.bandPoints) point = Point{};
        return;
    }

    if (!BandUnderWay()) {
        if (state.pressConsumed) {
            state.pressConsumed = false;  // the cursor was never hidden
            return;
        }
        if (changed) platform::ShowCursorCounted(true);
        ReleaseConfinement();
        if (map) EndGesture(*map);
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

    if (rightDragActive) {
        // Camera pan: one pixel is one world unit, the cursor goes back to the anchor.
        const Point c = platform::GetCursorPosition();
        const Point a = rightDragAnchor;
        platform::SetCursorPosition(a);
        moveCamera(static_cast<float>(c.x - a.x), 0.0f, static_cast<float>(a.y - c.y));
        render();
        return;
    }

    if (leftDragActive && !BandUnderWay()) {
        if (state.pressConsumed) return;
        const Config& config = GlobalConfig();
        const Point c = platform::GetCursorPosition();
        const Point a = leftDragAnchor;
        int32_t dx = a.x - c.x;
        int32_t dy = a.y - c.y;
        if (kind == ViewKind::ThreeD) {
            // Mouse look: one pixel turns one degree.
            platform::SetCursorPosition(a);
            if (config.YInvertMlook) dy = -dy;
            if (config.XInvertMlook) dx = -dx;
            turnCamera(static_cast<float>(-dy), static_cast<float>(dx), 0.0f);
            render();
            return;
        }
        // Selection drag: the cursor moves freely until it is more than one
        // step away from the anchor; then the selection moves in whole steps
        // and the remainder of the motion is dropped.
        const float limit = config.BMoveStep;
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
