// The leak trail in the full preview: drawn over the scene as a thin band
// facing the camera, hidden where the map's faces stand in front of it.
#pragma once

#include <cstdint>

struct LeakTrail;
struct PreviewState;

// Half the band's width on the 640 x 480 frame, in pixels.
constexpr float kPreviewTrailHalfWidth = 1.0f;
// The band's colour as the board iterates it (times the palette's whitest
// colour): cyan, as in the map views.
constexpr float kPreviewTrailRed = 0.0f, kPreviewTrailGreen = 255.0f, kPreviewTrailBlue = 255.0f;
// The name of the one-texel texture the band is drawn with: longer than a
// WAD's names can be, so no map texture shares its slot.
constexpr const char* kPreviewTrailTextureName = "vasp leak trail (one texel)";

// Draws the trail's segments into the board's back buffer with the scene's
// camera: depth-tested against the faces drawn before, without fog, each
// segment cut to the part in front of the camera and inside the frame.
// Nothing for a trail of fewer than two points. Leaves the board's depth,
// fog and texture state as the scene uses it.
void DrawPreviewLeakTrail(const PreviewState& state, const LeakTrail& trail);
