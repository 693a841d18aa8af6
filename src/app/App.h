// Process-wide values every subsystem reads: the current map, the quit flag,
// the main window and the helpers that go with them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

class Map;

struct AppState {
    Map* currentMap = nullptr;
    int32_t quit = 0;
    platform::WindowHandle mainWindow = 0;
    platform::WindowHandle textureWindow = 0;
};
AppState& App();

// The start directory, the directory separator and the name.
std::string PathInStartDirectory(const std::string& name);
// The characters after the last "."; empty when there is none or nothing follows it.
std::string FileExtension(const std::string& path);
// Drops every queued keyboard message so that key repeats do not pile up.
void DiscardPendingKeys();
// Shows an error the editor's way: an OK box owned by the main window.
void ShowError(const std::string& text, const std::string& caption);

// The editor: start-up, main loop; returns the process exit code.
int RunEditor();
// One loop turn: quit check, at most one message, the idle hook. False once
// the quit message has been taken (exit code in `exitCode`).
bool RunLoopTurn(int& exitCode);
// Creates the main window with its menu (also used by tests).
platform::WindowHandle CreateMainWindow();
