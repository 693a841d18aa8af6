// Texture alignment written as texture axes, "[ ux uy uz s-offset ]
// [ vx vy vz t-offset ] rotation s-scale t-scale", as newer map tools write
// it: read, and turned into the offsets, rotation and scales of the
// editor's own projection onto the axis plane nearest the face.
#pragma once

#include <cstdint>

#include "geometry/TextureAlignment.h"
#include "geometry/VectorMath.h"

struct TextureAxes {
    Vec3 s, t;  // texture axes in world units
    float sOffset = 0.0f, tOffset = 0.0f;
    float sScale = 1.0f, tScale = 1.0f;
};

// Reads the bracketed form from p (blanks first allowed); p moves past what
// was read. False, with p unchanged, when p does not start with "[" or the
// form is incomplete; the rotation is read and not used (the axes already
// carry it).
bool ScanTextureAxes(const char*& p, TextureAxes& axes);

// The alignment that gives, on the plane normal . x = dist, the texture
// coordinates the axes give: exactly where the axes are the nearest axis
// plane's turned by a whole number of degrees and scaled, else the closest
// such turn and scales; the turn in whole degrees, the offsets as they come
// (fractions kept, as a plane line's offsets are). A plane without a normal or axes that
// do not reach the plane keep the identity alignment.
TextureAlignment AlignmentFromAxes(const TextureAxes& axes, const Vec3& normal, float dist);
