// Texture axes of a face: the axes the axis-plane projection runs along, the
// same texture given as axes of the face's own, and turning those axes.
#pragma once

#include "geometry/TextureAlignment.h"
#include "geometry/VectorMath.h"

// The unit axes along which the projection of a face of `normal` turned by
// `rot` degrees runs: s grows along `s`, and texture rows go down along `t`
// (the projection's T negated). A normal that picks no axis projects as a floor.
void ProjectionAxes(float rot, const Vec3& normal, Vec3& s, Vec3& t);

// The alignment given as axes of the face's own, showing on a face of
// `normal` the texture `alignment` shows there (exactly: the projection's
// axes, its offsets, rotation and scales). One that has axes is returned as
// it is.
TextureAlignment WithOwnAxes(const TextureAlignment& alignment, const Vec3& normal);

// The texel the alignment shows at `p` on a face of `normal`, in texels of
// the texture as read, rows growing downwards (the s and t a renderer
// scales by the texture's size). A zero scale counts as 1.
void TexelOfPoint(const TextureAlignment& alignment, const Vec3& normal, const Vec3& p, float& s, float& t);

// Turns a face's own axes about its normal by `degrees`, in the sense the
// projection's rotation turns a texture on the axis plane nearest the face
// (so that a face whose axes are its projection's turns the same either
// way), and adds the degrees to rot. Nothing happens to the axes of a face
// without axes of its own, or of one without a normal.
void TurnOwnAxes(TextureAlignment& alignment, const Vec3& normal, float degrees);
