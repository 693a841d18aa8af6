// Map windows: the map's views and their windows (opening, finding, closing,
// redrawing), the menu and accelerator tables, and message routing.
#pragma once

#include "geometry/ViewAxes.h"
#include "platform/Config.h"
#include "platform/Platform.h"
#include "view/MapWindowCommands.h"

class Map;
class MapView;

// The map every map window routes to: the shell's current map, read through
// the source the shell installs (none until then, so windows find no map).
using CurrentMapSource = Map* (*)();
// Installs `source` and returns the one it replaces.
CurrentMapSource SetCurrentMapSource(CurrentMapSource source);
Map* CurrentMap();

// The View menu's Full Preview command goes to the full-screen preview,
// which lies above the views: the shell installs its handler (without one
// the command does nothing). Returns the handler it replaces.
using FullPreviewHandler = void (*)(Map& map, platform::WindowHandle mapWindow);
FullPreviewHandler SetFullPreviewHandler(FullPreviewHandler handler);

// The map's views, each in its own map window. They are kept here, by map,
// not by the map: a view is linked at the head of its map's list (through
// the views' own links), and a map that has views is destroyed with
// DestroyMap, which closes them first.
MapView* FirstView(const Map& map);  // the newest; null when there is none
int32_t ViewCount(const Map& map);
// Closes the map's views, its properties windows and their windows, then
// destroys the map (null: nothing).
void DestroyMap(Map* map);
// A 256 x 256 map window with one view of the kind.
void OpenView(Map& map, ViewKind kind);
// The same with the given outer rectangle; the view, or null when no window
// could be made. Its first frame is drawn.
MapView* OpenView(Map& map, ViewKind kind, const platform::Rect& outer);
// Sets a view up as a new map window's: the map, its start position, the
// kind's presets, the start yaw when asked (the Standard 4-View does) and the
// scope's title. Draws nothing; also used for views without a window.
void PrepareMapView(MapView& view, Map& map, ViewKind kind, bool applyStartYaw);
// Top, Side, Front and 3D views tiling the main window's client area.
void OpenStandardViews(Map& map);
// The main window's client area moved or changed size (its Move and Size
// messages): the windows the last Standard 4-View opened that still stand
// where it put them tile the new area. One the user moved stays put.
void FollowMainClientArea();
MapView* FindView(const Map& map, platform::WindowHandle window);
// Unlinks and destroys the view of a window that is being destroyed.
void CloseView(Map& map, platform::WindowHandle window);
// Destroys every view of the map and its window.
void CloseAllViews(Map& map);
// Renders every view, or only the first maximized one when there is one,
// and brings the map's properties windows up to date.
void RedrawViews(Map& map);
// The view of the map the user last worked in (a key, a click, the wheel,
// a command), of the 2D views when `twoD` (orthographic ones other than a
// 3D view); null before any.
MapView* LastUsedView(const Map& map, bool twoD);

// The menu of the control scheme in force, each item showing its key.
const platform::MenuBar& MapWindowMenu();
// The accelerator table the main loop applies to every message: that of the
// control scheme in force, or of the one given.
const platform::AcceleratorTable& EditorAccelerators();
const platform::AcceleratorTable& EditorAccelerators(Controls scheme);
int32_t MapWindowProc(platform::WindowHandle window, const platform::Message& message);
// Creates a map window with the given outer rectangle.
platform::WindowHandle CreateMapWindow(const platform::Rect& outer);
