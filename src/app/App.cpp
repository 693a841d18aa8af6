// Placeholder definitions until the application shell lands.
#include "app/App.h"

AppState& App() {
    static AppState state;
    return state;
}
std::string PathInStartDirectory(const std::string& name) { return name; }
std::string FileExtension(const std::string&) { return {}; }
void DiscardPendingKeys() { platform::DiscardPendingKeyMessages(); }
void ShowError(const std::string& text, const std::string& caption) {
    platform::ShowMessageBox(App().mainWindow, text, caption);
}
int RunEditor() { return 0; }
bool RunLoopTurn(int& exitCode) {
    exitCode = 0;
    return false;
}
platform::WindowHandle CreateMainWindow() { return 0; }
