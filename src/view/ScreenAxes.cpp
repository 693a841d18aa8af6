// Reading a 2D view's world axes from its camera, and the point under a pixel.
#include "view/ScreenAxes.h"

#include <cmath>

#include "view/ClickPick.h"
#include "view/MapView.h"
#include "view/RenderModes.h"

namespace {

// The world axis a unit direction runs along, or -1 when it runs along none.
int32_t AxisOf(const Vec3& d, float& sign) {
    constexpr float kAlong = 0.999f;
    const float c[3] = {d.x, d.y, d.z};
    for (int32_t a = 0; a < 3; ++a)
        if (std::fabs(c[a]) >= kAlong) {
            sign = c[a] > 0.0f ? 1.0f : -1.0f;
            return a;
        }
    return -1;
}

}  // namespace

bool ScreenAxesOf(const MapView& view, ScreenAxes& axes) {
    if (ProjectsInPerspective(view.renderMode)) return false;
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    float acrossSign = 1.0f, downSign = 1.0f;
    const int32_t across = AxisOf(right, acrossSign);
    const int32_t upward = AxisOf(down, downSign);
    if (across < 0 || upward < 0 || across == upward) return false;
    axes.across = across;
    axes.upward = upward;
    axes.depth = 3 - across - upward;
    axes.acrossSign = acrossSign;
    axes.upwardSign = -downSign;
    return true;
}

bool PointUnderPixel(const MapView& view, platform::Point pixel, const ScreenAxes& axes, float depthValue,
                     Vec3& point) {
    ViewRay ray;
    if (!RayThroughPixel(view, pixel, ray)) return false;
    point = ray.origin;
    SetComponent(point, axes.depth, depthValue);
    return true;
}
