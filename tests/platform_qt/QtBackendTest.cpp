// The Qt backend on the offscreen platform: a window with a menu and a
// scroll bar, drawing, key and mouse translation, the close box and a modal
// dialog, all through the shared message queue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <cstdlib>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/Platform.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtInternal.h"
#include "platform/qt/QtTestAccess.h"

namespace {

using namespace platform;

// Exercises the Qt backend from both ends: platform calls are checked on the real widgets, and
// simulated user input is checked in the messages that reach the window procedure. StartQt brings
// Qt up once for the process, and the fixture then asks for a fresh backend per test and records
// the messages of its windows in `seen`. User input goes through the message queue, so a test
// calls Drain before it looks at what arrived. Modal boxes and choosers block their caller, so the
// steps meant for them are put on a timer before the blocking call is made.
bool StartQt() {
    static bool started = [] {
        // The last argument 0 keeps a value that is already in the environment, so the tests can
        // be run on another Qt platform without a change here.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication refers to argc and argv for as long as it lives, so both must outlast this
        // function.
        static int argc = 1;
        static char name[] = "vasp_qt_tests";
        static char* argv[] = {name, nullptr};
        return UseQtBackend(argc, argv);
    }();
    return started;
}

class QtBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // Qt.
        ASSERT_TRUE(StartQt());
        // A fresh Qt backend for every test: no windows, empty queue.
        int argc = 0;
        ASSERT_TRUE(UseQtBackend(argc, nullptr));
    }
    void TearDown() override {
        // A test may have destroyed some of these windows itself. Their handles stay in the list,
        // and destroying them a second time must do nothing.
        for (WindowHandle window : created) DestroyAppWindow(window);
        // Empties the queues of what the destruction left behind, so it cannot turn up in the next
        // test.
        Drain();
    }

    WindowHandle Make(const MenuBar* menu, uint32_t style = StyleOverlapped | StyleVisible) {
        WindowDesc desc;
        desc.className = "Qt Test";
        desc.title = "Qt Test";
        desc.style = style;
        desc.outer = {40, 40, 360, 280};
        desc.menu = menu;
        // The procedure writes into the fixture, which is why the windows have to be gone by the
        // end of TearDown.
        desc.proc = [this](WindowHandle window, const Message& message) {
            seen.push_back(message);
            return DefaultWindowProc(window, message);
        };
        WindowHandle window = CreateAppWindow(desc);
        created.push_back(window);
        return window;
    }

    // A small centred "About" dialog of `owner` holding `controls`, with
    // what is pending drained first.
    DialogDesc SmallDialog(WindowHandle owner, std::vector<DialogControl> controls) {
        Drain();
        DialogDesc desc;
        desc.caption = "About";
        desc.width = 120;
        desc.height = 60;
        desc.centred = true;
        desc.owner = owner;
        desc.controls = std::move(controls);
        return desc;
    }

    // Takes and dispatches everything pending, as the main loop does.
    void Drain() {
        // Qt's own events come first, because handling them is what puts messages into the
        // platform's queue for the loop below.
        QCoreApplication::processEvents();
        Message message;
        // The bound ends the loop even if handling messages keeps producing new ones, so a test
        // fails instead of hanging.
        for (int guard = 0; guard < 10000 && PeekAppMessage(message); ++guard) {
            TranslateKeyMessage(message);
            DispatchAppMessage(message);
        }
    }

    // Copies the matching messages in order of arrival. The log is shared by the windows made with
    // Make, so a test with several of them gets their messages mixed.
    std::vector<Message> Taken(MessageType type) const {
        std::vector<Message> result;
        for (const Message& message : seen)
            if (message.type == type) result.push_back(message);
        return result;
    }

    std::vector<Message> seen;
    std::vector<WindowHandle> created;
};

// A checkable item, shown checked.
MenuItem LockItem() {
    MenuItem item("Texture &Lock", 40241);
    item.checkable = true;
    item.checked = true;
    return item;
}

const MenuBar& TestMenu() {
    static const MenuBar menu = {
        {"&View",
         0,
         false,
         {{"&Wireframe", 40012, false, {}}, {"", 0, false, {}}, {"&Build BSP Tree", 40023, true, {}}, LockItem()}},
    };
    return menu;
}

TEST_F(QtBackendTest, WindowWithMenuBlitsPumpsAndGoesAway) {
    WindowHandle window = Make(&TestMenu());
    ASSERT_TRUE(IsWindowAlive(window));
    QPointer<QWidget> top = qt_test::TopWidget(window);
    ASSERT_TRUE(top);
    Rect client = GetClientRect(window);
    EXPECT_GT(client.width(), 0);
    EXPECT_GT(client.height(), 0);
    // The menu bar sits above the client area.
    EXPECT_GT(ClientToScreen(window, {0, 0}).y, GetWindowRect(window).top);
    ASSERT_FALSE(Taken(MessageType::Size).empty());
    EXPECT_EQ(Taken(MessageType::Size)[0].x, client.width());

    // A bottom-up 2 x 2 image through a colour table.
    uint8_t colours[256 * 4] = {};
    colours[4 * 1 + 2] = 0xFF;  // index 1: red
    colours[4 * 2 + 1] = 0xFF;  // index 2: green
    const uint8_t pixels[] = {1, 2, 2, 1};
    BlitIndexed(window, 5, 6, IndexedImage{pixels, 2, 2, 2, true, colours});
    EXPECT_EQ(qt_test::ClientPixel(window, 5, 7), 0xFF0000u);  // buffer row 0 is the lower row
    EXPECT_EQ(qt_test::ClientPixel(window, 6, 7), 0x00FF00u);
    EXPECT_EQ(qt_test::ClientPixel(window, 5, 6), 0x00FF00u);
    const uint32_t rgb[] = {0x123456u, 0xFF654321u};
    BlitRgb(window, 20, 21, rgb, 2, 1, 2);
    EXPECT_EQ(qt_test::ClientPixel(window, 20, 21), 0x123456u);
    EXPECT_EQ(qt_test::ClientPixel(window, 21, 21), 0x654321u);
    const Point line[] = {{0, 0}, {3, 0}};
    DrawPolyline(window, line, 2, 255, 255, 255);
    EXPECT_EQ(qt_test::ClientPixel(window, 3, 0), 0xFFFFFFu);

    // Menu items post their command; grayed ones cannot be chosen.
    EXPECT_TRUE(qt_test::MenuItemEnabled(window, 40012));
    EXPECT_FALSE(qt_test::MenuItemEnabled(window, 40023));
    EXPECT_FALSE(qt_test::TriggerMenuItem(window, 40023));
    EXPECT_TRUE(qt_test::TriggerMenuItem(window, 40012));
    SetMenuItemGrayed(window, 40023, false);
    EXPECT_TRUE(qt_test::TriggerMenuItem(window, 40023));
    Drain();
    std::vector<Message> commands = Taken(MessageType::Command);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].param, 40012);
    EXPECT_EQ(commands[1].param, 40023);

    // A checkable item shows its mark as the program sets it.
    EXPECT_TRUE(qt_test::MenuItemChecked(window, 40241));
    SetMenuItemChecked(window, 40241, false);
    EXPECT_FALSE(qt_test::MenuItemChecked(window, 40241));
    EXPECT_FALSE(qt_test::MenuItemChecked(window, 40012));

    SetWindowTitle(window, "Top - Brushes");
    EXPECT_EQ(top->windowTitle(), QString("Top - Brushes"));

    DestroyAppWindow(window);
    EXPECT_FALSE(IsWindowAlive(window));
    Drain();
    EXPECT_TRUE(top.isNull());
}

TEST_F(QtBackendTest, AReplacedMenuShowsAndSendsOnlyItsNewItems) {
    WindowHandle window = Make(&TestMenu());
    const int32_t clientHeight = GetClientRect(window).height();
    const MenuBar recent = {
        {"&View", 0, false, {{"&Wireframe", 40012, false, {}}, {"&1 /maps/e1m1.map", 40070, false, {}}}},
        {"&Help", 0, false, {{"&About", 40002, false, {}}}},
    };
    SetWindowMenu(window, recent);
    Drain();
    QMenuBar* bar = qt_test::TopWidget(window)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[1]->text(), QString("&Help"));
    ASSERT_NE(bar->actions()[0]->menu(), nullptr);
    EXPECT_EQ(bar->actions()[0]->menu()->actions()[1]->text(), QString("&1 /maps/e1m1.map"));
    // The old grayed item is gone; the new ones post their commands.
    EXPECT_FALSE(qt_test::TriggerMenuItem(window, 40023));
    EXPECT_TRUE(qt_test::TriggerMenuItem(window, 40070));
    EXPECT_TRUE(qt_test::TriggerMenuItem(window, 40002));
    Drain();
    std::vector<Message> commands = Taken(MessageType::Command);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].param, 40070);
    EXPECT_EQ(commands[1].param, 40002);
    EXPECT_EQ(GetClientRect(window).height(), clientHeight);
}

// At the full height of 200 the picture is 200 * 4 / 3 = 266.7, so 267 pixels wide. The remaining
// 133 columns make two bars of 66 or 67, and the columns tested, 67 and 332, are inside the
// picture whichever side gets the odd one.
TEST_F(QtBackendTest, ScaledPicturesKeepTheirShapeBetweenBlackBars) {
    // A 400 x 200 pop-up shows a 4 x 3 picture 267 pixels wide, centred.
    WindowDesc desc;
    desc.style = StyleVisible;
    desc.outer = {0, 0, 400, 200};
    desc.proc = DefaultWindowProc;
    WindowHandle window = CreateAppWindow(desc);
    created.push_back(window);
    const uint32_t picture[12] = {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000,
                                  0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF};
    PresentScaledRgb(window, picture, 4, 3, 4);
    Drain();
    // Painted through a pixmap (a grab) and straight into an image, as into
    // the window's backing image: the same picture.
    QImage direct(400, 200, QImage::Format_RGB32);
    // Starts white, so a black bar in the result must have been painted and cannot be left over
    // from the image.
    direct.fill(Qt::white);
    qt_test::ClientWidget(window)->render(&direct);
    for (const QImage& shown : {qt_test::ClientWidget(window)->grab().toImage(), direct}) {
        ASSERT_EQ(shown.width(), 400);
        // A pixel read from a QImage carries alpha in its top byte; the mask leaves the colour to
        // compare.
        auto rgb = [&shown](int x, int y) { return shown.pixel(x, y) & 0xFFFFFFu; };
        EXPECT_EQ(rgb(10, 100), 0u) << "a bar";
        EXPECT_EQ(rgb(390, 100), 0u) << "a bar";
        EXPECT_EQ(rgb(100, 100), 0xFF0000u);
        EXPECT_EQ(rgb(300, 100), 0x0000FFu);
        EXPECT_EQ(rgb(67, 0), 0xFF0000u) << "the picture's first column";
        EXPECT_EQ(rgb(332, 199), 0x0000FFu) << "the picture's last column";
        // Column 200 is the middle of the window, where the red half meets the blue half.
        // Repeating the nearest source pixel would give one of the two pure colours here.
        const uint32_t middle = rgb(200, 100);
        EXPECT_TRUE(middle != 0xFF0000u && middle != 0x0000FFu) << "smoothly scaled: blended at the edge";
    }
}

TEST_F(QtBackendTest, FullScreenWindowsAreFramelessAndCoverTheScreen) {
    WindowHandle owner = Make(nullptr);
    WindowDesc desc;
    desc.style = StyleVisible | StyleFullScreen;
    desc.outer = ScreenRect();
    desc.owner = owner;
    desc.proc = DefaultWindowProc;
    WindowHandle window = CreateAppWindow(desc);
    // Put in front of its owner, because TearDown destroys the windows in list order and this one
    // should go before the window that owns it.
    created.insert(created.begin(), window);
    Drain();
    QWidget* top = qt_test::TopWidget(window);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isFullScreen());
    EXPECT_TRUE(top->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_NE(top->windowType(), Qt::Tool) << "an owned full-screen window is no tool window";
    // Minimizing and then asking for the normal state must bring back full screen: for a window of
    // this style that is the normal state, not a smaller framed window.
    ShowAppWindow(window, ShowState::Minimized);
    Drain();
    ShowAppWindow(window, ShowState::Normal);
    Drain();
    EXPECT_TRUE(top->isFullScreen()) << "restored to full screen";
}

TEST_F(QtBackendTest, ProgramMovesAreAnnouncedOnceAndTheWidgetFollows) {
    WindowHandle window = Make(nullptr);
    Drain();
    seen.clear();
    MoveAppWindow(window, {100, 120, 500, 420});
    Drain();
    // Move then Size, and no echo from Qt's own notifications afterwards.
    ASSERT_EQ(Taken(MessageType::Size).size(), 1u);
    ASSERT_EQ(Taken(MessageType::Move).size(), 1u);
    QWidget* top = qt_test::TopWidget(window);
    // The rectangle given to MoveAppWindow is the outer one, so its left edge is compared with the
    // frame and not with the widget inside it.
    EXPECT_EQ(top->frameGeometry().left(), 100);
    EXPECT_EQ(GetWindowRect(window).width(), 400);
    EXPECT_EQ(qt_test::ClientWidget(window)->width(), GetClientRect(window).width());
    EXPECT_EQ(qt_test::ClientWidget(window)->height(), GetClientRect(window).height());

    // The user resizing the window: the record follows and Size is sent.
    seen.clear();
    // QWidget::resize sets the size without the frame. This window has neither menu nor scroll
    // bar, so the client area becomes 300 wide as well.
    top->resize(300, 200);
    Drain();
    EXPECT_EQ(GetClientRect(window).width(), 300);
    ASSERT_FALSE(Taken(MessageType::Size).empty());
    // The last Size is compared, since Qt may report a resize in more than one step.
    EXPECT_EQ(Taken(MessageType::Size).back().x, 300);
}

TEST_F(QtBackendTest, OwnedWindowsAreMarkedAsBelongingToTheirOwner) {
    // Window managers keep a window above another only when it is marked as
    // belonging to it; an owned window that is not would vanish under the
    // main window at the first click on the main window's menu.
    WindowHandle owner = Make(nullptr);
    WindowDesc desc;
    desc.className = "Qt Test";
    desc.title = "Owned";
    desc.style = StyleOverlapped | StyleVisible;
    desc.outer = {0, 0, 256, 256};
    desc.owner = owner;
    // Uses only default handling, so messages of the owned window do not appear in `seen`.
    desc.proc = [](WindowHandle window, const Message& message) { return DefaultWindowProc(window, message); };
    WindowHandle owned = CreateAppWindow(desc);
    created.push_back(owned);
    Drain();
    QWidget* top = qt_test::TopWidget(owned);
    ASSERT_NE(top, nullptr);
    // The Qt parent is the owner's top widget, which is how Qt tells the window system that one
    // window belongs to the other.
    EXPECT_EQ(top->parentWidget(), qt_test::TopWidget(owner));
    EXPECT_EQ(top->windowType(), Qt::Tool);
    // Still a full frame: caption, system menu, minimise and maximise boxes.
    EXPECT_TRUE(top->windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(top->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(top->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(top->windowFlags() & Qt::WindowMaximizeButtonHint);
    // A window without an owner stays an ordinary one.
    EXPECT_EQ(qt_test::TopWidget(owner)->windowType(), Qt::Window);
}

TEST_F(QtBackendTest, WindowsCarryTheEditorIcon) {
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(32, 32).toImage();
    ASSERT_FALSE(image.isNull());
    // Drawn, not a blank square: black ground with lighter strokes on it.
    int lit = 0;
    // Counts the lighter pixels. For a 32 x 32 image the result must lie between 20 and 512, so
    // both an empty icon and one that is mostly light fail.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 100) ++lit;
    EXPECT_GT(lit, 20);
    EXPECT_LT(lit, image.width() * image.height() / 2);
}

TEST_F(QtBackendTest, CloseBoxAsksTheProcedureInsteadOfClosing) {
    WindowHandle window = Make(nullptr);
    // The queue must be empty before the close, because the first message taken from it below has
    // to be the one the close produced.
    Drain();
    seen.clear();
    // Qt is told not to close: the request turns into a queued SysCommand, and the window stays
    // until its procedure has decided.
    qt_test::TopWidget(window)->close();
    EXPECT_TRUE(IsWindowAlive(window));
    Message message;
    // Takes the message by hand instead of draining, so that it can be looked at and the window is
    // still alive before it is dispatched.
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.type, MessageType::SysCommand);
    EXPECT_EQ(message.param, SysClose);
    DispatchAppMessage(message);  // default handling destroys it
    EXPECT_FALSE(IsWindowAlive(window));
}

TEST_F(QtBackendTest, KeysAndMouseArriveWithVirtualKeyCodesAndModifiers) {
    WindowHandle window = Make(nullptr);
    Drain();
    QWidget* client = qt_test::ClientWidget(window);
    seen.clear();
    QTest::keyClick(client, Qt::Key_Left, Qt::ControlModifier);
    // With Alt held a key arrives as SysKeyDown instead of KeyDown, so this click is missing from
    // the four plain ones counted below.
    QTest::keyClick(client, Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(client, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(client, Qt::Key_BracketLeft);
    QTest::keyClick(client, Qt::Key_A);
    Drain();
    // The key clicks also press and release the modifier keys themselves.
    std::vector<Message> downs;
    // Control arrives as a KeyDown of its own and is left out here. Alt needs no such filter,
    // because it comes as SysKeyDown.
    for (const Message& message : Taken(MessageType::KeyDown))
        if (message.param != vk::Control) downs.push_back(message);
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(downs[0].param, vk::Left);
    // The modifier state travels with the message, so the procedure can tell Ctrl+Left from Left
    // without asking for the key state.
    EXPECT_EQ(downs[0].modifiers, uint32_t(ModControl));
    EXPECT_EQ(downs[1].param, vk::Add);
    EXPECT_EQ(downs[2].param, vk::OpenBracket);
    EXPECT_EQ(downs[3].param, 'A');
    std::vector<Message> system = Taken(MessageType::SysKeyDown);
    // First the Alt key itself, as vk::Menu, and then S with the Alt modifier set.
    ASSERT_EQ(system.size(), 2u);
    EXPECT_EQ(system[0].param, vk::Menu);
    EXPECT_EQ(system[1].param, 'S');
    EXPECT_EQ(system[1].modifiers, uint32_t(ModAlt));
    std::vector<Message> chars = Taken(MessageType::Char);
    // Other clicks may have produced characters too, so the last one is compared. The key code is
    // 'A' with or without Shift, while the character is the lower-case 'a' that was typed.
    ASSERT_FALSE(chars.empty());
    EXPECT_EQ(chars.back().param, 'a');
    // The asynchronous state saw the presses.
    EXPECT_TRUE(GetAsyncKey('A').pressedSinceLastCheck);
    // The first reading reported the press and cleared it, so the second finds nothing new. The
    // key was released by the click, so it is not held either.
    EXPECT_FALSE(GetAsyncKey('A').pressedSinceLastCheck);
    EXPECT_FALSE(GetAsyncKey('A').held);

    seen.clear();
    QTest::mousePress(client, Qt::LeftButton, Qt::ShiftModifier, QPoint(12, 34));
    // Released without Shift, so the Shift bit expected below can only come from the press.
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(12, 34));
    Drain();
    std::vector<Message> presses = Taken(MessageType::LeftButtonDown);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].x, 12);
    EXPECT_EQ(presses[0].y, 34);
    // The parameter combines the button that is down with the Shift key as bits of one number.
    EXPECT_EQ(presses[0].param, ButtonLeft | ButtonShift);
    EXPECT_EQ(Taken(MessageType::LeftButtonUp).size(), 1u);
}

TEST_F(QtBackendTest, VirtualKeyTable) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int32_t code;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 'A'},
        {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
        {Qt::Key_5, Qt::NoModifier, '5'},
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_Minus, Qt::KeypadModifier, vk::Subtract},
        {Qt::Key_Minus, Qt::NoModifier, 189},
        {Qt::Key_BracketRight, Qt::NoModifier, vk::CloseBracket},
        {Qt::Key_BraceLeft, Qt::ShiftModifier, vk::OpenBracket},
        {Qt::Key_Up, Qt::NoModifier, vk::Up},
        {Qt::Key_Down, Qt::NoModifier, vk::Down},
        {Qt::Key_Insert, Qt::NoModifier, vk::Insert},
        {Qt::Key_Delete, Qt::NoModifier, vk::Delete},
        {Qt::Key_Home, Qt::NoModifier, vk::Home},
        {Qt::Key_End, Qt::NoModifier, vk::End},
        {Qt::Key_PageUp, Qt::NoModifier, vk::PageUp},
        {Qt::Key_PageDown, Qt::NoModifier, vk::PageDown},
        {Qt::Key_F5, Qt::NoModifier, vk::F5},
        {Qt::Key_Escape, Qt::NoModifier, vk::Escape},
        {Qt::Key_Return, Qt::NoModifier, vk::Return},
        {Qt::Key_Enter, Qt::KeypadModifier, vk::Return},
        {Qt::Key_Shift, Qt::ShiftModifier, vk::Shift},
        {Qt::Key_Control, Qt::ControlModifier, vk::Control},
        {Qt::Key_Alt, Qt::AltModifier, vk::Menu},
        {Qt::Key_Space, Qt::NoModifier, vk::Space},
        {Qt::Key_Backspace, Qt::NoModifier, vk::Back},
        {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(detail::VirtualKeyOf(event), c.code) << std::hex << c.key;
    }
    EXPECT_EQ(detail::ModifiersOf(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier),
              uint32_t(ModShift | ModAlt));
}

TEST_F(QtBackendTest, ScrollBarRequestsArePostedAndTheProgramOwnsThePosition) {
    WindowHandle window = Make(nullptr, StyleCaption | StyleSystemMenu | StyleHScroll | StyleVisible);
    Drain();
    SetScrollRange(window, 0, 500);
    SetScrollPosition(window, 100);
    auto* bar = qt_test::TopWidget(window)->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 100);
    seen.clear();
    // One step to the right and one page to the left, as a click on the bar would ask for. Either
    // would move a plain QScrollBar; here they may only be posted as requests, which this window's
    // procedure does not act on.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    Drain();
    std::vector<Message> scrolls = Taken(MessageType::HScroll);
    // Two actions give two messages. A further one would mean that putting the thumb back is taken
    // for a request as well.
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].param, ScrollLineRight);
    EXPECT_EQ(scrolls[1].param, ScrollPageLeft);
    // Nobody moved it: the thumb stays where the program put it.
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(GetScrollPosition(window), 100);
}

TEST_F(QtBackendTest, ModalDialogRunsUntilItsProcedureEndsIt) {
    DialogDesc desc = SmallDialog(Make(nullptr), {{ControlKind::GroupBox, "Group", 0, {4, 4, 116, 36}},
                                                  {ControlKind::Text, "Hello", 0, {10, 14, 100, 24}},
                                                  {ControlKind::DefaultButton, "OK", 1, {40, 40, 80, 54}}});
    std::vector<int32_t> commands;
    auto proc = [&commands](WindowHandle dialog, const Message& message) -> int32_t {
        if (message.type == MessageType::Command) {
            commands.push_back(message.param);
            if (message.param == 1) EndModalDialog(dialog, 77);
            return 0;
        }
        return DefaultWindowProc(dialog, message);
    };
    // Escape first (Command 2, ignored by this procedure), then OK.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape);
        auto* ok = dialog->findChild<QPushButton*>();
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    EXPECT_EQ(RunModalDialog(desc, proc), 77);
    std::vector<int32_t> expected = {2, 1};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QtBackendTest, EscapeOnTheFocusedButtonCancelsTheDialog) {
    // The key goes to the button that has the focus and climbs through the
    // dialog's face to the dialog, which makes it Command 2, as a modal box
    // and a modeless one each expect.
    DialogDesc desc = SmallDialog(Make(nullptr), {{ControlKind::DefaultButton, "OK", 1, {40, 40, 80, 54}}});
    std::vector<int32_t> commands;
    auto proc = [&commands](WindowHandle dialog, const Message& message) -> int32_t {
        if (message.type == MessageType::Command) {
            commands.push_back(message.param);
            // Ends with the number of the command that came first, so the result tells the two
            // ways out apart: 2 for Escape, 1 for the OK click that stands in if the key is lost.
            EndModalDialog(dialog, message.param);
            return 0;
        }
        return DefaultWindowProc(dialog, message);
    };
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* ok = dialog->findChild<QPushButton*>();
        ASSERT_NE(ok, nullptr);
        QTest::keyClick(ok, Qt::Key_Escape);
        // Should the key be lost, OK ends the dialog so that the test does not hang.
        if (QApplication::activeModalWidget() == dialog) ok->click();
    });
    EXPECT_EQ(RunModalDialog(desc, proc), 2);
    EXPECT_EQ(commands, std::vector<int32_t>{2});

    // The same description serves again for a dialog without its own loop. This procedure records
    // the command and leaves the rest to default handling.
    WindowHandle modeless = CreateModelessDialog(desc, [&commands](WindowHandle dialog, const Message& message) {
        if (message.type == MessageType::Command) commands.push_back(message.param);
        return DefaultWindowProc(dialog, message);
    });
    created.push_back(modeless);
    Drain();
    // Emptied after the drain, so the number from the modal run and anything from the creation are
    // gone before the key is pressed.
    commands.clear();
    auto* ok = qt_test::TopWidget(modeless)->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    QTest::keyClick(ok, Qt::Key_Escape);
    // For a modeless dialog the command waits in the shared queue, so it is recorded only when the
    // queue is emptied.
    Drain();
    EXPECT_EQ(commands, std::vector<int32_t>{2});
}

TEST_F(QtBackendTest, ModelessDialogDrawsTextOnItsFace) {
    WindowHandle main = Make(nullptr);
    Drain();
    DialogDesc desc;
    desc.caption = "Map Information";
    desc.width = 187;
    desc.height = 96;
    desc.owner = main;
    desc.controls = {{ControlKind::DefaultButton, "OK", 1, {67, 74, 117, 88}}};
    auto proc = [](WindowHandle dialog, const Message& message) -> int32_t {
        if (message.type == MessageType::Paint) {
            DrawTextAt(dialog, 16, 12, "NumObjects : 0");
            // Paint is answered here and not passed on to default handling, so the procedure has
            // to mark the window as painted itself.
            ValidateWindow(dialog);
            return 0;
        }
        return DefaultWindowProc(dialog, message);
    };
    WindowHandle dialog = CreateModelessDialog(desc, proc);
    created.push_back(dialog);
    // A dialog is described in dialog units and not in pixels. Here a unit is 1.5 pixels wide and
    // 1.625 high: 187 gives 280.5, cut to 280, and 96 gives 156.
    EXPECT_EQ(GetClientRect(dialog).width(), 280);
    EXPECT_EQ(GetClientRect(dialog).height(), 156);
    Drain();
    // The face is the window colour, not black, where nothing was drawn.
    EXPECT_EQ(qt_test::ClientPixel(dialog, 0, 0),
              qt_test::TopWidget(dialog)->palette().color(QPalette::Window).rgb() & 0xFFFFFFu);
    // Looks for dark pixels in the box from (16, 12) to (119, 25), where the text starts. The
    // shapes depend on the font, so a single dark pixel is enough to show that something was
    // drawn.
    int dark = 0;
    for (int y = 12; y < 26; ++y)
        for (int x = 16; x < 120; ++x) dark += qt_test::ClientPixel(dialog, x, y) < 0x404040u;
    EXPECT_GT(dark, 0);
    // OK, through the queue, ends it by default handling.
    auto* ok = qt_test::TopWidget(dialog)->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    // The click only puts a command in the queue; the dialog goes away when Drain hands that
    // command to default handling.
    ok->click();
    Drain();
    EXPECT_FALSE(IsWindowAlive(dialog));
}

}  // namespace

namespace {

// Covers both directions of a change of state. A change made on the widget, as by the user, must
// reach the procedure as one SysCommand and update the record; a change made through ShowAppWindow
// must reach the widget and send no command back.
TEST_F(QtBackendTest, UserStateChangesBecomeSystemCommandsAndTheRecordFollows) {
    WindowHandle window = Make(nullptr);
    Drain();
    // The client area is compared: the frame around it is the window
    // manager's and may only become known once the window is shown.
    Rect normal = GetClientRect(window);
    QWidget* top = qt_test::TopWidget(window);
    seen.clear();
    top->showMaximized();  // as the window manager's maximise button does
    Drain();
    std::vector<Message> commands = Taken(MessageType::SysCommand);
    // Exactly one command: default handling of SysMaximize sets the state once more, and that must
    // not be reported as another change by the user.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].param, SysMaximize);
    EXPECT_EQ(GetShowState(window), ShowState::Maximized);
    // The record is compared with the real widget and not with a fixed number, because the
    // maximized size depends on the screen the test runs on.
    EXPECT_EQ(GetClientRect(window).width(), qt_test::ClientWidget(window)->width());
    EXPECT_EQ(GetClientRect(window).height(), qt_test::ClientWidget(window)->height());
    if (GetClientRect(window).width() != normal.width()) {  // without a window manager nothing resizes
        ASSERT_FALSE(Taken(MessageType::Size).empty());
        EXPECT_EQ(Taken(MessageType::Size).back().x, GetClientRect(window).width());
    }

    seen.clear();
    top->showNormal();
    Drain();
    commands = Taken(MessageType::SysCommand);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].param, SysRestore);
    EXPECT_EQ(GetShowState(window), ShowState::Normal);
    // The size from before the maximize must have survived in the record, so restoring brings it
    // back.
    EXPECT_EQ(GetClientRect(window).width(), normal.width());
    EXPECT_EQ(GetClientRect(window).height(), normal.height());

    // The program's own maximise is not reported back as a command.
    seen.clear();
    ShowAppWindow(window, ShowState::Maximized);
    Drain();
    // Qt reports this change of state as it does one by the user, so the backend has to tell its
    // own changes apart.
    EXPECT_TRUE(Taken(MessageType::SysCommand).empty());
    EXPECT_TRUE(top->isMaximized());
    ShowAppWindow(window, ShowState::Normal);
    Drain();
    EXPECT_FALSE(top->isMaximized());
    EXPECT_EQ(GetClientRect(window).width(), normal.width());
    EXPECT_EQ(qt_test::ClientWidget(window)->width(), normal.width());
}

TEST_F(QtBackendTest, CursorHidingIsCountedAndConfinementClamps) {
    // The count starts at 0; hiding takes one off and showing adds one. The pointer is hidden
    // while the count is below 0, so after two hides the first show, from -2 to -1, changes
    // nothing to be seen, and the second, back to 0, brings the pointer back.
    EXPECT_EQ(ShowCursorCounted(false), -1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(ShowCursorCounted(false), -2);
    EXPECT_EQ(ShowCursorCounted(true), -1);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ShowCursorCounted(true), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    Rect area{10, 10, 50, 40};
    ConfineCursor(&area);
    SetCursorPosition({300, 5});
    // The right and bottom edges of the area are outside it, so x = 300 is held at 50 - 1 = 49,
    // while y = 5 is raised to the top edge, 10.
    EXPECT_EQ(GetCursorPosition().x, 49);
    EXPECT_EQ(GetCursorPosition().y, 10);
    // Null lifts the limit, so the next position is taken as it is.
    ConfineCursor(nullptr);
    SetCursorPosition({100, 100});
    EXPECT_EQ(GetCursorPosition().x, 100);
}

}  // namespace

#include <sys/stat.h>
#include <unistd.h>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A private folder for the chooser and editor tests, removed at the end.
std::string ScratchDirectory() {
    // Made at the first call and shared by the tests that call this, so they keep to different
    // names inside it.
    static testsupport::TemporaryFolder folder("qt");
    return folder.path();
}

// Runs `step` on the modal widget once the event loop shows it.
void WhenModal(std::function<void(QWidget*)> step) {
    // The step is copied into the timer's function, since this call has long returned when the
    // timer fires.
    QTimer::singleShot(0, [step]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            // Sets a new timer instead of waiting in a loop, so the event loop gets its turn to
            // bring the box up between two tries.
            WhenModal(step);  // not up yet
            return;
        }
        step(modal);
    });
}

TEST_F(QtBackendTest, ChooserAddsTheDefaultExtensionAndRefusesOverlongPaths) {
    FileChooserRequest request;
    request.style = ChooserStyle::Open;
    request.title = "Please name this new map";
    request.filterLabel = "VSP Files (*.VSP)";
    request.pattern = "*.vsp";
    request.defaultExtension = "vsp";
    std::string dir = ScratchDirectory();

    WhenModal([dir](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), QString("Please name this new map"));
        EXPECT_EQ(chooser->nameFilters().size(), 1);
        EXPECT_EQ(chooser->nameFilters().value(0), QString("VSP Files (*.VSP)"));
        chooser->setDirectory(QString::fromStdString(dir));
        chooser->selectFile("newmap");             // need not exist
        static_cast<QDialog*>(chooser)->accept();  // as the Open button does
    });
    EXPECT_EQ(ChooseFile(request), dir + "/newmap.vsp");

    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(ChooseFile(request), std::nullopt);

    std::string longName(130, 'n');
    WhenModal([dir, longName](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->setDirectory(QString::fromStdString(dir));
        chooser->selectFile(QString::fromStdString(longName));
        // The refusal comes as a message box, after the chooser closed.
        WhenModal([](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(message->text().contains("127"));
            message->accept();
        });
        static_cast<QDialog*>(chooser)->accept();  // as the Open button does
    });
    EXPECT_EQ(ChooseFile(request), std::nullopt);
}

// Further filters of the same pattern are offered after the first, and the
// one chosen is answered by its number.
TEST_F(QtBackendTest, ChooserOffersMoreFiltersAndSaysWhichWasChosen) {
    FileChooserRequest request;
    request.style = ChooserStyle::Save;
    request.title = "Export Quake Map";
    request.filterLabel = "Quake MAP Files (*.MAP)";
    request.pattern = "*.map";
    request.defaultExtension = "map";
    request.moreFilterLabels = {"Quake MAP Files, standard alignment (*.MAP)", "Texture axes"};
    const std::string dir = ScratchDirectory();
    for (int32_t chosen : {0, 2, 1}) {
        WhenModal([dir, chosen](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            const QStringList filters = chooser->nameFilters();
            ASSERT_EQ(filters.size(), 3);
            EXPECT_EQ(filters.value(0), QString("Quake MAP Files (*.MAP)"));
            EXPECT_EQ(filters.value(1), QString("Quake MAP Files, standard alignment (*.MAP)"));
            EXPECT_EQ(filters.value(2), QString("Texture axes (*.map)"));
            chooser->selectNameFilter(filters.value(chosen));
            chooser->setDirectory(QString::fromStdString(dir));
            chooser->selectFile("out");
            static_cast<QDialog*>(chooser)->accept();
        });
        int32_t filter = -1;
        EXPECT_EQ(ChooseFile(request, &filter), dir + "/out.map");
        EXPECT_EQ(filter, chosen);
    }
}

TEST_F(QtBackendTest, QuestionBoxAnswersYesNoOrCancel) {
    struct Case {
        QMessageBox::StandardButton button;  // NoButton: the Escape key
        BoxAnswer answer;
    };
    const Case cases[] = {
        {QMessageBox::Yes, BoxAnswer::Yes},
        {QMessageBox::No, BoxAnswer::No},
        {QMessageBox::Cancel, BoxAnswer::Cancel},
        {QMessageBox::NoButton, BoxAnswer::Cancel},
    };
    for (const Case& c : cases) {
        // The case is copied, because the step runs later, from inside the box's event loop.
        WhenModal([c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QString("VASP"));
            EXPECT_EQ(box->text(), QString("Save changes to /maps/a.vsp?"));
            // Yes is the default button, so Return answers Yes while Escape answers Cancel.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
            if (c.button == QMessageBox::NoButton) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(c.button)->click();
            }
        });
        EXPECT_EQ(AskYesNoCancel(0, "Save changes to /maps/a.vsp?", "VASP"), c.answer);
    }
}

// A failure's caption names the operation; over a short text it must still
// fit beside a title bar's icon and buttons.
TEST_F(QtBackendTest, MessageBoxIsWideEnoughToShowItsCaption) {
    const char* captions[] = {"SaveMap", "ExportMap", "EditProperties()"};
    for (const char* caption : captions) {
        WhenModal([caption](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QString(caption));
            QFont titleFont = box->font();
            // Measured in bold, the wider form a title bar may use; the extra 120 pixels leave
            // room for the icon and the buttons.
            titleFont.setBold(true);
            EXPECT_GE(box->width(), QFontMetrics(titleFont).horizontalAdvance(caption) + 120) << caption;
            box->accept();
        });
        // The text is short, so it does not make the box wide by itself; the width has to come
        // from the caption.
        ShowMessageBox(0, "Couldn't save map", caption);
    }
}

TEST_F(QtBackendTest, BuiltInEditorSavesAndCloses) {
    const char* saved[2] = {std::getenv("VISUAL"), std::getenv("EDITOR")};
    // Copied at once, because changing the environment may invalidate the pointers from getenv.
    // Afterwards the pointers serve only to tell whether a variable was set.
    std::string keep[2] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : ""};
    // VISUAL is taken out of the way, so that the EDITOR value set below is the one that counts.
    unsetenv("VISUAL");
    // An editor that cannot be started falls back to the built-in one.
    setenv("EDITOR", "vasp-no-such-editor", 1);
    std::string path = ScratchDirectory() + "/vasp.cfg";
    {
        // The stream lives in a block of its own, so the file is written and closed before the
        // editor opens it.
        std::ofstream out(path);
        out << "Gamma 32\n";
    }
    WhenModal([](QWidget* modal) {
        auto* text = modal->findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->toPlainText(), QString("Gamma 32\n"));
        text->setPlainText("Gamma 40\nBMoveStep 8\n");
        // Saves before closing. The buttons are found by their labels, in which the ampersand
        // marks the shortcut letter.
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == "&Save") button->click();
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == "&Close") button->click();
    });
    EXPECT_TRUE(EditTextFile(path));
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "Gamma 40\nBMoveStep 8\n");
    if (saved[0]) setenv("VISUAL", keep[0].c_str(), 1);
    // EDITOR was overwritten above, so if it did not exist before it must be removed again; VISUAL
    // was only removed and needs nothing in that case.
    if (saved[1]) setenv("EDITOR", keep[1].c_str(), 1);
    else unsetenv("EDITOR");
}

}  // namespace

#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QListView>

namespace {

TEST_F(QtBackendTest, ChooserShowsItsTitleAndFilterLabelAsGiven) {
    const struct {
        const char* title;
        const char* label;
        const char* pattern;
        const char* shown;
    } cases[] = {
        {"Load Map", "VSP Files (*.VSP)", "*.vsp", "VSP Files (*.VSP)"},
        {"Export Quake Map", "Quake MAP Files (*.MAP)", "*.map", "Quake MAP Files (*.MAP)"},
        // A label naming some other pattern is shown with the one that filters.
        {"Other", "Text (*.txt)", "*.vsp", "Text (*.vsp)"},
        {"Bare", "Maps", "*.map", "Maps (*.map)"},
    };
    for (const auto& c : cases) {
        FileChooserRequest request;
        request.title = c.title;
        request.filterLabel = c.label;
        request.pattern = c.pattern;
        QString title;
        QStringList filters;
        // The references stay good because ChooseFile returns only after this step has closed the
        // chooser. The values are compared outside, once it has.
        WhenModal([&title, &filters](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            title = chooser->windowTitle();
            filters = chooser->nameFilters();
            static_cast<QDialog*>(chooser)->reject();
        });
        EXPECT_EQ(ChooseFile(request), std::nullopt);
        EXPECT_EQ(title.toStdString(), c.title);
        // Joined with a bar, so a second filter would show up in the comparison as well. "Maps"
        // names no pattern and gets the real one added: "Maps (*.map)".
        EXPECT_EQ(filters.join("|").toStdString(), c.shown) << c.title;
    }
}

TEST_F(QtBackendTest, ChooserStartsInAFolderAskedForAndTheNextOneWhereItWouldHave) {
    // A folder the chooser would not list by itself (hidden, as the
    // compile's cache folder is); a chooser asked for no folder opens where
    // it opened before, not in the one another chooser was sent to.
    const std::string dir = ScratchDirectory() + "/.hidden-work";
    mkdir(dir.c_str(), 0700);
    auto openedIn = [this](const std::string& asked) {
        FileChooserRequest request;
        request.title = "Load Pointfile";
        request.pattern = "*.pts";
        request.startFolder = asked;
        QString opened;
        WhenModal([&opened](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            if (!chooser) return;
            opened = chooser->directory().absolutePath();
            static_cast<QDialog*>(chooser)->reject();
        });
        EXPECT_EQ(ChooseFile(request), std::nullopt);
        return opened.toStdString();
    };
    const std::string usual = openedIn("");
    ASSERT_FALSE(usual.empty());
    EXPECT_EQ(openedIn(dir), dir);
    EXPECT_EQ(openedIn(""), usual);
}

TEST_F(QtBackendTest, ChooserStartsInTheFolderGivenWithTheNameGiven) {
    const std::string dir = ScratchDirectory() + "/maps";
    mkdir(dir.c_str(), 0700);
    FileChooserRequest request;
    request.style = ChooserStyle::Save;
    request.title = "Save Map";
    request.filterLabel = "VSP Files (*.VSP)";
    request.pattern = "*.vsp";
    request.defaultExtension = "vsp";
    request.startFolder = dir;
    request.fileName = "e1m1.vsp";
    QString folder;
    WhenModal([&folder](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        folder = chooser->directory().absolutePath();
        static_cast<QDialog*>(chooser)->accept();  // as the Save button does, with the name offered
    });
    EXPECT_EQ(ChooseFile(request), dir + "/e1m1.vsp");
    EXPECT_EQ(folder.toStdString(), dir);
}

TEST_F(QtBackendTest, ChooserPatternIgnoresCase) {
    std::string dir = ScratchDirectory() + "/filter";
    mkdir(dir.c_str(), 0700);
    // The two map files differ in the case of the extension and the third does not match at all.
    // Each stream is a temporary, so its file is closed before the next one is made.
    for (const char* name : {"E1M1.VSP", "start.vsp", "notes.txt"}) std::ofstream(dir + "/" + name) << "x";
    FileChooserRequest request;
    request.title = "Load Map";
    request.filterLabel = "VSP Files (*.VSP)";
    request.pattern = "*.vsp";
    request.defaultExtension = "vsp";
    QStringList shown;
    WhenModal([dir, &shown](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->setDirectory(QString::fromStdString(dir));
        // Qt's own chooser holds these parts as child widgets; reading the view shows what a user
        // would see after filtering, not what lies in the folder.
        auto* model = chooser->findChild<QFileSystemModel*>();
        auto* view = chooser->findChild<QListView*>("listView");
        ASSERT_NE(model, nullptr);
        ASSERT_NE(view, nullptr);
        // The directory is read in the background; give it a moment.
        QElapsedTimer clock;
        clock.start();
        // Gives up after three seconds, so a filter that hides too much ends in a failed
        // comparison and not in a hang. Events are handled meanwhile, because the listing arrives
        // through them.
        while (clock.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QModelIndex root = view->rootIndex();
            if (view->model()->rowCount(root) >= 2) break;
        }
        // Asked for again after the wait, since the index from inside the loop is out of scope and
        // the model has changed in the meantime.
        QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            shown << view->model()->index(row, 0, root).data().toString();
        static_cast<QDialog*>(chooser)->reject();
    });
    EXPECT_EQ(ChooseFile(request), std::nullopt);
    // Sorted, so the order in which the chooser lists the files does not matter. Upper-case
    // letters sort first, which puts "E1M1.VSP" before "start.vsp".
    shown.sort();
    EXPECT_EQ(shown, QStringList({"E1M1.VSP", "start.vsp"}));
}

}  // namespace

TEST_F(QtBackendTest, ATimedWaitEndsWhenItsTimeIsUpOrWhenInputComes) {
    const WindowHandle window = Make(nullptr);
    Drain();
    // Nothing comes: the wait ends by itself (a wait without end would
    // never return here).
    WaitAppMessageFor(20);
    Message message;
    EXPECT_FALSE(PeekAppMessage(message));
    // Something comes well before the time is up.
    QTimer::singleShot(5, [window] {
        Message posted;
        posted.window = window;
        posted.type = MessageType::Command;
        posted.param = 7;
        PostAppMessage(posted);
    });
    WaitAppMessageFor(600000);
    ASSERT_TRUE(PeekAppMessage(message));
    EXPECT_EQ(message.param, 7);
    // A message already waiting ends it at once.
    PostAppMessage(message);
    WaitAppMessageFor(600000);
    EXPECT_TRUE(PeekAppMessage(message));
}
