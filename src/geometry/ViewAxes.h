// The four view kinds and how a step along a view's screen axes (right, in,
// up) becomes a step along the world axes, for the camera and for every
// command that moves or scales what the view shows.
#pragma once

#include <cstdint>

#include "geometry/VectorMath.h"

enum class ViewKind : int32_t { Top = 0, Front = 1, Side = 2, ThreeD = 3 };

// World offset of a step given along the view's screen axes. A 3D view maps
// like Front, whatever its camera angles; a value that is no kind gives 0.
Vec3 WorldOffset(ViewKind kind, float right, float in, float up);
// Per-axis scale factors that scale by `factor` within the view's screen
// plane and leave the line of sight alone (all three axes in a 3D view); 1
// for a value that is no kind.
Vec3 ScaleFactors(ViewKind kind, float factor);
