// Per-corner texture coordinates of a face: projection onto the axis plane
// nearest the face, rotation, scale and offset, then conversion to texels
// (software views) or to the preview board's 0..256 units.
#include <cmath>

#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

// Current size over size as read; 1 when the size as read is unknown, so that
// a half-built texture record never turns coordinates into inf or NaN.
float SizeRatio(float numerator, int32_t denominator) {
    if (denominator <= 0) return 1.0f;
    return numerator / static_cast<float>(denominator);
}

// A zero scale would divide by zero; it is taken as 1 (one texel per unit).
float UsableScale(float scale) { return scale == 0.0f ? 1.0f : scale; }

void ProjectCorners(Face& face, float fs, float ft) {
    int axis = TextureAxis(face.normal);
    // A zero or NaN normal (collinear corners) picks no axis: project onto
    // (x, y) like a floor, so the corners still get finite coordinates.
    if (axis == kNoAxis) axis = 0;

    const TextureAlignment& alignment = face.alignment;
    const float r = alignment.rot * kDegToRad;
    const float cosR = std::cos(r);
    const float sinR = std::sin(r);
    const float sscale = UsableScale(alignment.sscale);
    const float tscale = UsableScale(alignment.tscale);

    if (face.texCoords && face.indices && face.vertices) {
        for (int32_t i = 0; i < face.vertexCount; ++i) {
            const Vertex& v = face.vertices[face.indices[i]];
            float u, w;
            if (axis <= 1) {
                u = v.x;
                w = v.y;
            } else if (axis <= 3) {
                u = v.x;
                w = v.z;
            } else {
                u = v.y;
                w = v.z;
            }
            const float S = (u * cosR + w * sinR) / sscale + alignment.soffs;
            const float T = (w * cosR - u * sinR) / tscale - alignment.toffs;
            face.texCoords[2 * i] = S * fs;
            face.texCoords[2 * i + 1] = -T * ft;
        }
    }
}

}  // namespace

void ComputeTexCoords(Face& face) {
    float fs = 1.0f, ft = 1.0f;
    if (const Texture* texture = face.texture) {
        fs = SizeRatio(static_cast<float>(texture->width), texture->sourceWidth);
        ft = SizeRatio(static_cast<float>(texture->height), texture->sourceHeight);
    }
    ProjectCorners(face, fs, ft);
}

void ComputeGlideTexCoords(Face& face) {
    float fs = 1.0f, ft = 1.0f;
    if (const Texture* texture = face.texture) {
        const int32_t longer = texture->width > texture->height ? texture->width : texture->height;
        if (longer > 0) {
            const float L = static_cast<float>(longer);
            fs = SizeRatio(256.0f * static_cast<float>(texture->width) / L, texture->sourceWidth);
            ft = SizeRatio(256.0f * static_cast<float>(texture->height) / L, texture->sourceHeight);
        }
    }
    ProjectCorners(face, fs, ft);
}
