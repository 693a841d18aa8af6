// Scan conversion of clipped, projected polygons into the frame: the edge
// walk with its top-left rule (over the whole polygon or a band of its
// rows), and the flat and perspective-correct spans against the depth
// buffer, which the fast path leaves out when they lie wholly behind it.
#include <atomic>
#include <cmath>

#include "texture/TextureLibrary.h"
#include "view/raster/RasterizerInternal.h"

namespace raster {
namespace {

// One row of a polygon: columns xl up to xr - 1 of a frame row, with the
// left and right edge values.
struct SpanTarget {
    uint8_t* frame = nullptr;  // the row's first pixel
    float* depth = nullptr;    // the row's first depth value
    int32_t xl = 0, xr = 0;
    int32_t width = 0;  // frame width, for clamping
    float inverseDepth = 0.0f, inverseDepthRight = 0.0f;
    float s = 0.0f, sRight = 0.0f;  // s * inverse depth
    float t = 0.0f, tRight = 0.0f;  // t * inverse depth
    const Texture* texture = nullptr;
    uint8_t colour = 0;
    const uint8_t* tint = nullptr;  // a tint's colour map
};

// What a span does to the pixels that pass: a flat colour, texels, or a
// colour map applied where the polygon itself is what the frame shows.
enum class SpanMode { Solid, Textured, Tint };

bool AcceptedTextureWidth(int32_t width) { return width >= 1 && width <= 256 && (width & (width - 1)) == 0; }

// Screen positions further out than this are not filled: no clipped
// polygon comes near it, it keeps every integer step in range, and it
// bounds the rows and columns stepped through outside the frame.
constexpr float kFillReach = 65536.0f;

struct Edge {
    int32_t end = 0;  // corner index the edge runs to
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

// Steps both edges over `rows` rows that are not drawn: the same additions
// as `rows` calls of step(), with the columns rounded only after the last.
void SkipRows(Edge& left, Edge& right, int32_t rows) {
    if (rows <= 0) return;
    // In locals, so that the eight sums stay in registers.
    float lx = left.x, ld = left.inverseDepth, ls = left.s, lt = left.t;
    float rx = right.x, rd = right.inverseDepth, rs = right.s, rt = right.t;
    for (int32_t i = 0; i < rows; ++i) {
        lx += left.xStep;
        ld += left.inverseDepthStep;
        ls += left.sStep;
        lt += left.tStep;
        rx += right.xStep;
        rd += right.inverseDepthStep;
        rs += right.sStep;
        rt += right.tStep;
    }
    left.x = lx, left.inverseDepth = ld, left.s = ls, left.t = lt;
    right.x = rx, right.inverseDepth = rd, right.s = rs, right.t = rt;
    left.column = RoundToNearestInt(lx);
    right.column = RoundToNearestInt(rx);
}

// Sets the edge from corner `from` to corner `to`.
void SetEdge(Edge& edge, const FillCorner* corners, int32_t from, int32_t to) {
    const FillCorner& a = corners[from];
    const FillCorner& b = corners[to];
    const float dy = b.y - a.y;
    edge.end = to;
    edge.endY = b.row;
    edge.x = a.x;
    edge.column = TruncToInt(a.x);
    edge.xStep = (b.x - a.x) / dy;
    edge.inverseDepth = a.inverseDepth;
    edge.inverseDepthStep = (b.inverseDepth - a.inverseDepth) / dy;
    edge.s = a.s;
    edge.sStep = (b.s - a.s) / dy;
    edge.t = a.t;
    edge.tStep = (b.t - a.t) / dy;
}

// Steps an edge from its end corner through the corner list (backward for
// the left edge, forward for the right one) until a corner below row y.
// False when the budget runs out first.
bool NextEdge(Edge& edge, const FillCorner* corners, int32_t count, int32_t y, int32_t& budget, int direction) {
    int32_t reached = edge.end;
    int32_t left = reached;
    while (budget > 0) {
        left = reached;
        reached += direction;
        if (reached < 0) reached = count - 1;
        if (reached >= count) reached = 0;
        --budget;
        if (corners[reached].row > y) break;
    }
    if (corners[reached].row <= y) return false;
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

// The inverse depth's change from one pixel of a span to the next.
inline float InverseDepthStep(const SpanTarget& span) {
    return (span.inverseDepthRight - span.inverseDepth) * (1.0f / static_cast<float>(span.xr - span.xl));
}

// The spans: one row, pixel by pixel from the left edge's values, against
// the depth buffer; equal depth lets the later polygon win. They stay out of
// line: inlined into the edge walk they made textured frames slower
// (bench/RenderBench.cpp).

[[gnu::noinline]] void SolidSpan(const SpanTarget& span) {
    float inverseDepth = span.inverseDepth;
    const float step = InverseDepthStep(span);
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
    const float step = InverseDepthStep(span);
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

// The pixels where the depth buffer holds exactly this polygon's depth (it
// was drawn there and nothing nearer since) go through the colour map. The
// depth steps are those of the fills, so a polygon filled earlier finds its
// own depths bit for bit.
[[gnu::noinline]] void TintSpan(const SpanTarget& span) {
    float inverseDepth = span.inverseDepth;
    const float step = InverseDepthStep(span);
    int32_t first, last;
    if (!ClampSpan(span, first, last, [&] { inverseDepth += step; })) return;
    uint8_t* frame = span.frame;
    const float* depth = span.depth;
    const uint8_t* tint = span.tint;
    for (int32_t x = first; x < last; ++x) {
        if (inverseDepth == depth[x]) frame[x] = tint[frame[x]];
        inverseDepth += step;
    }
}

std::atomic<bool> gReferenceSpans{false};

// A span wholly behind the depth buffer's contents changes nothing: the
// fast path leaves it out. The bound holds for the very steps the span loops
// take.
bool Hidden(const SpanTarget& span) {
    const int32_t first = span.xl < 0 ? 0 : span.xl;
    const int32_t last = span.xr > span.width ? span.width : span.xr;
    return SpanHidden(span.depth, span.xl, first, last, span.inverseDepth, InverseDepthStep(span));
}

template <SpanMode kMode>
void WalkRows(const RasterTarget& target, const FillCorner* corners, int32_t count, int32_t top, const Texture* texture,
              int32_t rowBegin, int32_t rowEnd, const uint8_t* tint = nullptr) {
    const int32_t width = target.width;
    const int32_t height = target.height;
    SpanTarget span;
    span.texture = texture;
    span.colour = texture->pixels[0];
    span.tint = tint;
    span.width = width;
    const bool skipHidden = !gReferenceSpans.load(std::memory_order_relaxed);
    int32_t y = corners[top].row;
    Edge left, right;
    left.end = right.end = top;
    left.endY = right.endY = y - 1;
    int32_t budget = count;
    while (budget > 0) {
        if (left.endY <= y && !NextEdge(left, corners, count, y, budget, -1)) return;
        if (right.endY <= y && !NextEdge(right, corners, count, y, budget, +1)) return;
        const int32_t stop = left.endY < right.endY ? left.endY : right.endY;
        // Rows above the frame (or the band) are stepped through one by one,
        // so that the rows drawn get the very values of a walk over the whole
        // polygon.
        if (y < rowBegin) {
            const int32_t skipped = (stop < rowBegin ? stop : rowBegin) - y;
            SkipRows(left, right, skipped);
            y += skipped > 0 ? skipped : 0;
        }
        for (; y < stop; ++y) {
            if (y >= rowEnd) return;
            const int32_t xl = left.column, xr = right.column;
            if (xr - xl > 0) {
                const int32_t row = PixelIndex(width, height, 0, y);
                span.frame = target.frame + row;
                span.depth = target.depth + row;
                span.xl = xl;
                span.xr = xr;
                span.inverseDepth = left.inverseDepth;
                span.inverseDepthRight = right.inverseDepth;
                span.s = left.s;
                span.sRight = right.s;
                span.t = left.t;
                span.tRight = right.t;
                if (skipHidden && Hidden(span)) {
                    // Nothing of it shows.
                } else if (kMode == SpanMode::Textured) {
                    TexturedSpan(span);
                } else if (kMode == SpanMode::Tint) {
                    TintSpan(span);
                } else {
                    SolidSpan(span);
                }
            }
            left.step();
            right.step();
        }
    }
}

template <SpanMode kMode>
void FillPolygon(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture,
                 const uint8_t* tint = nullptr) {
    FillCorner corners[kPolygonCapacity];
    if (count > kPolygonCapacity) return;
    int32_t top = 0;
    if (!PrepareFill(target, polygon, count, texture, corners, top)) return;
    WalkRows<kMode>(target, corners, count, top, texture, 0, target.height, tint);
}

// A tint walks a polygon's rows as a fill does; a texture of one texel
// stands in for the one a fill needs to be set up.
const Texture& TintTexture() {
    static const Texture* texture = [] {
        auto* made = new Texture;  // kept for the process
        made->width = made->height = made->sourceWidth = made->sourceHeight = 1;
        made->pixels = new uint8_t[1]{0};
        return made;
    }();
    return *texture;
}

}  // namespace

bool PrepareFill(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture,
                 FillCorner* corners, int32_t& top) {
    if (!polygon || count <= 0 || !texture || !texture->pixels) return false;
    if (!AcceptedTextureWidth(texture->width) || texture->height < 1) return false;
    if (!target.frame || !target.depth) return false;
    top = 0;
    for (int32_t i = 0; i < count; ++i) {
        ProjectedVertex& corner = polygon[i];
        corner.screenY = std::floor(corner.screenY + 0.5f);
        corner.screenX = std::floor(corner.screenX + 0.5f);
        if (!(std::fabs(corner.screenX) <= kFillReach && std::fabs(corner.screenY) <= kFillReach)) return false;
        if (corner.screenY < polygon[top].screenY) top = i;
        FillCorner& out = corners[i];
        out.x = corner.screenX;
        out.y = corner.screenY;
        out.row = static_cast<int32_t>(corner.screenY);
        out.inverseDepth = corner.inverseDepth;
        out.s = corner.s * corner.inverseDepth;
        out.t = corner.t * corner.inverseDepth;
    }
    return true;
}

void FillRows(const RasterTarget& target, const FillCorner* corners, int32_t count, int32_t top, const Texture* texture,
              bool textured, int32_t rowBegin, int32_t rowEnd) {
    if (textured) WalkRows<SpanMode::Textured>(target, corners, count, top, texture, rowBegin, rowEnd);
    else WalkRows<SpanMode::Solid>(target, corners, count, top, texture, rowBegin, rowEnd);
}

void SetReferenceSpans(bool reference) { gReferenceSpans.store(reference); }

}  // namespace raster

void fillSolid(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture) {
    raster::FillPolygon<raster::SpanMode::Solid>(target, polygon, count, texture);
}

void fillTextured(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture) {
    raster::FillPolygon<raster::SpanMode::Textured>(target, polygon, count, texture);
}

void tintPolygon(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const uint8_t* tint) {
    if (!tint || !FillsFaces(target.mode) || !polygon || count <= 0) return;
    ProjectedVertex* clipped = polygon;
    const int32_t clippedCount = raster::ClipPolygonToFrustum(target, polygon, count, clipped);
    if (clippedCount <= 0) return;
    raster::FillPolygon<raster::SpanMode::Tint>(target, clipped, clippedCount, &raster::TintTexture(), tint);
}
