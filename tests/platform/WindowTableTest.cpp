// The window table through the headless backend: geometry and non-client
// metrics, Move/Size notifications, show states, destruction order, stale
// handles, focus, menus and the scroll bar.
#include "PlatformTestSupport.h"

namespace platform_test {
namespace {

using headless::kBorderWidth;
using headless::kCaptionHeight;
using headless::kMenuHeight;
using headless::kScrollBarHeight;

// Drives the window calls step by step on the headless backend and checks, after a step, both the
// state that can be queried and the messages logged on the way. Most tests make a window, install
// a hook in `extra` where something must be seen while a handler runs, clear the log and then act.
// The expected numbers are worked out from the outer rectangle and the backend's metric constants,
// so they follow if a metric changes. The order of log entries matters: it is what fixes Move
// before Size, KillFocus before SetFocus and owned windows before their owner.
class WindowTableTest : public PlatformTest {};

MenuItem Checked(const char* label, int32_t id) {
    MenuItem item(label, id);
    item.checkable = true;
    item.checked = true;
    return item;
}

const MenuBar& TwoItemMenu() {
    static const MenuBar menu = {
        {"&File",
         0,
         false,
         {{"&Open", 100, false, {}}, {"", 0, false, {}}, {"&Build", 101, true, {}}, Checked("&Lock", 102)}},
    };
    return menu;
}

TEST_F(WindowTableTest, ClientAreaFollowsTheNonClientMetrics) {
    struct Case {
        const char* name;
        uint32_t style;
        bool menu;
        int32_t width, height, originX, originY;
    };
    const int32_t b = kBorderWidth;
    const Case cases[] = {
        {"overlapped", StyleOverlapped, false, 200 - 2 * b, 150 - 2 * b - kCaptionHeight, 10 + b,
         20 + b + kCaptionHeight},
        {"menu", StyleOverlapped, true, 200 - 2 * b, 150 - 2 * b - kCaptionHeight - kMenuHeight, 10 + b,
         20 + b + kCaptionHeight + kMenuHeight},
        {"scroll", StyleCaption | StyleSystemMenu | StyleHScroll, false, 200 - 2 * b,
         150 - 2 * b - kCaptionHeight - kScrollBarHeight, 10 + b, 20 + b + kCaptionHeight},
        {"popup", 0, false, 200, 150, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        WindowHandle window =
            MakeWindow({10, 20, 210, 170}, c.style | StyleVisible, 0, c.menu ? &TwoItemMenu() : nullptr);
        Rect client = GetClientRect(window);
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        EXPECT_EQ(client.width(), c.width);
        EXPECT_EQ(client.height(), c.height);
        Point origin = ClientToScreen(window, {0, 0});
        EXPECT_EQ(origin.x, c.originX);
        EXPECT_EQ(origin.y, c.originY);
        Point back = ScreenToClient(window, {origin.x + 5, origin.y + 7});
        EXPECT_EQ(back.x, 5);
        EXPECT_EQ(back.y, 7);
        // Creation sends Size with the client size before anything else.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].message.type, MessageType::Size);
        EXPECT_EQ(log[0].message.x, c.width);
        EXPECT_EQ(log[0].message.y, c.height);
        EXPECT_EQ(headless::ClientPixels(window).size(), size_t(c.width) * size_t(c.height));
    }
}

TEST_F(WindowTableTest, MoveSendsMoveThenSizeOnlyForWhatChanged) {
    WindowHandle window = MakeWindow({0, 0, 100, 100});
    // Installed after creation, so the creation messages do not pass through it. Returning -1
    // leaves the answer to the default procedure.
    extra = [](WindowHandle self, const Message& message) {
        // Inside the handlers the new geometry is already in place.
        if (message.type == MessageType::Size) {
            EXPECT_EQ(GetClientRect(self).width(), message.x);
        }
        if (message.type == MessageType::Move) {
            EXPECT_EQ(ClientToScreen(self, {0, 0}).x, message.x);
        }
        return -1;
    };
    log.clear();
    MoveAppWindow(window, {50, 60, 150, 160});  // same size
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message.type, MessageType::Move);
    // Move carries the screen position of the client corner, not of the outer corner: one border
    // to the right, and one border plus the caption down.
    EXPECT_EQ(log[0].message.x, 50 + kBorderWidth);
    EXPECT_EQ(log[0].message.y, 60 + kBorderWidth + kCaptionHeight);

    log.clear();
    MoveAppWindow(window, {50, 60, 250, 160});  // same place, wider
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message.type, MessageType::Size);
    // The outer width is now 250 - 50 = 200, and the border comes off on both sides.
    EXPECT_EQ(log[0].message.x, 200 - 2 * kBorderWidth);

    log.clear();
    MoveAppWindow(window, {0, 0, 300, 300});
    std::vector<MessageType> both = {MessageType::Move, MessageType::Size};
    EXPECT_EQ(TypesFor(window), both);

    log.clear();
    // Repeating the rectangle changes neither place nor size, so no message may go out at all.
    MoveAppWindow(window, {0, 0, 300, 300});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(GetWindowRect(window).right, 300);
}

TEST_F(WindowTableTest, ShowStatesResizeAndDefaultHandlingFollowsSystemCommands) {
    // A fixed screen makes the maximized size a known number, 800 x 600.
    headless::SetScreenSize(800, 600);
    WindowHandle window = MakeWindow({10, 10, 110, 110});
    log.clear();
    SendAppMessage(Make(window, MessageType::SysCommand, SysMaximize));
    EXPECT_EQ(GetShowState(window), ShowState::Maximized);
    EXPECT_EQ(GetWindowRect(window).width(), 800);
    EXPECT_EQ(GetClientRect(window).height(), 600 - 2 * kBorderWidth - kCaptionHeight);
    ASSERT_FALSE(log.empty());
    // The SysCommand itself passes through the logging procedure too, so the Size that results
    // from it is looked for at the end of the log.
    EXPECT_EQ(log.back().message.type, MessageType::Size);
    EXPECT_EQ(log.back().message.x, 800 - 2 * kBorderWidth);

    SendAppMessage(Make(window, MessageType::SysCommand, SysMinimize));
    EXPECT_EQ(GetShowState(window), ShowState::Minimized);
    // A minimized window has an empty client area and says so with a Size of 0.
    EXPECT_EQ(GetClientRect(window).width(), 0);
    EXPECT_EQ(log.back().message.type, MessageType::Size);
    EXPECT_EQ(log.back().message.x, 0);

    // Moving an iconic window only changes where it comes back.
    log.clear();
    MoveAppWindow(window, {20, 20, 220, 120});
    EXPECT_TRUE(log.empty());
    SendAppMessage(Make(window, MessageType::SysCommand, SysRestore));
    EXPECT_EQ(GetShowState(window), ShowState::Normal);
    EXPECT_EQ(GetWindowRect(window).left, 20);
    // The rectangle set while minimized is 220 - 20 = 200 wide outside.
    EXPECT_EQ(GetClientRect(window).width(), 200 - 2 * kBorderWidth);

    SendAppMessage(Make(window, MessageType::SysCommand, SysClose));
    EXPECT_FALSE(IsWindowAlive(window));
}

TEST_F(WindowTableTest, CreatedMaximizedWindowTakesTheScreenAndRestoresToItsRectangle) {
    WindowDesc desc;
    desc.outer = {0, 0, 300, 200};
    desc.show = ShowState::Maximized;
    desc.proc = DefaultWindowProc;
    WindowHandle window = CreateAppWindow(desc);
    EXPECT_EQ(GetWindowRect(window).width(), ScreenRect().width());
    // The rectangle given at creation was kept beside the maximized one, so the window returns to
    // 300 wide although it was not shown that way before.
    ShowAppWindow(window, ShowState::Normal);
    EXPECT_EQ(GetWindowRect(window).width(), 300);
}

TEST_F(WindowTableTest, DestroyGoesThroughOwnedWindowsFirstAndLeavesStaleHandles) {
    std::vector<WindowHandle> destroyed;
    extra = [&destroyed](WindowHandle self, const Message& message) {
        if (message.type == MessageType::Destroy) {
            // Still alive while its Destroy runs.
            EXPECT_TRUE(IsWindowAlive(self));
            destroyed.push_back(self);
        }
        return -1;
    };
    WindowHandle main = MakeWindow();
    WindowHandle child = MakeWindow({0, 0, 50, 50}, StyleOverlapped | StyleVisible, main);
    WindowHandle grandchild = MakeWindow({0, 0, 50, 50}, StyleOverlapped | StyleVisible, child);
    WindowHandle second = MakeWindow({0, 0, 50, 50}, StyleOverlapped | StyleVisible, main);
    WindowHandle unrelated = MakeWindow();
    EXPECT_EQ(headless::Info(child).owner, main);

    DestroyAppWindow(main);
    // The order is depth first: grandchild goes before child, which owns it, then second, the
    // other window of main, and main itself last. The unrelated window is left alone.
    std::vector<WindowHandle> expected = {grandchild, child, second, main};
    EXPECT_EQ(destroyed, expected);
    for (WindowHandle gone : expected) {
        EXPECT_FALSE(IsWindowAlive(gone));
        EXPECT_FALSE(headless::Info(gone).alive);
    }
    std::vector<WindowHandle> alive = {unrelated};
    EXPECT_EQ(headless::Windows(), alive);

    // Stale handles name nothing.
    destroyed.clear();
    // Taken before the calls on the dead handle; an unchanged size at the end proves that no
    // window got a message from them, not even the one still alive.
    size_t before = log.size();
    DestroyAppWindow(main);
    SetWindowTitle(main, "x");
    MoveAppWindow(main, {0, 0, 10, 10});
    ShowAppWindow(main, ShowState::Maximized);
    InvalidateWindow(main);
    EXPECT_EQ(GetWindowTitle(main), "");
    EXPECT_EQ(GetClientRect(main).width(), 0);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(log.size(), before);

    // A new window never reuses a handle, not even after a reset.
    WindowHandle fresh = MakeWindow();
    // Handles grow with each new window, so an old handle cannot come to name a newer window.
    EXPECT_GT(fresh, unrelated);
    headless::Reset();
    EXPECT_FALSE(IsWindowAlive(unrelated));
    WindowHandle afterReset = MakeWindow();
    EXPECT_GT(afterReset, fresh);
}

TEST_F(WindowTableTest, DestroyingInsideDestroyDoesNotRecurse) {
    int destroys = 0;
    extra = [&destroys](WindowHandle self, const Message& message) {
        if (message.type == MessageType::Destroy) {
            ++destroys;
            // The window is already on its way out here. A second Destroy would enter this hook
            // again and again without end, so the inner call must send none and the count stays at
            // 1.
            DestroyAppWindow(self);
        }
        return -1;
    };
    WindowHandle window = MakeWindow();
    DestroyAppWindow(window);
    EXPECT_EQ(destroys, 1);
    EXPECT_FALSE(IsWindowAlive(window));
}

TEST_F(WindowTableTest, FocusMovesWithKillAndSetFocusAndReturnsToTheOwner) {
    WindowHandle main = MakeWindow();
    EXPECT_EQ(GetFocusWindow(), main);  // shown windows take the focus
    WindowHandle child = MakeWindow({0, 0, 50, 50}, StyleOverlapped | StyleVisible, main);
    EXPECT_EQ(GetFocusWindow(), child);
    log.clear();
    SetFocusWindow(main);
    // Exactly two messages, the loser's first: when a window receives SetFocus, the other has
    // already been told.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].window, child);
    EXPECT_EQ(log[0].message.type, MessageType::KillFocus);
    EXPECT_EQ(log[1].window, main);
    EXPECT_EQ(log[1].message.type, MessageType::SetFocus);

    log.clear();
    SetFocusWindow(main);  // already there
    SetFocusWindow(9999);  // no such window
    EXPECT_TRUE(log.empty());

    SetFocusWindow(child);
    log.clear();
    DestroyAppWindow(child);
    // The dying window gives up the focus before its Destroy. The log mixes the messages of both
    // windows, so they are compared window by window.
    std::vector<MessageType> childSaw = {MessageType::KillFocus, MessageType::Destroy};
    EXPECT_EQ(TypesFor(child), childSaw);
    EXPECT_EQ(GetFocusWindow(), main);
    std::vector<MessageType> mainSaw = {MessageType::SetFocus};
    EXPECT_EQ(TypesFor(main), mainSaw);
}

TEST_F(WindowTableTest, TitlesMenusAndGraying) {
    WindowHandle window = MakeWindow({0, 0, 100, 100}, StyleOverlapped | StyleVisible, 0, &TwoItemMenu());
    SetWindowTitle(window, "Top - Brushes");
    EXPECT_EQ(GetWindowTitle(window), "Top - Brushes");
    EXPECT_EQ(headless::Info(window).title, "Top - Brushes");
    ASSERT_NE(headless::WindowMenu(window), nullptr);
    EXPECT_TRUE(headless::Info(window).hasMenu);
    EXPECT_FALSE(headless::MenuItemGrayed(window, 100));
    EXPECT_TRUE(headless::MenuItemGrayed(window, 101));
    SetMenuItemGrayed(window, 100, true);
    SetMenuItemGrayed(window, 101, false);
    EXPECT_TRUE(headless::MenuItemGrayed(window, 100));
    EXPECT_FALSE(headless::MenuItemGrayed(window, 101));
    // The window keeps its own copy of the menu.
    EXPECT_TRUE(TwoItemMenu()[0].children[2].grayed);
    // Only a checkable item takes a check mark.
    EXPECT_TRUE(headless::MenuItemChecked(window, 102));
    SetMenuItemChecked(window, 102, false);
    SetMenuItemChecked(window, 100, true);
    EXPECT_FALSE(headless::MenuItemChecked(window, 102));
    EXPECT_FALSE(headless::MenuItemChecked(window, 100));
    SetMenuItemChecked(window, 102, true);
    EXPECT_TRUE(headless::MenuItemChecked(window, 102));
    WindowHandle plain = MakeWindow();
    EXPECT_EQ(headless::WindowMenu(plain), nullptr);
}

TEST_F(WindowTableTest, ScrollPositionStaysInsideTheRange) {
    WindowHandle window = MakeWindow({0, 0, 300, 100}, StyleCaption | StyleHScroll | StyleVisible);
    SetScrollRange(window, 0, 500);
    SetScrollPosition(window, 200);
    EXPECT_EQ(GetScrollPosition(window), 200);
    SetScrollPosition(window, 900);
    EXPECT_EQ(GetScrollPosition(window), 500);
    // Values outside 0 to 500 are pulled to the nearer end: 900 became 500 above, and -3 becomes
    // 0.
    SetScrollPosition(window, -3);
    EXPECT_EQ(GetScrollPosition(window), 0);
    SetScrollPosition(window, 400);
    SetScrollRange(window, 0, 100);  // shrinking the range pulls the thumb in
    EXPECT_EQ(GetScrollPosition(window), 100);
    // All cells fit: the range collapses to its minimum.
    SetScrollRange(window, 0, -60);
    // With a maximum of -60 below the minimum of 0, the maximum is raised to 0, and the position,
    // 100 until now, follows it.
    headless::ScrollBarState bar = headless::ScrollBar(window);
    EXPECT_EQ(bar.minimum, 0);
    EXPECT_EQ(bar.maximum, 0);
    EXPECT_EQ(bar.position, 0);
}

}  // namespace
}  // namespace platform_test
