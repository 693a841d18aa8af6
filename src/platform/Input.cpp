// The cursor (position, counted visibility, confinement), the asynchronous
// key state and the beep.
#include <algorithm>

#include "platform/Core.h"

namespace platform {

using detail::ActiveBackend;
using detail::Core;

Point GetCursorPosition() { return ActiveBackend().CursorPosition(); }

void SetCursorPosition(Point p) { ActiveBackend().SetCursorPosition(detail::ClampToConfinement(p)); }

int32_t ShowCursorCounted(bool show) {
    detail::CoreState& core = Core();
    bool wasVisible = core.cursorCount >= 0;
    core.cursorCount += show ? 1 : -1;
    bool visible = core.cursorCount >= 0;
    if (visible != wasVisible) ActiveBackend().CursorVisibilityChanged(visible);
    return core.cursorCount;
}

void ConfineCursor(const Rect* rect) {
    detail::CoreState& core = Core();
    if (!rect) {
        core.confinement.reset();
        return;
    }
    // Confinement never reaches beyond the screen; a rectangle wholly off
    // the screen is kept as given (the cursor then sits at its corner).
    Rect screen = ActiveBackend().Screen();
    Rect area = *rect;
    if (area.right < area.left) area.right = area.left;
    if (area.bottom < area.top) area.bottom = area.top;
    Rect cut{std::max(area.left, screen.left), std::max(area.top, screen.top), std::min(area.right, screen.right),
             std::min(area.bottom, screen.bottom)};
    core.confinement = cut.width() > 0 && cut.height() > 0 ? cut : area;
    ActiveBackend().SetCursorPosition(detail::ClampToConfinement(ActiveBackend().CursorPosition()));
}

void Beep() { ActiveBackend().Beep(); }

KeyState GetAsyncKey(int32_t key) {
    if (key < 0 || key > 255) return {};
    // Let the backend bring the key state up to date; this matters to code
    // that polls a key in a loop.
    detail::CoreState& core = Core();
    bool saved = core.gatherDelivers;
    core.gatherDelivers = false;
    ActiveBackend().Gather(false);
    core.gatherDelivers = saved;
    KeyState& state = core.keys[static_cast<size_t>(key)];
    KeyState result = state;
    state.pressedSinceLastCheck = false;
    return result;
}

}  // namespace platform
