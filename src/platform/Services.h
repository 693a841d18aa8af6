// The process-wide services every layer may use: the error box, the main
// window that owns it, the start directory, file name extensions, dropping
// queued keys, and the settings (Config.h). The shell registers the main
// window; everything else here stands on its own.
#pragma once

#include <string>

#include "platform/Config.h"
#include "platform/Error.h"
#include "platform/Platform.h"

// The main window: owner of message boxes, dialogs and the editor's other
// top-level windows. 0 until the shell registers the window it created.
platform::WindowHandle MainWindow();
void SetMainWindow(platform::WindowHandle window);

// Shows an error the editor's way: an OK box owned by the main window.
void ShowError(const std::string& text, const std::string& caption);
// Shows each of the result's messages that way, in order; whether the
// operation succeeded.
bool ShowErrors(const Result& result);

// The start directory, the directory separator and the name.
std::string PathInStartDirectory(const std::string& name);
// A runtime file that belongs in the start directory: its path there, or
// where the runtime file lookup finds it (RuntimeFiles.h); the start
// directory's path when it is nowhere.
std::string FindStartDirectoryFile(const std::string& name);
// The characters after the last "."; empty when there is none or nothing follows it.
std::string FileExtension(const std::string& path);
// Drops every queued keyboard message so that key repeats do not pile up.
void DiscardPendingKeys();
