// The status bar, menu key texts, the wheel and middle button, the
// clipboard and the choice of display server, through the headless backend.
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/DisplayChoice.h"

namespace platform_test {
namespace {

class WindowExtrasTest : public PlatformTest {};

TEST_F(WindowExtrasTest, StatusBarIsPartOfTheFrameAndKeepsItsTexts) {
    WindowHandle plain = MakeWindow({0, 0, 300, 200});
    WindowHandle barred = MakeWindow({0, 0, 300, 200}, StyleOverlapped | StyleVisible | StyleStatusBar);
    EXPECT_EQ(GetClientRect(barred).height(), GetClientRect(plain).height() - headless::kStatusBarHeight);
    EXPECT_EQ(GetClientRect(barred).width(), GetClientRect(plain).width());
    EXPECT_EQ(headless::StatusParts(barred), std::vector<int32_t>{-1});
    EXPECT_TRUE(headless::StatusParts(plain).empty());

    SetStatusParts(barred, {160, 80, -1});
    SetStatusText(barred, 0, "x 128  y -64");
    SetStatusText(barred, 2, "3 solids, 1 entity");
    SetStatusText(barred, 3, "no such part");
    SetStatusText(barred, -1, "nor this");
    EXPECT_EQ(GetStatusText(barred, 0), "x 128  y -64");
    EXPECT_EQ(GetStatusText(barred, 1), "");
    EXPECT_EQ(GetStatusText(barred, 2), "3 solids, 1 entity");
    EXPECT_EQ(GetStatusText(barred, 3), "");

    // The same text again never reaches the backend; a bar's texts change
    // nothing about the client area.
    const int32_t updates = headless::StatusUpdateCount();
    const Rect client = GetClientRect(barred);
    headless::PumpPending();  // the first paints
    log.clear();
    for (int i = 0; i < 10; ++i) SetStatusText(barred, 0, "x 128  y -64");
    EXPECT_EQ(headless::StatusUpdateCount(), updates);
    SetStatusText(barred, 0, "x 144  y -64");
    EXPECT_EQ(headless::StatusUpdateCount(), updates + 1);
    EXPECT_EQ(GetClientRect(barred).height(), client.height());
    headless::PumpPending();
    for (const Logged& entry : log) {
        EXPECT_NE(entry.message.type, MessageType::Paint);
        EXPECT_NE(entry.message.type, MessageType::Size);
    }

    // Fewer parts keep the texts of those that remain.
    SetStatusParts(barred, {100});
    EXPECT_EQ(GetStatusText(barred, 0), "x 144  y -64");
    EXPECT_EQ(GetStatusText(barred, 2), "");
    SetStatusParts(barred, {});
    EXPECT_EQ(headless::StatusParts(barred), std::vector<int32_t>{100}) << "at least one part";
    SetStatusText(plain, 0, "no bar");
    EXPECT_EQ(GetStatusText(plain, 0), "");
}

TEST_F(WindowExtrasTest, MenuItemsCarryTheirKeyTextUnbound) {
    const MenuBar menu = {
        MenuItem("&File", 0, false, {MenuItem("&Save", 40001, false, {}, "Ctrl+S"), MenuItem("E&xit", 40002)})};
    WindowHandle window = MakeWindow({0, 0, 300, 200}, StyleOverlapped | StyleVisible, 0, &menu);
    const MenuBar* shown = headless::WindowMenu(window);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ((*shown)[0].children[0].shortcut, "Ctrl+S");
    EXPECT_EQ((*shown)[0].children[1].shortcut, "");
    // Without an accelerator table the key is just a key.
    headless::PostKey(window, 'S', ModControl);
    headless::PumpPending();
    for (const Logged& entry : log) EXPECT_NE(entry.message.type, MessageType::Command);
}

TEST_F(WindowExtrasTest, AWholeMenuIsReplacedInPlace) {
    const MenuBar first = {MenuItem("&File", 0, false, {MenuItem("&Open", 40003), MenuItem("E&xit", 40001)})};
    const MenuBar second = {MenuItem(
        "&File", 0, false,
        {MenuItem("&Open", 40003), MenuItem(), MenuItem("&1 /maps/e1m1.map", 40070), MenuItem("E&xit", 40001, true)})};
    WindowHandle window = MakeWindow({0, 0, 300, 200}, StyleOverlapped | StyleVisible, 0, &first);
    WindowHandle plain = MakeWindow({0, 0, 300, 200});
    const Rect client = GetClientRect(window);
    headless::PumpPending();
    log.clear();

    SetWindowMenu(window, second);
    const MenuBar* shown = headless::WindowMenu(window);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ((*shown)[0].children.size(), 4u);
    EXPECT_EQ((*shown)[0].children[2].label, "&1 /maps/e1m1.map");
    EXPECT_TRUE(headless::MenuItemGrayed(window, 40001));
    // Graying works on the new items; the client area and its contents stay.
    SetMenuItemGrayed(window, 40070, true);
    EXPECT_TRUE(headless::MenuItemGrayed(window, 40070));
    EXPECT_EQ(GetClientRect(window).height(), client.height());
    headless::PumpPending();
    for (const Logged& entry : log) EXPECT_NE(entry.message.type, MessageType::Size);

    // A window made without a menu gets none.
    SetWindowMenu(plain, second);
    EXPECT_EQ(headless::WindowMenu(plain), nullptr);
    SetWindowMenu(0, second);
}

TEST_F(WindowExtrasTest, WaitingWithATimeLimitNeverBlocksHeadless) {
    WindowHandle window = MakeWindow();
    headless::PumpPending();
    WaitAppMessageFor(60000);  // nothing pending: returns at once
    WaitAppMessageFor(-5);
    headless::PostMouse(window, MessageType::MouseMove, 1, 2);
    WaitAppMessageFor(60000);
    EXPECT_EQ(headless::PendingMessageCount(), 1u);
}

TEST_F(WindowExtrasTest, WheelAndMiddleButtonArriveAsMessages) {
    WindowHandle window = MakeWindow();
    log.clear();
    headless::PostWheel(window, 30, 40, -240, ModControl);
    headless::PostMouse(window, MessageType::MiddleButtonDown, 5, 6, ButtonMiddle);
    headless::PostMouse(window, MessageType::MouseMove, 7, 8, ButtonMiddle | ButtonShift);
    headless::PostMouse(window, MessageType::MiddleButtonUp, 7, 8, 0);
    headless::PumpPending();
    std::vector<Message> got;
    for (const Logged& entry : log)
        if (entry.message.type != MessageType::Paint) got.push_back(entry.message);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].type, MessageType::MouseWheel);
    EXPECT_EQ(got[0].param, -240);
    EXPECT_EQ(got[0].x, 30);
    EXPECT_EQ(got[0].y, 40);
    EXPECT_EQ(got[0].modifiers, uint32_t(ModControl));
    EXPECT_EQ(got[1].type, MessageType::MiddleButtonDown);
    EXPECT_EQ(got[2].param, ButtonMiddle | ButtonShift);
    EXPECT_EQ(got[3].type, MessageType::MiddleButtonUp);
}

TEST_F(WindowExtrasTest, ClipboardSequenceTellsAnotherProgramsCopy) {
    EXPECT_EQ(GetClipboardText(), "");
    SetClipboardText("( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) base 0 0 0 1 1");
    const uint64_t ours = ClipboardSequence();
    EXPECT_EQ(GetClipboardText(), "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) base 0 0 0 1 1");
    EXPECT_EQ(ClipboardSequence(), ours) << "reading changes nothing";
    headless::CopyFromOtherProgram("{ \"classname\" \"light\" }");
    EXPECT_NE(ClipboardSequence(), ours);
    EXPECT_EQ(GetClipboardText(), "{ \"classname\" \"light\" }");
    const uint64_t theirs = ClipboardSequence();
    SetClipboardText("again");
    EXPECT_NE(ClipboardSequence(), theirs) << "the editor's own copy changes it too";
    SetClipboardText("");
    EXPECT_EQ(GetClipboardText(), "");
}

TEST(DisplayChoiceTest, WaylandSessionsWithXGoThroughX) {
    struct Case {
        const char* wayland;
        const char* display;
        const char* platform;
        const char* chosen;
    };
    const Case cases[] = {
        {"wayland-0", ":0", "", "xcb;wayland"},  // XWayland is there: through X
        {"wayland-0", "", "", ""},               // Wayland alone: Qt's own choice
        {"", ":0", "", ""},                      // X alone
        {"", "", "", ""},                        // nothing (the editor then says so)
        {"wayland-0", ":0", "wayland", ""},      // the user's choice stands
        {"wayland-0", ":0", "offscreen", ""},
        {"wayland-0", ":0", "xcb", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::PreferredQtPlatform(c.wayland, c.display, c.platform), c.chosen)
            << c.wayland << " | " << c.display << " | " << c.platform;
}

}  // namespace
}  // namespace platform_test
