// Polygon set-up: validation, edges in 1/16 pixel, attribute planes and the
// state snapshot of one submitted polygon.
#include <cmath>
#include <cstdlib>

#include "board/PixelMath.h"
#include "board/Raster.h"

namespace board {

namespace {

// ceil(a / b) for b > 0.
int64_t CeilDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return q * b < a ? q + 1 : q;
}

// The rows whose sample line y = 16 j + 8 (1/16 pixel) lies in [top, bottom).
int32_t FirstRowAtOrBelow(int64_t y) { return static_cast<int32_t>(CeilDiv(y - 8, 16)); }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// x - x is 0 for a finite x and NaN for an infinite or NaN one, so one sum
// tells whether all eight values are finite.
bool VertexUsable(const Vertex& v) {
    const float finite = (v.x - v.x) + (v.y - v.y) + (v.oow - v.oow) + (v.r - v.r) + (v.g - v.g) + (v.b - v.b) +
                         (v.sow - v.sow) + (v.tow - v.tow);
    return finite == 0.0f && v.oow > 0.0f && std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate;
}

// To the nearest 1/16 pixel, halves to even: adding and taking away 1.5 * 2^23
// leaves a whole number for anything within +-2^22, which the range check
// before guarantees (kMaxCoordinate * 16).
int64_t ToSixteenths(float v) {
    const float rounded = (v * 16.0f + 12582912.0f) - 12582912.0f;
    return static_cast<int64_t>(rounded);
}

struct FixedPoint {
    int64_t x, y;
};

// Three corners spanning a large part of the polygon: the first, the one
// farthest from it, and the one farthest from the line through both. The
// planes are computed from them, so a near-collinear triple never divides
// by a tiny area.
void ChooseTriangle(const FixedPoint* p, int32_t count, int32_t& b, int32_t& c) {
    int64_t best = -1;
    for (int32_t i = 1; i < count; ++i) {
        const int64_t dx = p[i].x - p[0].x, dy = p[i].y - p[0].y;
        const int64_t d = dx * dx + dy * dy;
        if (d > best) best = d, b = i;
    }
    best = -1;
    for (int32_t i = 1; i < count; ++i) {
        const int64_t cross = (p[b].x - p[0].x) * (p[i].y - p[0].y) - (p[b].y - p[0].y) * (p[i].x - p[0].x);
        const int64_t d = cross < 0 ? -cross : cross;
        if (d > best) best = d, c = i;
    }
}

struct Triangle {
    float ex1, ey1, ex2, ey2, det;
};

AttributePlane MakePlane(const Triangle& tri, float qa, float qb, float qc) {
    const float dq1 = qb - qa;
    const float dq2 = qc - qa;
    AttributePlane plane;
    plane.base = qa;
    plane.dx = (dq1 * tri.ey2 - dq2 * tri.ey1) / tri.det;
    plane.dy = (dq2 * tri.ex1 - dq1 * tri.ex2) / tri.det;
    return plane;
}

// The plane stays far from overflow over the polygon's bounding box, so no
// evaluation inside it can give inf or NaN.
bool PlaneBounded(const AttributePlane& plane, float width, float height) {
    const float bound = std::fabs(plane.base) + std::fabs(plane.dx) * width + std::fabs(plane.dy) * height;
    return bound < 1e30f;
}

}  // namespace

bool PreparePolygon(int32_t count, const Vertex* vertices, const RenderState& state, PolygonRecord& record,
                    EdgeRecord* edges) {
    if (count < 3 || count > kMaxPolygonVertices || !vertices) return false;
    FixedPoint points[kMaxPolygonVertices];
    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (int32_t i = 0; i < count; ++i) {
        if (!VertexUsable(vertices[i])) return false;
        // The caller snaps to 1/16 pixel; anything finer is rounded to it here.
        points[i].x = ToSixteenths(vertices[i].x);
        points[i].y = ToSixteenths(vertices[i].y);
        if (points[i].x < minX) minX = points[i].x;
        if (points[i].x > maxX) maxX = points[i].x;
        if (points[i].y < minY) minY = points[i].y;
        if (points[i].y > maxY) maxY = points[i].y;
    }
    int64_t twiceArea = 0;
    for (int32_t i = 0; i < count; ++i) {
        const FixedPoint& a = points[i];
        const FixedPoint& b = points[i + 1 < count ? i + 1 : 0];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if (twiceArea == 0) return false;

    const int32_t rowBegin = Clamp(FirstRowAtOrBelow(minY), 0, kScreenHeight);
    const int32_t rowEnd = Clamp(FirstRowAtOrBelow(maxY), 0, kScreenHeight);
    const int32_t columnBegin = Clamp(FirstRowAtOrBelow(minX), 0, kScreenWidth);
    const int32_t columnEnd = Clamp(FirstRowAtOrBelow(maxX), 0, kScreenWidth);
    if (rowBegin >= rowEnd || columnBegin >= columnEnd) return false;

    // Attribute planes from three well-spread corners, relative to corner 0.
    int32_t b = 1, c = 2;
    ChooseTriangle(points, count, b, c);
    const float xa = static_cast<float>(points[0].x) / 16.0f, ya = static_cast<float>(points[0].y) / 16.0f;
    Triangle tri;
    tri.ex1 = static_cast<float>(points[b].x) / 16.0f - xa;
    tri.ey1 = static_cast<float>(points[b].y) / 16.0f - ya;
    tri.ex2 = static_cast<float>(points[c].x) / 16.0f - xa;
    tri.ey2 = static_cast<float>(points[c].y) / 16.0f - ya;
    tri.det = tri.ex1 * tri.ey2 - tri.ex2 * tri.ey1;
    if (tri.det == 0.0f) return false;

    const Vertex& va = vertices[0];
    const Vertex& vb = vertices[b];
    const Vertex& vc = vertices[c];
    const float scale = state.texture.unitsToFixed;
    record.originX = xa;
    record.originY = ya;
    record.oow = MakePlane(tri, va.oow, vb.oow, vc.oow);
    record.s = MakePlane(tri, va.sow * scale, vb.sow * scale, vc.sow * scale);
    record.t = MakePlane(tri, va.tow * scale, vb.tow * scale, vc.tow * scale);

    bool sameColour = true;
    for (int32_t i = 1; i < count && sameColour; ++i)
        sameColour = vertices[i].r == va.r && vertices[i].g == va.g && vertices[i].b == va.b;
    record.colourIterated = !sameColour;
    if (sameColour) {
        record.constantColour[0] = ColourFixed(va.r);
        record.constantColour[1] = ColourFixed(va.g);
        record.constantColour[2] = ColourFixed(va.b);
    } else {
        record.red = MakePlane(tri, va.r * va.oow, vb.r * vb.oow, vc.r * vc.oow);
        record.green = MakePlane(tri, va.g * va.oow, vb.g * vb.oow, vc.g * vc.oow);
        record.blue = MakePlane(tri, va.b * va.oow, vb.b * vb.oow, vc.b * vc.oow);
    }

    const float width = static_cast<float>(maxX - minX) / 16.0f + 1.0f;
    const float height = static_cast<float>(maxY - minY) / 16.0f + 1.0f;
    const AttributePlane* planes[6] = {&record.oow, &record.s, &record.t, &record.red, &record.green, &record.blue};
    for (const AttributePlane* plane : planes)
        if (!PlaneBounded(*plane, width, height)) return false;

    // Edges: a downward edge is a right edge of a clockwise polygon (positive
    // area with y down) and a left edge of a counter-clockwise one.
    int32_t edgeCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const FixedPoint& a = points[i];
        const FixedPoint& z = points[i + 1 < count ? i + 1 : 0];
        if (a.y == z.y) continue;
        const bool down = z.y > a.y;
        const FixedPoint& top = down ? a : z;
        const FixedPoint& bottom = down ? z : a;
        EdgeRecord& edge = edges[edgeCount];
        edge.x0 = static_cast<int32_t>(top.x);
        edge.y0 = static_cast<int32_t>(top.y);
        edge.x1 = static_cast<int32_t>(bottom.x);
        edge.y1 = static_cast<int32_t>(bottom.y);
        edge.rowBegin = Clamp(FirstRowAtOrBelow(top.y), 0, kScreenHeight);
        edge.rowEnd = Clamp(FirstRowAtOrBelow(bottom.y), 0, kScreenHeight);
        edge.left = twiceArea > 0 ? !down : down;
        if (edge.rowBegin < edge.rowEnd) ++edgeCount;
    }
    record.firstEdge = 0;
    record.edgeCount = edgeCount;
    record.rowBegin = rowBegin;
    record.rowEnd = rowEnd;
    record.columnBegin = columnBegin;
    record.columnEnd = columnEnd;

    record.texture = state.texture;
    record.bilinear = state.bilinear;
    record.fog = state.fog;
    record.depthTest = state.depthTest;
    record.depthWrite = state.depthTest != DepthTest::Off && state.depthWrite;
    record.fogBlend = state.fogBlend;
    record.fogColour = state.fogColour;
    record.span = SelectFastSpan(record);
    return true;
}

}  // namespace board
