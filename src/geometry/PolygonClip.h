// Clipping against the perspective view volume: the planes x = z, x = -z,
// y = z, y = -z and the near plane z = 1 in camera space. One piece for every
// camera that draws polygons (the map views and the full-screen preview):
// each gives its own outcode rule for new corners and projects them itself.
#pragma once

#include <cstdint>

#include "geometry/VectorMath.h"

// Outcode bits: a point outside the plane has its bit set.
constexpr uint8_t kOutsideXPlus = 0x01;   // x > z
constexpr uint8_t kOutsideXMinus = 0x02;  // x < -z
constexpr uint8_t kOutsideYPlus = 0x04;   // y > z
constexpr uint8_t kOutsideYMinus = 0x08;  // y < -z
constexpr uint8_t kOutsideNear = 0x10;    // z < 1

// Corners one clip buffer holds, and so the most a clipped polygon may have.
constexpr int32_t kClipCapacity = 1024;

// The outcode of a camera-space point, by the caller's rule.
using OutcodeRule = uint8_t (*)(float x, float y, float z);

// Parameter u along A -> A + (dx, dy, dz) where the segment crosses the plane
// named by its outcode bit.
float CrossingParameter(uint8_t plane, const ProjectedVertex& a, float dx, float dy, float dz);

// The corner A + u (B - A): camera position, s and t interpolated, the
// outcode by `rule`; its screen position waits for projection.
void InterpolateCorner(const ProjectedVertex& a, const ProjectedVertex& b, float u, OutcodeRule rule,
                       ProjectedVertex& out);

// The two buffers the passes of one clip write in turn.
struct ClipBuffers {
    ProjectedVertex corners[2][kClipCapacity];
};

// Sutherland-Hodgman clip of a polygon against every plane whose bit is set
// in the OR of its corners' outcodes, in the order z = 1, y = -z, y = z,
// x = -z, x = z. A new corner's outcode joins the OR, so a plane further
// down the order is taken too when a new corner lies beyond it. The polygon
// may itself lie in one of the buffers; the first pass writes the other.
// Returns the corner count and the corners in `out`: the polygon itself
// when no corner is outside (no pass runs), else a buffer whose new corners
// have needsProjection set; 0 once a pass leaves nothing; -1 when a pass
// would write more than kClipCapacity corners.
int32_t ClipPolygon(ProjectedVertex* polygon, int32_t count, OutcodeRule rule, ClipBuffers& buffers,
                    ProjectedVertex*& out);
