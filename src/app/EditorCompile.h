// The editor's compiles: Map > Compile..., Run, Load Pointfile... and Clear
// Pointfile, and the compile window that shows a compile's progress. One
// compile (or Run) at a time, advanced once per turn of the editor's loop
// without ever waiting for its tools, so the editor stays usable; the map is
// exported when the compile starts, so edits made meanwhile go into the next
// one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

// ---- the commands (EditorCompile.cpp) -------------------------------------

// Map > Compile...: reads compile.cfg afresh, asks for a profile (the last
// one chosen is offered first), exports the current map into the profile's
// work folder and starts its steps, shown in the compile window. Refused,
// with a message, while a compile or a Run goes on; a damaged compile.cfg
// or a failed export is told in a message box and nothing runs.
void CompileCurrentMap();
// Map > Run: the run lines of the profile the map was last compiled with
// (the first profile when it has not been compiled in this session) on the
// .bsp in that profile's work folder: the game is started on its own,
// detached from the editor. Says so, and starts nothing, when there is no
// compiled map or the map's last compile failed or was cancelled.
void RunCompiledMap();
// Whether a compile or a Run goes on.
bool EditorCompileRunning();
// Advances the compile without waiting: its events go to the log, a leak
// trail it leaves is loaded and drawn in every view. Called each loop turn.
void PollEditorCompile();
// The compile window's Cancel: ends the running step and runs no other.
void CancelEditorCompile();
// At the editor's end: a running tool is ended with everything it started.
void EndEditorCompile();
// The work folder the current map's compiles use (that of the profile it was
// last compiled with, the first before any), where its pointfile is written;
// empty without a map or a compile.cfg that can be read.
std::string CurrentMapWorkFolder();
// How long the editor's loop waits for input while a compile goes on before
// it looks at the tools again.
constexpr int32_t kCompilePollMs = 20;

// The profile chooser's list (its OK button is "Compile", id 1).
constexpr int32_t kCompileProfileChooserId = 201;

constexpr const char* kCompileCaption = "Compile";
constexpr const char* kRunCaption = "Run";
constexpr const char* kCompileBusyText =
    "A compile is still running; it is shown in the compile window. Cancel it there, or wait for its end, "
    "before starting another.";

// ---- leak trails (PointFileCommands.cpp) ----------------------------------

// Map > Load Pointfile...: a chosen pointfile becomes the leak trail every
// view draws. A damaged one is named in a message box, and no trail is
// drawn afterwards. The chooser opens beside the trail drawn, else in the
// current map's work folder once a compile has made it, else beside the map.
void LoadPointFileCommand();
// That folder; empty without a map or a trail.
std::string PointFileChooserFolder();
void LoadPointFile(const std::string& path);
// Map > Clear Pointfile: no trail is drawn.
void ClearPointFileCommand();
constexpr const char* kLoadPointFileCaption = "Load Pointfile";

// ---- the compile window (CompileWindow.cpp) -------------------------------

// The control ids of the compile window.
enum CompileWindowControl : int32_t {
    kCompileCloseId = 1,  // Close (the close box too)
    kCompileStatusId = 101,
    kCompileProgressId = 102,
    kCompileLogId = 103,
    kCompileCancelId = 104,
};

// The compile window, 0 while none is open.
platform::WindowHandle CompileWindowHandle();
// Opens the window (or brings the open one forward) with this title and
// log text; the keyboard focus stays where it was.
void ShowCompileWindow(const std::string& title, const std::string& log);
// Adds text to the log of the open window; nothing when none is open.
void AppendCompileLog(const std::string& text);
// The status line, the progress over the steps and whether Cancel works.
void SetCompileStatus(const std::string& status, int32_t stepsDone, int32_t stepCount, bool running);
void CloseCompileWindow();
