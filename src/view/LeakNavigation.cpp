// The stops of a walk along the leak trail and the 3D view's camera put on
// them.
#include "view/LeakNavigation.h"

#include <cmath>

#include "document/Map.h"
#include "document/PointFile.h"
#include "platform/Services.h"
#include "view/LeakTrailView.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace {

// Whether `point` continues the straight run from `start` through `reached`:
// within the tolerance of that line, and not behind `reached` along it.
bool ContinuesRun(const Vec3& start, const Vec3& reached, const Vec3& point) {
    Vec3 along, to, cross;
    Subtract(reached, start, along);
    Subtract(point, start, to);
    const float length = std::sqrt(Dot(along, along));
    if (!(length > 0.0f)) return false;
    Cross(along, to, cross);
    const float off = std::sqrt(Dot(cross, cross)) / length;
    const float ahead = Dot(along, to) / length;
    return off <= kLeakStopTolerance && ahead >= length - kLeakStopTolerance;
}

// The walk: the trail it was made for (by its change count), its stops and
// where it is.
struct LeakWalk {
    uint32_t generation = 0;
    bool made = false;
    std::vector<size_t> stops;
    int32_t at = -1;
};

LeakWalk& Walk() {
    static LeakWalk walk;
    return walk;
}

// The walk of the current trail, made afresh when the trail changed.
LeakWalk& CurrentWalk() {
    LeakWalk& walk = Walk();
    if (!walk.made || walk.generation != LeakTrailGeneration()) {
        walk.stops = LeakTrailStops(CurrentLeakTrail());
        walk.generation = LeakTrailGeneration();
        walk.made = true;
        walk.at = -1;
    }
    return walk;
}

// The 3D view the walk moves: `preferred` when it is one, else the most
// recently opened (the list's head), else a new one.
MapView* WalkView(Map& map, platform::WindowHandle preferred) {
    MapView* view = FindView(map, preferred);
    if (view && view->kind == ViewKind::ThreeD) return view;
    for (view = FirstView(map); view; view = view->next)
        if (view->kind == ViewKind::ThreeD) return view;
    OpenView(map, ViewKind::ThreeD);
    for (view = FirstView(map); view; view = view->next)
        if (view->kind == ViewKind::ThreeD) return view;
    return nullptr;
}

}  // namespace

std::vector<size_t> LeakTrailStops(const LeakTrail& trail) {
    const std::vector<Vec3>& points = trail.points;
    std::vector<size_t> stops;
    if (points.empty()) return stops;
    size_t start = 0;    // the stop the current run leaves from
    size_t reached = 0;  // the farthest point of the run so far
    stops.push_back(0);
    for (size_t i = 1; i < points.size(); ++i) {
        if (SamePoint(points[i], points[reached])) continue;
        // The run's first step away from its stop sets its direction.
        if (reached == start || ContinuesRun(points[start], points[reached], points[i])) {
            reached = i;
            continue;
        }
        stops.push_back(reached);
        start = reached;
        reached = i;
    }
    if (reached != start) stops.push_back(reached);
    return stops;
}

LeakStep StepLeakPoint(Map& map, int32_t direction, platform::WindowHandle preferred) {
    LeakWalk& walk = CurrentWalk();
    if (walk.stops.empty()) return LeakStep::NoTrail;
    const int32_t count = static_cast<int32_t>(walk.stops.size());
    int32_t next = walk.at;
    if (next < 0) next = direction > 0 ? 0 : count - 1;
    else next += direction > 0 ? 1 : -1;
    if (next < 0 || next >= count) return LeakStep::AtEnd;
    LeakCamera camera;
    if (!LeakCameraAt(CurrentLeakTrail(), walk.stops[static_cast<size_t>(next)], camera)) return LeakStep::NoTrail;
    MapView* view = WalkView(map, preferred);
    if (view == nullptr) return LeakStep::NoTrail;
    walk.at = next;
    view->position = camera.position;
    view->setAngles(camera.pitch, camera.yaw, camera.roll);
    view->render();
    platform::SetFocusWindow(view->window);
    return LeakStep::Moved;
}

void LeakPointCommand(Map& map, int32_t direction, platform::WindowHandle preferred) {
    switch (StepLeakPoint(map, direction, preferred)) {
        case LeakStep::Moved: break;
        case LeakStep::NoTrail: ShowError(kNoLeakTrailText, kLeakPointCaption); break;
        case LeakStep::AtEnd: platform::Beep(); break;
    }
}

int32_t CurrentLeakStop() { return CurrentWalk().at; }

size_t LeakStopCount() { return CurrentWalk().stops.size(); }
