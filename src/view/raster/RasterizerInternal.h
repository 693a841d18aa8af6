// Helpers shared by the rasterizer's files: frame addressing, safe float to
// integer conversions, the two edge clips and the fill's edge walk.
#pragma once

#include <cstdint>

#include "geometry/PolygonClip.h"
#include "geometry/VectorMath.h"
#include "view/raster/RasterTarget.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace raster {

// Corners the frame drawing's scratch polygon holds: as many as a clip
// buffer, so that every polygon handed over can be clipped.
constexpr int32_t kPolygonCapacity = kClipCapacity;

// Screen (x, y) in a bottom-up frame of the given width and height.
inline int32_t PixelIndex(int32_t width, int32_t height, int32_t x, int32_t y) { return (height - 1 - y) * width + x; }

// Truncation toward zero; values beyond the int32 range (and NaN) give
// INT32_MIN, which every caller treats as far outside the frame.
inline int32_t TruncToInt(float v) {
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Nearest integer, ties to even (the default rounding mode); INT32_MIN
// beyond the int32 range and for NaN.
inline int32_t RoundToNearestInt(float v) {
#if defined(__SSE__) || defined(__x86_64__)
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(__builtin_nearbyintf(v));
#endif
}

// Clips a polygon against the frustum planes named in its corners' outcodes
// and projects the corners the clip made for the target's frame. Returns the
// corner count (0 when nothing is left) and the result in `out` (the polygon
// itself when it lies inside), or -1 when a pass would overflow a clip buffer.
int32_t ClipPolygonToFrustum(const RasterTarget& target, ProjectedVertex* polygon, int32_t count,
                             ProjectedVertex*& out);
// A corner of a polygon ready to be filled: its screen position rounded to
// whole pixels, and what the edges step down the rows.
// (Left uninitialised: the fill lists hold many of them.)
struct FillCorner {
    float x, y;
    int32_t row;  // y as an integer
    float inverseDepth;
    float s, t;  // s and t times inverse depth
};

// The fill set-up: false when the polygon is not filled (no texture or one
// of a width not accepted, no frame or depth buffer, or a corner too far
// out). Otherwise the polygon's screen positions are rounded in place (as
// far as the corner that stops it), `corners` receives its `count` corners
// and `top` the index of the top one.
bool PrepareFill(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture,
                 FillCorner* corners, int32_t& top);
// The edge walk of a prepared polygon, drawing only screen rows rowBegin
// to rowEnd - 1 (at most the frame's); a row gets exactly the pixels and
// depths that walking the whole polygon gives it.
void FillRows(const RasterTarget& target, const FillCorner* corners, int32_t count, int32_t top, const Texture* texture,
              bool textured, int32_t rowBegin, int32_t rowEnd);

// True when no pixel of a span can pass the depth test: the span starts at
// column xl with `inverseDepth` and steps it by `step` per pixel, and its
// columns first to last - 1 are the frame's. Conservative: false whenever
// it cannot be sure.
bool SpanHidden(const float* depth, int32_t xl, int32_t first, int32_t last, float inverseDepth, float step);
// Fills skip the spans SpanHidden finds (the default), or walk every span
// with the plain loops only (to compare the two).
void SetReferenceSpans(bool reference);

// Draws the edge P-Q of a perspective frame clipped against the frustum.
void DrawPerspectiveEdge(const RasterTarget& target, const ProjectedVertex& p, const ProjectedVertex& q,
                         uint8_t colour);
// Draws the edge P-Q of a 2D frame clipped to the window.
void DrawWindowEdge(const RasterTarget& target, const ProjectedVertex& p, const ProjectedVertex& q, uint8_t colour);

}  // namespace raster
