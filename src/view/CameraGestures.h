// The camera moves of the mouse and keys that mappers expect: a 2D view
// grabbed and dragged (the world point under the cursor follows it), zoomed
// by the wheel about the point under the cursor, a perspective camera moved
// along its own axes. Each changes only the view's camera; none redraws.
#pragma once

#include <cstdint>

#include "geometry/VectorMath.h"
#include "platform/Platform.h"

class MapView;

// The wheel's zoom limits of a 2D view: about 400 000 units across the
// window at the least, about 1.5 units at the most.
constexpr float kMinWheelZoom = 1.0f / 1024.0f;
constexpr float kMaxWheelZoom = 256.0f;
// The zoom factor of one notch of the wheel (120); finer turns zoom by
// the matching power of it.
constexpr float kWheelZoomStep = 1.2f;
// A notch of the wheel moves a perspective camera by the camera keys' step.
constexpr float kCameraStep = 16.0f;

// World units per pixel of a 2D view (0 for a view without a frame or in
// perspective).
float UnitsPerPixel(const MapView& view);
// Puts the camera where a grab begun at `anchor` (client pixels) with the
// camera at `anchorPosition` puts it now that the cursor is at `pixel`:
// the scene moves with the cursor, `unitsPerPixel` world units for each
// pixel, within the view's screen plane.
void GrabPan(MapView& view, const Vec3& anchorPosition, platform::Point anchor, platform::Point pixel,
             float unitsPerPixel);
// Zooms a 2D view by `factor` (held to the wheel's limits) so that the
// world point under `pixel` stays under it. False when the zoom stayed.
bool ZoomAbout(MapView& view, platform::Point pixel, float factor);
// The wheel's turn (120 a notch, away from the user positive) at `pixel`:
// a 2D view zooms about it, a perspective view moves its camera forward or
// back by the camera step a notch. False when nothing moved.
bool WheelTurn(MapView& view, platform::Point pixel, int32_t delta);
// Moves a perspective camera along its own axes (right, forward, up as the
// picture shows them), world units.
void MoveCameraAlongView(MapView& view, float right, float forward, float up);
