// Grab pans, wheel zoom and camera-relative moves: the inverse of the
// view's projection, applied to its camera position and zoom.
#include "view/CameraGestures.h"

#include <cmath>

#include "view/ClickPick.h"
#include "view/MapView.h"
#include "view/RenderModes.h"

float UnitsPerPixel(const MapView& view) {
    if (ProjectsInPerspective(view.renderMode)) return 0.0f;
    // screen = (w - 2) * zoom * 0.0025 * camera + centre.
    const float scale = (static_cast<float>(view.client.right) - 2.0f) * view.zoom * 0.0025f;
    if (!(scale > 0.0f) || !std::isfinite(scale)) return 0.0f;
    return 1.0f / scale;
}

void GrabPan(MapView& view, const Vec3& anchorPosition, platform::Point anchor, platform::Point pixel,
             float unitsPerPixel) {
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    // From the anchor each time, so that the pan does not drift however
    // many moves make it.
    const float dx = static_cast<float>(pixel.x - anchor.x) * unitsPerPixel;
    const float dy = static_cast<float>(pixel.y - anchor.y) * unitsPerPixel;
    view.position = {anchorPosition.x - dx * right.x - dy * down.x, anchorPosition.y - dx * right.y - dy * down.y,
                     anchorPosition.z - dx * right.z - dy * down.z};
    view.updateTarget();
}

bool ZoomAbout(MapView& view, platform::Point pixel, float factor) {
    const float before = UnitsPerPixel(view);
    if (!(before > 0.0f) || !(factor > 0.0f) || !std::isfinite(factor)) return false;
    float zoom = view.zoom * factor;
    if (zoom < kMinWheelZoom) zoom = kMinWheelZoom;
    if (zoom > kMaxWheelZoom) zoom = kMaxWheelZoom;
    // A zoom already beyond a limit (the camera keys have none) is not pulled back.
    if ((factor > 1.0f && !(zoom > view.zoom)) || (factor < 1.0f && !(zoom < view.zoom))) return false;
    view.zoom = zoom;
    const float after = UnitsPerPixel(view);
    // The point under the pixel: camera + (pixel - centre) * units per pixel
    // along the screen axes, before and after alike.
    const float dx = static_cast<float>(pixel.x) - static_cast<float>(view.client.right) * 0.5f;
    const float dy = static_cast<float>(pixel.y) - static_cast<float>(view.client.bottom) * 0.5f;
    const float shift = before - after;
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    view.position = {view.position.x + (dx * right.x + dy * down.x) * shift,
                     view.position.y + (dx * right.y + dy * down.y) * shift,
                     view.position.z + (dx * right.z + dy * down.z) * shift};
    view.updateTarget();
    return true;
}

bool WheelTurn(MapView& view, platform::Point pixel, int32_t delta) {
    if (delta == 0) return false;
    const float notches = static_cast<float>(delta) / 120.0f;
    if (ProjectsInPerspective(view.renderMode)) {
        MoveCameraAlongView(view, 0.0f, notches * kCameraStep, 0.0f);
        return true;
    }
    return ZoomAbout(view, pixel, std::pow(kWheelZoomStep, notches));
}

void MoveCameraAlongView(MapView& view, float right, float forward, float up) {
    Vec3 r, down, f;
    ViewAxesOf(view, r, down, f);
    view.position = {view.position.x + right * r.x + forward * f.x - up * down.x,
                     view.position.y + right * r.y + forward * f.y - up * down.y,
                     view.position.z + right * r.z + forward * f.z - up * down.z};
    view.updateTarget();
}
