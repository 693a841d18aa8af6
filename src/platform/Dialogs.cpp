// Message boxes, modal and modeless dialogs (their frame, controls and first
// message), the file choosers (default extension and path length rules) and
// the external text editor.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Core.h"

// POSIX leaves this declaration to the program. It is passed on below so that the editor inherits
// the environment.
extern char** environ;

namespace platform {
namespace detail {

bool SpawnEditorAndWait(const std::string& program, const std::string& path) {
    // argv needs writable character pointers, hence the copies. The program name is passed as one
    // word and is not split at spaces.
    std::string programCopy = program;
    std::string pathCopy = path;
    char* argv[] = {programCopy.data(), pathCopy.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, programCopy.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    // A signal can interrupt the wait, so it is retried on EINTR, while any other error ends it.
    // The editor's exit status is not examined: true means that it was started.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) break;
    }
    return true;
}

std::optional<std::string> ExternalEditor() {
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, so an empty VISUAL falls through to
        // EDITOR.
        if (value && *value) return std::string(value);
    }
    return std::nullopt;
}

namespace {

// Dialog units to pixels: 1.5 pixels across, 1.625 down.
int32_t UnitsX(int32_t units) { return units * 3 / 2; }
// Multiplying before dividing keeps the fraction until the end: 100 units give 1300 / 8 = 162
// pixels.
int32_t UnitsY(int32_t units) { return units * 13 / 8; }

WindowHandle CreateDialogWindow(const DialogDesc& desc, const WindowProc& proc, bool modal) {
    auto record = std::make_shared<WindowRecord>();
    record->className = "Dialog";
    record->title = desc.caption;
    record->style = StyleCaption | StyleSystemMenu | StyleVisible | (desc.sizingBorder ? StyleSizingBorder : 0u);
    record->owner = desc.owner;
    record->proc = proc;
    record->visible = true;
    record->modal = modal;
    record->dialog = std::make_unique<DialogDesc>(desc);
    record->dialog->owner = FindWindow(desc.owner) ? desc.owner : 0;

    // The size is that of the client area; the frame comes on top.
    Insets insets = ActiveBackend().NonClient(*record);
    record->designedWidth = UnitsX(desc.width);
    record->designedHeight = UnitsY(desc.height);
    BuildControlStates(*record);
    int32_t width = record->designedWidth + insets.left + insets.right;
    int32_t height = record->designedHeight + insets.top + insets.bottom;
    Point origin;
    if (desc.centred) {
        Rect screen = ActiveBackend().Screen();
        origin = {screen.left + (screen.width() - width) / 2, screen.top + (screen.height() - height) / 2};
    } else {
        origin = ClientToScreen(record->dialog->owner, {UnitsX(desc.position.x), UnitsY(desc.position.y)});
    }
    record->outer = {origin.x, origin.y, origin.x + width, origin.y + height};
    WindowHandle handle = RegisterWindow(std::move(record));
    if (FindWindow(handle)) {
        Message init;
        init.window = handle;
        init.type = MessageType::InitDialog;
        SendAppMessage(init);
    }
    return handle;
}

}  // namespace
}  // namespace detail

using detail::ActiveBackend;
using detail::FindWindow;

namespace {

// The window that had the keys when a modal box, dialog or chooser opened
// gets them back when it closes (a map window, not the main window that
// owns the box), unless the focus has gone to a window of the program's
// choosing meanwhile.
class FocusKeeper {
public:
    explicit FocusKeeper(WindowHandle owner) : before_(GetFocusWindow()), owner_(owner) {}
    ~FocusKeeper() {
        const WindowHandle now = GetFocusWindow();
        if (before_ == 0 || now == before_ || !IsWindowAlive(before_)) return;
        if (now == 0 || now == owner_ || now == OwnerOf(before_)) SetFocusWindow(before_);
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    // The window the focus falls back to when a window owned by it goes.
    static WindowHandle OwnerOf(WindowHandle window) {
        const detail::WindowRecord* record = FindWindow(window);
        return record ? record->owner : 0;
    }
    WindowHandle before_;
    WindowHandle owner_;
};

}  // namespace

void ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption) {
    FocusKeeper keeper(owner);
    ActiveBackend().MessageBox(FindWindow(owner) ? owner : 0, text, caption);
}

BoxAnswer AskYesNoCancel(WindowHandle owner, const std::string& text, const std::string& caption) {
    FocusKeeper keeper(owner);
    return ActiveBackend().AskYesNoCancel(FindWindow(owner) ? owner : 0, text, caption);
}

int32_t RunModalDialog(const DialogDesc& desc, const WindowProc& proc) {
    FocusKeeper keeper(desc.owner);
    WindowHandle handle = detail::CreateDialogWindow(desc, proc, true);
    std::shared_ptr<detail::WindowRecord> dialog = detail::FindWindowShared(handle);
    if (!dialog) return 0;
    if (!dialog->modalEnded) ActiveBackend().RunModal(*dialog, proc);
    int32_t result = dialog->modalResult;
    DestroyAppWindow(handle);
    return result;
}

void EndModalDialog(WindowHandle handle, int32_t result) {
    detail::WindowRecord* dialog = FindWindow(handle);
    // Handles of ordinary windows are ignored, because only dialogs carry a description.
    if (!dialog || !dialog->dialog) return;
    if (!dialog->modal) {
        // A modeless dialog ends by going away.
        DestroyAppWindow(handle);
        return;
    }
    // The first result stands, and later calls do not change it.
    if (dialog->modalEnded) return;
    dialog->modalEnded = true;
    dialog->modalResult = result;
    // Only marks the end. The window is destroyed by RunModalDialog once the backend's loop
    // returns.
    ActiveBackend().ModalEnded(*dialog);
}

WindowHandle CreateModelessDialog(const DialogDesc& desc, const WindowProc& proc) {
    return detail::CreateDialogWindow(desc, proc, false);
}

std::optional<std::string> ChooseFile(const FileChooserRequest& request, int32_t* chosenFilter) {
    FocusKeeper keeper(request.owner);
    int32_t filter = 0;
    std::optional<std::string> answer = ActiveBackend().ChooseFile(request, filter);
    if (filter < 0 || static_cast<size_t>(filter) > request.moreFilterLabels.size()) filter = 0;
    if (chosenFilter) *chosenFilter = filter;
    if (!answer || answer->empty()) return std::nullopt;
    std::string path = *answer;
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!request.defaultExtension.empty() && !name.empty() && name.find('.') == std::string::npos)
        path += "." + request.defaultExtension;
    // Chosen paths live in 128-byte fields: a longer one is refused, never cut.
    if (path.size() > 127) {
        ShowMessageBox(request.owner, "The path is longer than 127 characters and cannot be used:\n" + path,
                       request.title.empty() ? std::string("Error") : request.title);
        return std::nullopt;
    }
    return path;
}

bool EditTextFile(const std::string& path) { return ActiveBackend().EditTextFile(path); }

}  // namespace platform
