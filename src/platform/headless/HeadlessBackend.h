// The in-memory backend behind platform::headless: windows with pixel
// buffers, recorded message boxes, dialogs, choosers and edited files.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/Core.h"
#include "platform/headless/Headless.h"

namespace platform::detail {

// Answers the Backend interface from plain fields instead of an operating system. Screen size,
// cursor and, on request, the clock come straight from members, so a caller can set them first and
// get repeatable results. The fields are public, but MakeHeadlessBackend returns a Backend
// pointer, so reaching them takes the concrete type.
constexpr uint32_t kDialogFace = 0xC0C0C0;

struct HeadlessWindow : NativeWindow {
    uint32_t background = 0;  // what new pixels start as
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<headless::DrawnText> texts;
    headless::ShownPicture picture;
};

class HeadlessBackend : public Backend {
public:
    bool IsHeadless() const override { return true; }
    Rect Screen() override { return {0, 0, screenWidth, screenHeight}; }
    // No space is set aside for panels, so a maximized window covers the full screen rectangle.
    Rect MaximizedOuter(const WindowRecord&) override { return Screen(); }
    Insets NonClient(const WindowRecord& window) override;

    void Create(WindowRecord& window) override;
    void Destroy(WindowRecord&) override {}
    void GeometryChanged(WindowRecord& window) override;
    void StatusChanged(WindowRecord&, int32_t) override { ++statusUpdates; }

    Surface ClientSurface(WindowRecord& window) override;
    void DrawText(WindowRecord& window, int32_t x, int32_t y, const std::string& text) override;
    void PresentPicture(WindowRecord& window, const uint32_t* pixels, int32_t width, int32_t height,
                        int32_t stride) override;
    void Beep() override { ++beeps; }
    // Returns at once even when asked to wait, since there is no outside event source here that
    // could end a wait.
    void Gather(bool) override {}

    void MessageBox(WindowHandle owner, const std::string& text, const std::string& caption) override;
    BoxAnswer AskYesNoCancel(WindowHandle owner, const std::string& text, const std::string& caption) override;
    void RunModal(WindowRecord& dialog, const WindowProc& proc) override;
    std::optional<std::string> ChooseFile(const FileChooserRequest& request, int32_t& chosenFilter) override;
    bool EditTextFile(const std::string& path) override;

    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string ClipboardText() override { return clipboard; }

    Point CursorPosition() override { return cursor; }
    void SetCursorPosition(Point p) override { cursor = p; }

    // With manualClock set, time stands still until manualTicks is changed. Switching it on while
    // manualTicks is 0 makes the next reading 0, whatever the base clock had reached.
    uint64_t ReadTimeStamp() override { return manualClock ? manualTicks : Backend::ReadTimeStamp(); }

    int32_t screenWidth = 1280;
    int32_t screenHeight = 1024;
    Point cursor;
    std::vector<headless::RecordedMessageBox> messageBoxes;
    bool echoMessageBoxes = true;
    std::vector<headless::RecordedQuestion> questions;
    std::deque<BoxAnswer> questionAnswers;
    std::vector<headless::RecordedDialog> dialogs;
    std::deque<std::function<void(WindowHandle)>> modalSteps;
    std::deque<std::optional<std::string>> chooserAnswers;
    std::deque<int32_t> chooserFilters;  // the filter of each answer
    std::vector<FileChooserRequest> chooserRequests;
    std::vector<std::string> editedFiles;
    int32_t beeps = 0;
    int32_t statusUpdates = 0;
    std::string clipboard;
    bool manualClock = false;
    uint64_t manualTicks = 0;
};

std::unique_ptr<Backend> MakeHeadlessBackend();

}  // namespace platform::detail
