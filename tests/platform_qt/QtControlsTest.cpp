// The Qt backend's dialog controls, status bar, menu key texts, wheel,
// middle button, clipboard and focus on the offscreen platform: each piece
// really built from Qt widgets and wired to the shared messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtTestAccess.h"

namespace {

using namespace platform;

constexpr int32_t kTable = 100, kEdit = 101, kLog = 102, kChoices = 103, kCombo = 104, kFlag = 105;
constexpr int32_t kChooser = 106, kProgress = 107, kOk = 1;

bool StartQt() {
    static bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "vasp_qt_tests";
        static char* argv[] = {name, nullptr};
        return UseQtBackend(argc, argv);
    }();
    return started;
}

DialogControl Make(ControlKind kind, int32_t id, Rect bounds, std::vector<std::string> items = {},
                   uint32_t anchors = AnchorLeft | AnchorTop) {
    DialogControl control(kind, "", id, bounds, anchors);
    control.items = std::move(items);
    return control;
}

DialogDesc EveryControl() {
    DialogDesc desc;
    desc.caption = "Every Control";
    desc.width = 240;
    desc.height = 230;
    desc.centred = true;
    desc.sizingBorder = true;
    DialogControl table = Make(ControlKind::Table, kTable, {5, 5, 235, 80}, {"Key", "Value"}, AnchorAll);
    table.editableColumns = 1u << 1;
    table.widths = {60};
    DialogControl combo = Make(ControlKind::DropDown, kCombo, {120, 100, 235, 112}, {"base", "metal"},
                               AnchorLeft | AnchorRight | AnchorBottom);
    combo.editable = true;
    DialogControl flag = Make(ControlKind::CheckBox, kFlag, {5, 115, 120, 125}, {}, AnchorLeft | AnchorBottom);
    flag.text = "Start Open";
    desc.controls = {
        table,
        Make(ControlKind::Edit, kEdit, {5, 85, 235, 97}, {}, AnchorLeft | AnchorRight | AnchorBottom),
        Make(ControlKind::DropDown, kChoices, {5, 100, 115, 112}, {"Low", "Medium", "High"}, AnchorLeft | AnchorBottom),
        combo,
        flag,
        Make(ControlKind::TextArea, kLog, {5, 128, 235, 160}, {}, AnchorLeft | AnchorRight | AnchorBottom),
        Make(ControlKind::ListChooser, kChooser, {5, 163, 170, 225}, {}, AnchorLeft | AnchorRight | AnchorBottom),
        Make(ControlKind::Progress, kProgress, {175, 163, 235, 172}, {}, AnchorRight | AnchorBottom),
        DialogControl(ControlKind::DefaultButton, "OK", kOk, {185, 210, 235, 225}, AnchorRight | AnchorBottom),
    };
    return desc;
}

class QtControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartQt());
        int argc = 0;
        ASSERT_TRUE(UseQtBackend(argc, nullptr));
    }
    void TearDown() override {
        for (WindowHandle window : created) DestroyAppWindow(window);
        Drain();
    }

    void Drain() {
        QCoreApplication::processEvents();
        Message message;
        for (int guard = 0; guard < 10000 && PeekAppMessage(message); ++guard) {
            TranslateKeyMessage(message);
            DispatchAppMessage(message);
        }
    }

    WindowHandle OpenDialog(const DialogDesc& desc) {
        WindowHandle dialog = CreateModelessDialog(desc, [this](WindowHandle window, const Message& message) {
            seen.push_back(message);
            return DefaultWindowProc(window, message);
        });
        created.push_back(dialog);
        Drain();
        seen.clear();
        return dialog;
    }

    WindowHandle OpenWindow(const char* title, Rect outer, uint32_t style = StyleOverlapped | StyleVisible,
                            const MenuBar* menu = nullptr) {
        WindowDesc desc;
        desc.className = "Qt Test";
        desc.title = title;
        desc.style = style;
        desc.outer = outer;
        desc.menu = menu;
        desc.proc = [this](WindowHandle window, const Message& message) {
            seen.push_back(message);
            return DefaultWindowProc(window, message);
        };
        WindowHandle window = CreateAppWindow(desc);
        created.insert(created.begin(), window);
        return window;
    }

    // The notifications the procedures heard since the last call.
    std::vector<Message> Heard() {
        Drain();
        std::vector<Message> heard;
        for (const Message& message : seen)
            if (message.type == MessageType::ControlChanged || message.type == MessageType::CellEdited ||
                message.type == MessageType::Command)
                heard.push_back(message);
        seen.clear();
        return heard;
    }

    template <typename T>
    T* Widget(WindowHandle dialog, int32_t id) {
        return qobject_cast<T*>(qt_test::ControlWidget(dialog, id));
    }

    std::vector<Message> seen;
    std::vector<WindowHandle> created;
};

// Press, release, double-click and release, as a window system delivers a
// double-click.
void DoubleClick(QWidget* widget, QPoint at) {
    const QPointF local(at), global(widget->mapToGlobal(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

std::string Describe(const std::vector<Message>& heard) {
    std::string text;
    for (const Message& message : heard)
        text += std::to_string(int(message.type)) + ":" + std::to_string(message.param) + ":" +
                std::to_string(message.x) + ":" + std::to_string(message.y) + " ";
    return text;
}

TEST_F(QtControlsTest, EveryControlIsARealWidgetShowingWhatTheProgramSet) {
    WindowHandle dialog = OpenDialog(EveryControl());
    auto* table = Widget<QTableWidget>(dialog, kTable);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QString("Key"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QString("Value"));
    EXPECT_EQ(table->columnWidth(0), 90) << "60 dialog units";
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
    SetTableRows(dialog, kTable, {{"classname", "light"}, {"light", "300"}});
    SetControlSelection(dialog, kTable, 1);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 1)->text(), QString("300"));
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_FALSE(table->item(1, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(table->item(1, 1)->flags() & Qt::ItemIsEditable);
    SetTableCell(dialog, kTable, 0, 1, "light_flame_large_yellow");
    EXPECT_EQ(table->item(0, 1)->text(), QString("light_flame_large_yellow"));

    auto* edit = Widget<QLineEdit>(dialog, kEdit);
    ASSERT_NE(edit, nullptr);
    SetControlText(dialog, kEdit, "300");
    EXPECT_EQ(edit->text(), QString("300"));

    auto* log = Widget<QPlainTextEdit>(dialog, kLog);
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isReadOnly());
    AppendControlText(dialog, kLog, "qbsp\n");
    AppendControlText(dialog, kLog, "done");
    EXPECT_EQ(log->toPlainText(), QString("qbsp\ndone"));

    auto* choices = Widget<QComboBox>(dialog, kChoices);
    auto* combo = Widget<QComboBox>(dialog, kCombo);
    ASSERT_NE(choices, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(choices->isEditable());
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(choices->count(), 3);
    EXPECT_EQ(choices->currentIndex(), 0);
    SetControlSelection(dialog, kChoices, 2);
    EXPECT_EQ(choices->currentText(), QString("High"));
    SetControlText(dialog, kCombo, "metal5_2");
    EXPECT_EQ(combo->currentText(), QString("metal5_2"));

    auto* flag = Widget<QCheckBox>(dialog, kFlag);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->text(), QString("Start Open"));
    SetControlChecked(dialog, kFlag, true);
    EXPECT_TRUE(flag->isChecked());

    QWidget* chooser = qt_test::ControlWidget(dialog, kChooser);
    ASSERT_NE(chooser, nullptr);
    auto* list = chooser->findChild<QListWidget*>();
    auto* filter = chooser->findChild<QLineEdit*>();
    auto* description = chooser->findChild<QLabel*>();
    ASSERT_TRUE(list && filter && description);
    SetChooserItems(dialog, kChooser, {{"light", "Non-displayed light"}, {"monster_army", "Grunt"}});
    SetControlSelection(dialog, kChooser, 1);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(description->text(), QString("Grunt"));

    auto* bar = Widget<QProgressBar>(dialog, kProgress);
    ASSERT_NE(bar, nullptr);
    SetProgressRange(dialog, kProgress, 0, 3);
    SetProgressValue(dialog, kProgress, 2);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 2);

    ShowControl(dialog, kEdit, false);
    EXPECT_FALSE(edit->isVisible());
    ShowControl(dialog, kEdit, true);
    EnableControl(dialog, kFlag, false);
    EXPECT_FALSE(flag->isEnabled());
    EXPECT_TRUE(Heard().empty()) << "the program's changes tell the procedure nothing: " << Describe(Heard());
}

TEST_F(QtControlsTest, TypingClickingAndEnterReachTheProcedure) {
    WindowHandle dialog = OpenDialog(EveryControl());
    auto* edit = Widget<QLineEdit>(dialog, kEdit);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "30");
    QTest::keyClick(edit, Qt::Key_Return);
    std::vector<Message> heard = Heard();
    ASSERT_EQ(heard.size(), 3u) << Describe(heard);
    EXPECT_EQ(heard[0].type, MessageType::ControlChanged);
    EXPECT_EQ(heard[1].type, MessageType::ControlChanged);
    EXPECT_EQ(heard[2].type, MessageType::Command);
    EXPECT_EQ(heard[2].param, kEdit) << "the edit box's command, not the default button's";
    EXPECT_EQ(GetControlText(dialog, kEdit), "30");
    EXPECT_TRUE(IsWindowAlive(dialog));

    auto* flag = Widget<QCheckBox>(dialog, kFlag);
    QTest::mouseClick(flag, Qt::LeftButton);
    heard = Heard();
    ASSERT_EQ(heard.size(), 1u) << Describe(heard);
    EXPECT_EQ(heard[0].param, kFlag);
    EXPECT_EQ(heard[0].x, 1);
    EXPECT_TRUE(IsControlChecked(dialog, kFlag));

    auto* choices = Widget<QComboBox>(dialog, kChoices);
    choices->setFocus();
    QTest::keyClick(choices, Qt::Key_Down);
    heard = Heard();
    ASSERT_EQ(heard.size(), 1u) << Describe(heard);
    EXPECT_EQ(heard[0].param, kChoices);
    EXPECT_EQ(heard[0].x, 1);
    EXPECT_EQ(GetControlText(dialog, kChoices), "Medium");

    auto* combo = Widget<QComboBox>(dialog, kCombo);
    ASSERT_NE(combo->lineEdit(), nullptr);
    QTest::keyClicks(combo->lineEdit(), "metal");
    Heard();
    EXPECT_EQ(GetControlText(dialog, kCombo), "metal");
    EXPECT_EQ(GetControlSelection(dialog, kCombo), 1) << "an item's exact text chooses it";
}

TEST_F(QtControlsTest, TableRowsActivateAndCellsAreEditedInPlace) {
    WindowHandle dialog = OpenDialog(EveryControl());
    auto* table = Widget<QTableWidget>(dialog, kTable);
    ASSERT_NE(table, nullptr);
    SetTableRows(dialog, kTable, {{"classname", "func_door"}, {"speed", "100"}, {"wait", "3"}});
    Drain();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualItemRect(table->item(1, 0)).center());
    std::vector<Message> heard = Heard();
    ASSERT_EQ(heard.size(), 1u) << Describe(heard);
    EXPECT_EQ(heard[0].type, MessageType::ControlChanged);
    EXPECT_EQ(heard[0].x, 1);
    EXPECT_EQ(GetControlSelection(dialog, kTable), 1);
    QTest::keyClick(table, Qt::Key_Return);
    heard = Heard();
    ASSERT_EQ(heard.size(), 1u) << Describe(heard);
    EXPECT_EQ(heard[0].type, MessageType::Command);
    EXPECT_EQ(heard[0].param, kTable);
    EXPECT_EQ(heard[0].x, 1);

    // A double-click on the key activates the row; on the value it edits.
    const QPoint key = table->visualItemRect(table->item(2, 0)).center();
    DoubleClick(table->viewport(), key);
    heard = Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().type, MessageType::Command) << Describe(heard);
    EXPECT_EQ(heard.back().x, 2);

    table->setFocus();
    DoubleClick(table->viewport(), table->visualItemRect(table->item(1, 1)).center());
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "an editor in the cell";
    editor->selectAll();
    QTest::keyClicks(editor, "250");
    QTest::keyClick(editor, Qt::Key_Return);
    heard = Heard();
    std::vector<Message> edits, commands;
    for (const Message& message : heard)
        (message.type == MessageType::CellEdited ? edits : commands).push_back(message);
    ASSERT_EQ(edits.size(), 1u) << Describe(heard);
    EXPECT_EQ(edits[0].param, kTable);
    EXPECT_EQ(edits[0].x, 1);
    EXPECT_EQ(edits[0].y, 1);
    EXPECT_EQ(GetTableCell(dialog, kTable, 1, 1), "250");
    for (const Message& message : commands)
        EXPECT_NE(message.type, MessageType::Command) << "Enter ended the edit; it activates nothing";
    EXPECT_TRUE(IsWindowAlive(dialog));

    // Updating the rows keeps the scroll position and the selection.
    std::vector<std::vector<std::string>> many;
    for (int i = 0; i < 200; ++i) many.push_back({"key" + std::to_string(i), std::to_string(i)});
    SetTableRows(dialog, kTable, many);
    SetControlSelection(dialog, kTable, 150);
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
    const int scrolled = table->verticalScrollBar()->value();
    many[150][1] = "changed";
    SetTableRows(dialog, kTable, many);
    EXPECT_EQ(table->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(table->currentRow(), 150);
    EXPECT_EQ(table->item(150, 1)->text(), QString("changed"));
    EXPECT_TRUE(Heard().empty());
}

TEST_F(QtControlsTest, ListChooserFiltersAsYouTypeAndEnterIsOk) {
    WindowHandle dialog = OpenDialog(EveryControl());
    SetChooserItems(
        dialog, kChooser,
        {{"light", "Non-displayed light"}, {"light_torch_small_walltorch", "Wall torch"}, {"monster_army", "Grunt"}});
    QWidget* chooser = qt_test::ControlWidget(dialog, kChooser);
    auto* list = chooser->findChild<QListWidget*>();
    auto* filter = chooser->findChild<QLineEdit*>();
    auto* description = chooser->findChild<QLabel*>();
    filter->setFocus();
    QTest::keyClicks(filter, "LIG");
    Drain();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QString("light_torch_small_walltorch"));
    EXPECT_EQ(GetControlSelection(dialog, kChooser), 0);
    QTest::keyClick(filter, Qt::Key_Down);  // the filter line steers the list
    Drain();
    EXPECT_EQ(GetControlSelection(dialog, kChooser), 1);
    EXPECT_EQ(description->text(), QString("Wall torch"));
    seen.clear();
    QTest::keyClick(filter, Qt::Key_Return);
    std::vector<Message> heard = Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].type, MessageType::Command);
    EXPECT_EQ(heard[0].param, 1);
    EXPECT_EQ(heard[0].x, 1);
    EXPECT_FALSE(IsWindowAlive(dialog)) << "OK by default handling";
}

TEST_F(QtControlsTest, AChooserDescriptionWrapsAtTheChoosersWidth) {
    WindowHandle dialog = OpenDialog(EveryControl());
    const std::string longer = "A door that slides in the direction of its angle; touching doors open as one.";
    SetChooserItems(dialog, kChooser, {{"func_door", longer}, {"light", "Short"}});
    SetControlSelection(dialog, kChooser, 0);
    Drain();
    auto* description = qt_test::ControlWidget(dialog, kChooser)->findChild<QLabel*>();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text(), QString::fromStdString(longer));
    EXPECT_TRUE(description->wordWrap());
    // Wrapped, the whole text fits the label's height; the label keeps its
    // height for a short description, so the list does not jump.
    const int height = description->height();
    const int wrapped = description->heightForWidth(description->width());
    EXPECT_GT(wrapped, description->fontMetrics().lineSpacing()) << "longer than one line at this width";
    EXPECT_LE(wrapped, height);
    SetControlSelection(dialog, kChooser, 1);
    Drain();
    EXPECT_EQ(description->height(), height);
}

TEST_F(QtControlsTest, TextAreaFollowsTheEndOnlyWhileAtIt) {
    WindowHandle dialog = OpenDialog(EveryControl());
    auto* log = Widget<QPlainTextEdit>(dialog, kLog);
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += "line " + std::to_string(i) + "\n";
    AppendControlText(dialog, kLog, lines);
    QScrollBar* bar = log->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    AppendControlText(dialog, kLog, "more\n");
    EXPECT_EQ(bar->value(), bar->maximum()) << "still following";
    bar->setValue(10);
    AppendControlText(dialog, kLog, "and more\n");
    EXPECT_EQ(bar->value(), 10) << "the user scrolled away: left there";
    EXPECT_EQ(GetControlText(dialog, kLog).size(), lines.size() + 14);
}

TEST_F(QtControlsTest, TextAreaGivenItsWholeTextShowsItsEndAndFollowsWhatComesAfter) {
    // A log window opened again on a running compile gets the log so far
    // in one piece, straight after it is made: it must show the latest
    // lines and keep following, in a dialog just made and in one shown.
    // Lines wider than the area, as a compiler's command lines are: the
    // horizontal scroll bar that comes with them takes height from the view
    // once it is laid out.
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += "line " + std::to_string(i) + " " + std::string(300, 'x') + "\n";
    WindowHandle fresh = CreateModelessDialog(EveryControl(), DefaultWindowProc);
    created.push_back(fresh);
    SetControlText(fresh, kLog, lines);
    Drain();
    WindowHandle shown = OpenDialog(EveryControl());
    SetControlText(shown, kLog, lines);
    Drain();
    for (WindowHandle dialog : {fresh, shown}) {
        QScrollBar* bar = Widget<QPlainTextEdit>(dialog, kLog)->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum()) << (dialog == fresh ? "just made" : "shown");
        AppendControlText(dialog, kLog, "more\n");
        Drain();
        EXPECT_EQ(bar->value(), bar->maximum()) << "following";
    }
}

TEST_F(QtControlsTest, TheEditorsKeysReachTheDialogFromADropDown) {
    // The editor's table has Ctrl+Z and Alt+Backspace (undo); a drop-down
    // with the focus would take them for a search of its items.
    const AcceleratorTable table = {{ModControl, 'Z', 40001}, {ModAlt, vk::Back, 40001}};
    TranslateAcceleratorKey(table, Message{});
    WindowHandle dialog = OpenDialog(EveryControl());
    auto* combo = Widget<QComboBox>(dialog, kChoices);
    combo->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t expected;  // the virtual key that reaches the dialog, 0 for none
    };
    const Case cases[] = {
        {Qt::Key_Z, Qt::ControlModifier, 'Z'},
        {Qt::Key_Backspace, Qt::AltModifier, vk::Back},
        {Qt::Key_M, Qt::NoModifier, 0},       // a letter is the drop-down's own
        {Qt::Key_Q, Qt::ControlModifier, 0},  // so is a key the editor does not use
    };
    for (const Case& c : cases) {
        seen.clear();
        QTest::keyClick(combo, c.key, c.modifiers);
        Drain();
        std::vector<int32_t> reached;
        for (const Message& message : seen)
            if ((message.type == MessageType::KeyDown || message.type == MessageType::SysKeyDown) &&
                message.window == dialog && message.param != vk::Control && message.param != vk::Menu)
                reached.push_back(message.param);
        EXPECT_EQ(reached, c.expected ? std::vector<int32_t>{c.expected} : std::vector<int32_t>{}) << c.key;
    }
}

TEST_F(QtControlsTest, ADescriptionAreaShowsItsFirstLines) {
    DialogDesc desc = EveryControl();
    for (DialogControl& control : desc.controls)
        if (control.id == kLog) control.showsStart = true;
    std::string lines;
    for (int i = 0; i < 300; ++i) lines += "line " + std::to_string(i) + "\n";
    WindowHandle fresh = CreateModelessDialog(desc, DefaultWindowProc);
    created.push_back(fresh);
    SetControlText(fresh, kLog, lines);
    Drain();
    WindowHandle shown = OpenDialog(desc);
    SetControlText(shown, kLog, lines);
    Drain();
    for (WindowHandle dialog : {fresh, shown}) {
        QScrollBar* bar = Widget<QPlainTextEdit>(dialog, kLog)->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->minimum()) << (dialog == fresh ? "just made" : "shown");
        // Scrolled down by the user, a new text starts at its top again.
        bar->setValue(bar->maximum());
        SetControlText(dialog, kLog, "another\n" + lines);
        Drain();
        EXPECT_EQ(bar->value(), bar->minimum());
    }
}

TEST_F(QtControlsTest, SizingDialogsMoveTheirControlsByTheirAnchors) {
    WindowHandle dialog = OpenDialog(EveryControl());
    QWidget* top = qt_test::TopWidget(dialog);
    const QSize designed = top->size();
    EXPECT_EQ(top->minimumSize(), designed) << "no smaller than designed";
    auto* table = Widget<QTableWidget>(dialog, kTable);
    auto* ok = Widget<QPushButton>(dialog, kOk);
    const QRect tableBefore = table->geometry(), okBefore = ok->geometry();
    top->resize(designed.width() + 100, designed.height() + 60);
    Drain();
    EXPECT_EQ(table->geometry().width(), tableBefore.width() + 100);
    EXPECT_EQ(table->geometry().height(), tableBefore.height() + 60);
    EXPECT_EQ(ok->geometry().topLeft(), okBefore.topLeft() + QPoint(100, 60));
    EXPECT_EQ(ok->geometry().size(), okBefore.size());
    EXPECT_EQ(GetClientRect(dialog).width(), designed.width() + 100);
    bool sized = false;
    for (const Message& message : seen)
        if (message.type == MessageType::Size && message.x == designed.width() + 100) sized = true;
    EXPECT_TRUE(sized);
}

TEST_F(QtControlsTest, StatusBarSitsBelowTheClientAreaAndRepaintsAlone) {
    const MenuBar menu = {MenuItem("&File", 0, false, {MenuItem("&Save", 40001, false, {}, "Ctrl+S")})};
    WindowHandle window = OpenWindow("Top", {40, 40, 440, 340}, StyleOverlapped | StyleVisible | StyleStatusBar, &menu);
    Drain();
    QWidget* status = qt_test::StatusBarWidget(window);
    QWidget* client = qt_test::ClientWidget(window);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(client->height(), GetClientRect(window).height());
    EXPECT_EQ(status->geometry().top(), client->geometry().bottom() + 1);
    EXPECT_EQ(status->geometry().bottom(), qt_test::TopWidget(window)->height() - 1);
    SetStatusParts(window, {120, -1});

    // Count the paints each widget gets from here on.
    struct Counter : QObject {
        int client = 0, status = 0;
        QWidget* clientWidget = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++(watched == clientWidget ? client : status);
            return false;
        }
    } counter;
    counter.clientWidget = client;
    client->installEventFilter(&counter);
    status->installEventFilter(&counter);
    Drain();
    counter.client = counter.status = 0;
    const int clientHeight = client->height();
    SetStatusText(window, 0, "x 128  y -64");
    SetStatusText(window, 1, "Grid 16");
    client->repaint(QRect());  // nothing: flushes nothing of its own
    QApplication::processEvents();
    EXPECT_EQ(counter.client, 0) << "the client area is not repainted";
    EXPECT_GT(counter.status, 0);
    EXPECT_EQ(client->height(), clientHeight);
    client->removeEventFilter(&counter);
    status->removeEventFilter(&counter);
    EXPECT_EQ(GetStatusText(window, 0), "x 128  y -64");

    // The menu item shows its key and binds nothing.
    QMenu* file = qt_test::TopWidget(window)->findChild<QMenuBar*>()->findChild<QMenu*>();
    ASSERT_NE(file, nullptr);
    ASSERT_FALSE(file->actions().isEmpty());
    QAction* save = file->actions().first();
    EXPECT_EQ(save->text(), QString("&Save\tCtrl+S"));
    EXPECT_TRUE(save->shortcut().isEmpty());
}

TEST_F(QtControlsTest, WheelAndMiddleButtonBecomeMessages) {
    WindowHandle window = OpenWindow("Top", {40, 40, 440, 340});
    Drain();
    seen.clear();
    QWidget* client = qt_test::ClientWidget(window);
    QWheelEvent wheel(QPointF(30, 40), client->mapToGlobal(QPointF(30, 40)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(client, &wheel);
    QTest::mousePress(client, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 6));
    QTest::mouseRelease(client, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 6));
    Drain();
    std::vector<Message> got;
    for (const Message& message : seen)
        if (message.type == MessageType::MouseWheel || message.type == MessageType::MiddleButtonDown ||
            message.type == MessageType::MiddleButtonUp)
            got.push_back(message);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].param, -120);
    EXPECT_EQ(got[0].x, 30);
    EXPECT_EQ(got[0].y, 40);
    EXPECT_EQ(got[0].modifiers, uint32_t(ModControl));
    EXPECT_EQ(got[1].type, MessageType::MiddleButtonDown);
    EXPECT_EQ(got[1].param & ButtonMiddle, ButtonMiddle);
    EXPECT_EQ(got[2].type, MessageType::MiddleButtonUp);
}

TEST_F(QtControlsTest, TheCursorLeavingTheClientAreaIsAMessage) {
    WindowHandle window = OpenWindow("Top", {40, 40, 440, 340});
    Drain();
    seen.clear();
    QWidget* client = qt_test::ClientWidget(window);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(client, &leave);
    Drain();
    int32_t leaves = 0;
    for (const Message& message : seen)
        if (message.type == MessageType::MouseLeave && message.window == window) ++leaves;
    EXPECT_EQ(leaves, 1);
}

TEST_F(QtControlsTest, ClipboardTextAndAnotherProgramsCopy) {
    SetClipboardText("{ \"classname\" \"light\" }");
    const uint64_t ours = ClipboardSequence();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("{ \"classname\" \"light\" }"));
    EXPECT_EQ(GetClipboardText(), "{ \"classname\" \"light\" }");
    Drain();
    EXPECT_EQ(ClipboardSequence(), ours) << "the editor's own copy is counted once";
    QGuiApplication::clipboard()->setText("copied elsewhere");  // as another program would
    Drain();
    EXPECT_NE(ClipboardSequence(), ours);
    EXPECT_EQ(GetClipboardText(), "copied elsewhere");
}

TEST_F(QtControlsTest, FocusStaysWhereTheProgramPutItAndFollowsClicks) {
    // A group opened together: the last one has the keys, even when the
    // window system then activates the others in an order of its own.
    std::vector<WindowHandle> views;
    const char* names[] = {"Top", "Side", "Front", "3D"};
    for (int i = 0; i < 4; ++i)
        views.push_back(
            OpenWindow(names[i], {40 + 300 * (i % 2), 40 + 250 * (i / 2), 330 + 300 * (i % 2), 280 + 250 * (i / 2)}));
    Drain();
    EXPECT_EQ(GetFocusWindow(), views[3]);
    for (int i : {1, 0, 2}) qt_test::TopWidget(views[i])->activateWindow();
    Drain();
    EXPECT_EQ(GetFocusWindow(), views[3]);
    EXPECT_TRUE(qt_test::TopWidget(views[3])->isActiveWindow()) << "asked for again";

    // A click in a client area gives its window the focus at once.
    seen.clear();
    QTest::mouseClick(qt_test::ClientWidget(views[1]), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    Drain();
    EXPECT_EQ(GetFocusWindow(), views[1]);
    EXPECT_TRUE(qt_test::TopWidget(views[1])->isActiveWindow());
    bool killed = false, set = false;
    for (const Message& message : seen) {
        killed = killed || message.type == MessageType::KillFocus;
        set = set || message.type == MessageType::SetFocus;
    }
    EXPECT_TRUE(killed && set);

    // Once the windows have settled, the window system's activation (a
    // click on a title bar) moves the focus, and once only.
    QTest::qWait(800);
    Drain();
    seen.clear();
    qt_test::TopWidget(views[2])->activateWindow();
    Drain();
    Drain();
    EXPECT_EQ(GetFocusWindow(), views[2]);
    int sets = 0;
    for (const Message& message : seen) sets += message.type == MessageType::SetFocus;
    EXPECT_EQ(sets, 1);
    EXPECT_TRUE(qt_test::TopWidget(views[2])->isActiveWindow());
}

}  // namespace
