// Per-corner texture coordinates of a face: projection onto the axis plane
// nearest the face, rotation, scale and offset (or the face's own texture
// axes, scale and offset), then conversion to texels (software views) or to
// the preview board's 0..256 units.
#include <cmath>

#include "geometry/FaceTextureAxes.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

// Current size over size as read; 1 when the size as read is unknown, so that
// a half-built texture record never turns coordinates into inf or NaN.
float SizeRatio(float numerator, int32_t denominator) {
    if (denominator <= 0) return 1.0f;
    return numerator / static_cast<float>(denominator);
}

// A face with axes of its own: the texel each corner shows along them,
// whatever its normal.
void CornersAlongOwnAxes(Face& face, float fs, float ft) {
    for (int32_t i = 0; i < face.vertexCount; ++i) {
        const Vertex& v = face.vertices[face.indices[i]];
        float S = 0.0f, T = 0.0f;
        TexelOfPoint(face.alignment, face.normal, Vec3{v.x, v.y, v.z}, S, T);
        face.texCoords[2 * i] = S * fs;
        face.texCoords[2 * i + 1] = T * ft;
    }
}

void ProjectCorners(Face& face, float fs, float ft) {
    if (face.alignment.hasAxes) {
        if (face.texCoords && face.indices && face.vertices) CornersAlongOwnAxes(face, fs, ft);
        return;
    }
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

// Beyond this the floats of a coordinate keep too few bits below the unit
// for the renderers' interpolation across a face (faces far from the origin,
// or a small texture stretched far); id's maps stay below 50000.
constexpr float kWrapThreshold = 65536.0f;

// Textures repeat every `period` along a coordinate, so a face whose
// coordinates run beyond the threshold gets them moved by whole periods to
// start near 0: the same texels, held by floats that keep their fraction.
// Moving them subtracts a multiple of the period exactly.
void KeepNearZero(Face& face, int component, float period) {
    if (!face.texCoords || face.vertexCount <= 0 || !(period > 0.0f)) return;
    float largest = 0.0f;
    for (int32_t i = 0; i < face.vertexCount; ++i)
        largest = std::fmax(largest, std::fabs(face.texCoords[2 * i + component]));
    if (!(largest > kWrapThreshold) || !std::isfinite(largest)) return;
    const float shift = std::nearbyint(face.texCoords[component] / period) * period;
    for (int32_t i = 0; i < face.vertexCount; ++i) face.texCoords[2 * i + component] -= shift;
}

}  // namespace

void ComputeTexCoords(Face& face) {
    float fs = 1.0f, ft = 1.0f;
    if (const Texture* texture = face.texture) {
        fs = SizeRatio(static_cast<float>(texture->width), texture->sourceWidth);
        ft = SizeRatio(static_cast<float>(texture->height), texture->sourceHeight);
    }
    ProjectCorners(face, fs, ft);
    // Texels repeat every width and height of the texture.
    if (const Texture* texture = face.texture) {
        KeepNearZero(face, 0, static_cast<float>(texture->width));
        KeepNearZero(face, 1, static_cast<float>(texture->height));
    }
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
    // The longer side spans 256 units and the shorter a power-of-two part of
    // that, so both repeat within every 256.
    KeepNearZero(face, 0, 256.0f);
    KeepNearZero(face, 1, 256.0f);
}
