// Scan conversion of clipped, projected polygons into the frame: the edge
// walk with its top-left rule, and the flat and perspective-correct spans
// against the depth buffer.
#include <cmath>

#include "texture/TextureLibrary.h"
#include "view/RasterizerInternal.h"

namespace raster {
namespace {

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

bool AcceptedTextureWidth(int32_t width) {
    return width >= 1 && width <= 256 && (width & (width - 1)) == 0;
}

// Screen positions further out than this are not filled: no clipped
// polygon comes near it, it keeps every integer step in range, and it
// bounds the rows and columns stepped through outside the frame.
constexpr float kFillReach = 65536.0f;

struct Edge {
    int32_t end = 0;    // corner index the edge runs to
    int32_t endY = 0;
    int32_t column = 0;
    float x = 0.0f, xStep = 0.0f;
    float inverseDepth = 0.0f, inverseDepthStep = 0.0f;
    float s = 0.0f, sStep = 0.0f;  // s * inverse depth
    float t = 0.0f, tStep = 0.0f;  // t * inverse depth

    void step() {
        x += xStep;
        inverseDepth += inverseDepthStep;
        s += sStep;
        t += tStep;
        column = RoundToNearestInt(x);
    }
};

// Sets the edge from corner `from` to corner `to`.
void SetEdge(Edge& edge, const ProjectedVertex* corners, int32_t from, int32_t to) {
    const ProjectedVertex& a = corners[from];
    const ProjectedVertex& b = corners[to];
    const float dy = b.screenY - a.screenY;
    edge.end = to;
    edge.endY = static_cast<int32_t>(b.screenY);
    edge.x = a.screenX;
    edge.column = TruncToInt(a.screenX);
    edge.xStep = (b.screenX - a.screenX) / dy;
    edge.inverseDepth = a.inverseDepth;
    edge.inverseDepthStep = (b.inverseDepth - a.inverseDepth) / dy;
    const float as = a.s * a.inverseDepth, bs = b.s * b.inverseDepth;
    const float at = a.t * a.inverseDepth, bt = b.t * b.inverseDepth;
    edge.s = as;
    edge.sStep = (bs - as) / dy;
    edge.t = at;
    edge.tStep = (bt - at) / dy;
}

// Steps an edge from its end corner through the corner list (backward for
// the left edge, forward for the right one) until a corner below row y.
// False when the budget runs out first.
bool NextEdge(Edge& edge, const ProjectedVertex* corners, int32_t count, int32_t y, int32_t& budget, int direction) {
    int32_t reached = edge.end;
    int32_t left = reached;
    while (budget > 0) {
        left = reached;
        reached += direction;
        if (reached < 0) reached = count - 1;
        if (reached >= count) reached = 0;
        --budget;
        if (static_cast<int32_t>(corners[reached].screenY) > y) break;
    }
    if (static_cast<int32_t>(corners[reached].screenY) <= y) return false;
    SetEdge(edge, corners, left, reached);
    return true;
}

// Pixels of the span that lie outside the frame are dropped; the values of
// the first pixel kept are stepped there pixel by pixel, as drawing them
// would have.
template <typename Step>
bool ClampSpan(const SpanTarget& span, int32_t& first, int32_t& last, Step&& step) {
    first = span.xl;
    last = span.xr;
    if (first < 0) {
        for (int32_t x = first; x < 0 && x < last; ++x) step();
        first = 0;
    }
    if (last > span.width) last = span.width;
    return last > first;
}

// The spans: one row, pixel by pixel from the left edge's values, against
// the depth buffer; equal depth lets the later polygon win. They stay out of
// line: inlined into the edge walk they made textured frames slower
// (bench/RenderBench.cpp).

[[gnu::noinline]] void SolidSpan(const SpanTarget& span) {
    float inverseDepth = span.inverseDepth;
    const float step = (span.inverseDepthRight - span.inverseDepth) * (1.0f / static_cast<float>(span.xr - span.xl));
    int32_t first, last;
    if (!ClampSpan(span, first, last, [&] { inverseDepth += step; })) return;
    uint8_t* frame = span.frame;
    float* depth = span.depth;
    const uint8_t colour = span.colour;
    for (int32_t x = first; x < last; ++x) {
        if (inverseDepth >= depth[x]) {
            depth[x] = inverseDepth;
            frame[x] = colour;
        }
        inverseDepth += step;
    }
}

[[gnu::noinline]] void TexturedSpan(const SpanTarget& span) {
    const float pixels = static_cast<float>(span.xr - span.xl);
    float inverseDepth = span.inverseDepth;
    const float step = (span.inverseDepthRight - span.inverseDepth) * (1.0f / pixels);
    float s = span.s, t = span.t;
    const float sStep = (span.sRight - span.s) / pixels;
    const float tStep = (span.tRight - span.t) / pixels;
    int32_t first, last;
    if (!ClampSpan(span, first, last, [&] {
            inverseDepth += step;
            s += sStep;
            t += tStep;
        }))
        return;
    const Texture* texture = span.texture;
    const uint8_t* texels = texture->pixels;
    const int32_t columnMask = texture->width - 1;
    const int32_t rowMask = texture->height - 1;
    const int32_t texWidth = texture->width;
    uint8_t* frame = span.frame;
    float* depth = span.depth;
    for (int32_t x = first; x < last; ++x) {
        if (inverseDepth >= depth[x]) {
            const float z = 1.0f / inverseDepth;
            const int32_t column = RoundToNearestInt(s * z);
            const int32_t row = RoundToNearestInt(t * z);
            frame[x] = texels[(row & rowMask) * texWidth + (column & columnMask)];
            depth[x] = inverseDepth;
        }
        inverseDepth += step;
        s += sStep;
        t += tStep;
    }
}

template <bool kTextured>
void FillPolygon(const RasterTarget& target, ProjectedVertex* corners, int32_t count, const Texture* texture) {
    if (!corners || count <= 0 || !texture || !texture->pixels) return;
    if (!AcceptedTextureWidth(texture->width) || texture->height < 1) return;
    if (!target.frame || !target.depth) return;
    const int32_t width = target.width;
    const int32_t height = target.height;

    int32_t top = 0;
    for (int32_t i = 0; i < count; ++i) {
        ProjectedVertex& corner = corners[i];
        corner.screenY = std::floor(corner.screenY + 0.5f);
        corner.screenX = std::floor(corner.screenX + 0.5f);
        if (!(std::fabs(corner.screenX) <= kFillReach && std::fabs(corner.screenY) <= kFillReach)) return;
        if (corner.screenY < corners[top].screenY) top = i;
    }

    SpanTarget span;
    span.texture = texture;
    span.colour = texture->pixels[0];
    int32_t y = static_cast<int32_t>(corners[top].screenY);
    Edge left, right;
    left.end = right.end = top;
    left.endY = right.endY = y - 1;
    int32_t budget = count;
    while (budget > 0) {
        if (left.endY <= y && !NextEdge(left, corners, count, y, budget, -1)) return;
        if (right.endY <= y && !NextEdge(right, corners, count, y, budget, +1)) return;
        const int32_t stop = left.endY < right.endY ? left.endY : right.endY;
        for (; y < stop; ++y) {
            if (y >= height) return;
            // Rows above the frame are stepped through one by one, so that
            // the rows inside get the very values of an unclipped walk.
            int32_t xl = left.column, xr = right.column;
            if (y >= 0 && xr - xl > 0) {
                span.row = PixelIndex(width, height, 0, y);
                span.frame = target.frame + span.row;
                span.depth = target.depth + span.row;
                span.xl = xl;
                span.xr = xr;
                span.width = width;
                span.inverseDepth = left.inverseDepth;
                span.inverseDepthRight = right.inverseDepth;
                span.s = left.s;
                span.sRight = right.s;
                span.t = left.t;
                span.tRight = right.t;
                if (kTextured)
                    TexturedSpan(span);
                else
                    SolidSpan(span);
            }
            left.step();
            right.step();
        }
    }
}

}  // namespace
}  // namespace raster

void fillSolid(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture) {
    raster::FillPolygon<false>(target, polygon, count, texture);
}

void fillTextured(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture) {
    raster::FillPolygon<true>(target, polygon, count, texture);
}
