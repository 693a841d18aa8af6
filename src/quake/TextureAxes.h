// Texture alignment written as texture axes, "[ ux uy uz s-offset ]
// [ vx vy vz t-offset ] rotation s-scale t-scale", as a "mapversion" "220"
// map writes it: read into a face's own axes, and fitted to the editor's
// projection onto the axis plane nearest the face where a plain plane line
// must be written.
#pragma once

#include <cstdint>

#include "geometry/TextureAlignment.h"
#include "geometry/VectorMath.h"

struct TextureAxes {
    Vec3 s, t;  // texture axes in world units
    float sOffset = 0.0f, tOffset = 0.0f;
    float rotation = 0.0f;  // as written: the axes already carry it
    float sScale = 1.0f, tScale = 1.0f;
};

// Reads the bracketed form from p (blanks first allowed); p moves past what
// was read. False, with p unchanged, when p does not start with "[" or the
// form is incomplete.
bool ScanTextureAxes(const char*& p, TextureAxes& axes);

// The alignment of a face read with these axes on a plane of `normal`: the
// axes kept as the face's own, with the offsets, rotation and scales as
// written (a zero scale as 1, as a plain line's). Axes that give no texture
// (not finite, zero, or both along one line) and a plane without a normal
// give the identity alignment of the projection instead; axes that give the
// plane only a streak are kept, as written.
TextureAlignment AlignmentOfAxes(const TextureAxes& axes, const Vec3& normal);

// Whether the alignment's own axes give the plane normal . x = dist a
// texture, not only a streak or a single texel (false for an alignment
// without axes, and for a plane without a normal).
bool AxesTextureThePlane(const TextureAlignment& alignment, const Vec3& normal, float dist);

// The projection's alignment that gives, on the plane normal . x = dist, the
// texture coordinates the face's own axes give: exactly where the axes are
// the nearest axis plane's turned by a whole number of degrees and scaled,
// else the closest such turn and scales; the turn in whole degrees, the
// offsets as they come (fractions kept). `exact` says whether the fit gives
// the same texture (no shear and no turn by a fraction of a degree lost).
// An alignment without axes is returned as it is (exact); a plane without a
// normal, or axes that do not reach the plane, give the identity alignment.
TextureAlignment NearestProjectedAlignment(const TextureAlignment& alignment, const Vec3& normal, float dist,
                                           bool* exact = nullptr);
