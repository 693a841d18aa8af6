// Inside the platform layer: the window table, the message queue and the
// input state that both backends share, and the Backend interface through
// which the shared code reaches the headless or the Qt implementation.
// Nothing outside src/platform includes this file.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform::detail {

// Frame, caption, menu bar and scroll bar around the client area.
struct Insets {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A window's client pixels as the backend keeps them: 32-bit 0xAARRGGBB
// words, `stride` words per row, top row first. `opaque` is OR-ed into every
// pixel written (0 for the headless buffers, 0xFF000000 for Qt images).
struct Surface {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint32_t opaque = 0;
};

// Per-window data that belongs to one backend (pixel buffer, widget).
struct NativeWindow {
    virtual ~NativeWindow() = default;
};

// A dialog control as both backends show it: the state the program set and
// the user changed. The backends mirror it; reads come from here.
struct ControlState {
    DialogControl desc;
    Rect designed;  // pixels, in the dialog's first client size
    Rect placed;    // pixels, after the anchors followed the dialog's size
    bool shown = true;
    bool enabled = true;
    std::string text;
    bool checked = false;
    std::vector<std::string> items;         // drop-down and list chooser items
    std::vector<std::string> descriptions;  // list chooser, one per item
    std::vector<std::vector<std::string>> rows;
    int32_t selection = -1;
    int32_t progressMin = 0, progressMax = 100, progressValue = 0;
};

// What the program changed in a control, for the backend to show.
enum class ControlChange {
    Text,
    Appended,
    Shown,
    Enabled,
    Focus,
    Checked,
    Items,
    Selection,
    Rows,
    Cell,
    Progress,
    Placed
};
struct ControlUpdate {
    ControlChange what = ControlChange::Text;
    int32_t row = 0, column = 0;  // Cell
    std::string appended;         // Appended
};

struct WindowRecord {
    WindowHandle handle = 0;
    std::string className;
    std::string title;
    uint32_t style = 0;
    WindowHandle owner = 0;
    bool hasMenu = false;
    MenuBar menu;
    WindowProc proc;

    // Authoritative geometry: the outer rectangle and the client area's
    // screen position and size. `normalOuter` is where a restore goes back to.
    Rect outer;
    Rect normalOuter;
    Point clientOrigin;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    ShowState show = ShowState::Normal;
    bool visible = false;

    bool destroying = false;
    bool paintPending = false;

    int32_t scrollMin = 0;
    int32_t scrollMax = 0;
    int32_t scrollPos = 0;

    std::vector<int32_t> statusWidths;  // StyleStatusBar: the parts as set
    std::vector<std::string> statusTexts;

    // Dialogs.
    std::unique_ptr<DialogDesc> dialog;
    std::vector<ControlState> controls;
    int32_t designedWidth = 0, designedHeight = 0;  // the first client size, pixels
    int32_t focusedControl = 0;
    bool modal = false;
    bool modalEnded = false;
    int32_t modalResult = 0;

    std::unique_ptr<NativeWindow> native;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool IsHeadless() const = 0;

    virtual Rect Screen() = 0;
    // The outer rectangle a maximised window takes.
    virtual Rect MaximizedOuter(const WindowRecord& window) = 0;
    virtual Insets NonClient(const WindowRecord& window) = 0;

    // The record is complete (geometry included) when Create runs; Destroy
    // runs after the Destroy message, just before the record goes away.
    virtual void Create(WindowRecord& window) = 0;
    virtual void Destroy(WindowRecord& window) = 0;
    // The program changed the geometry, the show state or the visibility.
    virtual void GeometryChanged(WindowRecord& window) = 0;
    virtual void TitleChanged(WindowRecord&) {}
    virtual void MenuItemGrayed(WindowRecord&, int32_t /*id*/, bool /*grayed*/) {}
    virtual void MenuItemChecked(WindowRecord&, int32_t /*id*/, bool /*checked*/) {}
    // The record's menu was replaced.
    virtual void MenuChanged(WindowRecord&) {}
    virtual void FocusChanged(WindowRecord* /*window*/) {}
    virtual void ScrollChanged(WindowRecord&) {}
    // The status bar's parts or one part's text (-1: the parts) changed.
    virtual void StatusChanged(WindowRecord&, int32_t /*part*/) {}
    // The program changed a dialog control.
    virtual void ControlChanged(WindowRecord&, ControlState&, const ControlUpdate&) {}

    virtual Surface ClientSurface(WindowRecord& window) = 0;
    // Drawing operations changed this part of the client surface.
    virtual void SurfaceChanged(WindowRecord&, const Rect& /*area*/) {}
    virtual void DrawText(WindowRecord& window, int32_t x, int32_t y, const std::string& text) = 0;
    // A picture for PresentScaledRgb, already checked (positive sizes,
    // stride >= width); the backend copies what it needs.
    virtual void PresentPicture(WindowRecord&, const uint32_t* /*pixels*/, int32_t /*width*/, int32_t /*height*/,
                                int32_t /*stride*/) {}
    virtual void Beep() {}

    // Moves the backend's pending input into the shared queue. `wait`: block
    // until something arrives (never done by the headless backend).
    virtual void Gather(bool wait) = 0;
    // As Gather(true), but blocks for at most `timeoutMs`. The headless
    // backend never blocks.
    virtual void GatherFor(int32_t /*timeoutMs*/) { Gather(false); }

    virtual void MessageBox(WindowHandle owner, const std::string& text, const std::string& caption) = 0;
    virtual BoxAnswer AskYesNoCancel(WindowHandle owner, const std::string& text, const std::string& caption) = 0;
    // Runs a created modal dialog until window.modalEnded is set.
    virtual void RunModal(WindowRecord& dialog, const WindowProc& proc) = 0;
    virtual void ModalEnded(WindowRecord&) {}
    // The chosen name as the user gave it, or nothing when cancelled, and
    // the number of the filter chosen (FileChooserRequest::moreFilterLabels).
    virtual std::optional<std::string> ChooseFile(const FileChooserRequest& request, int32_t& chosenFilter) = 0;
    virtual bool EditTextFile(const std::string& path) = 0;

    virtual Point CursorPosition() = 0;
    virtual void SetCursorPosition(Point p) = 0;
    virtual void CursorVisibilityChanged(bool /*visible*/) {}

    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string ClipboardText() = 0;

    virtual uint64_t ReadTimeStamp();
    virtual uint64_t TimeStampFrequency();
};

struct CoreState {
    std::map<WindowHandle, std::shared_ptr<WindowRecord>> windows;  // handle order = age
    std::deque<Message> queue;
    std::deque<WindowHandle> paints;  // windows with a pending Paint, oldest first
    WindowHandle focus = 0;
    std::array<KeyState, 256> keys{};
    int32_t cursorCount = 0;
    std::optional<Rect> confinement;
    AcceleratorTable lastAccelerators;
    const AcceleratorTable* lastAcceleratorSource = nullptr;
    int32_t sendDepth = 0;  // procedures running (Send nesting)
    // Set while the main loop gathers input: only then may the backend
    // deliver the Move, Size and focus changes the user made.
    bool gatherDelivers = false;
    uint64_t clipboardSequence = 0;
};

CoreState& Core();
Backend& ActiveBackend();
// Installs a backend; windows of the previous one are dropped unannounced.
void InstallBackend(std::unique_ptr<Backend> backend);
// Forgets every window, message and input state (no messages are sent).
void ResetCore();

// Gives a prepared record its handle, lays it out, creates the backend's
// window, sends Size and, for a visible window, asks for a Paint and gives it
// the focus.
WindowHandle RegisterWindow(std::shared_ptr<WindowRecord> record);

// nullptr for 0, unknown or already removed handles.
WindowRecord* FindWindow(WindowHandle window);
std::shared_ptr<WindowRecord> FindWindowShared(WindowHandle window);

// Recomputes client origin and size from the outer rectangle and the
// non-client insets of the window's current state.
void LayoutClient(WindowRecord& window);
// Applies a new outer rectangle (and, for backends that learn the real
// geometry later, an exact client area) and sends Move and Size as needed.
void ApplyGeometry(WindowRecord& window, const Rect& outer, bool notifyBackend);
// The backend learned the real geometry from the windowing system.
void NoteNativeGeometry(WindowHandle window, const Rect& outer, Point clientOrigin, int32_t clientWidth,
                        int32_t clientHeight);
// The backend saw the focus move (0: to none of our windows).
void NoteNativeFocus(WindowHandle window);

// Dialog controls (Controls.cpp). Builds a new dialog record's control
// states from its description.
void BuildControlStates(WindowRecord& dialog);
// Places the controls for the dialog's current client size by their anchors.
void PlaceControls(WindowRecord& dialog);
// Where the anchors put a control in a dialog grown by (dx, dy) pixels.
Rect AnchoredRect(const ControlState& control, int32_t dx, int32_t dy);
ControlState* FindControl(WindowRecord& dialog, int32_t id);
// The item indices a list chooser shows for its filter, in order.
std::vector<int32_t> VisibleChooserItems(const ControlState& chooser);

// What the user did to a control, as both backends (and the headless test
// hooks) report it: the state follows and the procedure is told. False when
// the control does not take that input (gone, hidden, disabled, another kind).
bool UserTypedText(WindowHandle dialog, int32_t id, const std::string& text);
bool UserSelected(WindowHandle dialog, int32_t id, int32_t index);
bool UserChecked(WindowHandle dialog, int32_t id, bool checked);
// Enter or a double-click on the control (its selected row or item).
bool UserActivated(WindowHandle dialog, int32_t id);
bool UserEditedCell(WindowHandle dialog, int32_t id, int32_t row, int32_t column, const std::string& text);
bool UserClicked(WindowHandle dialog, int32_t id);  // a push button
// The user moved the focus to a control within its dialog.
void UserFocusedControl(WindowHandle dialog, int32_t id);

// Another program (or, for tests, anyone) changed the clipboard.
void NoteClipboardChanged();

// Key state bookkeeping used by the backends' input handling.
void NoteKey(int32_t key, bool down);
// The cursor confined to the current confinement rectangle.
Point ClampToConfinement(Point p);
// Whether a key stroke would be turned into a command by the accelerator
// table the main loop used last.
bool IsKnownAccelerator(int32_t key, uint32_t modifiers);

// Starts `program path` directly (no shell) and waits for it. False when it
// could not be started.
bool SpawnEditorAndWait(const std::string& program, const std::string& path);
// $VISUAL, else $EDITOR, when set and not empty.
std::optional<std::string> ExternalEditor();

}  // namespace platform::detail
