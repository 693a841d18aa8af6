// The message queue: posting, sending, taking one message at a time, Paint
// coalescing, accelerator and character translation, dropping queued key
// strokes, and the default window procedure.
#include <algorithm>

#include "platform/Core.h"

namespace platform {

using detail::Core;
using detail::FindWindow;
using detail::WindowRecord;

namespace {

bool IsKeyboardMessage(MessageType type) {
    return type == MessageType::KeyDown || type == MessageType::KeyUp || type == MessageType::SysKeyDown ||
           type == MessageType::SysKeyUp || type == MessageType::Char;
}

// The character a US keyboard produces for a key stroke, 0 for none.
int32_t CharacterFor(int32_t key, uint32_t modifiers) {
    bool shift = (modifiers & ModShift) != 0;
    bool control = (modifiers & ModControl) != 0;
    if (key >= 'A' && key <= 'Z') {
        if (control) return key - 'A' + 1;
        return shift ? key : key - 'A' + 'a';
    }
    if (control) return 0;
    if (key >= '0' && key <= '9') return shift ? ")!@#$%^&*("[key - '0'] : key;
    if (key >= 96 && key <= 105) return '0' + (key - 96);  // keypad digits
    switch (key) {
        case vk::Back: return 8;
        case vk::Tab: return 9;
        case vk::Return: return 13;
        case vk::Escape: return 27;
        case vk::Space: return ' ';
        case 106: return '*';
        case vk::Add: return '+';
        case vk::Subtract: return '-';
        case 110: return '.';
        case 111: return '/';
        case 186: return shift ? ':' : ';';
        case 187: return shift ? '+' : '=';
        case 188: return shift ? '<' : ',';
        case 189: return shift ? '_' : '-';
        case 190: return shift ? '>' : '.';
        case 191: return shift ? '?' : '/';
        case 192: return shift ? '~' : '`';
        case vk::OpenBracket: return shift ? '{' : '[';
        case 220: return shift ? '|' : '\\';
        case vk::CloseBracket: return shift ? '}' : ']';
        case 222: return shift ? '"' : '\'';
        default: return 0;
    }
}

bool SameTable(const AcceleratorTable& a, const AcceleratorTable& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].modifiers != b[i].modifiers || a[i].command != b[i].command) return false;
    return true;
}

// Gathers the backend's input. `deliver`: the caller is the main loop, so
// the Move, Size and focus changes the user made may be sent now (they are
// held back while a procedure runs).
void Gather(bool wait, bool deliver, int32_t timeoutMs = -1) {
    detail::CoreState& core = Core();
    bool saved = core.gatherDelivers;
    core.gatherDelivers = deliver;
    if (wait && timeoutMs >= 0) detail::ActiveBackend().GatherFor(timeoutMs);
    else detail::ActiveBackend().Gather(wait);
    core.gatherDelivers = saved;
}

}  // namespace

void PostAppMessage(const Message& message) {
    if (message.type == MessageType::Paint) {
        InvalidateWindow(message.window);
        return;
    }
    Core().queue.push_back(message);
}

void PostQuitMessage(int32_t code) {
    Message message;
    message.type = MessageType::Quit;
    message.param = code;
    Core().queue.push_back(message);
}

int32_t SendAppMessage(const Message& message) {
    std::shared_ptr<WindowRecord> window = detail::FindWindowShared(message.window);
    if (!window) return 0;
    // The shared pointer keeps the record, and with it the procedure being
    // run, alive even when the procedure destroys its own window.
    detail::CoreState& core = Core();
    ++core.sendDepth;
    int32_t answer = window->proc ? window->proc(message.window, message) : DefaultWindowProc(message.window, message);
    --core.sendDepth;
    return answer;
}

bool PeekAppMessage(Message& message) {
    Gather(false, true);
    detail::CoreState& core = Core();
    if (!core.queue.empty()) {
        message = core.queue.front();
        core.queue.pop_front();
        return true;
    }
    // Paint comes only when nothing else is pending, once per window however
    // often the window was invalidated.
    while (!core.paints.empty()) {
        WindowHandle handle = core.paints.front();
        core.paints.pop_front();
        WindowRecord* window = FindWindow(handle);
        if (!window || !window->paintPending) continue;
        window->paintPending = false;
        message = Message{};
        message.window = handle;
        message.type = MessageType::Paint;
        return true;
    }
    return false;
}

void WaitAppMessage() {
    detail::CoreState& core = Core();
    if (!core.queue.empty() || !core.paints.empty()) return;
    Gather(true, true);
}

void WaitAppMessageFor(int32_t timeoutMs) {
    detail::CoreState& core = Core();
    if (!core.queue.empty() || !core.paints.empty()) return;
    Gather(true, true, timeoutMs < 0 ? 0 : timeoutMs);
}

bool TranslateAcceleratorKey(const AcceleratorTable& table, const Message& message) {
    detail::CoreState& core = Core();
    if (core.lastAcceleratorSource != &table || !SameTable(core.lastAccelerators, table)) {
        core.lastAccelerators = table;
        core.lastAcceleratorSource = &table;
    }
    if (message.type != MessageType::KeyDown && message.type != MessageType::SysKeyDown) return false;
    if (!FindWindow(message.window)) return false;
    uint32_t modifiers = message.modifiers & (ModShift | ModControl | ModAlt);
    for (const Accelerator& accelerator : table) {
        if (accelerator.key != message.param || accelerator.modifiers != modifiers) continue;
        Message command;
        command.window = message.window;
        command.type = MessageType::Command;
        command.param = accelerator.command;
        SendAppMessage(command);
        return true;
    }
    return false;
}

void TranslateKeyMessage(const Message& message) {
    if (message.type != MessageType::KeyDown) return;
    int32_t character = CharacterFor(message.param, message.modifiers);
    if (character == 0) return;
    Message result;
    result.window = message.window;
    result.type = MessageType::Char;
    result.param = character;
    result.modifiers = message.modifiers;
    // The character comes next, ahead of input that arrived after its key.
    Core().queue.push_front(result);
}

int32_t DispatchAppMessage(const Message& message) {
    if (message.type == MessageType::Quit || message.type == MessageType::None) return 0;
    return SendAppMessage(message);
}

void DiscardPendingKeyMessages() {
    Gather(false, false);
    auto& queue = Core().queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [](const Message& message) { return IsKeyboardMessage(message.type); }),
                queue.end());
}

void ValidateWindow(WindowHandle handle) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    window->paintPending = false;
    auto& paints = Core().paints;
    paints.erase(std::remove(paints.begin(), paints.end(), handle), paints.end());
}

void InvalidateWindow(WindowHandle handle) {
    WindowRecord* window = FindWindow(handle);
    if (!window || window->destroying || !window->visible || window->paintPending) return;
    window->paintPending = true;
    Core().paints.push_back(handle);
}

void UpdateAppWindow(WindowHandle handle) {
    WindowRecord* window = FindWindow(handle);
    if (!window || window->destroying || !window->paintPending) return;
    // The Paint leaves the queue and goes straight to the procedure.
    window->paintPending = false;
    auto& paints = Core().paints;
    paints.erase(std::remove(paints.begin(), paints.end(), handle), paints.end());
    Message paint;
    paint.window = handle;
    paint.type = MessageType::Paint;
    SendAppMessage(paint);
}

int32_t DefaultWindowProc(WindowHandle handle, const Message& message) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return 0;
    switch (message.type) {
        case MessageType::SysCommand:
            switch (message.param) {
                case SysClose:
                    if (window->dialog) {
                        // A dialog's close box is its cancel button.
                        Message cancel;
                        cancel.window = handle;
                        cancel.type = MessageType::Command;
                        cancel.param = 2;
                        SendAppMessage(cancel);
                    } else {
                        DestroyAppWindow(handle);
                    }
                    return 0;
                case SysMinimize: ShowAppWindow(handle, ShowState::Minimized); return 0;
                case SysMaximize: ShowAppWindow(handle, ShowState::Maximized); return 0;
                case SysRestore: ShowAppWindow(handle, ShowState::Normal); return 0;
                default: return 0;
            }
        case MessageType::Paint: ValidateWindow(handle); return 0;
        case MessageType::SysKeyDown:
            // Alt+F4 is the close command: the window's own procedure decides
            // what closing means (the main window only raises its quit flag).
            if (message.param == vk::F4 && (message.modifiers & (ModShift | ModControl | ModAlt)) == ModAlt) {
                Message close;
                close.window = handle;
                close.type = MessageType::SysCommand;
                close.param = SysClose;
                SendAppMessage(close);
            }
            return 0;
        case MessageType::Command:
            // OK and Cancel left to default handling end a dialog.
            if (window->dialog && (message.param == 1 || message.param == 2)) EndModalDialog(handle, message.param);
            return 0;
        default: return 0;
    }
}

}  // namespace platform
