// Map windows: the map's views and their windows (opening, finding, closing,
// redrawing), the menu and accelerator tables, and message routing.
#pragma once

#include "geometry/ViewAxes.h"
#include "platform/Platform.h"

class Map;
class MapView;

// The map every map window routes to: the shell's current map, read through
// the source the shell installs (none until then, so windows find no map).
using CurrentMapSource = Map* (*)();
// Installs `source` and returns the one it replaces.
CurrentMapSource SetCurrentMapSource(CurrentMapSource source);
Map* CurrentMap();

// The map's views, each in its own map window. A view is linked at the head
// of the map's list; the map closes its views when it is destroyed.
// A 256 x 256 map window with one view of the kind.
void OpenView(Map& map, ViewKind kind);
// Top, Side, Front and 3D views tiling the main window's client area.
void OpenStandardViews(Map& map);
MapView* FindView(const Map& map, platform::WindowHandle window);
// Unlinks and destroys the view of a window that is being destroyed.
void CloseView(Map& map, platform::WindowHandle window);
// Destroys every view of the map and its window.
void CloseAllViews(Map& map);
// Renders every view, or only the first maximized one when there is one.
void RedrawViews(Map& map);

// Map window menu command ids.
enum MapWindowCommand : int32_t {
    CmdCube = 40019,
    CmdStraightRun = 40020,
    CmdCurve = 40021,
    CmdRamp = 40022,
    CmdHideSelected = 40017,
    CmdHideUnselected = 40042,
    CmdShowAll = 40018,
    CmdCopy = 40033,
    CmdPasteAbsolute = 40034,
    CmdPasteRelative = 40036,
    CmdDelete = 40035,
    CmdProperties = 40046,
    CmdApplyTexture = 40047,
    CmdWireframe = 40012,
    CmdSolid = 40013,
    CmdTextured = 40032,
    CmdFullPreview = 40014,
    Cmd2D = 40015,
    CmdScopeBrushes = 40043,
    CmdScopeEntities = 40044,
    CmdScopeFaces = 40045,
    CmdBuildBSP = 40023,
};

const platform::MenuBar& MapWindowMenu();
// The accelerator table the main loop applies to every message.
const platform::AcceleratorTable& EditorAccelerators();
int32_t MapWindowProc(platform::WindowHandle window, const platform::Message& message);
// Creates a map window with the given outer rectangle.
platform::WindowHandle CreateMapWindow(const platform::Rect& outer);
