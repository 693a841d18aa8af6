// The headless backend: fixed non-client metrics, client pixel buffers, and
// user interaction answered from what the test queued.
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdio>

namespace platform::detail {

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

Insets HeadlessBackend::NonClient(const WindowRecord& window) {
    Insets insets;
    if (window.style & (StyleCaption | StyleSizingBorder)) {
        insets.left = insets.right = insets.top = insets.bottom = headless::kBorderWidth;
    }
    if (window.style & StyleCaption) insets.top += headless::kCaptionHeight;
    if (window.hasMenu) insets.top += headless::kMenuHeight;
    if (window.style & StyleHScroll) insets.bottom += headless::kScrollBarHeight;
    if (window.style & StyleStatusBar) insets.bottom += headless::kStatusBarHeight;
    return insets;
}

namespace {

// Resizes the buffer to the client size, keeping what overlaps.
void FitBuffer(WindowRecord& window) {
    auto* native = static_cast<HeadlessWindow*>(window.native.get());
    if (!native) return;
    int32_t width = window.clientWidth, height = window.clientHeight;
    if (width == native->width && height == native->height) return;
    // The new buffer starts in the background colour, so area gained by growing shows it. Going
    // from 100 x 50 to 120 x 40 keeps 100 x 40 pixels and leaves 20 columns of background on the
    // right.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), native->background);
    int32_t keepWidth = std::min(width, native->width), keepHeight = std::min(height, native->height);
    // Copied row by row because the old and new rows may differ in length.
    for (int32_t row = 0; row < keepHeight; ++row)
        std::copy_n(native->pixels.begin() + static_cast<ptrdiff_t>(row) * native->width, keepWidth,
                    pixels.begin() + static_cast<ptrdiff_t>(row) * width);
    native->pixels.swap(pixels);
    native->width = width;
    native->height = height;
}

}  // namespace

void HeadlessBackend::Create(WindowRecord& window) {
    auto native = std::make_unique<HeadlessWindow>();
    // Dialogs start in the classic grey of dialog faces; other windows black.
    if (window.dialog) native->background = kDialogFace;
    // FitBuffer reads the buffer through window.native and fills it with the background, so both
    // must be set before it is called.
    window.native = std::move(native);
    FitBuffer(window);
    if (window.dialog) {
        headless::RecordedDialog record;
        // A copy, so the test can still read the description after the dialog has closed.
        record.desc = *window.dialog;
        record.modal = window.modal;
        record.handle = window.handle;
        dialogs.push_back(std::move(record));
    }
}

void HeadlessBackend::GeometryChanged(WindowRecord& window) { FitBuffer(window); }

Surface HeadlessBackend::ClientSurface(WindowRecord& window) {
    // Fitted first so that the surface has the current client size. The pixel pointer holds only
    // until the next resize, which swaps the buffer.
    FitBuffer(window);
    auto* native = static_cast<HeadlessWindow*>(window.native.get());
    Surface surface;
    if (!native || native->pixels.empty()) return surface;
    surface.pixels = native->pixels.data();
    surface.width = native->width;
    surface.height = native->height;
    surface.stride = native->width;
    surface.opaque = 0;
    return surface;
}

void HeadlessBackend::DrawText(WindowRecord& window, int32_t x, int32_t y, const std::string& text) {
    auto* native = static_cast<HeadlessWindow*>(window.native.get());
    if (!native) return;
    // Recorded before the surface is checked, so text drawn into a window with an empty client
    // area still appears in DrawnTexts.
    native->texts.push_back({x, y, text});
    // Each character becomes a 5 x 7 pattern of black pixels in a 6 x 8 cell,
    // derived from its code: not legible, but different texts leave different
    // pixels, which is what a test of the picture needs.
    Surface surface = ClientSurface(window);
    if (!surface.pixels) return;
    int32_t cellX = x;
    for (unsigned char c : text) {
        uint32_t bits = (uint32_t(c) * 2654435761u) ^ (uint32_t(c) << 3);
        // A space leaves no pixels but still takes up its cell, since the step to the next cell is
        // outside this test.
        if (c != ' ') {
            for (int32_t row = 0; row < 7; ++row) {
                for (int32_t column = 0; column < 5; ++column) {
                    int32_t px = cellX + column, py = y + row;
                    if (px < 0 || py < 0 || px >= surface.width || py >= surface.height) continue;
                    // The 35 pixels of a pattern share 32 bits, so the last three, columns 2 to 4
                    // of row 6, use bits 0 to 2 again.
                    if ((bits >> ((row * 5 + column) % 32)) & 1u) surface.pixels[py * surface.stride + px] = 0;
                }
            }
        }
        cellX += 6;
    }
}

void HeadlessBackend::PresentPicture(WindowRecord& window, const uint32_t* pixels, int32_t width, int32_t height,
                                     int32_t stride) {
    auto* native = static_cast<HeadlessWindow*>(window.native.get());
    if (!native) return;
    headless::ShownPicture& picture = native->picture;
    picture.width = width;
    picture.height = height;
    // Stored without the padding of the source: with width 100 and stride 128, row 1 is read from
    // index 128 and stored from index 100. The top byte of each pixel is cleared.
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(row) * width + x] =
                pixels[static_cast<size_t>(row) * stride + x] & 0x00FFFFFFu;
    ++picture.count;
}

void HeadlessBackend::MessageBox(WindowHandle owner, const std::string& text, const std::string& caption) {
    messageBoxes.push_back({owner, text, caption});
    if (echoMessageBoxes) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

BoxAnswer HeadlessBackend::AskYesNoCancel(WindowHandle owner, const std::string& text, const std::string& caption) {
    // Unscripted questions are cancelled, the answer that loses nothing.
    BoxAnswer answer = BoxAnswer::Cancel;
    // Taken from the queue before the question is recorded, so the record holds the answer
    // actually given.
    if (!questionAnswers.empty()) {
        answer = questionAnswers.front();
        questionAnswers.pop_front();
    }
    questions.push_back({owner, text, caption, answer});
    if (echoMessageBoxes) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return answer;
}

void HeadlessBackend::RunModal(WindowRecord& dialog, const WindowProc&) {
    WindowHandle handle = dialog.handle;
    std::shared_ptr<WindowRecord> keep = FindWindowShared(handle);
    while (!keep->modalEnded && !modalSteps.empty() && FindWindow(handle)) {
        std::function<void(WindowHandle)> step = std::move(modalSteps.front());
        modalSteps.pop_front();
        step(handle);
    }
    if (!keep->modalEnded && FindWindow(handle)) {
        Message command;
        command.window = handle;
        command.type = MessageType::Command;
        command.param = 1;
        SendAppMessage(command);
    }
    if (!keep->modalEnded) {
        keep->modalEnded = true;
        keep->modalResult = 0;
    }
}

std::optional<std::string> HeadlessBackend::ChooseFile(const FileChooserRequest& request, int32_t& chosenFilter) {
    chooserRequests.push_back(request);
    if (chooserAnswers.empty()) return std::nullopt;
    std::optional<std::string> answer = chooserAnswers.front();
    chooserAnswers.pop_front();
    chosenFilter = chooserFilters.empty() ? 0 : chooserFilters.front();
    if (!chooserFilters.empty()) chooserFilters.pop_front();
    return answer;
}

bool HeadlessBackend::EditTextFile(const std::string& path) {
    editedFiles.push_back(path);
    return true;
}

}  // namespace platform::detail
