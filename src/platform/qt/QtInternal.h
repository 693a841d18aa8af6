// Inside the Qt backend: the backend class, the widgets that stand for one
// window (frame, client area, menu bar, scroll bar, status bar, backing
// image, dialog controls) and the key translation.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/Core.h"
#include "platform/PictureScale.h"

class QAction;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPlainTextEdit;
class QProgressBar;
class QKeyEvent;
class QMenuBar;
class QScrollBar;
class QTableWidget;

namespace platform::detail {

class QtBackend;

// The client area: shows the backing image and turns input into messages.
class ClientWidget : public QWidget {
public:
    ClientWidget(WindowHandle handle, QWidget* parent);
    WindowHandle handle;
    QImage image;
    QColor background = Qt::black;  // what shows where nothing was drawn
    bool ownUpdate = false;         // the next paint comes from our own drawing
    // A picture shown scaled over the whole area instead of the image
    // (PresentScaledRgb), once one has been given, as it was given
    // (0x00RRGGBB rows), and what scales it (QtPicture.cpp).
    std::vector<uint32_t> picture;
    int32_t pictureWidth = 0, pictureHeight = 0;
    bool showsPicture = false;
    PictureScaler scaler;
    QImage scaled;  // the scaled picture where it is not painted straight into the window
    QRect PictureRect() const;
    void PaintPicture(QPaintEvent* event);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// A window's status bar: text parts drawn side by side, each repainted
// alone when its text changes.
class StatusBarWidget : public QWidget {
public:
    StatusBarWidget(WindowHandle handle, QWidget* parent);
    WindowHandle handle;
    int32_t BarHeight() const;
    // The part's rectangle in the bar, from the widths the program set.
    QRect PartRect(int32_t part) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Shared behaviour of the two kinds of top-level widget.
struct TopLevelHooks {
    static void Resized(WindowHandle handle);
    static void StateChanged(WindowHandle handle, Qt::WindowStates old, Qt::WindowStates now);
    static void Activated(WindowHandle handle, bool active);
};

// An ordinary window: menu bar on top, client area, optional scroll bar.
class FrameWidget : public QWidget {
public:
    FrameWidget(WindowHandle handle, QWidget* parent, Qt::WindowFlags flags);
    WindowHandle handle;
    QMenuBar* menuBar = nullptr;
    ClientWidget* client = nullptr;
    QScrollBar* scrollBar = nullptr;
    StatusBarWidget* statusBar = nullptr;
    void LayoutChildren();
    int32_t MenuHeight(int32_t width) const;
    int32_t ScrollHeight() const;
    int32_t StatusHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// A dialog: the client area fills it, the controls sit on the client area.
class DialogWidget : public QDialog {
public:
    DialogWidget(WindowHandle handle, QWidget* parent, bool modal);
    WindowHandle handle;
    bool modalDialog;
    ClientWidget* client = nullptr;
    void reject() override;  // Escape and the close box: Command 2

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
};

// The widgets of one dialog control; which are set depends on its kind.
struct QtControl {
    QPointer<QWidget> widget;  // the control as a whole, placed by its anchors
    QAbstractButton* button = nullptr;
    QLabel* label = nullptr;    // a text, a chooser's description
    QLineEdit* line = nullptr;  // an edit box, a chooser's filter
    QPlainTextEdit* area = nullptr;
    QComboBox* combo = nullptr;
    QTableWidget* table = nullptr;
    QListWidget* list = nullptr;
    QProgressBar* progress = nullptr;
};

struct QtWindow : NativeWindow {
    QPointer<QWidget> top;
    FrameWidget* frame = nullptr;    // ordinary windows
    DialogWidget* dialog = nullptr;  // dialogs
    ClientWidget* client = nullptr;
    std::map<int32_t, std::vector<QPointer<QAction>>> actions;
    std::vector<QtControl> controls;  // as the record's controls
    // Set while the window's geometry was last applied with frame margins
    // guessed before the window manager had framed it; the first report
    // with the real frame applies the program's rectangle again.
    bool frameGuessed = false;
    // Running while a shown window waits for its frame before it is placed
    // (QtBackend::GeometryChanged); `frameless` once the wait ended without
    // one.
    QElapsedTimer frameWait;
    bool frameless = false;
    ~QtWindow() override;
};

QtWindow* NativeOf(WindowHandle handle);
QtWindow* NativeOf(WindowRecord& window);
QWidget* TopWidgetOf(WindowHandle handle);

class QtBackend : public Backend {
public:
    QtBackend();
    ~QtBackend() override;
    bool IsHeadless() const override { return false; }
    Rect Screen() override;
    Rect MaximizedOuter(const WindowRecord& window) override;
    Insets NonClient(const WindowRecord& window) override;

    void Create(WindowRecord& window) override;
    void Destroy(WindowRecord& window) override;
    void GeometryChanged(WindowRecord& window) override;
    void TitleChanged(WindowRecord& window) override;
    void MenuItemGrayed(WindowRecord& window, int32_t id, bool grayed) override;
    void MenuItemChecked(WindowRecord& window, int32_t id, bool checked) override;
    void MenuChanged(WindowRecord& window) override;
    void FocusChanged(WindowRecord* window) override;
    void ScrollChanged(WindowRecord& window) override;
    void StatusChanged(WindowRecord& window, int32_t part) override;
    void ControlChanged(WindowRecord& dialog, ControlState& control, const ControlUpdate& update) override;

    Surface ClientSurface(WindowRecord& window) override;
    void SurfaceChanged(WindowRecord& window, const Rect& area) override;
    void DrawText(WindowRecord& window, int32_t x, int32_t y, const std::string& text) override;
    void PresentPicture(WindowRecord& window, const uint32_t* pixels, int32_t width, int32_t height,
                        int32_t stride) override;
    void Beep() override;

    void Gather(bool wait) override;
    void GatherFor(int32_t timeoutMs) override;
    // Gathers until input has come (`wait`) or `*expired` is set.
    void GatherUntil(bool wait, const bool* expired);

    void MessageBox(WindowHandle owner, const std::string& text, const std::string& caption) override;
    BoxAnswer AskYesNoCancel(WindowHandle owner, const std::string& text, const std::string& caption) override;
    void RunModal(WindowRecord& dialog, const WindowProc& proc) override;
    void ModalEnded(WindowRecord& dialog) override;
    std::optional<std::string> ChooseFile(const FileChooserRequest& request, int32_t& chosenFilter) override;
    bool EditTextFile(const std::string& path) override;

    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override;

    Point CursorPosition() override;
    void SetCursorPosition(Point p) override;
    void CursorVisibilityChanged(bool visible) override;

    // Set while the program itself changes a widget, so that the resulting
    // Qt notifications are not taken for the user's doing.
    int32_t applying = 0;
    // Geometry and focus changes made by the user, delivered by Gather.
    std::set<WindowHandle> geometryDirty;
    // Windows whose geometry was applied with a guessed frame (QtWindow::frameGuessed).
    std::set<WindowHandle> framePending;
    std::optional<WindowHandle> pendingFocus;
    // The pending focus change came from a click in a client area, which
    // always counts (a change reported by the window manager may only be
    // its reaction to windows just shown).
    bool pendingFocusClicked = false;
    // Set while a focus change the window system made is recorded: the
    // backend must not ask the window system for it again (which, with the
    // manager's answers lagging behind, would chase them for ever).
    bool notingNativeFocus = false;
    // The program's last choice of focus and since when it holds, against
    // the window manager activating the windows it maps meanwhile in an
    // order of its own (kFocusSettleMs in QtBackend.cpp).
    WindowHandle programFocus = 0;
    QElapsedTimer programFocusTime;
    // Asks the window system to activate the window and put the keys in
    // its client area.
    void ActivateNative(QtWindow& native);
    // Where the program last put the cursor: the move event that comes of
    // it is not passed on (it would only report the position just set).
    std::optional<QPoint> ownCursorMove;
    // Frame margins the window manager was last seen to use; taken from a
    // maximised window (which may have thinner borders) only until a
    // normal window has shown its frame.
    Insets learnedFrame;
    bool learnedFromNormal = false;
    // Set once any window has been seen with a frame: a window manager is
    // running, and every new window will be framed some time after it is
    // shown.
    bool framesSeen = false;
    // Notes the frame of a top-level the window manager has framed; false
    // when the frame is not known yet.
    bool LearnFrame(QWidget* top, Insets* frame);

    // True when something was delivered (and so procedures ran).
    bool DeliverPending();
    // Tells the record of a window's geometry as Qt now has it (one window
    // of DeliverPending's work). True when something was delivered.
    bool DeliverGeometry(WindowHandle handle);
    void BuildDialogControls(WindowRecord& window, DialogWidget& dialog);
    // Puts the dialog's control widgets where their anchors say for a
    // client area of this size.
    void PlaceControlWidgets(WindowHandle dialog, int32_t width, int32_t height);
    // Set while the program itself changes the clipboard.
    bool settingClipboard = false;
};

QtBackend* ActiveQtBackend();  // nullptr while another backend runs

// Windows virtual-key code of a Qt key event (0 when there is none) and the
// modifier set it carries.
int32_t VirtualKeyOf(const QKeyEvent& event);
uint32_t ModifiersOf(Qt::KeyboardModifiers modifiers);

// Records key and mouse button state for GetAsyncKey, for every widget of
// the application, and keeps a confined cursor inside its rectangle.
void InstallInputFilter();

Rect ToRect(const QRect& rect);

}  // namespace platform::detail
