// Placeholder definitions until the headless backend lands.
#include "platform/headless/Headless.h"

namespace platform::headless {
// Meets the headless interface without keeping any state: setters drop their arguments and queries
// report nothing, so a value given to one function never shows up in another.
void Reset() {}
void SetScreenSize(int32_t, int32_t) {}
std::vector<WindowHandle> Windows() { return {}; }
WindowInfo Info(WindowHandle) { return {}; }
const MenuBar* WindowMenu(WindowHandle) { return nullptr; }
bool MenuItemGrayed(WindowHandle, int32_t) { return false; }
// The result is a reference, so it must name an object that outlives the call. The static vector
// does, but it is empty and has no element to index.
const std::vector<uint32_t>& ClientPixels(WindowHandle) {
    static std::vector<uint32_t> none;
    return none;
}
const std::vector<RecordedMessageBox>& MessageBoxes() {
    static std::vector<RecordedMessageBox> none;
    return none;
}
void ClearMessageBoxes() {}
void SetEchoMessageBoxes(bool) {}
const std::vector<RecordedDialog>& Dialogs() {
    static std::vector<RecordedDialog> none;
    return none;
}
void QueueModalCommand(int32_t) {}
void QueueChooserAnswer(std::optional<std::string>) {}
const std::vector<FileChooserRequest>& ChooserRequests() {
    static std::vector<FileChooserRequest> none;
    return none;
}
const std::vector<std::string>& EditedFiles() {
    static std::vector<std::string> none;
    return none;
}
void SetKeyHeld(int32_t, bool) {}
void PostKey(WindowHandle, int32_t, uint32_t) {}
void PostMouse(WindowHandle, MessageType, int32_t, int32_t, int32_t) {}
const Rect* CursorConfinement() { return nullptr; }
int32_t CursorShowCount() { return 0; }
// Zero lets a loop that pumps until nothing is left end on its first pass.
int32_t PumpPending(const AcceleratorTable*) { return 0; }
size_t PendingMessageCount() { return 0; }
}  // namespace platform::headless
