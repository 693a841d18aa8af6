// The compile window: a modeless, resizable dialog with the step running and
// its time, a progress bar over the steps, the log, Cancel and Close.
#include "app/EditorCompile.h"
#include "platform/Services.h"

using platform::ControlKind;
using platform::DialogControl;

namespace {

// What the window shows, kept while it is closed so that it opens again as
// it was.
struct CompileWindowState {
    platform::WindowHandle window = 0;
    std::string status;
    int32_t stepsDone = 0, stepCount = 1;
    bool running = false;
};

CompileWindowState& State() {
    static CompileWindowState state;
    return state;
}

// Dialog units: 1.5 pixels across, 1.625 down.
constexpr int32_t kWidth = 420, kHeight = 280;
constexpr int32_t kMargin = 7, kButtonWidth = 50, kButtonHeight = 14;

platform::DialogDesc CompileWindowDesc(const std::string& title) {
    using namespace platform;
    DialogDesc desc;
    desc.caption = title;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.centred = true;
    desc.owner = MainWindow();
    desc.sizingBorder = true;
    const int32_t right = kWidth - kMargin, bottom = kHeight - kMargin;
    desc.controls = {
        DialogControl(ControlKind::Text, "", kCompileStatusId, {kMargin, kMargin, right, kMargin + 10},
                      AnchorLeft | AnchorTop | AnchorRight),
        DialogControl(ControlKind::Progress, "", kCompileProgressId, {kMargin, 21, right, 31},
                      AnchorLeft | AnchorTop | AnchorRight),
        DialogControl(ControlKind::TextArea, "", kCompileLogId, {kMargin, 36, right, bottom - kButtonHeight - 6},
                      AnchorAll),
        DialogControl(ControlKind::Button, "Cancel", kCompileCancelId,
                      {right - 2 * kButtonWidth - 6, bottom - kButtonHeight, right - kButtonWidth - 6, bottom},
                      AnchorRight | AnchorBottom),
        DialogControl(ControlKind::DefaultButton, "Close", kCompileCloseId,
                      {right - kButtonWidth, bottom - kButtonHeight, right, bottom}, AnchorRight | AnchorBottom),
    };
    return desc;
}

void ShowState() {
    const CompileWindowState& state = State();
    if (state.window == 0) return;
    platform::SetControlText(state.window, kCompileStatusId, state.status);
    platform::SetProgressRange(state.window, kCompileProgressId, 0, state.stepCount);
    platform::SetProgressValue(state.window, kCompileProgressId, state.stepsDone);
    platform::EnableControl(state.window, kCompileCancelId, state.running);
}

int32_t CompileWindowProc(platform::WindowHandle window, const platform::Message& message) {
    using platform::MessageType;
    switch (message.type) {
        case MessageType::Command:
            // Closing the window leaves a compile running; Map > Compile...
            // shows it again.
            if (message.param == kCompileCloseId || message.param == 2) {
                platform::DestroyAppWindow(window);
                return 0;
            }
            if (message.param == kCompileCancelId) {
                CancelEditorCompile();
                return 0;
            }
            return 0;
        case MessageType::Destroy:
            if (State().window == window) State().window = 0;
            return platform::DefaultWindowProc(window, message);
        default: return platform::DefaultWindowProc(window, message);
    }
}

}  // namespace

platform::WindowHandle CompileWindowHandle() {
    CompileWindowState& state = State();
    if (state.window != 0 && !platform::IsWindowAlive(state.window)) state.window = 0;
    return state.window;
}

void ShowCompileWindow(const std::string& title, const std::string& log) {
    CompileWindowState& state = State();
    const platform::WindowHandle focus = platform::GetFocusWindow();
    if (CompileWindowHandle() != 0) {
        platform::SetWindowTitle(state.window, title);
        platform::SetControlText(state.window, kCompileLogId, log);
    } else {
        state.window = platform::CreateModelessDialog(CompileWindowDesc(title), CompileWindowProc);
        if (state.window == 0) return;
        platform::SetControlText(state.window, kCompileLogId, log);
    }
    ShowState();
    // The mapper goes on editing where the keys went before.
    if (focus != 0 && platform::IsWindowAlive(focus)) platform::SetFocusWindow(focus);
}

void AppendCompileLog(const std::string& text) {
    if (CompileWindowHandle() != 0) platform::AppendControlText(State().window, kCompileLogId, text);
}

void SetCompileStatus(const std::string& status, int32_t stepsDone, int32_t stepCount, bool running) {
    CompileWindowState& state = State();
    const bool changed = status != state.status || stepsDone != state.stepsDone || stepCount != state.stepCount ||
                         running != state.running;
    state.status = status;
    state.stepsDone = stepsDone;
    state.stepCount = stepCount > 0 ? stepCount : 1;
    state.running = running;
    if (changed && CompileWindowHandle() != 0) ShowState();
}

void CloseCompileWindow() {
    if (CompileWindowHandle() != 0) platform::DestroyAppWindow(State().window);
    State().window = 0;
}
