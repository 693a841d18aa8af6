// The editor's only window onto the outside world: windows that receive
// messages, menus and accelerators as data, message boxes, file choosers, the
// cursor, the asynchronous key state, 8-bit indexed blits, the message pump,
// the time-stamp clock and the external text editor.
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
};

enum SysCommand : int32_t { SysClose = 1, SysMinimize = 2, SysMaximize = 3, SysRestore = 4 };

enum ButtonFlags : int32_t { ButtonLeft = 1, ButtonRight = 2, ButtonShift = 4, ButtonControl = 8 };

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
    std::string label;  // with '&' marking the mnemonic, as shown
    int32_t id = 0;
    bool grayed = false;
    std::vector<MenuItem> children;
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

enum class ControlKind { Button, DefaultButton, GroupBox, Text, Icon };
struct DialogControl {
    ControlKind kind = ControlKind::Text;
    std::string text;
    int32_t id = 0;
    Rect bounds;  // dialog units
};
struct DialogDesc {
    std::string caption;
    int32_t width = 0, height = 0;  // dialog units (x: 1.5 pixels, y: 1.625 pixels)
    Point position;                 // dialog units, relative to the owner's client area
    bool centred = false;
    WindowHandle owner = 0;
    std::vector<DialogControl> controls;
};
// A button click sends Command with the button's id; the close box sends
// Command with id 2. A modal dialog runs until EndModalDialog; the same call
// on a modeless dialog destroys it. Dialog sizes are client-area sizes.
// Dialogs are windows: Paint, DrawTextAt and DestroyAppWindow work on them.
int32_t RunModalDialog(const DialogDesc& desc, const WindowProc& proc);
void EndModalDialog(WindowHandle dialog, int32_t result);
WindowHandle CreateModelessDialog(const DialogDesc& desc, const WindowProc& proc);

enum class ChooserStyle { Open, Save };
struct FileChooserRequest {
    ChooserStyle style = ChooserStyle::Open;
    WindowHandle owner = 0;
    std::string title;
    std::string filterLabel;       // "VSP Files (*.VSP)"
    std::string pattern;           // "*.vsp"
    std::string defaultExtension;  // "vsp", appended when the chosen name has none
};
// A full path of at most 127 characters, or nothing when cancelled. A longer
// path is refused with a message box (caption: the title), never cut short.
std::optional<std::string> ChooseFile(const FileChooserRequest& request);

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

// ---- clock ---------------------------------------------------------------
uint64_t ReadTimeStamp();
uint64_t TimeStampFrequency();  // ticks per second

// ---- backend selection ---------------------------------------------------
// The headless backend is the default. The editor's entry point switches to
// the Qt backend (declared in platform/qt/QtBackend.h).
void UseHeadlessBackend();

}  // namespace platform
