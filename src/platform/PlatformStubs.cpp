// Placeholder definitions until the platform layer lands.
#include "platform/Platform.h"

namespace platform {
// Answers 0, the "no window" handle, whatever the description holds; desc.proc is not called, so
// no Size message follows.
WindowHandle CreateAppWindow(const WindowDesc&) { return 0; }
void DestroyAppWindow(WindowHandle) {}
// False for every handle, which agrees with CreateAppWindow and CreateModelessDialog handing out
// only 0.
bool IsWindowAlive(WindowHandle) { return false; }
void SetWindowTitle(WindowHandle, const std::string&) {}
std::string GetWindowTitle(WindowHandle) { return {}; }
Rect GetClientRect(WindowHandle) { return {}; }
Rect GetWindowRect(WindowHandle) { return {}; }
// Client and screen coordinates coincide here and in ScreenToClient, so a round trip is exact:
// (10, 20) stays (10, 20) both ways.
Point ClientToScreen(WindowHandle, Point p) { return p; }
Point ScreenToClient(WindowHandle, Point p) { return p; }
void MoveAppWindow(WindowHandle, const Rect&) {}
void ShowAppWindow(WindowHandle, ShowState) {}
ShowState GetShowState(WindowHandle) { return ShowState::Normal; }
void SetMenuItemGrayed(WindowHandle, int32_t, bool) {}
void SetFocusWindow(WindowHandle) {}
WindowHandle GetFocusWindow() { return 0; }
// Right and bottom are exclusive: width() is 1024 - 0 = 1024, whereas the client and window
// rectangles above have width 0.
Rect ScreenRect() { return {0, 0, 1024, 768}; }
int32_t DefaultWindowProc(WindowHandle, const Message&) { return 0; }
void BlitIndexed(WindowHandle, int32_t, int32_t, const IndexedImage&, int32_t) {}
void FillClientRect(WindowHandle, const Rect&, uint8_t, uint8_t, uint8_t) {}
void DrawPolyline(WindowHandle, const Point*, int32_t, uint8_t, uint8_t, uint8_t) {}
void DrawTextAt(WindowHandle, int32_t, int32_t, const std::string&) {}
void ValidateWindow(WindowHandle) {}
void InvalidateWindow(WindowHandle) {}
void SetScrollRange(WindowHandle, int32_t, int32_t) {}
void SetScrollPosition(WindowHandle, int32_t) {}
int32_t GetScrollPosition(WindowHandle) { return 0; }
void PostAppMessage(const Message&) {}
void PostQuitMessage(int32_t) {}
int32_t SendAppMessage(const Message&) { return 0; }
// The posting functions keep nothing, so there is no message to take; `message` is left unwritten
// and means nothing after false.
bool PeekAppMessage(Message&) { return false; }
// Returns at once, since nothing could arrive to end a wait.
void WaitAppMessage() {}
bool TranslateAcceleratorKey(const AcceleratorTable&, const Message&) { return false; }
void TranslateKeyMessage(const Message&) {}
int32_t DispatchAppMessage(const Message&) { return 0; }
void DiscardPendingKeyMessages() {}
void ShowMessageBox(WindowHandle, const std::string&, const std::string&) {}
int32_t RunModalDialog(const DialogDesc&, const WindowProc&) { return 0; }
void EndModalDialog(WindowHandle, int32_t) {}
WindowHandle CreateModelessDialog(const DialogDesc&, const WindowProc&) { return 0; }
// An empty optional is the cancelled answer, so callers take their cancel path.
std::optional<std::string> ChooseFile(const FileChooserRequest&) { return std::nullopt; }
bool EditTextFile(const std::string&) { return false; }
Point GetCursorPosition() { return {}; }
void SetCursorPosition(Point) {}
int32_t ShowCursorCounted(bool) { return 0; }
void ConfineCursor(const Rect*) {}
KeyState GetAsyncKey(int32_t) { return {}; }
uint64_t ReadTimeStamp() { return 0; }
// One, not zero, keeps ticks divided by frequency defined: (0 - 0) / 1 = 0 seconds.
uint64_t TimeStampFrequency() { return 1; }
void UseHeadlessBackend() {}
}  // namespace platform
