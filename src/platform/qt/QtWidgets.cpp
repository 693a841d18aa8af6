// The widgets of one window: the client area that shows the backing image
// and posts input messages, the status bar, and the frame and dialog
// widgets around it that report closing, state changes, activation and the
// user's resizing.
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>

#include "platform/qt/QtInternal.h"

namespace platform::detail {

// Turns Qt events into the platform's messages and the backend's pending state. Key, mouse, close
// and state-change events are posted through PostInput, while focus, activation and geometry
// changes are noted in the active backend. Those notes are skipped while its applying flag is set,
// so changes made under that flag aren't taken for the user's. The widgets keep a window handle
// rather than a pointer to the record, because they can outlive it: the destructor here hides the
// top widget at once but leaves its deletion to the event loop.
QtWindow::~QtWindow() {
    if (top) {
        top->hide();
        top->deleteLater();
    }
}

QtWindow* NativeOf(WindowRecord& window) { return static_cast<QtWindow*>(window.native.get()); }

// The backend check has to come first: the cast in the other overload is unchecked and holds only
// for native parts that are QtWindow objects.
QtWindow* NativeOf(WindowHandle handle) {
    if (!ActiveQtBackend()) return nullptr;
    WindowRecord* window = FindWindow(handle);
    return window ? NativeOf(*window) : nullptr;
}

QWidget* TopWidgetOf(WindowHandle handle) {
    QtWindow* native = NativeOf(handle);
    return native ? native->top.data() : nullptr;
}

namespace {

void PostInput(WindowHandle handle, MessageType type, int32_t param, int32_t x, int32_t y, uint32_t modifiers) {
    // Qt can still deliver events to a widget that waits for its deletion, so input for a handle
    // without a window is dropped here.
    if (!FindWindow(handle)) return;
    Message message;
    message.window = handle;
    message.type = type;
    message.param = param;
    message.x = x;
    message.y = y;
    message.modifiers = modifiers;
    PostAppMessage(message);
}

int32_t ButtonFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    int32_t flags = 0;
    if (buttons & Qt::LeftButton) flags |= ButtonLeft;
    if (buttons & Qt::RightButton) flags |= ButtonRight;
    if (buttons & Qt::MiddleButton) flags |= ButtonMiddle;
    if (modifiers & Qt::ShiftModifier) flags |= ButtonShift;
    if (modifiers & Qt::ControlModifier) flags |= ButtonControl;
    return flags;
}

}  // namespace

ClientWidget::ClientWidget(WindowHandle window, QWidget* parent) : QWidget(parent), handle(window) {
    // Qt no longer erases the widget before a paint, so paintEvent has to cover the whole exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt would report moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool ClientWidget::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // A key stroke that the accelerator table turns into a command is
        // ours, not a menu mnemonic's.
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsKnownAccelerator(VirtualKeyOf(*key), ModifiersOf(key->modifiers()))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::Leave) PostInput(handle, MessageType::MouseLeave, 0, 0, 0, 0);
    if (event->type() == QEvent::KeyPress) {
        // Tab belongs to the window, not to focus navigation.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void ClientWidget::paintEvent(QPaintEvent* event) {
    if (showsPicture && !picture.empty()) {
        PaintPicture(event);
        ownUpdate = false;
        return;
    }
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), image, area);
    // Parts the image does not cover (a resize the program has not followed
    // yet) show the background.
    if (image.width() < width()) painter.fillRect(image.width(), 0, width() - image.width(), height(), background);
    if (image.height() < height())
        painter.fillRect(0, image.height(), image.width(), height() - image.height(), background);
    if (ownUpdate) {
        ownUpdate = false;
        return;
    }
    // Exposed by the window system: the procedure gets a Paint later.
    InvalidateWindow(handle);
}

void ClientWidget::keyPressEvent(QKeyEvent* event) {
    int32_t key = VirtualKeyOf(*event);
    // On a dialog's face Escape belongs to the dialog, which turns it into
    // Command 2 as the close box does.
    if (key == 0 || (key == vk::Escape && qobject_cast<QDialog*>(parentWidget()))) {
        // An ignored key event goes on to the parent widget, which is how Escape reaches the
        // dialog.
        event->ignore();
        return;
    }
    uint32_t modifiers = ModifiersOf(event->modifiers());
    // Alt with a letter goes out as SysKeyDown, and so do Menu and F10 on their own.
    bool system = (modifiers & ModAlt) || key == vk::Menu || key == vk::F1 + 9;  // F10 is a system key too
    PostInput(handle, system ? MessageType::SysKeyDown : MessageType::KeyDown, key, 0, 0, modifiers);
}

void ClientWidget::keyReleaseEvent(QKeyEvent* event) {
    // Qt reports a held key as pairs of release and press. Dropping the repeated releases gives
    // the receiver several downs and a single up.
    if (event->isAutoRepeat()) return;
    int32_t key = VirtualKeyOf(*event);
    if (key == 0) {
        event->ignore();
        return;
    }
    uint32_t modifiers = ModifiersOf(event->modifiers());
    // Judged from the modifiers at the release, not at the press: a letter pressed with Alt but
    // let go after it gives SysKeyDown, then KeyUp.
    bool system = (modifiers & ModAlt) || key == vk::Menu || key == vk::F1 + 9;
    PostInput(handle, system ? MessageType::SysKeyUp : MessageType::KeyUp, key, 0, 0, modifiers);
}

void ClientWidget::mouseMoveEvent(QMouseEvent* event) {
    QPoint global = event->globalPosition().toPoint();
    QPoint local = event->position().toPoint();
    if (QtBackend* backend = ActiveQtBackend()) {
        bool own = backend->ownCursorMove && *backend->ownCursorMove == global;
        backend->ownCursorMove.reset();
        if (own) return;
    }
    if (Core().confinement) {
        // Qt cannot fence the pointer in; it is put back instead.
        Point clamped = ClampToConfinement({global.x(), global.y()});
        if (clamped.x != global.x() || clamped.y != global.y()) {
            if (QtBackend* backend = ActiveQtBackend()) backend->ownCursorMove = QPoint(clamped.x, clamped.y);
            QCursor::setPos(clamped.x, clamped.y);
            local += QPoint(clamped.x - global.x(), clamped.y - global.y());
        }
    }
    PostInput(handle, MessageType::MouseMove, ButtonFlagsOf(event->buttons(), event->modifiers()), local.x(), local.y(),
              ModifiersOf(event->modifiers()));
}

void ClientWidget::mousePressEvent(QMouseEvent* event) {
    MessageType type;
    if (event->button() == Qt::LeftButton) type = MessageType::LeftButtonDown;
    else if (event->button() == Qt::RightButton) type = MessageType::RightButtonDown;
    else if (event->button() == Qt::MiddleButton) type = MessageType::MiddleButtonDown;
    else return;
    // A click gives the window the keys, whatever the window manager makes
    // of it (a manager may leave activation to the program, or none runs).
    if (QtBackend* backend = ActiveQtBackend()) {
        if (!window()->isActiveWindow() && !qobject_cast<QDialog*>(window())) window()->activateWindow();
        setFocus(Qt::MouseFocusReason);
        backend->pendingFocus = handle;
        backend->pendingFocusClicked = true;
    }
    QPoint local = event->position().toPoint();
    PostInput(handle, type, ButtonFlagsOf(event->buttons(), event->modifiers()), local.x(), local.y(),
              ModifiersOf(event->modifiers()));
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event) {
    MessageType type;
    if (event->button() == Qt::LeftButton) type = MessageType::LeftButtonUp;
    else if (event->button() == Qt::RightButton) type = MessageType::RightButtonUp;
    else if (event->button() == Qt::MiddleButton) type = MessageType::MiddleButtonUp;
    else return;
    QPoint local = event->position().toPoint();
    PostInput(handle, type, ButtonFlagsOf(event->buttons(), event->modifiers()), local.x(), local.y(),
              ModifiersOf(event->modifiers()));
}

// A second click is a second press, as the window classes here have no
// double-click style.
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ClientWidget::wheelEvent(QWheelEvent* event) {
    // Qt gives eighths of a degree, 120 to a notch: the units wanted.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    QPoint local = event->position().toPoint();
    PostInput(handle, MessageType::MouseWheel, delta, local.x(), local.y(), ModifiersOf(event->modifiers()));
    event->accept();
}

void ClientWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (QtBackend* backend = ActiveQtBackend()) {
        if (!backend->applying && !backend->pendingFocusClicked) backend->pendingFocus = handle;
    }
}

void TopLevelHooks::Resized(WindowHandle handle) {
    QtBackend* backend = ActiveQtBackend();
    if (backend && !backend->applying) backend->geometryDirty.insert(handle);
}

void TopLevelHooks::StateChanged(WindowHandle handle, Qt::WindowStates old, Qt::WindowStates now) {
    QtBackend* backend = ActiveQtBackend();
    WindowRecord* window = FindWindow(handle);
    if (!backend || backend->applying || !window) return;
    ShowState state = (now & Qt::WindowMinimized)   ? ShowState::Minimized
                      : (now & Qt::WindowMaximized) ? ShowState::Maximized
                                                    : ShowState::Normal;
    (void)old;
    if (state == window->show) return;
    // The window system already did it; the record follows at once and the
    // procedure hears of it as the system command it would have been.
    if (window->show == ShowState::Normal) window->normalOuter = window->outer;
    window->show = state;
    backend->geometryDirty.insert(handle);
    int32_t command = state == ShowState::Minimized   ? SysMinimize
                      : state == ShowState::Maximized ? SysMaximize
                                                      : SysRestore;
    PostInput(handle, MessageType::SysCommand, command, 0, 0, 0);
}

void TopLevelHooks::Activated(WindowHandle handle, bool active) {
    QtBackend* backend = ActiveQtBackend();
    if (!backend || backend->applying) return;
    if (active) {
        // A click already said where the focus goes.
        if (!backend->pendingFocusClicked) backend->pendingFocus = handle;
    } else if (Core().focus == handle && (!backend->pendingFocus || *backend->pendingFocus == handle)) {
        backend->pendingFocus = WindowHandle(0);
    }
}

FrameWidget::FrameWidget(WindowHandle window, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), handle(window) {
    client = new ClientWidget(window, this);
    // Focus given to the frame lands on the client area, where the key handlers are.
    setFocusProxy(client);
}

int32_t FrameWidget::MenuHeight(int32_t width) const {
    if (!menuBar) return 0;
    int32_t height = menuBar->heightForWidth(width);
    // A menu bar can wrap onto more lines in a narrow window, so the height depends on the width.
    // The size hint serves when Qt gives no such height.
    return height > 0 ? height : menuBar->sizeHint().height();
}

int32_t FrameWidget::ScrollHeight() const {
    return scrollBar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar) : 0;
}

int32_t FrameWidget::StatusHeight() const { return statusBar ? statusBar->BarHeight() : 0; }

void FrameWidget::LayoutChildren() {
    int32_t w = width(), h = height();
    int32_t menu = MenuHeight(w), scroll = ScrollHeight(), status = StatusHeight();
    if (menuBar) menuBar->setGeometry(0, 0, w, menu);
    int32_t clientHeight = h - menu - scroll - status;
    client->setGeometry(0, menu, w, clientHeight > 0 ? clientHeight : 0);
    if (scrollBar) scrollBar->setGeometry(0, h - scroll - status, w, scroll);
    if (statusBar) statusBar->setGeometry(0, h - status, w, status);
}

StatusBarWidget::StatusBarWidget(WindowHandle window, QWidget* parent) : QWidget(parent), handle(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

int32_t StatusBarWidget::BarHeight() const { return fontMetrics().height() + 8; }

QRect StatusBarWidget::PartRect(int32_t part) const {
    WindowRecord* window = FindWindow(handle);
    if (!window || part < 0 || static_cast<size_t>(part) >= window->statusWidths.size()) return QRect();
    int32_t left = 0;
    const int32_t parts = static_cast<int32_t>(window->statusWidths.size());
    for (int32_t i = 0; i < parts; ++i) {
        const int32_t given = window->statusWidths[static_cast<size_t>(i)];
        // -1, and the last part, take what is left.
        int32_t right = given < 0 || i == parts - 1 ? width() : std::min(width(), left + given);
        if (i == part) return QRect(left, 0, std::max(0, right - left), height());
        left = right;
    }
    return QRect();
}

void StatusBarWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    for (size_t part = 0; part < window->statusTexts.size(); ++part) {
        QRect area = PartRect(static_cast<int32_t>(part));
        if (!area.intersects(event->rect())) continue;
        if (part > 0) {
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(area.left(), 3, area.left(), height() - 3);
        }
        painter.setPen(palette().color(QPalette::WindowText));
        QRect text = area.adjusted(6, 1, -6, 0);
        QString line =
            fontMetrics().elidedText(QString::fromStdString(window->statusTexts[part]), Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    }
}

void FrameWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutChildren();
    TopLevelHooks::Resized(handle);
}

void FrameWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    TopLevelHooks::Resized(handle);
}

void FrameWidget::closeEvent(QCloseEvent* event) {
    // The close box asks; the procedure decides.
    event->ignore();
    // The ignored event leaves the window open, so it goes away only when something acts on this
    // command.
    PostInput(handle, MessageType::SysCommand, SysClose, 0, 0, 0);
}

void FrameWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        TopLevelHooks::StateChanged(handle, static_cast<QWindowStateChangeEvent*>(event)->oldState(), windowState());
    if (event->type() == QEvent::ActivationChange) TopLevelHooks::Activated(handle, isActiveWindow());
}

void FrameWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    TopLevelHooks::Resized(handle);
}

DialogWidget::DialogWidget(WindowHandle window, QWidget* parent, bool modal)
    : QDialog(parent), handle(window), modalDialog(modal) {
    client = new ClientWidget(window, this);
    // Clicks and Tab don't give the dialog's bare face the focus.
    client->setFocusPolicy(Qt::NoFocus);
    client->background = palette().color(QPalette::Window);
}

// QDialog calls this for Escape and for its close box. The base version isn't called, so the
// dialog stays up until the Command is acted on.
void DialogWidget::reject() {
    Message cancel;
    cancel.window = handle;
    cancel.type = MessageType::Command;
    cancel.param = 2;
    if (modalDialog) SendAppMessage(cancel);
    else PostAppMessage(cancel);
}

void DialogWidget::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    client->setGeometry(0, 0, width(), height());
    QtBackend* backend = ActiveQtBackend();
    if (!backend) return;
    // The controls follow at once; the record and the procedure hear of it
    // as of any other resize, or, while a modal dialog runs its own loop,
    // straight away, as they hear of its buttons.
    backend->PlaceControlWidgets(handle, width(), height());
    TopLevelHooks::Resized(handle);
    if (modalDialog && isVisible() && !backend->applying) backend->DeliverGeometry(handle);
}

void DialogWidget::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    TopLevelHooks::Resized(handle);
}

void DialogWidget::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Unlike a frame, a dialog reports only its activation here, not minimizing or maximizing.
    if (event->type() == QEvent::ActivationChange) TopLevelHooks::Activated(handle, isActiveWindow());
}

}  // namespace platform::detail
