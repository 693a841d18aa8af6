// The world axes a 2D view shows: which one runs across its screen, which
// one up it and which one along its line of sight, and the world point
// under a pixel of it. The brush tools and the grid work in these terms.
#pragma once

#include <cstdint>

#include "geometry/VectorMath.h"
#include "platform/Platform.h"

class MapView;

struct ScreenAxes {
    int32_t across = 0;  // the world axis along screen x
    int32_t upward = 1;  // the world axis along screen y
    int32_t depth = 2;   // the world axis along the line of sight
    // +1 when the axis grows to the right (across) or upwards (upward) on
    // the screen, -1 when the other way.
    float acrossSign = 1.0f;
    float upwardSign = 1.0f;
};

// False for a view that projects in perspective, or whose screen axes do
// not run along world axes.
bool ScreenAxesOf(const MapView& view, ScreenAxes& axes);
// The world point under the pixel, with `depthValue` along the depth axis;
// false for a view without a frame.
bool PointUnderPixel(const MapView& view, platform::Point pixel, const ScreenAxes& axes, float depthValue, Vec3& point);

// A vector's coordinate along world axis 0, 1 or 2.
inline float Component(const Vec3& v, int32_t axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
inline void SetComponent(Vec3& v, int32_t axis, float value) { (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value; }
