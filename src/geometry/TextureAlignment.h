// How a face's texture lies on it: the offsets, scales and rotation of the
// projection onto the axis plane nearest the face, or texture axes of the
// face's own (FaceTexCoords.cpp). Every record that carries a face's
// alignment holds one of these and copies it as one value.
#pragma once

#include <cstdint>
#include <cstring>

#include "geometry/VectorMath.h"

struct TextureAlignment {
    float soffs = 0.0f;   // texels along s, added after scaling
    float toffs = 0.0f;   // texels along t, subtracted after scaling
    float sscale = 1.0f;  // world units per texel along s
    float tscale = 1.0f;  // world units per texel along t
    float rot = 1.0f;     // degrees; a new face's is 1, not 0
    // 1 when the face carries texture axes of its own (a plane line of a
    // "mapversion" "220" map): the texel at p is then (p . sAxis / sscale +
    // soffs, p . tAxis / tscale + toffs), whatever the face's normal, and rot
    // is only the rotation the axes were written with. 0: the projection.
    int32_t hasAxes = 0;
    Vec3 sAxis{};
    Vec3 tAxis{};
};
static_assert(sizeof(TextureAlignment) == 12 * sizeof(float), "four-byte fields, no padding");

// No offsets, no turn, one texel per world unit: a cube primitive's faces,
// and a Quake plane line that gives no alignment.
constexpr TextureAlignment kIdentityAlignment{0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0, {}, {}};

// The same values (and axes) bit for bit (so 0 and -0 differ, and a NaN equals
// itself): what the undo history counts as unchanged.
inline bool SameAlignmentBits(const TextureAlignment& a, const TextureAlignment& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A zero scale would divide by zero; it is taken as 1 (one texel per unit).
inline float UsableScale(float scale) { return scale == 0.0f ? 1.0f : scale; }

// The alignment with a zero scale taken as 1, as every reader stores it.
inline TextureAlignment WithUsableScales(TextureAlignment alignment) {
    alignment.sscale = UsableScale(alignment.sscale);
    alignment.tscale = UsableScale(alignment.tscale);
    return alignment;
}
