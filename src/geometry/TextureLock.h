// Texture lock arithmetic: the alignment under which a face that moved,
// turned, grew or changed shape shows at each corner the texel it showed
// there before, so that its texture stays where it was on the face.
#pragma once

#include <vector>

#include "geometry/TextureAlignment.h"
#include "geometry/VectorMath.h"

struct Face;

// A change of place that is the same for every point of a solid:
// p -> linear * (p - pivot) + pivot + offset, `linear` given by rows.
struct SolidMotion {
    float linear[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    Vec3 pivot;
    Vec3 offset;
    // For a turn, its angle in degrees as the command was given it (0 for
    // anything else), so that a texture turned with its face turns by
    // exactly that angle rather than by one read back from cosines.
    float turnDegrees = 0.0f;
};

// A move by `offset`.
SolidMotion TranslationMotion(const Vec3& offset);
// Scaling by `factors` along x, y and z about `pivot`.
SolidMotion ScaleMotion(const Vec3& factors, const Vec3& pivot);
// The motion's image of a point, in the motion's own arithmetic (the
// commands move vertices in theirs; this is for tests and for checks).
Vec3 ApplyMotion(const SolidMotion& motion, const Vec3& p);

// Where a face lay: its outward normal and its corners in corner order.
struct FacePlacement {
    Vec3 normal;
    std::vector<Vec3> corners;
};
FacePlacement PlacementOf(const Face& face);

// The alignment under which a face now at `after` (the same corners as
// `before`, in the same order) shows at each corner the texel that
// `alignment` showed there at `before`.
//
// A face projected onto an axis plane keeps its rotation and scales and has
// its offsets moved exactly when `motion` moved it without turning it; a
// turn about the axis the face is projected along adds the turn's angle to
// its rotation; scaling both of its projected axes by one factor scales its
// scales. Anything else (the face's projection axis changed, a scale along
// one of its axes under a rotation, corners moved one by one with no motion)
// gets the nearest fit: the offsets, rotation and scales whose texture
// coordinates at the corners come nearest those before, by least squares.
// A mirrored result is a negative scale. A face with texture axes of its
// own never gets the projection's fit: a motion carries its axes exactly
// (turned, scaled, its offsets moved), and corners moved one by one fit its
// axes within its new plane, which is exact for a face moved, stretched or
// sheared as a whole. Offsets that changed are brought
// into [0, period) when a period (the texture's width, height in texels) is
// given; a face whose corners did not move, or that has no area, keeps
// `alignment` as it is.
TextureAlignment LockedAlignment(const TextureAlignment& alignment, const FacePlacement& before,
                                 const FacePlacement& after, const SolidMotion* motion, float periodS = 0.0f,
                                 float periodT = 0.0f);

// Gives a face, now at its new place with its plane current (Update has
// run), the alignment LockedAlignment finds from `alignment` at `before`,
// with its texture's size as read as the periods, and recomputes its
// texture coordinates.
void LockFaceTexture(Face& face, const TextureAlignment& alignment, const FacePlacement& before,
                     const SolidMotion* motion);
