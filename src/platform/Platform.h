// The editor's only window onto the outside world: windows that receive
// messages, menus and accelerators as data, status bars, message boxes,
// dialogs and their controls, file choosers, the cursor, the asynchronous key
// state, the clipboard, 8-bit indexed blits, the message pump, the
// time-stamp clock and the external text editor.
//
// One interface, two backends: Qt 6 Widgets for the real editor and a
// headless backend that keeps windows in memory (see Headless.h). The message
// queue, the window table and accelerator translation are shared by both, so
// window procedures behave the same whichever backend runs them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// 0 is "no window". Handles are never reused while the process runs, so a
// stale handle simply names nothing.
using WindowHandle = uint32_t;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

// Windows virtual-key codes used by name in the editor.
namespace vk {
constexpr int32_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18;
constexpr int32_t Escape = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36;
constexpr int32_t Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46;
constexpr int32_t Add = 107, Subtract = 109, F1 = 112, F4 = 115, F5 = 116;
constexpr int32_t OpenBracket = 219, CloseBracket = 221;
}  // namespace vk

enum class MessageType : uint32_t {
    None,
    Size,     // x, y: new client width and height
    Move,     // x, y: new screen position of the client area
    Paint,    // the client area needs drawing
    Destroy,  // sent while the window is being destroyed (owned windows go first)
    KeyDown,  // param: virtual-key code; modifiers: held when the key went down
    KeyUp,
    SysKeyDown,  // keys pressed with Alt held
    SysKeyUp,
    Char,        // param: character code, posted by TranslateKeyMessage
    Command,     // param: menu or accelerator command id, or a dialog button id
    SysCommand,  // param: a SysCommand value
    MouseMove,   // x, y: client coordinates; param: ButtonFlags
    LeftButtonDown,
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    SetFocus,   // the window gained the keyboard focus
    KillFocus,  // the window lost it
    HScroll,    // param: a ScrollRequest value; x: 16-bit thumb position
    VScroll,
    Quit,  // param: exit code; never dispatched, ends the main loop
    MiddleButtonDown,
    MiddleButtonUp,
    // Sent to the window under the cursor. x, y: client coordinates; param:
    // the wheel's turn, 120 per notch, positive away from the user (finer
    // wheels and touch pads send smaller steps); modifiers: held keys.
    MouseWheel,
    // Sent once to a dialog when its controls exist, before a modal one runs
    // and before CreateModelessDialog returns: the place to fill them.
    InitDialog,
    // The user changed a control (never sent for the program's own Set...
    // calls). param: the control's id; x: the selection afterwards for a
    // table, drop-down or list chooser, the checked state (0 or 1) for a
    // check box. Edit boxes and editable drop-downs send one per change of
    // the text.
    ControlChanged,
    // The user finished editing a table cell in place with a different
    // text, which the cell now holds (GetTableCell); the procedure puts the
    // old text back to refuse it. param: the table's id; x: row; y: column.
    CellEdited,
    // The cursor left the client area (no coordinates; a drag that holds a
    // button sends it once the button is let go outside).
    MouseLeave,
};

enum SysCommand : int32_t { SysClose = 1, SysMinimize = 2, SysMaximize = 3, SysRestore = 4 };

enum ButtonFlags : int32_t {
    ButtonLeft = 1,
    ButtonRight = 2,
    ButtonShift = 4,
    ButtonControl = 8,
    ButtonMiddle = 16,
};

enum Modifiers : uint32_t { ModShift = 1, ModControl = 2, ModAlt = 4 };

enum ScrollRequest : int32_t {
    ScrollLineLeft = 0,
    ScrollLineRight = 1,
    ScrollPageLeft = 2,
    ScrollPageRight = 3,
    ScrollThumbPosition = 4,
    ScrollThumbTrack = 5,
    ScrollLeftEnd = 6,
    ScrollRightEnd = 7,
    ScrollEnd = 8,
};

struct Message {
    WindowHandle window = 0;
    MessageType type = MessageType::None;
    int32_t param = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t modifiers = 0;
};

// Answers a message; the result is the message's answer (0 = handled).
// Unhandled messages go to DefaultWindowProc.
using WindowProc = std::function<int32_t(WindowHandle, const Message&)>;

// Menus as data: an item with children is a popup, an item with an empty
// label and id 0 is a separator.
struct MenuItem {
    MenuItem() = default;
    MenuItem(std::string label_, int32_t id_, bool grayed_ = false, std::vector<MenuItem> children_ = {},
             std::string shortcut_ = {})
        : label(std::move(label_)),
          id(id_),
          grayed(grayed_),
          children(std::move(children_)),
          shortcut(std::move(shortcut_)) {}
    std::string label;  // with '&' marking the mnemonic, as shown
    int32_t id = 0;
    bool grayed = false;
    std::vector<MenuItem> children;
    // Key text shown right-aligned beside the label ("Ctrl+S"). Only shown:
    // it binds nothing, the accelerator table stays the one that does.
    std::string shortcut;
    // An item that shows a check mark while `checked`; choosing it only sends
    // its command, and the program sets the mark (SetMenuItemChecked).
    bool checkable = false;
    bool checked = false;
};
using MenuBar = std::vector<MenuItem>;

// Accelerators as data: a key with the exact modifier set produces the command
// in the window the key stroke was addressed to.
struct Accelerator {
    uint32_t modifiers = 0;  // Modifiers
    int32_t key = 0;         // virtual-key code
    int32_t command = 0;
};
using AcceleratorTable = std::vector<Accelerator>;

enum WindowStyle : uint32_t {
    StyleCaption = 1u << 0,
    StyleSystemMenu = 1u << 1,
    StyleSizingBorder = 1u << 2,
    StyleMinimizeBox = 1u << 3,
    StyleMaximizeBox = 1u << 4,
    StyleHScroll = 1u << 5,
    StyleVisible = 1u << 6,
    // A pop-up that takes the whole screen, above the desktop's panels (the
    // full-screen preview): no caption or border; restoring it from the
    // minimised state makes it full-screen again.
    StyleFullScreen = 1u << 7,
    // A status bar along the bottom of the frame, below the client area and
    // any scroll bar, as part of the frame: the client area is the outer
    // rectangle less it, and setting its texts never resizes or repaints
    // the client area (SetStatusText).
    StyleStatusBar = 1u << 8,
    StyleOverlapped = StyleCaption | StyleSystemMenu | StyleSizingBorder | StyleMinimizeBox | StyleMaximizeBox,
};

enum class ShowState { Normal, Maximized, Minimized };

struct WindowDesc {
    std::string className;  // for diagnostics and tests
    std::string title;
    uint32_t style = StyleOverlapped | StyleVisible;
    Rect outer;              // outer (frame) rectangle in screen coordinates
    WindowHandle owner = 0;  // owned windows are destroyed first and stay above their owner
    const MenuBar* menu = nullptr;
    WindowProc proc;
    ShowState show = ShowState::Normal;
};

// ---- windows -------------------------------------------------------------

// Creates a window and sends it Size once its client size is known.
WindowHandle CreateAppWindow(const WindowDesc& desc);
// Destroys the owned windows first, then sends Destroy, then removes the
// window. Destroying a window that no longer exists has no effect.
void DestroyAppWindow(WindowHandle window);
bool IsWindowAlive(WindowHandle window);
void SetWindowTitle(WindowHandle window, const std::string& title);
std::string GetWindowTitle(WindowHandle window);
Rect GetClientRect(WindowHandle window);  // left = top = 0
Rect GetWindowRect(WindowHandle window);  // outer rectangle, screen coordinates
Point ClientToScreen(WindowHandle window, Point p);
Point ScreenToClient(WindowHandle window, Point p);
// Sets the outer rectangle; sends Move and then Size (synchronously, before
// returning) when they change.
void MoveAppWindow(WindowHandle window, const Rect& outer);
void ShowAppWindow(WindowHandle window, ShowState state);
ShowState GetShowState(WindowHandle window);
void SetMenuItemGrayed(WindowHandle window, int32_t id, bool grayed);
// Shows or clears the check mark of a checkable item.
void SetMenuItemChecked(WindowHandle window, int32_t id, bool checked);
// Replaces the whole menu bar of a window created with one (a list of recent
// files that changed); nothing for a window without a menu. An item being
// chosen as it happens still sends its command.
void SetWindowMenu(WindowHandle window, const MenuBar& menu);
// The keyboard focus: keys go to the window that has it, and SetFocus and
// KillFocus are sent as it moves. A window created visible takes it, so of
// a group created together the last one has it unless the caller then
// gives it to another; the window manager's own activation of windows
// just shown does not take it elsewhere. A click in a window (its client
// area or its frame and title bar) gives the window the focus.
void SetFocusWindow(WindowHandle window);
WindowHandle GetFocusWindow();
Rect ScreenRect();  // the whole screen, (0, 0) at top left

// Default handling: SysClose destroys the window, SysMaximize / SysMinimize /
// SysRestore change the show state, Paint validates, Alt+F4 (a SysKeyDown)
// sends SysClose to the window; the rest is answered 0.
// For a dialog, SysClose sends Command 2 (its close box is Cancel) and
// Command 1 or 2 ends the dialog (EndModalDialog with that id).
int32_t DefaultWindowProc(WindowHandle window, const Message& message);

// ---- drawing into a window's client area ---------------------------------
// The colour table is 256 entries of blue, green, red, reserved: the layout of
// a device-independent bitmap's colour table.
struct IndexedImage {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;  // pixels per row
    int32_t height = 0;
    int32_t stride = 0;                // bytes per row
    bool bottomUp = true;              // row 0 of the buffer is the bottom screen row
    const uint8_t* colours = nullptr;  // 256 * 4 bytes, BGRX
};
// Copies the image (from source column srcX on) to client position (x, y),
// clipped to the client area.
void BlitIndexed(WindowHandle window, int32_t x, int32_t y, const IndexedImage& image, int32_t srcX = 0);
// Copies a true-colour image (0x00RRGGBB words, `stride` words per row, top
// row first) to client position (x, y), clipped to the client area. For
// pictures that are not 8-bit indexed, such as a preview frame.
void BlitRgb(WindowHandle window, int32_t x, int32_t y, const uint32_t* pixels, int32_t width, int32_t height,
             int32_t stride);
// Shows a true-colour picture (as BlitRgb takes it) over the whole client
// area, scaled with smooth filtering to the largest size that keeps its
// shape, centred, with black bars beside or above and below it. The picture
// is copied; it stays until the next picture or until the window goes, and
// is not part of the client pixels the other drawing operations change.
void PresentScaledRgb(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride);
void FillClientRect(WindowHandle window, const Rect& rect, uint8_t red, uint8_t green, uint8_t blue);
void DrawPolyline(WindowHandle window, const Point* points, int32_t count, uint8_t red, uint8_t green, uint8_t blue);
void DrawTextAt(WindowHandle window, int32_t x, int32_t y, const std::string& text);  // transparent background
// Marks the client area as drawn: a pending Paint for it is dropped.
void ValidateWindow(WindowHandle window);
// Asks for a Paint message (at most one is pending per window).
void InvalidateWindow(WindowHandle window);
// Sends the window's pending Paint at once, so that it is drawn before this
// returns; nothing when no Paint is pending.
void UpdateAppWindow(WindowHandle window);

// ---- scroll bar (windows created with StyleHScroll) -----------------------
void SetScrollRange(WindowHandle window, int32_t minimum, int32_t maximum);
void SetScrollPosition(WindowHandle window, int32_t position);  // clamped to the range
int32_t GetScrollPosition(WindowHandle window);

// ---- status bar (windows created with StyleStatusBar) --------------------
// Divides the bar into parts of these pixel widths, left to right; a width
// of -1 (or the last part's surplus) takes what is left. At least one part;
// texts of parts that remain are kept. A bar starts as one part.
void SetStatusParts(WindowHandle window, const std::vector<int32_t>& widths);
// Sets one part's text (one line); unchanged text costs next to nothing.
// Parts that do not exist are ignored.
void SetStatusText(WindowHandle window, int32_t part, const std::string& text);
std::string GetStatusText(WindowHandle window, int32_t part);

// ---- the message queue ---------------------------------------------------
void PostAppMessage(const Message& message);
void PostQuitMessage(int32_t code);
// Calls the window's procedure at once; answers 0 for a window that is gone.
int32_t SendAppMessage(const Message& message);
// Takes at most one pending message, without waiting. Gathers the backend's
// input events into the queue first.
bool PeekAppMessage(Message& message);
// Blocks until at least one message is pending, or until a change the user
// made (resize, move, focus) has been delivered to a procedure. The headless
// backend never blocks.
void WaitAppMessage();
// As WaitAppMessage, but returns after at most `timeoutMs` milliseconds
// even when nothing came: for a loop that also has work of its own to look
// at now and then (a compile's tools).
void WaitAppMessageFor(int32_t timeoutMs);
// Turns a key stroke into a Command for its window when the table says so;
// the command is sent to the window and true is returned.
bool TranslateAcceleratorKey(const AcceleratorTable& table, const Message& message);
// Posts Char for a KeyDown of a printable key.
void TranslateKeyMessage(const Message& message);
int32_t DispatchAppMessage(const Message& message);
// Removes every pending keyboard message (key down/up, char, system keys).
void DiscardPendingKeyMessages();

// ---- message boxes, dialogs, file choosers -------------------------------
// An OK message box owned by `owner`. Always also printed on stderr as
// "caption: text" by the headless backend.
void ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption);

enum class BoxAnswer { Yes, No, Cancel };
// A question box owned by `owner` with Yes, No and Cancel buttons (Yes the
// default); closing it or pressing Escape answers Cancel.
BoxAnswer AskYesNoCancel(WindowHandle owner, const std::string& text, const std::string& caption);

enum class ControlKind {
    Button,
    DefaultButton,
    GroupBox,
    Text,
    Icon,
    // Rows of text cells under a header (`items`: the column titles, at
    // least one), one row selectable. Cells of `editableColumns` are edited
    // in place (a double-click or F2 on the cell; CellEdited when it ends);
    // Enter, or a double-click on another cell, sends Command with the
    // table's id (x: the row).
    Table,
    // One line of text; Enter sends Command with its id.
    Edit,
    // Read-only lines of text (a log), appended to with AppendControlText;
    // it follows the end while the user has not scrolled away from it, and
    // a text set whole shows its end (its start with `showsStart`: a
    // description, read from its first line).
    TextArea,
    // A drop-down list of `items`; `editable`: text can also be typed.
    DropDown,
    // A check box labelled `text`.
    CheckBox,
    // A list of items, each with a description shown below the list for
    // the selected one (wrapped at the control's width, three lines at
    // most), and a filter line above it: typing keeps
    // the items whose names hold the typed text (ignoring case). Enter or a
    // double-click on an item sends Command 1 (OK). The control's text is
    // the filter.
    ListChooser,
    // A progress bar (SetProgressRange, SetProgressValue).
    Progress,
};

// Which dialog edges a control keeps its distance to when a dialog with a
// sizing border changes size: left and right both stretch it, right alone
// moves it; the same for top and bottom. Neither keeps the left (top) side.
enum ControlAnchors : uint32_t {
    AnchorLeft = 1,
    AnchorTop = 2,
    AnchorRight = 4,
    AnchorBottom = 8,
    AnchorAll = 15,
};

struct DialogControl {
    DialogControl() = default;
    DialogControl(ControlKind kind_, std::string text_, int32_t id_, Rect bounds_,
                  uint32_t anchors_ = AnchorLeft | AnchorTop)
        : kind(kind_), text(std::move(text_)), id(id_), bounds(bounds_), anchors(anchors_) {}
    ControlKind kind = ControlKind::Text;
    std::string text;  // label, caption or first text
    int32_t id = 0;
    Rect bounds;  // dialog units
    uint32_t anchors = AnchorLeft | AnchorTop;
    std::vector<std::string> items;  // Table: column titles; DropDown, ListChooser: the first items
    std::vector<int32_t> widths;     // Table: column widths in dialog units; missing or 0: shares of the rest
    uint32_t editableColumns = 0;    // Table: bit n set, column n's cells are edited in place
    bool editable = false;           // DropDown: text can be typed as well as chosen
    bool showsStart = false;         // TextArea: a text set whole shows its first lines
};
struct DialogDesc {
    std::string caption;
    int32_t width = 0, height = 0;  // dialog units (x: 1.5 pixels, y: 1.625 pixels)
    Point position;                 // dialog units, relative to the owner's client area
    bool centred = false;
    WindowHandle owner = 0;
    std::vector<DialogControl> controls;
    // The user can resize the dialog (not below its first size); controls
    // follow their anchors, and the procedure gets Size.
    bool sizingBorder = false;
};
// A button click sends Command with the button's id; the close box sends
// Command with id 2. A modal dialog runs until EndModalDialog; the same call
// on a modeless dialog destroys it. Dialog sizes are client-area sizes
// (GetClientRect reads the current one). Notifications of a modal dialog's
// controls are sent to its procedure, those of a modeless one posted.
// Dialogs are windows: Paint, DrawTextAt and DestroyAppWindow work on them.
int32_t RunModalDialog(const DialogDesc& desc, const WindowProc& proc);
void EndModalDialog(WindowHandle dialog, int32_t result);
WindowHandle CreateModelessDialog(const DialogDesc& desc, const WindowProc& proc);

// ---- dialog controls, named by dialog and control id ----------------------
// Every call on a control that does not exist, or of another kind than the
// call is for, does nothing (and reads as empty, -1 or false). Only the
// user's changes notify the procedure, never these calls.

// Text of an edit box, a drop-down's edit line, a label, a button, a check
// box's label, a text area's whole content or a list chooser's filter.
void SetControlText(WindowHandle dialog, int32_t id, const std::string& text);
std::string GetControlText(WindowHandle dialog, int32_t id);
// Adds text (any number of lines, "\n" between them) at the end of a text
// area; costs what the new text costs, however long the area already is.
void AppendControlText(WindowHandle dialog, int32_t id, const std::string& text);
void ShowControl(WindowHandle dialog, int32_t id, bool shown);
void EnableControl(WindowHandle dialog, int32_t id, bool enabled);
bool IsControlShown(WindowHandle dialog, int32_t id);
bool IsControlEnabled(WindowHandle dialog, int32_t id);
// Gives the control the keyboard focus within its dialog.
void FocusControl(WindowHandle dialog, int32_t id);

void SetControlChecked(WindowHandle dialog, int32_t id, bool checked);  // check box
bool IsControlChecked(WindowHandle dialog, int32_t id);

// The items of a drop-down or a list chooser (a chooser's descriptions
// become empty). The selection stays on the same index when it still
// exists, else none.
void SetControlItems(WindowHandle dialog, int32_t id, const std::vector<std::string>& items);
struct ChooserItem {
    std::string name;
    std::string description;  // one line
};
void SetChooserItems(WindowHandle dialog, int32_t id, const std::vector<ChooserItem>& items);
// The selected row of a table or item of a drop-down or list chooser, -1
// for none. Out-of-range indices select nothing. A list chooser's
// selection is an index into all its items; selecting one the filter hides
// clears the filter.
void SetControlSelection(WindowHandle dialog, int32_t id, int32_t index);
int32_t GetControlSelection(WindowHandle dialog, int32_t id);

// A table's rows (each as many cells as there are columns; missing cells
// are empty, extra ones dropped). Rows are updated in place: the selected
// row and the scroll position stay (the selection moves to the last row
// when its row is gone, and is none when no row is left).
void SetTableRows(WindowHandle dialog, int32_t id, const std::vector<std::vector<std::string>>& rows);
void SetTableCell(WindowHandle dialog, int32_t id, int32_t row, int32_t column, const std::string& text);
std::string GetTableCell(WindowHandle dialog, int32_t id, int32_t row, int32_t column);
int32_t GetTableRowCount(WindowHandle dialog, int32_t id);

// A progress bar's range (maximum below minimum is taken as the minimum)
// and value (clamped to the range). A new bar runs from 0 to 100 at 0.
void SetProgressRange(WindowHandle dialog, int32_t id, int32_t minimum, int32_t maximum);
void SetProgressValue(WindowHandle dialog, int32_t id, int32_t value);

enum class ChooserStyle { Open, Save };
struct FileChooserRequest {
    ChooserStyle style = ChooserStyle::Open;
    WindowHandle owner = 0;
    std::string title;
    std::string filterLabel;       // "VSP Files (*.VSP)"
    std::string pattern;           // "*.vsp"
    std::string defaultExtension;  // "vsp", appended when the chosen name has none
    // Where the chooser starts (empty: where the toolkit starts) and the
    // name it offers (empty: none). A folder given is where this chooser
    // starts, not where the next one that gives none does.
    std::string startFolder;
    std::string fileName;
    // Further filters of the same pattern the user may choose instead of the
    // first (Export's forms of the text): filterLabel is filter 0, these 1, 2...
    std::vector<std::string> moreFilterLabels;
};
// A full path of at most 127 characters, or nothing when cancelled. A longer
// path is refused with a message box (caption: the title), never cut short.
// `chosenFilter`, when given, gets the number of the filter chosen (0 when
// the request offers one).
std::optional<std::string> ChooseFile(const FileChooserRequest& request, int32_t* chosenFilter = nullptr);

// Opens the file in the user's $VISUAL or $EDITOR (started directly with the
// path as its one argument, never through a shell), else in a built-in modal
// plain-text editor, and waits until it is closed. False when nothing ran.
// A $VISUAL or $EDITOR that cannot be started falls back to the built-in one.
bool EditTextFile(const std::string& path);

// ---- cursor and keys -----------------------------------------------------
Point GetCursorPosition();  // screen coordinates
void SetCursorPosition(Point p);
// Counted like the classic API: +1 on show, -1 on hide; visible while >= 0.
int32_t ShowCursorCounted(bool show);
// Confines the cursor to a rectangle in screen coordinates (cut to the
// screen; right and bottom exclusive); nullptr releases. Setting the cursor
// position clamps it into the confinement, or into the screen when free.
void ConfineCursor(const Rect* rect);

struct KeyState {
    bool held = false;
    bool pressedSinceLastCheck = false;
};
// The asynchronous key state; reading it clears "pressed since the last check".
// The mouse buttons are keys 1 (left), 2 (right) and 4 (middle).
KeyState GetAsyncKey(int32_t key);

// The default system beep.
void Beep();

// ---- clipboard -----------------------------------------------------------
// The system clipboard's text (UTF-8), shared with other programs.
void SetClipboardText(const std::string& text);
// Empty when the clipboard holds no text.
std::string GetClipboardText();
// A number that changes whenever the clipboard's content changes, by the
// editor or by another program (seen as the main loop gathers input):
// compared with the number read just after SetClipboardText, it tells
// whether something else was copied since.
uint64_t ClipboardSequence();

// ---- clock ---------------------------------------------------------------
uint64_t ReadTimeStamp();
uint64_t TimeStampFrequency();  // ticks per second

// ---- backend selection ---------------------------------------------------
// The headless backend is the default. The editor's entry point switches to
// the Qt backend (declared in platform/qt/QtBackend.h).
void UseHeadlessBackend();

}  // namespace platform
