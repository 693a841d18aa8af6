// Helpers shared by the rasterizer's files: frame addressing, safe float to
// integer conversions and the frustum plane crossings.
#pragma once

#include <cstdint>

#include "geometry/VectorMath.h"
#include "view/MapView.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace raster {

// Corners a clip buffer (and the frame drawing's scratch polygon) holds.
constexpr int32_t kPolygonCapacity = 1024;

// Screen (x, y) in a bottom-up frame of the given width and height.
inline int32_t PixelIndex(int32_t width, int32_t height, int32_t x, int32_t y) {
    return (height - 1 - y) * width + x;
}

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

// Parameter u along A -> A + delta where the segment crosses the frustum
// plane named by its outcode bit.
inline float CrossingParameter(uint8_t plane, const ProjectedVertex& a, float dx, float dy, float dz) {
    switch (plane) {
        case 0x01: return (a.z - a.x) / (dx - dz);
        case 0x02: return (a.z + a.x) / -(dz + dx);
        case 0x04: return (a.z - a.y) / (dy - dz);
        case 0x08: return (a.y + a.z) / -(dy + dz);
        default: return (1.0f - a.z) / dz;
    }
}

// The corner A + u (B - A) with camera position, s and t interpolated; its
// screen position waits for projection.
inline void Interpolate(const ProjectedVertex& a, const ProjectedVertex& b, float u, ProjectedVertex& out) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float ds = b.s - a.s, dt = b.t - a.t;
    out.x = a.x + u * dx;
    out.y = a.y + u * dy;
    out.z = a.z + u * dz;
    out.s = a.s + u * ds;
    out.t = a.t + u * dt;
    out.screenX = 0.0f;
    out.screenY = 0.0f;
    out.inverseDepth = 0.0f;
    out.outcode = PerspectiveOutcode(out.x, out.y, out.z);
    out.needsProjection = 1;
}

// Draws the edge P-Q of a perspective view clipped against the frustum.
void DrawPerspectiveEdge(MapView* view, const ProjectedVertex& p, const ProjectedVertex& q, uint8_t colour);
// Draws the edge P-Q of a 2D view clipped to the window.
void DrawWindowEdge(MapView* view, const ProjectedVertex& p, const ProjectedVertex& q, uint8_t colour);
// Clips a polygon against the frustum planes named in its corners' outcodes
// into one of the shared clip buffers; the result's corners are projected.
// Returns the corner count (0 when nothing is left) and the result in `out`,
// or -1 when a pass would overflow a clip buffer.
int32_t ClipPolygonToFrustum(const MapView* view, const ProjectedVertex* polygon, int32_t count,
                             ProjectedVertex*& out);

}  // namespace raster
