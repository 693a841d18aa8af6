// Asynchronous key state, the counted cursor, confinement and the clock.
#include "PlatformTestSupport.h"

namespace platform_test {
namespace {

// Drives the input state that belongs to no single window, namely keys, cursor and clock, through
// the headless setters and reads it back through the platform calls. The state persists between
// calls and some reads change it, so the order of the lines matters. Reset puts keys, cursor count
// and clock back. The last tests post input to a window and take the resulting messages from the
// queue without dispatching them.
class InputTest : public PlatformTest {};

TEST_F(InputTest, PressedSinceLastCheckIsClearedByReading) {
    EXPECT_FALSE(GetAsyncKey('T').held);
    EXPECT_FALSE(GetAsyncKey('T').pressedSinceLastCheck);

    headless::SetKeyHeld('T', true);
    // One press sets two things: held lasts until the release, pressedSinceLastCheck until the
    // next read. The state is kept in a variable because a second call would already find the flag
    // cleared.
    KeyState first = GetAsyncKey('T');
    EXPECT_TRUE(first.held);
    EXPECT_TRUE(first.pressedSinceLastCheck);
    KeyState second = GetAsyncKey('T');
    EXPECT_TRUE(second.held);
    EXPECT_FALSE(second.pressedSinceLastCheck);

    // A tap between two reads is still seen once.
    headless::SetKeyHeld('T', false);
    headless::SetKeyHeld(vk::Add, true);
    headless::SetKeyHeld(vk::Add, false);
    KeyState tapped = GetAsyncKey(vk::Add);
    EXPECT_FALSE(tapped.held);
    EXPECT_TRUE(tapped.pressedSinceLastCheck);
    EXPECT_FALSE(GetAsyncKey(vk::Add).pressedSinceLastCheck);
    EXPECT_FALSE(GetAsyncKey('T').held);

    // Keys are independent, and codes outside 0..255 read as nothing.
    headless::SetKeyHeld(vk::Shift, true);
    EXPECT_FALSE(GetAsyncKey(vk::Control).held);
    EXPECT_TRUE(GetAsyncKey(vk::Shift).held);
    headless::SetKeyHeld(300, true);
    EXPECT_FALSE(GetAsyncKey(300).held);
    EXPECT_FALSE(GetAsyncKey(-1).held);

    // Shift is still held here, so Reset has something to clear.
    headless::Reset();
    EXPECT_FALSE(GetAsyncKey(vk::Shift).held);
}

TEST_F(InputTest, CursorShowCountIsCounted) {
    EXPECT_EQ(headless::CursorShowCount(), 0);
    // Each call moves the count by one and returns the new value; below 0 the cursor is hidden.
    // Two hides thus need two shows, and from 1 it takes two hides to hide it again.
    EXPECT_EQ(ShowCursorCounted(false), -1);
    EXPECT_EQ(ShowCursorCounted(false), -2);
    EXPECT_EQ(ShowCursorCounted(true), -1);  // still hidden
    EXPECT_EQ(ShowCursorCounted(true), 0);
    EXPECT_EQ(ShowCursorCounted(true), 1);
    EXPECT_EQ(headless::CursorShowCount(), 1);
    headless::Reset();
    EXPECT_EQ(headless::CursorShowCount(), 0);
}

TEST_F(InputTest, ConfinementClampsTheCursorAndReleaseFreesIt) {
    headless::SetScreenSize(640, 480);
    SetCursorPosition({300, 200});
    EXPECT_EQ(GetCursorPosition().x, 300);
    EXPECT_EQ(headless::CursorConfinement(), nullptr);

    // Confining moves a cursor that is outside into the rectangle at once.
    Rect area{100, 50, 200, 150};
    ConfineCursor(&area);
    ASSERT_NE(headless::CursorConfinement(), nullptr);
    EXPECT_EQ(headless::CursorConfinement()->left, 100);
    Point inside = GetCursorPosition();
    EXPECT_EQ(inside.x, 199);  // right and bottom are exclusive
    EXPECT_EQ(inside.y, 149);

    struct Case {
        Point asked, got;
    };
    const Case cases[] = {
        {{150, 100}, {150, 100}}, {{0, 0}, {100, 50}},      {{500, 100}, {199, 100}},
        {{150, 900}, {150, 149}}, {{-40, 400}, {100, 149}}, {{100, 50}, {100, 50}},
    };
    for (const Case& c : cases) {
        SetCursorPosition(c.asked);
        EXPECT_EQ(GetCursorPosition().x, c.got.x) << c.asked.x << "," << c.asked.y;
        EXPECT_EQ(GetCursorPosition().y, c.got.y) << c.asked.x << "," << c.asked.y;
    }

    ConfineCursor(nullptr);
    EXPECT_EQ(headless::CursorConfinement(), nullptr);
    SetCursorPosition({600, 20});
    EXPECT_EQ(GetCursorPosition().x, 600);
    // Without confinement the screen still bounds the cursor.
    SetCursorPosition({900, -5});
    EXPECT_EQ(GetCursorPosition().x, 639);
    EXPECT_EQ(GetCursorPosition().y, 0);

    // A rectangle reaching past the screen is cut to it.
    Rect wide{600, 400, 2000, 2000};
    ConfineCursor(&wide);
    EXPECT_EQ(headless::CursorConfinement()->right, 640);
    EXPECT_EQ(headless::CursorConfinement()->bottom, 480);
}

TEST_F(InputTest, ClockRunsForwardAndCanBeSetByTests) {
    EXPECT_GT(TimeStampFrequency(), 0u);
    uint64_t a = ReadTimeStamp();
    uint64_t b = ReadTimeStamp();
    // Not strictly greater: two reads may fall in the same tick.
    EXPECT_GE(b, a);
    headless::SetTimeStamp(1000);
    EXPECT_EQ(ReadTimeStamp(), 1000u);
    headless::SetTimeStamp(133000000u);
    EXPECT_EQ(ReadTimeStamp(), 133000000u);
    headless::Reset();
    EXPECT_NE(ReadTimeStamp(), 133000000u);
}

TEST_F(InputTest, PostedInputCarriesWindowCoordinatesButtonsAndModifiers) {
    WindowHandle window = MakeWindow();
    // Takes the creation messages out, so the first Peek below finds the mouse message.
    headless::PumpPending();
    headless::PostMouse(window, MessageType::LeftButtonDown, 12, 34, ButtonLeft | ButtonControl);
    headless::PostKey(window, 'A', ModControl | ModShift);
    headless::PostKey(window, 'F', ModAlt);
    Message message;
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.type, MessageType::LeftButtonDown);
    EXPECT_EQ(message.x, 12);
    EXPECT_EQ(message.y, 34);
    EXPECT_EQ(message.param, ButtonLeft | ButtonControl);
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.type, MessageType::KeyDown);
    EXPECT_EQ(message.param, 'A');
    EXPECT_EQ(message.modifiers, uint32_t(ModControl | ModShift));
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.type, MessageType::SysKeyDown);
    EXPECT_EQ(message.modifiers, uint32_t(ModAlt));
}

// The Alt key itself and F10 are system keys even with nothing held, as the
// Qt backend delivers them; every other key without Alt is a plain key.
TEST_F(InputTest, AltItselfAndF10ArriveAsSystemKeys) {
    WindowHandle window = MakeWindow();
    headless::PumpPending();
    const struct {
        int32_t key;
        uint32_t modifiers;
        MessageType type;
    } cases[] = {
        {vk::Menu, 0, MessageType::SysKeyDown},          {vk::F1 + 9, 0, MessageType::SysKeyDown},
        {vk::F1 + 9, ModShift, MessageType::SysKeyDown}, {vk::F1 + 8, 0, MessageType::KeyDown},
        {vk::F1 + 10, ModControl, MessageType::KeyDown}, {vk::Escape, 0, MessageType::KeyDown},
    };
    for (const auto& c : cases) {
        headless::PostKey(window, c.key, c.modifiers);
        Message message;
        ASSERT_TRUE(PeekAppMessage(message));
        EXPECT_EQ(message.type, c.type) << "key " << c.key;
        EXPECT_EQ(message.param, c.key);
    }
}

}  // namespace
}  // namespace platform_test
