// The preview without its window: one frame from a chosen camera (a still),
// and a timed fly-through, for the command line and the benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/VectorMath.h"
#include "platform/Error.h"

class Map;
struct PreviewState;

struct PreviewCamera {
    Vec3 position;
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
};
// Where a preview from a new 3D view of the standard layout starts: the
// map's start position, looking along its start angle.
PreviewCamera StartCamera(const Map& map);

// Opens the board and builds the map's scene in `state` with its textures,
// as a preview start does, at the starting brightness; fails as InitGlide
// does.
Result OpenPreviewScene(Map& map, PreviewState& state);
// Releases the board and the scene.
void ClosePreviewScene(PreviewState& state);
// Puts the scene's camera where `camera` says.
void PlacePreviewCamera(PreviewState& state, const PreviewCamera& camera);

struct PreviewStillOptions {
    PreviewCamera camera;
    bool bilinear = true;
    float brightness = 200.0f;
    // As face editing shows it: the face under the centre highlighted, its
    // values and the centre marker.
    bool faceEdit = false;
};
// One 640 x 480 frame with its overlay into `frame`, as 0x00RRGGBB rows;
// fails as InitGlide does (the frame left empty) when the board does not open.
Result RenderPreviewStill(Map& map, const PreviewStillOptions& options, std::vector<uint32_t>& frame);

struct TimedemoResult {
    int32_t frames = 0;
    double seconds = 0.0;
    double meanFacesDrawn = 0.0;
};
// The camera of frame `frame` of `frames` on the fixed path: a full turn on
// the spot in the first half, then straight ahead.
PreviewCamera TimedemoCamera(const PreviewCamera& start, int32_t frame, int32_t frames);
// Flies the path from the map's start with no retrace wait, overlay
// included; fails as InitGlide does when the board does not open.
Result RunTimedemo(Map& map, int32_t frames, TimedemoResult& result);
