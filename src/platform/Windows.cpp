// The window table: creation and destruction (owned windows first), titles,
// rectangles, show states, menu graying, focus, the scroll bar and the
// status bar.
#include <algorithm>

#include "platform/Core.h"

namespace platform {
namespace detail {
namespace {

// Handles are counted up for the whole process, across backend resets, so a
// stale handle can never name a newer window.
WindowHandle NextHandle() {
    // The increment comes before the return, so the first handle is 1 and 0 stays free to mean "no
    // window", as the owner and focus fields use it.
    static WindowHandle next = 0;
    return ++next;
}

void SendSimple(WindowHandle window, MessageType type) {
    Message message;
    message.window = window;
    message.type = type;
    SendAppMessage(message);
}

// Normal and Minimized both give normalOuter, the rectangle the window returns to; only Maximized
// asks the backend for its size.
Rect OuterForState(WindowRecord& window, ShowState state) {
    if (state == ShowState::Maximized) return ActiveBackend().MaximizedOuter(window);
    return window.normalOuter;
}

}  // namespace

// Takes a filled-in record, gives it a handle and puts it in the table before the backend's Create
// and the Size message, so that code they reach can already look the handle up.
WindowHandle RegisterWindow(std::shared_ptr<WindowRecord> record) {
    CoreState& core = Core();
    record->handle = NextHandle();
    // An owner that no longer exists is dropped, which leaves the new window without an owner
    // rather than with a stale handle.
    if (record->owner != 0 && !FindWindow(record->owner)) record->owner = 0;
    // Saved before the maximised rectangle may replace outer, so a window created maximised still
    // has a rectangle to restore to.
    record->normalOuter = record->outer;
    if (record->show == ShowState::Maximized) record->outer = ActiveBackend().MaximizedOuter(*record);
    LayoutClient(*record);
    WindowHandle handle = record->handle;
    core.windows[handle] = record;
    ActiveBackend().Create(*record);

    Message size;
    size.window = handle;
    size.type = MessageType::Size;
    size.x = record->clientWidth;
    size.y = record->clientHeight;
    SendAppMessage(size);

    // The Size handler may have destroyed the window, so it is looked up again before it is
    // painted and focused. The handle is returned in either case.
    WindowRecord* window = FindWindow(handle);
    if (window && window->visible) {
        InvalidateWindow(handle);
        SetFocusWindow(handle);
    }
    return handle;
}

}  // namespace detail

using detail::Core;
using detail::FindWindow;
using detail::WindowRecord;

WindowHandle CreateAppWindow(const WindowDesc& desc) {
    auto record = std::make_shared<WindowRecord>();
    record->className = desc.className;
    record->title = desc.title;
    record->style = desc.style;
    record->outer = desc.outer;
    record->owner = desc.owner;
    if (desc.menu) {
        record->hasMenu = true;
        record->menu = *desc.menu;
    }
    record->proc = desc.proc;
    record->show = desc.show;
    record->visible = (desc.style & StyleVisible) != 0;
    if (desc.style & StyleStatusBar) {
        record->statusWidths = {-1};
        record->statusTexts = {std::string()};
    }
    return detail::RegisterWindow(std::move(record));
}

void DestroyAppWindow(WindowHandle handle) {
    // This shared pointer keeps the record alive through the handlers below and past the erase at
    // the end.
    std::shared_ptr<WindowRecord> window = detail::FindWindowShared(handle);
    if (!window || window->destroying) return;
    // Set before any message goes out: a handler that destroys the same window again returns at
    // the check above, and SetFocusWindow refuses the window from here on.
    window->destroying = true;
    detail::CoreState& core = Core();

    // The handles are collected first because each nested call erases entries from core.windows,
    // which must not happen while the loop walks it. A child that another child's handler has
    // already destroyed is simply not found.
    std::vector<WindowHandle> owned;
    for (const auto& entry : core.windows)
        if (entry.second->owner == handle) owned.push_back(entry.first);
    for (WindowHandle child : owned) DestroyAppWindow(child);

    if (core.focus == handle) {
        detail::SendSimple(handle, MessageType::KillFocus);
        // The focus goes back to the owner, as it does when a dialog closes.
        WindowRecord* owner = FindWindow(window->owner);
        WindowHandle next = owner && !owner->destroying ? owner->handle : 0;
        // The KillFocus handler may have given the focus to another window; it is then left there
        // and the owner gets nothing.
        if (core.focus == handle) {
            core.focus = next;
            detail::ActiveBackend().FocusChanged(FindWindow(next));
            if (next != 0) detail::SendSimple(next, MessageType::SetFocus);
        }
    }

    // Sent while the window is still in the table, so its handler can use the handle. The owned
    // windows have been destroyed by now.
    detail::SendSimple(handle, MessageType::Destroy);

    ValidateWindow(handle);
    detail::ActiveBackend().Destroy(*window);
    core.windows.erase(handle);
}

bool IsWindowAlive(WindowHandle window) { return FindWindow(window) != nullptr; }

void SetWindowTitle(WindowHandle handle, const std::string& title) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    window->title = title;
    detail::ActiveBackend().TitleChanged(*window);
}

std::string GetWindowTitle(WindowHandle handle) {
    WindowRecord* window = FindWindow(handle);
    return window ? window->title : std::string();
}

Rect GetClientRect(WindowHandle handle) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return {};
    return {0, 0, window->clientWidth, window->clientHeight};
}

Rect GetWindowRect(WindowHandle handle) {
    WindowRecord* window = FindWindow(handle);
    return window ? window->outer : Rect{};
}

Point ClientToScreen(WindowHandle handle, Point p) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return p;
    // With the client origin at (14, 34), the client point (5, 5) becomes (19, 39). ScreenToClient
    // subtracts the same origin, and both return the point unchanged for a window that is gone.
    return {p.x + window->clientOrigin.x, p.y + window->clientOrigin.y};
}

Point ScreenToClient(WindowHandle handle, Point p) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return p;
    return {p.x - window->clientOrigin.x, p.y - window->clientOrigin.y};
}

void MoveAppWindow(WindowHandle handle, const Rect& outer) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    if (window->show == ShowState::Minimized) {
        // An iconic window keeps its place; the rectangle applies on restore.
        window->normalOuter = outer;
        return;
    }
    detail::ApplyGeometry(*window, outer, true);
}

void ShowAppWindow(WindowHandle handle, ShowState state) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    if (window->show == state && window->visible) return;
    bool becameVisible = !window->visible;
    window->visible = true;
    // Only leaving Normal saves the rectangle. A step from Maximized to Minimized skips this, so
    // the maximised rectangle does not overwrite the one to restore.
    if (window->show == ShowState::Normal && state != ShowState::Normal) window->normalOuter = window->outer;
    window->show = state;
    detail::ApplyGeometry(*window, detail::OuterForState(*window, state), true);
    if (becameVisible) InvalidateWindow(handle);
}

ShowState GetShowState(WindowHandle handle) {
    WindowRecord* window = FindWindow(handle);
    return window ? window->show : ShowState::Normal;
}

namespace {
// Calls `change` on every item (not a popup or separator) with the id; false
// when there is none.
template <typename Change>
bool ChangeItems(std::vector<MenuItem>& items, int32_t id, Change change) {
    bool found = false;
    for (MenuItem& item : items) {
        if (item.id == id && item.children.empty() && !(item.id == 0 && item.label.empty())) {
            change(item);
            found = true;
        }
        if (ChangeItems(item.children, id, change)) found = true;
    }
    return found;
}
}  // namespace

void SetMenuItemGrayed(WindowHandle handle, int32_t id, bool grayed) {
    WindowRecord* window = FindWindow(handle);
    if (!window || !window->hasMenu) return;
    if (ChangeItems(window->menu, id, [&](MenuItem& item) { item.grayed = grayed; }))
        detail::ActiveBackend().MenuItemGrayed(*window, id, grayed);
}

void SetMenuItemChecked(WindowHandle handle, int32_t id, bool checked) {
    WindowRecord* window = FindWindow(handle);
    if (!window || !window->hasMenu) return;
    bool checkable = false;
    if (ChangeItems(window->menu, id,
                    [&](MenuItem& item) {
                        if (!item.checkable) return;
                        item.checked = checked;
                        checkable = true;
                    }) &&
        checkable)
        detail::ActiveBackend().MenuItemChecked(*window, id, checked);
}

void SetWindowMenu(WindowHandle handle, const MenuBar& menu) {
    WindowRecord* window = FindWindow(handle);
    if (!window || !window->hasMenu) return;
    window->menu = menu;
    detail::ActiveBackend().MenuChanged(*window);
}

void SetFocusWindow(WindowHandle handle) {
    detail::CoreState& core = Core();
    WindowRecord* window = FindWindow(handle);
    if (handle != 0 && (!window || window->destroying)) return;
    if (core.focus == handle) return;
    WindowHandle old = core.focus;
    // The new focus is stored before either message is sent, so a handler that calls
    // GetFocusWindow already sees it. Handle 0 passes the checks above and clears the focus.
    core.focus = handle;
    detail::ActiveBackend().FocusChanged(window);
    if (old != 0) detail::SendSimple(old, MessageType::KillFocus);
    // The KillFocus handler may have moved the focus again.
    if (handle != 0 && core.focus == handle) detail::SendSimple(handle, MessageType::SetFocus);
}

WindowHandle GetFocusWindow() { return Core().focus; }

Rect ScreenRect() { return detail::ActiveBackend().Screen(); }

void SetScrollRange(WindowHandle handle, int32_t minimum, int32_t maximum) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    // An empty or reversed range holds only its minimum.
    if (maximum < minimum) maximum = minimum;
    window->scrollMin = minimum;
    window->scrollMax = maximum;
    // The position follows the range: at 50, a new range of 0 to 20 moves it to 20. std::clamp
    // needs minimum <= maximum, which the line above the assignments ensures.
    window->scrollPos = std::clamp(window->scrollPos, minimum, maximum);
    detail::ActiveBackend().ScrollChanged(*window);
}

void SetScrollPosition(WindowHandle handle, int32_t position) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    window->scrollPos = std::clamp(position, window->scrollMin, window->scrollMax);
    detail::ActiveBackend().ScrollChanged(*window);
}

int32_t GetScrollPosition(WindowHandle handle) {
    WindowRecord* window = FindWindow(handle);
    return window ? window->scrollPos : 0;
}

}  // namespace platform

namespace platform {

void SetStatusParts(WindowHandle handle, const std::vector<int32_t>& widths) {
    WindowRecord* window = FindWindow(handle);
    if (!window || !(window->style & StyleStatusBar) || widths.empty()) return;
    window->statusWidths = widths;
    window->statusTexts.resize(widths.size());
    detail::ActiveBackend().StatusChanged(*window, -1);
}

void SetStatusText(WindowHandle handle, int32_t part, const std::string& text) {
    WindowRecord* window = FindWindow(handle);
    if (!window || part < 0 || static_cast<size_t>(part) >= window->statusTexts.size()) return;
    std::string& current = window->statusTexts[static_cast<size_t>(part)];
    // A status line is set on every mouse move; the same text again is free.
    if (current == text) return;
    current = text;
    detail::ActiveBackend().StatusChanged(*window, part);
}

std::string GetStatusText(WindowHandle handle, int32_t part) {
    WindowRecord* window = FindWindow(handle);
    if (!window || part < 0 || static_cast<size_t>(part) >= window->statusTexts.size()) return std::string();
    return window->statusTexts[static_cast<size_t>(part)];
}

}  // namespace platform
