// The leak trail in the map views: a bright line over every frame, in every
// render mode, and the camera placements that walk a 3D view along it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/VectorMath.h"
#include "view/raster/RasterTarget.h"

class MapView;
struct LeakTrail;

// The colour the trail is drawn in: cyan, which brushes (white), the
// selection (red), the centre markers (yellow, green) and the brown texture
// colours are not. In the filled modes, whose colour table is the texture
// palette, its nearest entry.
uint8_t LeakTrailColour(const MapView& view);

// Draws the trail's segments into the view's frame as its edges are drawn
// (clipped to the frustum in perspective, to the window in 2D), over
// everything: called once the frame's faces are complete.
void DrawLeakTrail(const MapView& view, const RasterTarget& target, const LeakTrail& trail);

// A 3D camera: its position and angles in degrees, as MapView keeps them.
struct LeakCamera {
    Vec3 position;
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
};
// The camera on point `index` of the trail, looking along it: towards the
// next point that differs from it, or for the last point along the way that
// reached it (a trail of one place looks straight ahead, angles 0). False
// for an index outside the trail.
bool LeakCameraAt(const LeakTrail& trail, size_t index, LeakCamera& camera);
