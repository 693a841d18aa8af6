// How a face's texture lies on it: the offsets, scales and rotation of the
// projection onto the axis plane nearest the face (FaceTexCoords.cpp). Every
// record that carries a face's alignment holds one of these and copies it as
// one value.
#pragma once

#include <cstring>

struct TextureAlignment {
    float soffs = 0.0f;   // texels along s, added after scaling
    float toffs = 0.0f;   // texels along t, subtracted after scaling
    float sscale = 1.0f;  // world units per texel along s
    float tscale = 1.0f;  // world units per texel along t
    float rot = 1.0f;     // degrees; a new face's is 1, not 0
};
static_assert(sizeof(TextureAlignment) == 5 * sizeof(float), "five floats, no padding");

// No offsets, no turn, one texel per world unit: a cube primitive's faces,
// and a Quake plane line that gives no alignment.
constexpr TextureAlignment kIdentityAlignment{0.0f, 0.0f, 1.0f, 1.0f, 0.0f};

// The same five values bit for bit (so 0 and -0 differ, and a NaN equals
// itself): what the undo history counts as unchanged.
inline bool SameAlignmentBits(const TextureAlignment& a, const TextureAlignment& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The alignment with a zero scale taken as 1, as every reader stores it.
inline TextureAlignment WithUsableScales(TextureAlignment alignment) {
    if (alignment.sscale == 0.0f) alignment.sscale = 1.0f;
    if (alignment.tscale == 0.0f) alignment.tscale = 1.0f;
    return alignment;
}
