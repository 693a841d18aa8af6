// The headless backend's test interface: windows kept in memory, recorded
// message boxes, dialogs and choosers, and input posted by the test.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform::headless {

// Non-client metrics: outer = client + borders (+ caption, + menu bar when the
// window has a menu, + scroll bar height with StyleHScroll). A window with
// neither StyleCaption nor StyleSizingBorder (a pop-up) has no border.
// Maximised windows take the whole screen; minimised ones have a 0 x 0 client.
constexpr int32_t kBorderWidth = 4;
constexpr int32_t kCaptionHeight = 20;
constexpr int32_t kMenuHeight = 20;
constexpr int32_t kScrollBarHeight = 16;
constexpr int32_t kStatusBarHeight = 20;  // below the scroll bar

// Back to a fresh state: no windows, empty queue and records, no keys held,
// cursor at (0, 0) and visible, screen 1280 x 1024. Selects the headless backend.
void Reset();
void SetScreenSize(int32_t width, int32_t height);

struct WindowInfo {
    WindowHandle handle = 0;
    std::string className;
    std::string title;
    uint32_t style = 0;
    Rect outer;   // screen coordinates
    Rect client;  // (0, 0, width, height)
    WindowHandle owner = 0;
    ShowState show = ShowState::Normal;
    bool hasMenu = false;
    bool alive = false;
};
// Live windows, oldest first.
std::vector<WindowHandle> Windows();
WindowInfo Info(WindowHandle window);
// The window's menu as created or last set by SetWindowMenu (nullptr when none).
const MenuBar* WindowMenu(WindowHandle window);
bool MenuItemGrayed(WindowHandle window, int32_t id);
bool MenuItemChecked(WindowHandle window, int32_t id);

// Client pixels as 0x00RRGGBB, row-major, top row first; what the drawing
// operations left there. Windows start black, dialogs grey (0xC0C0C0).
const std::vector<uint32_t>& ClientPixels(WindowHandle window);
// One pixel of the client area; 0 outside it or for a window that is gone.
uint32_t ClientPixel(WindowHandle window, int32_t x, int32_t y);

// Texts drawn with DrawTextAt, oldest first. Text is also drawn into the
// pixels in black, as an illegible 5 x 7 pattern per character in 6 x 8
// cells (top left at the given point), so different texts leave different
// pictures. Cleared by ClearDrawnTexts and when the window goes.
struct DrawnText {
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
};
const std::vector<DrawnText>& DrawnTexts(WindowHandle window);
void ClearDrawnTexts(WindowHandle window);

// The last picture PresentScaledRgb showed in the window (0x00RRGGBB, top
// row first, `width` words per row) and how many were shown; the client
// pixels are left as they are. Null for a window that never showed one.
struct ShownPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    int64_t count = 0;
};
const ShownPicture* LastShownPicture(WindowHandle window);

// How many times Beep was called since Reset.
int32_t BeepCount();

// The horizontal scroll bar's range and position.
struct ScrollBarState {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t position = 0;
};
ScrollBarState ScrollBar(WindowHandle window);

struct RecordedMessageBox {
    WindowHandle owner = 0;
    std::string text;
    std::string caption;
};
const std::vector<RecordedMessageBox>& MessageBoxes();
void ClearMessageBoxes();
// Message boxes are echoed on stderr as "caption: text" unless turned off.
void SetEchoMessageBoxes(bool echo);

// Yes / No / Cancel questions answer from this queue in order; an empty
// queue answers Cancel. Each question is recorded with the answer it got
// (and echoed like a message box).
struct RecordedQuestion {
    WindowHandle owner = 0;
    std::string text;
    std::string caption;
    BoxAnswer answer = BoxAnswer::Cancel;
};
void QueueQuestionAnswer(BoxAnswer answer);
const std::vector<RecordedQuestion>& Questions();

struct RecordedDialog {
    DialogDesc desc;
    bool modal = false;
    WindowHandle handle = 0;
};
const std::vector<RecordedDialog>& Dialogs();
// A modal dialog is created, its procedure is run for the messages the test
// queued with QueueModalCommand (default: Command 1, the OK button), and it
// returns the result passed to EndModalDialog. When the queue runs dry first,
// Command 1 is sent once more; a dialog that still does not end is closed
// with the result 0. Nothing ever waits.
void QueueModalCommand(int32_t commandId);
// Queues any step (typing into a control, selecting a row ...) for the next
// modal dialog to run in turn with the queued commands; it gets the dialog.
void QueueModalStep(std::function<void(WindowHandle dialog)> step);

// ---- dialog controls -----------------------------------------------------
// A control as the user sees it.
struct ControlInfo {
    bool exists = false;
    ControlKind kind = ControlKind::Text;
    Rect bounds;  // pixels in the dialog's client area, after the anchors
    bool shown = false;
    bool enabled = false;
    bool focused = false;  // has the focus within its dialog
    std::string text;      // as GetControlText reads it
    bool checked = false;
    std::vector<std::string> columns;            // table
    std::vector<std::vector<std::string>> rows;  // table
    std::vector<std::string> items;              // drop-down, list chooser
    std::vector<int32_t> visibleItems;           // list chooser: what its filter shows
    std::string description;                     // list chooser: the selected item's
    bool showsStart = false;                     // text area: a text set whole shows its first lines
    int32_t selection = -1;
    int32_t progressMin = 0, progressMax = 0, progressValue = 0;
};
ControlInfo Control(WindowHandle dialog, int32_t id);

// The user's input, with what it sends (see MessageType::ControlChanged,
// CellEdited and ControlKind): each is refused (false, nothing sent) for a
// control that is hidden, disabled, missing or of a kind that does not take
// it. Typing replaces the whole text of an edit box, an editable drop-down
// or a list chooser's filter line.
bool TypeText(WindowHandle dialog, int32_t id, const std::string& text);
// Selects a table row or a drop-down or chooser item (chooser: an index
// into all items, one the filter shows); -1 clears a table's selection.
bool SelectItem(WindowHandle dialog, int32_t id, int32_t index);
// A click on a button or a check box (which toggles it).
bool Click(WindowHandle dialog, int32_t id);
bool PressEnter(WindowHandle dialog, int32_t id);
// Selects the row or item, then activates it as Enter does.
bool DoubleClick(WindowHandle dialog, int32_t id, int32_t index);
// Edits a table cell in place and ends the edit with this text.
bool EditCell(WindowHandle dialog, int32_t id, int32_t row, int32_t column, const std::string& text);

// ---- status bar, clipboard -----------------------------------------------
// The status bar's parts as last set (one part of -1 for a new bar); empty
// for a window without one.
std::vector<int32_t> StatusParts(WindowHandle window);
// How often the backend was asked to show a status change since Reset
// (unchanged texts never reach it).
int32_t StatusUpdateCount();
// Another program copies this text: the clipboard holds it and its
// sequence number moves on.
void CopyFromOtherProgram(const std::string& text);

// File choosers answer from this queue in order, each answer with the
// number of the filter chosen; an empty queue cancels.
void QueueChooserAnswer(std::optional<std::string> path, int32_t filter = 0);
const std::vector<FileChooserRequest>& ChooserRequests();

// Files EditTextFile was asked to open. The headless backend only records
// the path (EditTextFile answers true) and never starts a program.
const std::vector<std::string>& EditedFiles();

// The time-stamp clock: from now on ReadTimeStamp answers `ticks` (a manual
// clock at 1,000,000,000 ticks per second) until Reset.
void SetTimeStamp(uint64_t ticks);

// Input. SetKeyHeld drives the asynchronous key state (going down also sets
// "pressed since the last check").
void SetKeyHeld(int32_t key, bool held);
// Posts KeyDown (SysKeyDown when ModAlt is set, and for Alt itself and F10)
// carrying the modifiers.
void PostKey(WindowHandle window, int32_t key, uint32_t modifiers = 0);
// Posts a mouse message (a move, a button, MouseLeave) at client (x, y).
void PostMouse(WindowHandle window, MessageType type, int32_t x, int32_t y, int32_t buttons = 0);
// Posts MouseWheel at client (x, y): `delta` 120 per notch, away from the user positive.
void PostWheel(WindowHandle window, int32_t x, int32_t y, int32_t delta, uint32_t modifiers = 0);
// nullptr when the cursor is free.
const Rect* CursorConfinement();
int32_t CursorShowCount();

// Takes and handles every pending message the way the main loop does
// (accelerators first when a table is given); returns how many were handled.
// Stops at a Quit message, leaving it queued.
int32_t PumpPending(const AcceleratorTable* accelerators = nullptr);
size_t PendingMessageCount();

}  // namespace platform::headless
