// Picking by what the picture shows, for a plain click: the ray through a
// pixel of a view, and every solid, face or entity it meets. In a 2D view
// the ray is the whole line of sight through the pixel, and what lies under
// it comes smallest outline first; in a perspective view it starts at the
// camera, and what it meets comes nearest first. (The marker picks of
// MapView.h, within 2 pixels of a centre, are the Ctrl and Shift clicks'.)
#pragma once

#include <cstdint>
#include <vector>

#include "document/Scope.h"
#include "geometry/VectorMath.h"
#include "platform/Platform.h"

class MapView;
class MapObject;
class Entity;
struct Face;

// Points origin + t * direction: t >= 0 in a perspective view (the camera's
// ray), any t in a 2D view (`wholeLine`), whose origin lies in the plane
// through the camera square to the line of sight.
struct ViewRay {
    Vec3 origin;
    Vec3 direction;
    bool wholeLine = false;
};
// The ray through the middle of a client pixel; false for a view without a
// frame.
bool RayThroughPixel(const MapView& view, platform::Point pixel, ViewRay& ray);
// The world directions of the view's screen axes and line of sight: right
// (screen x), down (screen y) and forward, each of length 1.
void ViewAxesOf(const MapView& view, Vec3& right, Vec3& down, Vec3& forward);

// One thing under a pixel. `along` is the ray's t where it enters it and
// `point` that point (in a 2D view, the entry along the line of sight);
// `outline` is the area its outline covers in a 2D view, in square units.
struct ClickHit {
    MapObject* object = nullptr;  // a solid, or the solid a face belongs to
    Face* face = nullptr;         // the face the ray enters through
    Entity* entity = nullptr;
    float along = 0.0f;
    float outline = 0.0f;
    Vec3 point;
};

// The solids the ray meets (shown ones only), with the faces it enters
// them through, in the order a click takes them.
std::vector<ClickHit> SolidsUnder(const MapView& view, platform::Point pixel);
// The point entities whose marker lies within 2 pixels of the pixel or
// whose pick box the ray meets, in the same order (a marker's outline
// counts as none).
std::vector<ClickHit> EntitiesUnder(const MapView& view, platform::Point pixel);
// By scope: solids (Brushes), entities (Entities), or the solids again for
// their faces (Faces).
std::vector<ClickHit> ClickHitsAt(const MapView& view, platform::Point pixel);
// Where the ray through the pixel meets the plane through `point` with
// normal `normal` (of length 1); false when it runs along the plane or (in
// a perspective view) meets it behind the camera.
bool RayMeetsPlane(const MapView& view, platform::Point pixel, const Vec3& point, const Vec3& normal, Vec3& met);
