// The process-wide services: the registered main window, the error box it
// owns, and the helpers over the start directory and file names.
#include "platform/Services.h"

#include "platform/RuntimeFiles.h"

namespace {

platform::WindowHandle gMainWindow = 0;
// The innermost error capture of this thread, or null.
thread_local ErrorCapture* gCapture = nullptr;

}  // namespace

platform::WindowHandle MainWindow() { return gMainWindow; }

void SetMainWindow(platform::WindowHandle window) { gMainWindow = window; }

ErrorCapture::ErrorCapture() : outer_(gCapture) { gCapture = this; }

ErrorCapture::~ErrorCapture() { gCapture = outer_; }

void ShowError(const std::string& text, const std::string& caption) {
    if (gCapture) {
        gCapture->texts_.push_back(text);
        return;
    }
    platform::ShowMessageBox(gMainWindow, text, caption);
}

std::string PathInStartDirectory(const std::string& name) { return GlobalConfig().startDirectory + '/' + name; }

std::string FindStartDirectoryFile(const std::string& name) {
    return FindRuntimeFile(GlobalConfig().startDirectory, name);
}

std::string FileExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    return path.substr(dot + 1);
}

void DiscardPendingKeys() { platform::DiscardPendingKeyMessages(); }
