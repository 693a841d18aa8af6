// The clip tool of the map windows: while it is on, plain presses place its
// points (on the grid): two in a 2D view give the plane through them along
// the view's line of sight, a third anywhere (a 2D view, or a 3D view on the
// surface under the cursor) the plane through all three. A press near a
// point drags it. Every view shows the points, the plane across the
// selection and, in green, the parts that a cut would keep; a key chooses
// the side kept (the front, where the plane's normal (P2 - P1) x (P3 - P1)
// points, which for two points of a 2D view is to the right of the way from
// the first to the second; the back; or both as two brushes), and Apply
// cuts every selected brush the plane crosses, the new faces taking the
// texture window's texture.
#pragma once

#include <string>

#include "document/BrushCommands.h"
#include "platform/Platform.h"

class Map;
class MapView;
struct ToolShape;
struct Texture;

// A press within this many pixels of a placed point drags it.
constexpr int32_t kClipPointReach = 5;
constexpr int32_t kMaxClipPoints = 3;

bool ClipToolOn();
// Turns the tool on or off; either way its points are let go.
void SetClipToolOn(bool on);
ClipSide ClipToolSide();
// Front, back, both, and round again.
void NextClipSide();

// A plain press in the view while the tool is on: drags the point near the
// pixel, else places a new one (after three, a new first one). False when
// the tool is off or the view cannot place one there (a 3D view with no
// surface under the cursor).
bool ClipToolPress(MapView& view, platform::Point pixel);
// The cursor moved while the button is down: the point dragged follows it,
// on the grid. True when it moved.
bool ClipToolDrag(MapView& view, platform::Point pixel);
// The button came up.
void ClipToolRelease();
bool ClipPointDragged();

// The points placed so far, for the map (none for another map).
int32_t ClipPointCount(const Map& map);
Vec3 ClipPoint(int32_t index);
// The plane the points give; false while they give none.
bool ClipToolPlane(const Map& map, CutPlane& plane);
// Cuts the selection by the plane (one undo step); the points are let go
// when it did. Refused without a plane.
BrushEditResult ApplyClipTool(Map& map, Texture* texture);
// What the status bar says while the tool is on.
std::string ClipToolStatus(const Map& map);

// The points, the plane and the parts kept, for the map's frames; null
// when the tool is off or has nothing to show.
const ToolShape* ClipToolShape(const Map& map);
