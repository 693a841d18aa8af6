// The span kernels behind fillSolid and fillTextured: a plain reference loop
// for each, and the kernels in use (tests compare the two pixel for pixel).
#pragma once

#include <cstdint>

#include "view/RasterTarget.h"

struct Texture;

namespace raster {

// One row of a polygon: columns xl up to xr - 1 of a frame row, with the
// left and right edge values.
struct SpanTarget {
    uint8_t* frame = nullptr;  // the row's first pixel
    float* depth = nullptr;    // the row's first depth value
    int32_t row = 0;           // index of the row's first pixel
    int32_t xl = 0, xr = 0;
    int32_t width = 0;         // frame width, for clamping
    float inverseDepth = 0.0f, inverseDepthRight = 0.0f;
    float s = 0.0f, sRight = 0.0f;  // s * inverse depth
    float t = 0.0f, tRight = 0.0f;  // t * inverse depth
    const Texture* texture = nullptr;
    uint8_t colour = 0;
};

using SpanKernel = void (*)(const SpanTarget& span);
struct SpanKernels {
    SpanKernel solid = nullptr;
    SpanKernel textured = nullptr;
};

void SolidSpanReference(const SpanTarget& span);
void TexturedSpanReference(const SpanTarget& span);
SpanKernels ReferenceSpanKernels();
// The kernels fillSolid and fillTextured use.
SpanKernels& ActiveSpanKernels();

void FillSolidWith(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture,
                   SpanKernels kernels);
void FillTexturedWith(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture,
                      SpanKernels kernels);

}  // namespace raster
