// The shell's own process-wide values, the current map and the quit flag,
// and the entry points of the editor. The services the layers below share
// (main window, error box, start directory, settings) are in Services.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Services.h"

class Map;

// The layers below the shell never see this: the map windows read the
// current map through the source App.cpp installs (view/MapWindow.h), and
// everything else is handed the map it works on.
struct AppState {
    Map* currentMap = nullptr;
    int32_t quit = 0;
};
AppState& App();

// The editor: start-up, main loop; returns the process exit code. With a
// `mapFile`, the editor starts with it as File > Open (a .vsp file) or
// File > Import (a .map file) would leave it.
int RunEditor(const char* mapFile = nullptr);
// Tells the problems of the entity definitions read at start in one box
// (nothing when there are none).
void ShowEntityDefinitionProblems(const std::vector<std::string>& problems);
constexpr const char* kEntityDefinitionsCaption = "LoadEntityDefinitions()";
// One loop turn: quit check, at most one message, the idle hook. False once
// the quit message has been taken (exit code in `exitCode`).
bool RunLoopTurn(int& exitCode);
// Creates the main window with its menu (also used by tests).
platform::WindowHandle CreateMainWindow();

// ---- main window (MainWindow.cpp) -----------------------------------------

// Main menu command ids.
enum MainCommand : int32_t {
    CmdExit = 40001,
    CmdAbout = 40002,
    CmdOpen = 40003,
    CmdNew = 40004,
    CmdSave = 40005,
    CmdInfo = 40006,
    CmdSaveAs = 40007,
    CmdClose = 40009,
    CmdImport = 40016,
    CmdExport = 40024,
    CmdNewTopWindow = 40025,
    CmdNewFrontWindow = 40026,
    CmdNewSideWindow = 40027,
    CmdNew3DWindow = 40028,
    CmdStandardViews = 40029,
    CmdOptions = 40031,
    CmdTextures = 40037,
    CmdCompileOptions = 40040,
    CmdCompile = 40052,
    CmdRun = 40053,
    CmdLoadPointFile = 40054,
    CmdClearPointFile = 40055,
    CmdWorldProperties = 40059,
    // Map > Next Leak Point and Previous Leak Point are the map windows'
    // CmdNextLeakPoint and CmdPreviousLeakPoint (view/MapWindowCommands.h),
    // whose keys work in every window.
    CmdExportAgain = 40060,
    // File > the recent maps, newest first: kRecentMapsKept ids from here.
    CmdRecentMapFirst = 40070,
};
constexpr const char* kExportAgainKey = "Ctrl+Shift+E";

// The File, Map, Window and Help menus of the main window, the File menu
// listing the recent maps as they are now (RecentMaps.h).
const platform::MenuBar& MainWindowMenu();
// The keys of the main loop: the map windows' accelerators and the shell's
// own (Export Again). A map window passes the shell's commands on.
const platform::AcceleratorTable& ShellAccelerators();

int32_t MainWindowProc(platform::WindowHandle window, const platform::Message& message);

// ---- main menu commands (MainCommands.cpp) --------------------------------

// Runs one main menu command; ids not in the menu are ignored.
void RunMainCommand(int32_t id);

// The five file choosers of the main menu. Each starts in the current
// map's folder (Export: its Quake map's, once it has one), Save As and
// Export offering the map's name with their extension; without a map, in
// the folder of the last file chosen.
enum class FileChooser { Open, New, Import, Export, SaveAs };
platform::FileChooserRequest MakeChooserRequest(FileChooser chooser);
// `filter`, when given, gets the filter chosen: for Export, the form of the
// text (ExportChooserForms).
std::optional<std::string> ChooseMapFile(FileChooser chooser, int32_t* filter = nullptr);
// The Export chooser's filters after its first, which writes each face in
// its own form: every face with offsets, rotation and scales; every face
// with texture axes.
extern const char* const kExportStandardFilter;
extern const char* const kExportValveFilter;
// Forgets the folder of the last file chosen (a new session, a test).
void ForgetLastChosenFolder();

// In the Mapper control scheme, the Standard 4-View of the current map when
// it has no map window yet: New, Open, Import and a recovered autosave show
// the map they made current.
void ShowCurrentMap();
// The map commands, each given the chosen path.
void NewMap(const std::string& name);
void OpenMap(const std::string& path);
void ImportMap(const std::string& path);
void CloseMap();
// Writes the current map as a Quake map; a map written counts as saved, and
// the path becomes its working Quake map. False when nothing was written.
// `form` is the Export chooser's filter (0 each face in its own form, 1
// standard, 2 texture axes), which Export Again keeps for that file.
bool ExportCurrentMap(const std::string& path, int32_t form = 0);
// File > Export Again: the export to the map's working Quake map, without a
// chooser (the Export chooser when it has none yet).
bool ExportAgain();
// False when nothing was written (no map, a cancelled chooser, a failed save).
bool SaveCurrentMap();
bool SaveCurrentMapAs(const std::string& path);

// Before a command destroys a map with unsaved changes: asks "Save changes
// to NAME?" (NAME: the map's name, the path Map Information shows). Yes
// saves as File > Save does (a map that has no .vsp name of its own but a
// working Quake map is exported there instead), No goes on, Cancel stops.
// True when the command may go on: no map, no changes, a save that wrote
// the file, or No.
bool MayDiscardCurrentMap();
constexpr const char* kSaveChangesCaption = "VASP";
// Save and Save As refuse a Quake map name, Export a .vsp name, with these
// messages: the one kind of file would replace the other.
constexpr const char* kSaveAsQuakeMapText =
    "A map is saved as a .vsp file; File > Export writes a Quake .map file. Nothing was saved.";
constexpr const char* kExportAsVspText =
    "File > Export writes a Quake .map file; a .vsp file is written by File > Save As. Nothing was exported.";
std::string SaveChangesQuestion(const Map& map);
// File > Exit and the main window's close box: the quit flag, once the map may go.
void RequestExit();

// ---- About box (AboutBox.cpp) ---------------------------------------------
platform::DialogDesc AboutBoxDesc();
void ShowAboutBox();
