// The state both backends share: the window table, the queue, the key and
// cursor state, backend selection and the geometry bookkeeping that turns
// rectangle changes into Move and Size messages.
#include "platform/Core.h"

#include <chrono>

#include "platform/headless/HeadlessBackend.h"

namespace platform::detail {
namespace {

// Starts out empty. The reference lets callers test the pointer without creating a backend, which
// ResetCore relies on, and lets InstallBackend replace it.
std::unique_ptr<Backend>& BackendSlot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

// Sends one message straight to the procedure (Send is in Messages.cpp; the
// geometry code below needs it before the window is fully set up).
int32_t SendTo(WindowHandle window, MessageType type, int32_t x, int32_t y) {
    Message message;
    message.window = window;
    message.type = type;
    message.x = x;
    message.y = y;
    return SendAppMessage(message);
}

}  // namespace

// One object for the whole process. ResetCore empties it in place, so references to it stay valid
// across a reset.
CoreState& Core() {
    static CoreState state;
    return state;
}

// Fills an empty slot with the headless backend, so code that runs before InstallBackend still
// gets a working one.
Backend& ActiveBackend() {
    auto& backend = BackendSlot();
    if (!backend) backend = MakeHeadlessBackend();
    return *backend;
}

// The reset must come first: it hands every remaining record to the old backend's Destroy, and the
// assignment then deletes that backend. In the other order the new backend would be given native
// data it never created.
void InstallBackend(std::unique_ptr<Backend> backend) {
    ResetCore();
    BackendSlot() = std::move(backend);
}

void ResetCore() {
    CoreState& core = Core();
    // Records are dropped without messages: their procedures may refer to
    // objects that no longer exist. The backend's window data goes with them.
    if (BackendSlot()) {
        for (auto& entry : core.windows) {
            // Set before the backend call, so that a geometry report arriving during the teardown
            // is ignored by NoteNativeGeometry.
            entry.second->destroying = true;
            BackendSlot()->Destroy(*entry.second);
        }
    }
    core.windows.clear();
    core.queue.clear();
    core.paints.clear();
    core.focus = 0;
    core.keys = {};
    // A negative count means the cursor is hidden, so the backend is told to show it before the
    // count returns to 0.
    if (core.cursorCount < 0 && BackendSlot()) BackendSlot()->CursorVisibilityChanged(true);
    core.cursorCount = 0;
    core.confinement.reset();
    core.lastAccelerators.clear();
    core.sendDepth = 0;
    core.gatherDelivers = false;
}

// The pointer is good only while the record stays in the table. Look the handle up again after
// sending a message, since the handler may destroy the window.
WindowRecord* FindWindow(WindowHandle window) {
    if (window == 0) return nullptr;
    auto& windows = Core().windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

// The shared pointer keeps the record readable even after the window has left the table.
std::shared_ptr<WindowRecord> FindWindowShared(WindowHandle window) {
    if (window == 0) return nullptr;
    auto& windows = Core().windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second;
}

// With an outer rectangle of (100,100)-(500,400) and insets of 4, 30, 4, 4, the client origin is
// (104,130) and the size 392 by 266.
void LayoutClient(WindowRecord& window) {
    Insets insets = ActiveBackend().NonClient(window);
    window.clientOrigin = {window.outer.left + insets.left, window.outer.top + insets.top};
    if (window.show == ShowState::Minimized) {
        window.clientWidth = 0;
        window.clientHeight = 0;
        return;
    }
    int32_t width = window.outer.width() - insets.left - insets.right;
    int32_t height = window.outer.height() - insets.top - insets.bottom;
    // An outer rectangle smaller than its own frame gives an empty client area, not a negative
    // size.
    window.clientWidth = width > 0 ? width : 0;
    window.clientHeight = height > 0 ? height : 0;
}

namespace {

// Sends Move and then Size for whatever changed; the window may be destroyed
// by the first message's handler, so the second looks it up again.
void AnnounceChanges(WindowHandle handle, Point oldOrigin, int32_t oldWidth, int32_t oldHeight) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    bool moved = window->clientOrigin.x != oldOrigin.x || window->clientOrigin.y != oldOrigin.y;
    bool sized = window->clientWidth != oldWidth || window->clientHeight != oldHeight;
    if (sized) InvalidateWindow(handle);
    if (sized && window->dialog) PlaceControls(*window);
    if (moved) SendTo(handle, MessageType::Move, window->clientOrigin.x, window->clientOrigin.y);
    if (!sized) return;
    window = FindWindow(handle);
    if (!window) return;
    SendTo(handle, MessageType::Size, window->clientWidth, window->clientHeight);
}

}  // namespace

// Saves the old client area before LayoutClient overwrites it, and tells the backend before the
// messages go out, so handlers run with the new geometry in place. A handler may destroy the
// window, so callers should not rely on the reference afterwards.
void ApplyGeometry(WindowRecord& window, const Rect& outer, bool notifyBackend) {
    Point oldOrigin = window.clientOrigin;
    int32_t oldWidth = window.clientWidth;
    int32_t oldHeight = window.clientHeight;
    window.outer = outer;
    // Minimised and maximised rectangles are not recorded, which keeps the restore position
    // intact.
    if (window.show == ShowState::Normal) window.normalOuter = outer;
    LayoutClient(window);
    if (notifyBackend) ActiveBackend().GeometryChanged(window);
    AnnounceChanges(window.handle, oldOrigin, oldWidth, oldHeight);
}

// Takes the client area as reported instead of computing it from insets, and does not call
// GeometryChanged, since the change came from the backend.
void NoteNativeGeometry(WindowHandle handle, const Rect& outer, Point clientOrigin, int32_t clientWidth,
                        int32_t clientHeight) {
    WindowRecord* window = FindWindow(handle);
    if (!window || window->destroying) return;
    Point oldOrigin = window->clientOrigin;
    int32_t oldWidth = window->clientWidth;
    int32_t oldHeight = window->clientHeight;
    window->outer = outer;
    if (window->show == ShowState::Normal) window->normalOuter = outer;
    window->clientOrigin = clientOrigin;
    window->clientWidth = clientWidth > 0 ? clientWidth : 0;
    window->clientHeight = clientHeight > 0 ? clientHeight : 0;
    AnnounceChanges(handle, oldOrigin, oldWidth, oldHeight);
}

void NoteNativeFocus(WindowHandle window) {
    if (window != 0 && !FindWindow(window)) return;
    // Focus that is already recorded is not processed a second time.
    if (Core().focus == window) return;
    SetFocusWindow(window);
}

void NoteKey(int32_t key, bool down) {
    // The key table has 256 entries, so codes outside 0 to 255 are dropped.
    if (key < 0 || key > 255) return;
    KeyState& state = Core().keys[static_cast<size_t>(key)];
    if (down) {
        state.held = true;
        state.pressedSinceLastCheck = true;
    } else {
        // Leaves pressedSinceLastCheck set, so a key pressed and released between two checks is
        // still noticed.
        state.held = false;
    }
}

Point ClampToConfinement(Point p) {
    const CoreState& core = Core();
    // Without a confinement the whole screen is the limit. An area from 0 to 640 allows x from 0
    // to 639, and an empty area pins the point to its left or top edge.
    Rect area = core.confinement ? *core.confinement : ActiveBackend().Screen();
    // Right and bottom are exclusive, as for every rectangle here.
    int32_t maxX = area.right - 1 > area.left ? area.right - 1 : area.left;
    int32_t maxY = area.bottom - 1 > area.top ? area.bottom - 1 : area.top;
    if (p.x < area.left) p.x = area.left;
    if (p.x > maxX) p.x = maxX;
    if (p.y < area.top) p.y = area.top;
    if (p.y > maxY) p.y = maxY;
    return p;
}

void NoteClipboardChanged() { ++Core().clipboardSequence; }

bool IsKnownAccelerator(int32_t key, uint32_t modifiers) {
    for (const Accelerator& accelerator : Core().lastAccelerators)
        if (accelerator.key == key && accelerator.modifiers == modifiers) return true;
    return false;
}

uint64_t Backend::ReadTimeStamp() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

uint64_t Backend::TimeStampFrequency() { return 1000000000u; }

}  // namespace platform::detail

namespace platform {

void UseHeadlessBackend() {
    // Leaves a running headless backend alone, because installing a new one would drop all windows
    // and queued messages.
    if (detail::ActiveBackend().IsHeadless()) return;
    detail::InstallBackend(detail::MakeHeadlessBackend());
}

uint64_t ReadTimeStamp() { return detail::ActiveBackend().ReadTimeStamp(); }
uint64_t TimeStampFrequency() { return detail::ActiveBackend().TimeStampFrequency(); }

}  // namespace platform
