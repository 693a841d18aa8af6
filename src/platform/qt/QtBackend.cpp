// The Qt 6 Widgets backend: starting Qt, one top-level widget per window,
// geometry in both directions, focus, the scroll bar, drawing into the
// backing images, the cursor and the event pump.
#include "platform/qt/QtBackend.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/DisplayChoice.h"
#include "platform/qt/QtEditorIcon.h"
#include "platform/qt/QtInternal.h"

namespace platform {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Whether an X display looks reachable: a local one needs its socket.
bool XDisplayReachable() {
    std::string display = Environment("DISPLAY");
    if (display.empty()) return false;
    if (display[0] != ':') return true;  // remote or unusual: let Qt try
    std::string number =
        display.substr(1, display.find('.') == std::string::npos ? std::string::npos : display.find('.') - 1);
    struct stat info;
    return stat(("/tmp/.X11-unix/X" + number).c_str(), &info) == 0;
}

// Qt ends the process when its platform plugin cannot connect, so the
// likely cases are checked first and answered with false.
bool DisplayAvailable() {
    std::string platforms = Environment("QT_QPA_PLATFORM");
    if (platforms.empty()) return XDisplayReachable() || !Environment("WAYLAND_DISPLAY").empty();
    // "wayland;xcb": any of the listed platforms will do.
    size_t start = 0;
    while (start <= platforms.size()) {
        size_t end = platforms.find(';', start);
        std::string entry = platforms.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (XDisplayReachable()) return true;
        } else if (name.rfind("wayland", 0) == 0) {
            if (!Environment("WAYLAND_DISPLAY").empty()) return true;
        } else if (!name.empty()) {
            return true;  // offscreen, minimal, vnc, eglfs ...: no display server needed
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// The editor's icon at the sizes title bars and task lists ask for.
QIcon EditorIcon() {
    QIcon icon;
    for (int side : {16, 32, 48}) icon.addPixmap(QPixmap::fromImage(DrawEditorIcon(side)));
    return icon;
}

}  // namespace

bool UseQtBackend(int& argc, char** argv) {
    if (!qApp) {
        // Through XWayland where a Wayland session has it (the preview's
        // mouse look warps the pointer); the user's own choice stands.
        const std::string preferred =
            PreferredQtPlatform(Environment("WAYLAND_DISPLAY"), Environment("DISPLAY"), Environment("QT_QPA_PLATFORM"));
        if (!preferred.empty()) setenv("QT_QPA_PLATFORM", preferred.c_str(), 1);
        if (!DisplayAvailable()) return false;
        // The application object lives until the process ends.
        new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        // Every window and the About box show the editor's icon.
        QApplication::setWindowIcon(EditorIcon());
        // Qt adopts the user's locale; numbers in map, settings and .MAP
        // files are always written with a decimal point, so the C library's
        // number formatting and parsing must stay in the "C" locale.
        std::setlocale(LC_NUMERIC, "C");
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    detail::InstallBackend(std::make_unique<detail::QtBackend>());
    return true;
}

}  // namespace platform

namespace platform::detail {
namespace {

QtBackend* g_active = nullptr;

// How long a shown window waits for the window manager to frame it before
// it is placed without a frame.
constexpr qint64 kFrameWaitMs = 500;

// How long after the program gives a window the focus (or shows one) the
// window manager's activation of another window is taken for its reaction
// to windows being mapped rather than the user's doing. A click in a
// client area always counts.
constexpr qint64 kFocusSettleMs = 750;

struct Applying {
    explicit Applying(QtBackend& owner) : backend(owner) { ++backend.applying; }
    ~Applying() { --backend.applying; }
    QtBackend& backend;
};

Qt::WindowFlags FlagsFor(uint32_t style) {
    Qt::WindowFlags flags = Qt::Window;
    if (style & StyleFullScreen) return flags | Qt::FramelessWindowHint;
    if (!(style & StyleCaption)) return flags | Qt::FramelessWindowHint;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & StyleSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & StyleMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (style & StyleMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

void AddItems(QtWindow& native, WindowHandle handle, QWidget* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.children.empty() && item.id == 0 && item.label.empty()) {
            if (auto* popup = qobject_cast<QMenu*>(menu)) popup->addSeparator();
            else if (auto* bar = qobject_cast<QMenuBar*>(menu)) bar->addSeparator();
            continue;
        }
        QString label = QString::fromStdString(item.label);
        if (!item.children.empty()) {
            QMenu* popup = nullptr;
            if (auto* bar = qobject_cast<QMenuBar*>(menu)) popup = bar->addMenu(label);
            else popup = static_cast<QMenu*>(menu)->addMenu(label);
            popup->setEnabled(!item.grayed);
            AddItems(native, handle, popup, item.children);
            continue;
        }
        // Text after a tab is shown right-aligned as the item's key; it
        // binds nothing (no QAction shortcut is set).
        if (!item.shortcut.empty()) label += QLatin1Char('\t') + QString::fromStdString(item.shortcut);
        QAction* action = new QAction(label, menu);
        action->setEnabled(!item.grayed);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        int32_t id = item.id;
        QObject::connect(action, &QAction::triggered, action, [handle, id]() {
            Message command;
            command.window = handle;
            command.type = MessageType::Command;
            command.param = id;
            if (FindWindow(handle)) PostAppMessage(command);
        });
        menu->addAction(action);
        native.actions[id].push_back(action);
    }
}

}  // namespace

QtBackend* ActiveQtBackend() { return g_active; }

Rect ToRect(const QRect& rect) { return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()}; }

QtBackend::QtBackend() {
    g_active = this;
    InstallInputFilter();
    // Another program's copy moves the sequence on; the editor's own copy
    // was counted when it was made (and the window system tells of it as
    // the clipboard's owner, or while it is being set).
    static bool watching = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && !watching) {
        watching = true;
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, []() {
            QtBackend* backend = ActiveQtBackend();
            if (!backend || backend->settingClipboard) return;
            if (QGuiApplication::clipboard()->ownsClipboard()) return;
            NoteClipboardChanged();
        });
    }
}

QtBackend::~QtBackend() {
    if (g_active == this) g_active = nullptr;
}

Rect QtBackend::Screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0, 1024, 768};
    return ToRect(screen->geometry());
}

Rect QtBackend::MaximizedOuter(const WindowRecord& window) {
    auto* native = static_cast<QtWindow*>(window.native.get());
    if (native && native->top && native->top->isMaximized()) return ToRect(native->top->frameGeometry());
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return Screen();
    return ToRect(screen->availableGeometry());
}

bool QtBackend::LearnFrame(QWidget* top, Insets* frame) {
    if (!top || !top->isVisible() || top->frameGeometry() == top->geometry()) return false;
    QRect outer = top->frameGeometry(), inner = top->geometry();
    *frame = {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
              outer.bottom() - inner.bottom()};
    // Window managers often drop the side borders of a maximised window, so
    // only a normal window's frame is a good guess for the next new window.
    const bool normal = !top->isMaximized() && !top->isMinimized() && !top->isFullScreen();
    if (normal || !learnedFromNormal) learnedFrame = *frame;
    if (normal) learnedFromNormal = true;
    framesSeen = true;
    return true;
}

Insets QtBackend::NonClient(const WindowRecord& window) {
    Insets insets;
    auto* native = static_cast<QtWindow*>(window.native.get());
    QWidget* top = native ? native->top.data() : nullptr;
    if (window.style & StyleCaption) {
        if (!LearnFrame(top, &insets)) insets = learnedFrame;
    }
    if (native && native->frame) {
        int32_t innerWidth = window.outer.width() - insets.left - insets.right;
        insets.top += native->frame->MenuHeight(innerWidth > 0 ? innerWidth : 0);
        insets.bottom += native->frame->ScrollHeight() + native->frame->StatusHeight();
    } else if (window.style & StyleHScroll) {
        insets.bottom += QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    return insets;
}

void QtBackend::Create(WindowRecord& window) {
    Applying guard(*this);
    auto native = std::make_unique<QtWindow>();
    QWidget* parent = TopWidgetOf(window.owner);
    if (window.dialog) {
        auto* dialog = new DialogWidget(window.handle, parent, window.modal);
        dialog->setWindowTitle(QString::fromStdString(window.title));
        native->dialog = dialog;
        native->client = dialog->client;
        native->top = dialog;
        window.native = std::move(native);
        BuildDialogControls(window, *dialog);
    } else {
        Qt::WindowFlags flags = FlagsFor(window.style);
        // An owned window stays above its owner. X11 window managers keep a
        // window above another only when it is marked as belonging to it,
        // which Qt does for tool windows (they also stay out of task bars,
        // as owned windows do); otherwise a click on the main window would
        // bury every map and texture window under it.
        // A full-screen window stays an ordinary window, which window
        // managers let cover their panels.
        if (parent && !(window.style & StyleFullScreen)) flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
        auto* frame = new FrameWidget(window.handle, parent, flags);
        frame->setWindowTitle(QString::fromStdString(window.title));
        native->frame = frame;
        native->client = frame->client;
        native->top = frame;
        if (window.hasMenu) {
            frame->menuBar = new QMenuBar(frame);
            frame->menuBar->setNativeMenuBar(false);
            AddItems(*native, window.handle, frame->menuBar, window.menu);
        }
        if (window.style & StyleHScroll) {
            auto* bar = new QScrollBar(Qt::Horizontal, frame);
            bar->setFocusPolicy(Qt::NoFocus);
            bar->setRange(0, 0);
            WindowHandle handle = window.handle;
            QObject::connect(bar, &QScrollBar::actionTriggered, bar, [handle, bar](int action) {
                WindowRecord* record = FindWindow(handle);
                if (!record) return;
                int32_t request = -1;
                switch (action) {
                    case QAbstractSlider::SliderSingleStepSub: request = ScrollLineLeft; break;
                    case QAbstractSlider::SliderSingleStepAdd: request = ScrollLineRight; break;
                    case QAbstractSlider::SliderPageStepSub: request = ScrollPageLeft; break;
                    case QAbstractSlider::SliderPageStepAdd: request = ScrollPageRight; break;
                    case QAbstractSlider::SliderToMinimum: request = ScrollLeftEnd; break;
                    case QAbstractSlider::SliderToMaximum: request = ScrollRightEnd; break;
                    case QAbstractSlider::SliderMove: request = ScrollThumbTrack; break;
                    default: break;
                }
                if (request < 0) return;
                Message message;
                message.window = handle;
                message.type = MessageType::HScroll;
                message.param = request;
                message.x = bar->sliderPosition() & 0xFFFF;
                PostAppMessage(message);
                // The procedure moves the thumb; only a drag moves it itself.
                if (action != QAbstractSlider::SliderMove) bar->setSliderPosition(record->scrollPos);
            });
            QObject::connect(bar, &QScrollBar::sliderReleased, bar, [handle, bar]() {
                if (!FindWindow(handle)) return;
                Message message;
                message.window = handle;
                message.type = MessageType::HScroll;
                message.param = ScrollThumbPosition;
                message.x = bar->sliderPosition() & 0xFFFF;
                PostAppMessage(message);
                message.param = ScrollEnd;
                PostAppMessage(message);
            });
            frame->scrollBar = bar;
        }
        if (window.style & StyleStatusBar) frame->statusBar = new StatusBarWidget(window.handle, frame);
        window.native = std::move(native);
    }
    // A window being shown is the window manager's cue to activate it.
    if (window.visible && programFocusTime.isValid()) programFocusTime.start();
    // With the widgets in place the menu bar's height is known.
    LayoutClient(window);
    GeometryChanged(window);
    ClientSurface(window);  // the backing image starts in the background colour
}

void QtBackend::Destroy(WindowRecord& window) {
    QtWindow* native = NativeOf(window);
    if (!native) return;
    geometryDirty.erase(window.handle);
    framePending.erase(window.handle);
    if (pendingFocus && *pendingFocus == window.handle) pendingFocus.reset();
    if (native->dialog && native->dialog->isVisible() && window.modal) native->dialog->done(0);
    Applying guard(*this);
    window.native.reset();  // hides the widget and deletes it later
}

void QtBackend::GeometryChanged(WindowRecord& window) {
    QtWindow* native = NativeOf(window);
    if (!native || !native->top) return;
    Applying guard(*this);
    QWidget* top = native->top;
    Insets frame = learnedFrame;
    const bool measured = LearnFrame(top, &frame);
    if (!(window.style & StyleCaption)) frame = {};
    // On X11 the window manager frames a new window some time after it is
    // shown; until then the frame is a guess (see DeliverPending). A modeless
    // dialog the program places is framed the same way; a modal one runs its
    // own loop, which never looks again.
    native->frameGuessed = !measured && !native->frameless && (window.style & StyleCaption) &&
                           !(window.dialog && window.modal) && QGuiApplication::platformName() == QLatin1String("xcb");
    if (measured) native->frameWait.invalidate();
    if (native->frameGuessed) framePending.insert(window.handle);
    // A maximised window is also given the maximised rectangle itself, for
    // window systems without a manager to do it.
    const Rect& outer = window.show == ShowState::Minimized ? window.normalOuter : window.outer;
    int32_t width = outer.width() - frame.left - frame.right;
    int32_t height = outer.height() - frame.top - frame.bottom;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    bool fixed = !(window.style & StyleSizingBorder);
    // Qt places a shown window by its client area, offset by the frame it
    // knows. Until the window manager has framed a new window that offset is
    // 0, so a move then would put the frame one frame height too high, and
    // the manager's report of that placement, arriving after the corrected
    // move, would read as the user moving the window there (the texture
    // window keeps a top the user chose). A shown window that is not framed
    // yet is therefore placed once its frame is known (DeliverPending),
    // wherever a window manager frames windows at all.
    const bool awaitFrame = native->frameGuessed && top->isVisible() && framesSeen;
    if (awaitFrame && !native->frameWait.isValid()) {
        native->frameWait.start();
        // A manager that frames this window without a border never shows a
        // frame to wait for: the wait ends after a while (a timer wakes the
        // event loop so that DeliverPending sees it).
        QTimer::singleShot(kFrameWaitMs + 10, top, [] {});
    }
    if (!awaitFrame && (!top->isMaximized() || window.show != ShowState::Maximized)) {
        if (fixed && window.show == ShowState::Normal) top->setFixedSize(width, height);
        else top->resize(width, height);
        top->move(outer.left, outer.top);
    }
    if (!window.visible) return;
    switch (window.show) {
        case ShowState::Normal:
            if (window.style & StyleFullScreen) {
                if (!top->isFullScreen() || top->isMinimized() || !top->isVisible()) top->showFullScreen();
            } else if (top->isMinimized() || top->isMaximized()) top->showNormal();
            else if (!top->isVisible() && !(window.dialog && window.modal)) top->show();
            break;
        case ShowState::Maximized:
            if (fixed) top->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (!top->isMaximized()) top->showMaximized();
            break;
        case ShowState::Minimized:
            if (!top->isMinimized()) top->showMinimized();
            break;
    }
    if (native->frame) native->frame->LayoutChildren();
}

void QtBackend::TitleChanged(WindowRecord& window) {
    if (QtWindow* native = NativeOf(window))
        if (native->top) native->top->setWindowTitle(QString::fromStdString(window.title));
}

void QtBackend::MenuItemGrayed(WindowRecord& window, int32_t id, bool grayed) {
    QtWindow* native = NativeOf(window);
    if (!native) return;
    auto it = native->actions.find(id);
    if (it == native->actions.end()) return;
    for (QPointer<QAction>& action : it->second)
        if (action) action->setEnabled(!grayed);
}

void QtBackend::MenuItemChecked(WindowRecord& window, int32_t id, bool checked) {
    QtWindow* native = NativeOf(window);
    if (!native) return;
    auto it = native->actions.find(id);
    if (it == native->actions.end()) return;
    for (QPointer<QAction>& action : it->second)
        if (action) action->setChecked(checked);
}

void QtBackend::MenuChanged(WindowRecord& window) {
    QtWindow* native = NativeOf(window);
    if (!native || !native->frame || !native->frame->menuBar) return;
    QMenuBar* bar = native->frame->menuBar;
    // The old popups and items go later rather than at once: the item whose
    // choice led here may still be inside its own signal.
    for (QAction* action : bar->actions()) {
        if (QMenu* popup = action->menu()) popup->deleteLater();
        else if (action->parent() == bar) action->deleteLater();
    }
    bar->clear();
    native->actions.clear();
    AddItems(*native, window.handle, bar, window.menu);
}

void QtBackend::ActivateNative(QtWindow& native) {
    Applying guard(*this);
    static const bool canRaise = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (canRaise) native.top->raise();
    native.top->activateWindow();
    if (native.frame) native.client->setFocus(Qt::OtherFocusReason);
}

void QtBackend::FocusChanged(WindowRecord* window) {
    if (notingNativeFocus) {
        // The window system has already moved it; the keys follow within
        // the window, and nothing is asked of the window manager.
        QtWindow* native = window ? NativeOf(*window) : nullptr;
        if (native && native->frame && native->top && native->top->isActiveWindow()) {
            Applying guard(*this);
            native->client->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    programFocus = window ? window->handle : 0;
    programFocusTime.start();
    if (!window) return;
    QtWindow* native = NativeOf(*window);
    if (!native || !native->top || !window->visible) return;
    pendingFocus.reset();
    pendingFocusClicked = false;
    ActivateNative(*native);
}

void QtBackend::StatusChanged(WindowRecord& window, int32_t part) {
    QtWindow* native = NativeOf(window);
    if (!native || !native->frame || !native->frame->statusBar) return;
    StatusBarWidget* bar = native->frame->statusBar;
    // Only the part repaints; the client area is a sibling and stays.
    if (part < 0) bar->update();
    else bar->update(bar->PartRect(part));
}

void QtBackend::ScrollChanged(WindowRecord& window) {
    QtWindow* native = NativeOf(window);
    if (!native || !native->frame || !native->frame->scrollBar) return;
    QScrollBar* bar = native->frame->scrollBar;
    QSignalBlocker block(bar);
    bar->setRange(window.scrollMin, window.scrollMax);
    bar->setPageStep(std::max(1, (window.scrollMax - window.scrollMin) / 8));
    bar->setValue(window.scrollPos);
}

Surface QtBackend::ClientSurface(WindowRecord& window) {
    Surface surface;
    QtWindow* native = NativeOf(window);
    if (!native || !native->client) return surface;
    QImage& image = native->client->image;
    if (image.width() != window.clientWidth || image.height() != window.clientHeight) {
        QImage resized(std::max(window.clientWidth, 0), std::max(window.clientHeight, 0), QImage::Format_RGB32);
        resized.fill(native->client->background);
        if (!image.isNull() && !resized.isNull()) {
            QPainter painter(&resized);
            painter.drawImage(0, 0, image);
        }
        image = resized;
    }
    if (image.isNull()) return surface;
    surface.pixels = reinterpret_cast<uint32_t*>(image.bits());
    surface.width = image.width();
    surface.height = image.height();
    surface.stride = static_cast<int32_t>(image.bytesPerLine() / 4);
    surface.opaque = 0xFF000000u;
    return surface;
}

void QtBackend::SurfaceChanged(WindowRecord& window, const Rect& area) {
    QtWindow* native = NativeOf(window);
    if (!native || !native->client) return;
    native->client->ownUpdate = true;
    native->client->update(area.left, area.top, area.width(), area.height());
}

void QtBackend::DrawText(WindowRecord& window, int32_t x, int32_t y, const std::string& text) {
    Surface surface = ClientSurface(window);
    QtWindow* native = NativeOf(window);
    if (!surface.pixels || !native) return;
    QImage& image = native->client->image;
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(native->top ? native->top->font() : QApplication::font());
    QString line = QString::fromStdString(text);
    QRect bounds = painter.fontMetrics().boundingRect(line);
    QRect area(x, y, bounds.width() + 4, painter.fontMetrics().height());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, line);
    painter.end();
    SurfaceChanged(window, ToRect(area));
}

void QtBackend::Beep() { QApplication::beep(); }

bool QtBackend::DeliverPending() {
    bool delivered = false;
    // Notifications the user's actions caused, in a settled order: focus,
    // then geometry per window. Each may run procedures.
    if (pendingFocus) {
        WindowHandle focus = *pendingFocus;
        const bool clicked = pendingFocusClicked;
        pendingFocus.reset();
        pendingFocusClicked = false;
        WindowRecord* chosen = FindWindow(programFocus);
        QtWindow* chosenNative = chosen ? NativeOf(*chosen) : nullptr;
        const bool settling = programFocusTime.isValid() && programFocusTime.elapsed() < kFocusSettleMs;
        if (clicked) programFocusTime.invalidate();
        // Another program taking the keys (no window of ours) always counts.
        if (!clicked && settling && focus != 0 && focus != programFocus && chosenNative && chosenNative->top &&
            chosen->visible) {
            // The window manager activating the windows just shown, in its
            // own order: the program's choice stands, and is asked for
            // again so that the manager ends on it.
            ActivateNative(*chosenNative);
        } else {
            if (Core().focus != focus) delivered = true;
            notingNativeFocus = true;
            NoteNativeFocus(focus);
            notingNativeFocus = false;
        }
    }
    std::set<WindowHandle> dirty;
    dirty.swap(geometryDirty);
    // The window manager framing a window need not move or resize it, so
    // windows still waiting for their frame are looked at on every turn.
    for (auto it = framePending.begin(); it != framePending.end();) {
        WindowRecord* window = FindWindow(*it);
        QtWindow* native = window ? NativeOf(*window) : nullptr;
        if (!native || !native->frameGuessed) {
            it = framePending.erase(it);
            continue;
        }
        if (native->top && native->top->isVisible() && native->top->frameGeometry() != native->top->geometry())
            dirty.insert(*it);
        else if (native->frameWait.isValid() && native->frameWait.elapsed() > kFrameWaitMs) dirty.insert(*it);
        ++it;
    }
    for (WindowHandle handle : dirty)
        if (DeliverGeometry(handle)) delivered = true;
    return delivered;
}

bool QtBackend::DeliverGeometry(WindowHandle handle) {
    geometryDirty.erase(handle);
    WindowRecord* window = FindWindow(handle);
    QtWindow* native = window ? NativeOf(*window) : nullptr;
    if (!native || !native->top || !native->top->isVisible()) return false;
    QWidget* top = native->top;
    {
        if (native->frameGuessed) {
            Insets frame;
            // Reports from before the window manager framed the window
            // describe a size the program did not ask for: the program's
            // rectangle stands until the frame is known, and is then
            // applied again so that the outer size is the one it asked for.
            const bool framed = LearnFrame(top, &frame);
            const bool waitOver = native->frameWait.isValid() && native->frameWait.elapsed() > kFrameWaitMs;
            if (!framed && !waitOver) return false;
            native->frameGuessed = false;
            native->frameless = !framed;
            native->frameWait.invalidate();
            if (window->show == ShowState::Normal && !top->isMaximized() && !top->isMinimized()) {
                const Rect requested = window->outer;
                ApplyGeometry(*window, requested, true);
                return true;
            }
        }
        Rect outer = ToRect(top->frameGeometry());
        QPoint inner = top->geometry().topLeft();
        int32_t menu = native->frame ? native->frame->MenuHeight(top->width()) : 0;
        int32_t below = native->frame ? native->frame->ScrollHeight() + native->frame->StatusHeight() : 0;
        bool minimized = window->show == ShowState::Minimized;
        NoteNativeGeometry(handle, outer, {inner.x(), inner.y() + menu}, minimized ? 0 : top->width(),
                           minimized ? 0 : top->height() - menu - below);
    }
    return true;
}

void QtBackend::Gather(bool wait) { GatherUntil(wait, nullptr); }

void QtBackend::GatherFor(int32_t timeoutMs) {
    // The timer's event ends the wait: processEvents returns once it has
    // handled it, and the flag says that the time is up.
    bool expired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&expired] { expired = true; });
    timer.start(timeoutMs);
    GatherUntil(true, &expired);
}

void QtBackend::GatherUntil(bool wait, const bool* expired) {
    CoreState& core = Core();
    for (;;) {
        QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
        if (core.gatherDelivers && core.sendDepth == 0) {
            // Widgets of destroyed windows go now rather than at some later
            // turn of an event loop we never enter.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // A procedure that ran may have changed what the caller's loop
            // should do next (a preview regaining the focus), so a wait ends.
            if (DeliverPending()) return;
        }
        if (!wait || !core.queue.empty() || !core.paints.empty()) return;
        if (expired && *expired) return;
    }
}

void QtBackend::SetClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    settingClipboard = true;
    clipboard->setText(QString::fromStdString(text), QClipboard::Clipboard);
    settingClipboard = false;
}

std::string QtBackend::ClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard).toStdString() : std::string();
}

Point QtBackend::CursorPosition() {
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void QtBackend::SetCursorPosition(Point p) {
    if (QCursor::pos() == QPoint(p.x, p.y)) return;
    ownCursorMove = QPoint(p.x, p.y);
    QCursor::setPos(p.x, p.y);
}

void QtBackend::CursorVisibilityChanged(bool visible) {
    if (visible) QGuiApplication::restoreOverrideCursor();
    else QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

}  // namespace platform::detail
