// The headless test interface: reset, inspection of windows and records,
// queued answers and simulated input.
#include <cstdio>

#include "platform/headless/HeadlessBackend.h"

namespace platform::headless {
namespace {

using detail::FindWindow;
using detail::HeadlessBackend;
using detail::HeadlessWindow;

// The active headless backend; a detached one (so calls stay harmless)
// while another backend runs.
HeadlessBackend& Backend() {
    detail::Backend& active = detail::ActiveBackend();
    if (active.IsHeadless()) return static_cast<HeadlessBackend&>(active);
    // Lives as long as the process, so what is set or recorded on it stays between calls. It is a
    // different object from the one Reset installs, and nothing is carried over.
    static HeadlessBackend detached;
    return detached;
}

// The backend's part of a window, or null when the window is gone or another backend runs. The
// cast is valid only for windows made by the headless backend, hence the IsHeadless check before
// it.
HeadlessWindow* Native(WindowHandle window) {
    detail::WindowRecord* record = FindWindow(window);
    if (!record || !detail::ActiveBackend().IsHeadless()) return nullptr;
    return static_cast<HeadlessWindow*>(record->native.get());
}

}  // namespace

// A new backend object starts with its own empty records and answer queues. References that
// MessageBoxes, Dialogs and the like returned earlier belong to the old one and must not be used
// afterwards.
void Reset() { detail::InstallBackend(detail::MakeHeadlessBackend()); }

void SetScreenSize(int32_t width, int32_t height) {
    // Negative sizes become 0. Only the stored size changes here; no window is moved or resized by
    // this call.
    Backend().screenWidth = width > 0 ? width : 0;
    Backend().screenHeight = height > 0 ? height : 0;
}

std::vector<WindowHandle> Windows() {
    std::vector<WindowHandle> handles;
    for (const auto& entry : detail::Core().windows) handles.push_back(entry.first);
    return handles;
}

WindowInfo Info(WindowHandle window) {
    WindowInfo info;
    detail::WindowRecord* record = FindWindow(window);
    // For a window that is gone the defaults are returned: handle 0 and alive false.
    if (!record) return info;
    info.handle = window;
    info.className = record->className;
    info.title = record->title;
    info.style = record->style;
    info.outer = record->outer;
    info.client = {0, 0, record->clientWidth, record->clientHeight};
    info.owner = record->owner;
    info.show = record->show;
    info.hasMenu = record->hasMenu;
    info.alive = true;
    return info;
}

const MenuBar* WindowMenu(WindowHandle window) {
    detail::WindowRecord* record = FindWindow(window);
    // Points into the live record, so changes by SetMenuItemGrayed show through it. It must not be
    // kept after the window is destroyed.
    return record && record->hasMenu ? &record->menu : nullptr;
}

namespace {
// Depth first, and the first match wins. An item with children is never returned itself, but its
// children are searched, the same rule as in SetMenuItemGrayed.
const MenuItem* FindItem(const std::vector<MenuItem>& items, int32_t id) {
    for (const MenuItem& item : items) {
        if (item.id == id && item.children.empty()) return &item;
        if (const MenuItem* found = FindItem(item.children, id)) return found;
    }
    return nullptr;
}
}  // namespace

bool MenuItemGrayed(WindowHandle window, int32_t id) {
    const MenuBar* menu = WindowMenu(window);
    const MenuItem* item = menu ? FindItem(*menu, id) : nullptr;
    return item && item->grayed;
}

bool MenuItemChecked(WindowHandle window, int32_t id) {
    const MenuBar* menu = WindowMenu(window);
    const MenuItem* item = menu ? FindItem(*menu, id) : nullptr;
    return item && item->checked;
}

const std::vector<uint32_t>& ClientPixels(WindowHandle window) {
    // The functions that return references need an object to refer to when there is no window;
    // this one stays empty for the whole process.
    static const std::vector<uint32_t> none;
    HeadlessWindow* native = Native(window);
    return native ? native->pixels : none;
}

uint32_t ClientPixel(WindowHandle window, int32_t x, int32_t y) {
    HeadlessWindow* native = Native(window);
    if (!native || x < 0 || y < 0 || x >= native->width || y >= native->height) return 0;
    // Rows follow each other without gaps: in a window 100 pixels wide, the point (3, 2) is at
    // index 203.
    return native->pixels[static_cast<size_t>(y) * static_cast<size_t>(native->width) + static_cast<size_t>(x)];
}

const ShownPicture* LastShownPicture(WindowHandle window) {
    HeadlessWindow* native = Native(window);
    // The count goes up with each picture shown, so 0 means that the picture was never filled.
    if (!native || native->picture.count == 0) return nullptr;
    return &native->picture;
}

int32_t BeepCount() { return Backend().beeps; }

const std::vector<DrawnText>& DrawnTexts(WindowHandle window) {
    static const std::vector<DrawnText> none;
    HeadlessWindow* native = Native(window);
    return native ? native->texts : none;
}

void ClearDrawnTexts(WindowHandle window) {
    if (HeadlessWindow* native = Native(window)) native->texts.clear();
}

ScrollBarState ScrollBar(WindowHandle window) {
    detail::WindowRecord* record = FindWindow(window);
    if (!record) return {};
    return {record->scrollMin, record->scrollMax, record->scrollPos};
}

const std::vector<RecordedMessageBox>& MessageBoxes() { return Backend().messageBoxes; }
void ClearMessageBoxes() { Backend().messageBoxes.clear(); }
void SetEchoMessageBoxes(bool echo) { Backend().echoMessageBoxes = echo; }

void QueueQuestionAnswer(BoxAnswer answer) { Backend().questionAnswers.push_back(answer); }
const std::vector<RecordedQuestion>& Questions() { return Backend().questions; }

const std::vector<RecordedDialog>& Dialogs() { return Backend().dialogs; }
void QueueModalCommand(int32_t commandId) {
    Backend().modalSteps.push_back([commandId](WindowHandle dialog) {
        Message command;
        command.window = dialog;
        command.type = MessageType::Command;
        command.param = commandId;
        SendAppMessage(command);
    });
}

void QueueModalStep(std::function<void(WindowHandle)> step) { Backend().modalSteps.push_back(std::move(step)); }

ControlInfo Control(WindowHandle dialog, int32_t id) {
    ControlInfo info;
    detail::WindowRecord* record = FindWindow(dialog);
    detail::ControlState* control = record ? detail::FindControl(*record, id) : nullptr;
    if (!control) return info;
    info.exists = true;
    info.kind = control->desc.kind;
    info.bounds = control->placed;
    info.shown = control->shown;
    info.enabled = control->enabled;
    info.focused = record->focusedControl == id;
    info.text = control->text;
    info.checked = control->checked;
    info.showsStart = control->desc.showsStart;
    if (info.kind == ControlKind::Table) info.columns = control->desc.items;
    info.rows = control->rows;
    info.items = control->items;
    if (info.kind == ControlKind::ListChooser) {
        info.visibleItems = detail::VisibleChooserItems(*control);
        if (control->selection >= 0 && static_cast<size_t>(control->selection) < control->descriptions.size())
            info.description = control->descriptions[static_cast<size_t>(control->selection)];
    }
    info.selection = control->selection;
    info.progressMin = control->progressMin;
    info.progressMax = control->progressMax;
    info.progressValue = control->progressValue;
    return info;
}

bool TypeText(WindowHandle dialog, int32_t id, const std::string& text) {
    return detail::UserTypedText(dialog, id, text);
}

bool SelectItem(WindowHandle dialog, int32_t id, int32_t index) { return detail::UserSelected(dialog, id, index); }

bool Click(WindowHandle dialog, int32_t id) { return detail::UserClicked(dialog, id); }

bool PressEnter(WindowHandle dialog, int32_t id) { return detail::UserActivated(dialog, id); }

bool DoubleClick(WindowHandle dialog, int32_t id, int32_t index) {
    if (index < 0 || !detail::UserSelected(dialog, id, index)) return false;
    // A modal procedure may have ended the dialog on the selection alone.
    return FindWindow(dialog) && detail::UserActivated(dialog, id);
}

bool EditCell(WindowHandle dialog, int32_t id, int32_t row, int32_t column, const std::string& text) {
    return detail::UserEditedCell(dialog, id, row, column, text);
}

std::vector<int32_t> StatusParts(WindowHandle window) {
    detail::WindowRecord* record = FindWindow(window);
    return record ? record->statusWidths : std::vector<int32_t>();
}

int32_t StatusUpdateCount() { return Backend().statusUpdates; }

void CopyFromOtherProgram(const std::string& text) {
    Backend().clipboard = text;
    detail::NoteClipboardChanged();
}

void QueueChooserAnswer(std::optional<std::string> path, int32_t filter) {
    Backend().chooserAnswers.push_back(std::move(path));
    Backend().chooserFilters.push_back(filter);
}
const std::vector<FileChooserRequest>& ChooserRequests() { return Backend().chooserRequests; }

const std::vector<std::string>& EditedFiles() { return Backend().editedFiles; }

void SetTimeStamp(uint64_t ticks) {
    Backend().manualClock = true;
    Backend().manualTicks = ticks;
}

void SetKeyHeld(int32_t key, bool held) { detail::NoteKey(key, held); }

void PostKey(WindowHandle window, int32_t key, uint32_t modifiers) {
    Message message;
    message.window = window;
    // Keys with Alt held, the Alt key itself and F10 are system keys, as the
    // Qt backend delivers them.
    const bool system = (modifiers & ModAlt) != 0 || key == vk::Menu || key == vk::F1 + 9;
    // F1 + 9 is F10, as the function key codes are consecutive. Plain F10 therefore goes out as
    // SysKeyDown, while F9 stays KeyDown unless ModAlt is given.
    message.type = system ? MessageType::SysKeyDown : MessageType::KeyDown;
    message.param = key;
    message.modifiers = modifiers;
    PostAppMessage(message);
}

void PostMouse(WindowHandle window, MessageType type, int32_t x, int32_t y, int32_t buttons) {
    Message message;
    message.window = window;
    message.type = type;
    // The same field carries the key code in PostKey; for mouse messages it holds the buttons.
    message.param = buttons;
    message.x = x;
    message.y = y;
    PostAppMessage(message);
}

void PostWheel(WindowHandle window, int32_t x, int32_t y, int32_t delta, uint32_t modifiers) {
    Message message;
    message.window = window;
    message.type = MessageType::MouseWheel;
    message.param = delta;
    message.x = x;
    message.y = y;
    message.modifiers = modifiers;
    PostAppMessage(message);
}

const Rect* CursorConfinement() {
    const auto& confinement = detail::Core().confinement;
    return confinement ? &*confinement : nullptr;
}

int32_t CursorShowCount() { return detail::Core().cursorCount; }

int32_t PumpPending(const AcceleratorTable* accelerators) {
    // A procedure that posts a message for every message it handles would
    // keep this going for ever; a test never needs this many.
    constexpr int32_t kLimit = 1000000;
    int32_t handled = 0;
    auto& queue = detail::Core().queue;
    while (handled < kLimit) {
        // Looked at before anything is taken, so that a Quit at the front stays where it is and is
        // not counted.
        if (!queue.empty() && queue.front().type == MessageType::Quit) break;
        Message message;
        if (!PeekAppMessage(message)) break;
        if (message.type == MessageType::Quit) {
            // A Quit that PeekAppMessage still hands out goes back to the front, for the next loop
            // to find.
            queue.push_front(message);
            break;
        }
        // Counted before the accelerators are tried, so a key that becomes a command counts as
        // handled although it is not dispatched itself.
        ++handled;
        if (accelerators && TranslateAcceleratorKey(*accelerators, message)) continue;
        TranslateKeyMessage(message);
        DispatchAppMessage(message);
    }
    return handled;
}

size_t PendingMessageCount() {
    size_t count = detail::Core().queue.size();
    for (WindowHandle window : detail::Core().paints) {
        detail::WindowRecord* record = FindWindow(window);
        // Paints are kept apart from the queue, and their list may name windows that are gone or
        // need no painting any more. Two queued messages and three listed windows, one of them
        // already painted, make 4.
        if (record && record->paintPending) ++count;
    }
    return count;
}

}  // namespace platform::headless
