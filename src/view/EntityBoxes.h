// Point entities drawn as their class's box: the corners projected for a
// view, the box's edges drawn into a frame, and the screen rectangle a
// click inside the box picks it by.
#pragma once

#include <cstdint>

#include "geometry/VectorMath.h"
#include "view/raster/RasterTarget.h"

class MapView;

// Corner i has the high x when bit 0 of i is set, the high y for bit 1 and
// the high z for bit 2.
struct BoxCorners {
    ProjectedVertex corner[8];
};

void ProjectBoxCorners(const MapView* view, const Vec3& low, const Vec3& high, BoxCorners& corners);
// Every edge of the box, in the colour, clipped as a solid's edges are.
void DrawBoxEdges(const RasterTarget& target, const BoxCorners& corners, uint8_t colour);

struct ScreenRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    float Area() const { return (right - left) * (bottom - top); }
};
// The rectangle around the projected corners; false when a corner lies
// behind the camera, where a perspective view shows no rectangle of it.
bool BoxScreenRect(const MapView* view, const BoxCorners& corners, ScreenRect& rect);
