// Walking a 3D view along the leak trail (Map > Next Leak Point, Previous
// Leak Point): the places where the trail turns, and the camera put on them
// one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Platform.h"

class Map;
class MapView;
struct LeakTrail;

// How far a point may lie off the straight line from the last stop and
// still count as on it: compilers write a trail as points a few units apart
// along straight runs between the portals it crosses, rounded to a few
// decimals.
constexpr float kLeakStopTolerance = 0.5f;

// The indices of the points a walk along the trail stops at: the first
// point, each point where the trail turns (leaves the straight line it
// followed, or goes back along it) and the last distinct point. Repeated
// points are passed over. Empty for a trail without points. One pass, so a
// trail of millions of points costs no more than reading it.
std::vector<size_t> LeakTrailStops(const LeakTrail& trail);

enum class LeakStep {
    Moved,    // the camera is on the new stop
    NoTrail,  // no trail is loaded
    AtEnd,    // the walk is at its first or last stop already; nothing moved
};

// Puts the camera of a 3D view of the map on the next (`direction` > 0) or
// previous stop of the current trail, looking along it, and draws the
// view. The view is the window `preferred` when that is a 3D view of the
// map, else the map's most recently opened 3D view; a 3D view is opened when
// the map has none. The first step of a walk goes to the first stop (next)
// or the last (previous); a new trail starts a new walk.
LeakStep StepLeakPoint(Map& map, int32_t direction, platform::WindowHandle preferred = 0);

// The same as a menu or key command: a message without a trail, a beep at
// either end of the walk.
void LeakPointCommand(Map& map, int32_t direction, platform::WindowHandle preferred = 0);
constexpr const char* kNoLeakTrailText =
    "No leak trail is loaded. A compile that leaks loads its pointfile; Map > Load Pointfile loads one.";
constexpr const char* kLeakPointCaption = "Leak Point";

// Where the current walk is: the stop's index among LeakTrailStops and the
// number of stops; -1 before the first step of a walk.
int32_t CurrentLeakStop();
size_t LeakStopCount();
