// The shared message queue through the headless backend: order, one message
// per Peek, Paint coalescing, accelerators, characters and key discarding.
#include "PlatformTestSupport.h"

namespace platform_test {
namespace {

// Checks the one queue that all windows share: posted messages leave in posting order, a window
// has at most one Paint pending and it comes after them, and Quit stops the pump. Peek only takes
// a message; sending, dispatching or pumping is what reaches the window procedure, whose calls end
// up in log and can be answered by extra. An accelerator sends its Command at once, while a
// character is posted to the queue. Visible windows start with a Paint pending, so many tests pump
// first and clear log before checking exact contents.
class MessageQueueTest : public PlatformTest {};

TEST_F(MessageQueueTest, PeekTakesOneMessageAtATimeInPostingOrder) {
    WindowHandle a = MakeWindow();
    WindowHandle b = MakeWindow();
    Message drop;
    while (PeekAppMessage(drop)) {}  // creation paints

    // Alternating a, b, a shows one order across windows, not one queue per window.
    PostAppMessage(Make(a, MessageType::Command, 1));
    PostAppMessage(Make(b, MessageType::Command, 2));
    PostAppMessage(Make(a, MessageType::Command, 3));
    EXPECT_EQ(headless::PendingMessageCount(), 3u);

    Message message;
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.window, a);
    EXPECT_EQ(message.param, 1);
    EXPECT_EQ(headless::PendingMessageCount(), 2u);
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.window, b);
    EXPECT_EQ(message.param, 2);
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.param, 3);
    EXPECT_FALSE(PeekAppMessage(message));
    // Taking is not dispatching.
    for (const Logged& entry : log) EXPECT_NE(entry.message.type, MessageType::Command);
}

TEST_F(MessageQueueTest, SendCallsTheProcedureAtOnceAndStaleHandlesAnswerZero) {
    WindowHandle window = MakeWindow();
    extra = [](WindowHandle, const Message& message) { return message.type == MessageType::Command ? 42 : -1; };
    EXPECT_EQ(SendAppMessage(Make(window, MessageType::Command, 7)), 42);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().message.param, 7);
    DestroyAppWindow(window);
    // Counted after the destruction, since destroying the window may itself have logged messages.
    size_t before = log.size();
    EXPECT_EQ(SendAppMessage(Make(window, MessageType::Command, 7)), 0);
    EXPECT_EQ(DispatchAppMessage(Make(window, MessageType::Command, 7)), 0);
    EXPECT_EQ(log.size(), before);
}

TEST_F(MessageQueueTest, PaintIsCoalescedComesLastAndValidationDropsIt) {
    WindowHandle a = MakeWindow();
    WindowHandle b = MakeWindow();
    // Both windows were created visible: one Paint each is pending.
    EXPECT_EQ(headless::PendingMessageCount(), 2u);
    InvalidateWindow(a);
    InvalidateWindow(a);
    PostAppMessage(Make(a, MessageType::Paint));
    // Window a has now asked four times, counting its creation, and still has one Paint, so the
    // total stays at two.
    EXPECT_EQ(headless::PendingMessageCount(), 2u);
    PostAppMessage(Make(b, MessageType::Command, 5));

    Message message;
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.type, MessageType::Command);  // posted messages go first
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.type, MessageType::Paint);
    EXPECT_EQ(message.window, a);
    // The Paint of a left the queue when it was taken; validating b withdraws the other, so
    // nothing remains.
    ValidateWindow(b);
    EXPECT_FALSE(PeekAppMessage(message));

    // Taken paints can be asked for again; validation in between drops them.
    InvalidateWindow(a);
    ValidateWindow(a);
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
    InvalidateWindow(b);
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.window, b);
}

TEST_F(MessageQueueTest, DefaultHandlingOfPaintValidates) {
    WindowHandle window = MakeWindow();
    // The result counts messages taken, here the single Paint from the creation.
    EXPECT_EQ(headless::PumpPending(), 1);
    EXPECT_EQ(TypesFor(window).back(), MessageType::Paint);
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
}

// Alt+F4 left to default handling is the close command, so each window's
// procedure decides what closing means (the main window only asks to quit).
TEST_F(MessageQueueTest, DefaultHandlingOfAltF4IsTheCloseCommand) {
    const struct {
        uint32_t modifiers;
        int32_t key;
        bool closes;
    } cases[] = {
        {ModAlt, 115, true}, {ModAlt | ModShift, 115, false}, {ModAlt | ModControl, 115, false},
        {0, 115, false},     {ModControl, 115, false},        {ModAlt, 116, false},
    };
    for (const auto& c : cases) {
        log.clear();
        WindowHandle window = MakeWindow();
        headless::PostKey(window, c.key, c.modifiers);
        headless::PumpPending();
        bool sawClose = false;
        for (const Logged& entry : log)
            if (entry.message.type == MessageType::SysCommand && entry.message.param == SysClose) sawClose = true;
        EXPECT_EQ(sawClose, c.closes) << "modifiers " << c.modifiers << " key " << c.key;
        EXPECT_EQ(IsWindowAlive(window), !c.closes) << "modifiers " << c.modifiers << " key " << c.key;
        DestroyAppWindow(window);
    }
}

TEST_F(MessageQueueTest, UpdateSendsAPendingPaintAtOnce) {
    WindowHandle window = MakeWindow();
    WindowHandle other = MakeWindow();
    ASSERT_EQ(headless::PendingMessageCount(), 2u);
    // The Paint goes straight to the procedure without a Peek, so the log shows it before anything
    // is pumped.
    UpdateAppWindow(window);
    ASSERT_FALSE(TypesFor(window).empty());
    EXPECT_EQ(TypesFor(window).back(), MessageType::Paint);
    // Only that window's Paint is gone; the other is still pending.
    EXPECT_EQ(headless::PendingMessageCount(), 1u);
    // Nothing pending: nothing is sent. A stale handle names nothing.
    size_t before = log.size();
    UpdateAppWindow(window);
    UpdateAppWindow(0);
    EXPECT_EQ(log.size(), before);
    DestroyAppWindow(other);
    // Counted again, because destroying the other window may have logged messages. Its pending
    // Paint went with it, so the queue ends empty.
    before = log.size();
    UpdateAppWindow(other);
    EXPECT_EQ(log.size(), before);
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
}

TEST_F(MessageQueueTest, HiddenWindowsAreNotPainted) {
    // StyleOverlapped without StyleVisible creates the window hidden, so not even the creation
    // Paint is pending.
    WindowHandle window = MakeWindow({0, 0, 100, 100}, StyleOverlapped);
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
    InvalidateWindow(window);
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
    ShowAppWindow(window, ShowState::Normal);
    EXPECT_EQ(headless::PendingMessageCount(), 1u);
}

TEST_F(MessageQueueTest, PumpStopsAtQuitAndLeavesItQueued) {
    WindowHandle window = MakeWindow();
    PostAppMessage(Make(window, MessageType::Command, 1));
    PostQuitMessage(3);
    PostAppMessage(Make(window, MessageType::Command, 2));
    // Command 1 is the one message handled. The creation Paint is pending too, but Paint waits
    // behind posted messages and so behind the Quit.
    EXPECT_EQ(headless::PumpPending(), 1);
    Message message;
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.type, MessageType::Quit);
    EXPECT_EQ(message.param, 3);
    EXPECT_EQ(DispatchAppMessage(message), 0);
}

struct AcceleratorCase {
    const char* name;
    int32_t key;
    uint32_t modifiers;
    int32_t expectedCommand;  // 0: not translated
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// AcceleratorCase; without it a failure prints the raw bytes of the struct.
void PrintTo(const AcceleratorCase& c, std::ostream* out) { *out << c.name; }

class AcceleratorTest : public PlatformTest, public ::testing::WithParamInterface<AcceleratorCase> {};

const AcceleratorTable& Table() {
    static const AcceleratorTable table = {
        {ModAlt, '2', 40015},          {ModAlt, 'S', 40013},
        {ModControl, 'C', 40033},      {ModControl, vk::Insert, 40033},
        {ModShift, vk::Insert, 40034}, {0, vk::Delete, 40035},
    };
    return table;
}

TEST_P(AcceleratorTest, ExactModifiersProduceTheCommandInTheAddressedWindow) {
    const AcceleratorCase& c = GetParam();
    // A second window that must stay silent, so a command sent to the wrong window is noticed.
    WindowHandle other = MakeWindow();
    WindowHandle window = MakeWindow();
    headless::PumpPending();
    log.clear();
    headless::PostKey(window, c.key, c.modifiers);
    Message message;
    ASSERT_TRUE(PeekAppMessage(message));
    // One bit is tested, not equality, because Control+Alt+S also arrives as SysKeyDown.
    EXPECT_EQ(message.type, (c.modifiers & ModAlt) ? MessageType::SysKeyDown : MessageType::KeyDown);
    // A match sends the Command straight to the procedure, so the log holds it without a pump.
    bool translated = TranslateAcceleratorKey(Table(), message);
    EXPECT_EQ(translated, c.expectedCommand != 0);
    if (translated) {
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].window, window);
        EXPECT_EQ(log[0].message.type, MessageType::Command);
        EXPECT_EQ(log[0].message.param, c.expectedCommand);
    } else {
        EXPECT_TRUE(log.empty());
    }
    EXPECT_TRUE(TypesFor(other).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AcceleratorTest,
    ::testing::Values(AcceleratorCase{"Alt2", '2', ModAlt, 40015}, AcceleratorCase{"AltS", 'S', ModAlt, 40013},
                      AcceleratorCase{"CtrlAltS", 'S', ModAlt | ModControl, 0}, AcceleratorCase{"PlainS", 'S', 0, 0},
                      AcceleratorCase{"CtrlC", 'C', ModControl, 40033},
                      AcceleratorCase{"CtrlShiftC", 'C', ModControl | ModShift, 0},
                      AcceleratorCase{"CtrlInsert", vk::Insert, ModControl, 40033},
                      AcceleratorCase{"ShiftInsert", vk::Insert, ModShift, 40034},
                      AcceleratorCase{"Insert", vk::Insert, 0, 0}, AcceleratorCase{"Delete", vk::Delete, 0, 40035},
                      AcceleratorCase{"ShiftDelete", vk::Delete, ModShift, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MessageQueueTest, OnlyKeyDownsAreTranslatedAndDeadWindowsAreNot) {
    WindowHandle window = MakeWindow();
    headless::PumpPending();
    log.clear();
    // Delete without modifiers is in the table, so these three calls can fail to translate only
    // because of the message type, and the KeyDown further down only because the window is gone.
    EXPECT_FALSE(TranslateAcceleratorKey(Table(), Make(window, MessageType::KeyUp, vk::Delete)));
    EXPECT_FALSE(TranslateAcceleratorKey(Table(), Make(window, MessageType::Char, vk::Delete)));
    EXPECT_FALSE(TranslateAcceleratorKey(Table(), Make(window, MessageType::Command, vk::Delete)));
    DestroyAppWindow(window);
    // Destroying the window may have logged messages; the final check wants none from the
    // translation.
    log.clear();
    EXPECT_FALSE(TranslateAcceleratorKey(Table(), Make(window, MessageType::KeyDown, vk::Delete)));
    EXPECT_TRUE(log.empty());
}

TEST_F(MessageQueueTest, PumpWithAcceleratorsSendsCommandsInsteadOfKeys) {
    WindowHandle window = MakeWindow();
    headless::PumpPending();
    log.clear();
    headless::PostKey(window, vk::Delete);
    headless::PostKey(window, vk::Left);
    // A translated key counts as handled too, hence 2. Delete becomes a Command; Left has no entry
    // and is dispatched as a key.
    EXPECT_EQ(headless::PumpPending(&Table()), 2);
    std::vector<MessageType> expected = {MessageType::Command, MessageType::KeyDown};
    EXPECT_EQ(TypesFor(window), expected);
}

TEST_F(MessageQueueTest, TranslateKeyMessagePostsCharactersNext) {
    struct Case {
        int32_t key;
        uint32_t modifiers;
        int32_t character;  // 0: none posted
    };
    const Case cases[] = {
        {'A', 0, 'a'},        {'A', ModShift, 'A'},      {'C', ModControl, 3}, {'1', 0, '1'},
        {'1', ModShift, '!'}, {vk::Space, 0, ' '},       {vk::Return, 0, 13},  {vk::Back, 0, 8},
        {vk::Escape, 0, 27},  {vk::OpenBracket, 0, '['}, {vk::Add, 0, '+'},    {vk::Left, 0, 0},
        {vk::F1, 0, 0},       {vk::Shift, ModShift, 0},  {vk::Delete, 0, 0},
    };
    WindowHandle window = MakeWindow();
    headless::PumpPending();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PostAppMessage(Make(window, MessageType::MouseMove));
        TranslateKeyMessage(Make(window, MessageType::KeyDown, c.key, 0, 0, c.modifiers));
        Message message;
        ASSERT_TRUE(PeekAppMessage(message));
        if (c.character == 0) {
            EXPECT_EQ(message.type, MessageType::MouseMove);
            continue;
        }
        EXPECT_EQ(message.type, MessageType::Char);
        EXPECT_EQ(message.window, window);
        EXPECT_EQ(message.param, c.character);
        ASSERT_TRUE(PeekAppMessage(message));
        EXPECT_EQ(message.type, MessageType::MouseMove);
    }
    // System keys and releases give no characters.
    TranslateKeyMessage(Make(window, MessageType::SysKeyDown, 'A', 0, 0, ModAlt));
    TranslateKeyMessage(Make(window, MessageType::KeyUp, 'A'));
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
}

TEST_F(MessageQueueTest, DiscardPendingKeyMessagesKeepsEverythingElseInOrder) {
    WindowHandle window = MakeWindow();
    headless::PumpPending();
    const MessageType keyTypes[] = {MessageType::KeyDown, MessageType::KeyUp, MessageType::SysKeyDown,
                                    MessageType::SysKeyUp, MessageType::Char};
    PostAppMessage(Make(window, MessageType::Command, 1));
    // The five key kinds stand on both sides of the MouseMove, so the discard has to search the
    // whole queue, not just its front. Of 13 posted messages three stay, followed by the Paint.
    for (MessageType type : keyTypes) PostAppMessage(Make(window, type, 'A'));
    PostAppMessage(Make(window, MessageType::MouseMove, 0, 3, 4));
    for (MessageType type : keyTypes) PostAppMessage(Make(window, type, 'B'));
    PostAppMessage(Make(window, MessageType::Command, 2));
    InvalidateWindow(window);

    DiscardPendingKeyMessages();
    std::vector<MessageType> left;
    Message message;
    while (PeekAppMessage(message)) left.push_back(message.type);
    std::vector<MessageType> expected = {MessageType::Command, MessageType::MouseMove, MessageType::Command,
                                         MessageType::Paint};
    EXPECT_EQ(left, expected);
}

TEST_F(MessageQueueTest, ProcedureMayDestroyItsOwnWindowWhileHandlingAMessage) {
    WindowHandle window = MakeWindow();
    headless::PumpPending();
    // The window dies inside its own procedure, so whoever called the procedure must not rely on
    // the window once it returns.
    extra = [](WindowHandle self, const Message& message) {
        if (message.type == MessageType::Command) DestroyAppWindow(self);
        return -1;
    };
    PostAppMessage(Make(window, MessageType::Command, 1));
    PostAppMessage(Make(window, MessageType::Command, 2));
    // Both commands are taken and counted, though dispatching the second reaches no procedure.
    EXPECT_EQ(headless::PumpPending(), 2);
    EXPECT_FALSE(IsWindowAlive(window));
    int commands = 0;
    for (const Logged& entry : log) commands += entry.message.type == MessageType::Command;
    EXPECT_EQ(commands, 1);  // the second one found the window gone
}

}  // namespace
}  // namespace platform_test
