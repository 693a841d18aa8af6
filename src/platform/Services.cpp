// The process-wide services: the registered main window, the error box it
// owns, and the helpers over the start directory and file names.
#include "platform/Services.h"

#include "platform/RuntimeFiles.h"

namespace {

platform::WindowHandle gMainWindow = 0;

}  // namespace

platform::WindowHandle MainWindow() { return gMainWindow; }

void SetMainWindow(platform::WindowHandle window) { gMainWindow = window; }

void ShowError(const std::string& text, const std::string& caption) {
    platform::ShowMessageBox(gMainWindow, text, caption);
}

bool ShowErrors(const Result& result) {
    for (const Error& error : result.errors()) ShowError(error.message, error.caption);
    return result.ok();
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
