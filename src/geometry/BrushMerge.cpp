// Merging brushes into their convex hull: the hull's planes from triples of
// the brushes' corners, each face the corners on its plane, textured from
// the original faces.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/BrushTools.h"
#include "geometry/MapObject.h"

namespace {

// Corners this close on every axis are one corner of the hull.
constexpr float kSamePoint = 0.01f;
// Two hull planes whose normals agree this well and whose distances differ
// by less than kOnPlaneEpsilon are one plane.
constexpr float kSameNormal = 0.99999f;

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

std::vector<Vec3> DistinctCorners(const std::vector<const MapObject*>& brushes) {
    std::vector<Vec3> points;
    for (const MapObject* brush : brushes)
        for (int32_t i = 0; i < brush->vertexCount; ++i) {
            const Vec3 p{brush->vertices[i].x, brush->vertices[i].y, brush->vertices[i].z};
            bool known = false;
            for (const Vec3& q : points)
                if (std::fabs(p.x - q.x) < kSamePoint && std::fabs(p.y - q.y) < kSamePoint &&
                    std::fabs(p.z - q.z) < kSamePoint) {
                    known = true;
                    break;
                }
            if (!known) points.push_back(p);
        }
    return points;
}

bool KnownPlane(const std::vector<CutPlane>& planes, const CutPlane& plane) {
    for (const CutPlane& known : planes)
        if (Dot(known.normal, plane.normal) > kSameNormal && std::fabs(known.dist - plane.dist) < kOnPlaneEpsilon)
            return true;
    return false;
}

// Every plane through three corners with no corner in front of it, either
// way round.
std::vector<CutPlane> HullPlanes(const std::vector<Vec3>& points) {
    std::vector<CutPlane> planes;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                CutPlane plane;
                if (!CutPlaneThrough(points[i], points[j], points[k], plane)) continue;
                bool anyFront = false;
                bool anyBack = false;
                for (size_t m = 0; m < n && !(anyFront && anyBack); ++m) {
                    const float s = Dot(plane.normal, points[m]) - plane.dist;
                    anyFront = anyFront || s > kOnPlaneEpsilon;
                    anyBack = anyBack || s < -kOnPlaneEpsilon;
                }
                if (anyFront && anyBack) continue;
                if (anyFront) plane = {{-plane.normal.x, -plane.normal.y, -plane.normal.z}, -plane.dist};
                if (!anyFront && !anyBack) continue;  // every corner on one plane
                if (!KnownPlane(planes, plane)) planes.push_back(plane);
            }
    return planes;
}

// Drops corners that lie on the straight line between their neighbours
// (within kOnPlaneEpsilon), which rounding in the plane's axes can keep.
void DropStraightCorners(std::vector<Vec3>& face) {
    for (bool dropped = true; dropped && face.size() > 3;) {
        dropped = false;
        for (size_t k = 0; k < face.size() && face.size() > 3; ++k) {
            const Vec3& a = face[(k + face.size() - 1) % face.size()];
            const Vec3& b = face[(k + 1) % face.size()];
            const Vec3 along = Minus(b, a);
            const float length = std::sqrt(Dot(along, along));
            if (!(length > 0.0f)) continue;
            Vec3 c;
            Cross(along, Minus(face[k], a), c);
            if (std::sqrt(Dot(c, c)) / length > kOnPlaneEpsilon) continue;
            face.erase(face.begin() + static_cast<std::ptrdiff_t>(k));
            dropped = true;
        }
    }
}

// The corners on the plane that bound them (a 2D hull, monotone chain, in
// the plane's own axes), clockwise seen from the side the normal points to.
std::vector<Vec3> FaceOfPlane(const CutPlane& plane, const std::vector<Vec3>& points) {
    std::vector<Vec3> on;
    for (const Vec3& p : points)
        if (std::fabs(Dot(plane.normal, p) - plane.dist) <= kOnPlaneEpsilon) on.push_back(p);
    if (on.size() < 3) return {};
    Vec3 u = Minus(on[1], on[0]);
    for (const Vec3& p : on) {
        const Vec3 d = Minus(p, on[0]);
        if (Dot(d, d) > Dot(u, u)) u = d;
    }
    Normalize(u);
    Vec3 v;
    Cross(plane.normal, u, v);
    struct Planar {
        float a, b;
        Vec3 p;
    };
    std::vector<Planar> flat;
    for (const Vec3& p : on) {
        const Vec3 d = Minus(p, on[0]);
        flat.push_back({Dot(d, u), Dot(d, v), p});
    }
    std::sort(flat.begin(), flat.end(),
              [](const Planar& x, const Planar& y) { return x.a < y.a || (x.a == y.a && x.b < y.b); });
    // Turns anticlockwise in (u, v) are kept; straight runs drop their middle.
    auto turn = [](const Planar& o, const Planar& x, const Planar& y) {
        return (x.a - o.a) * (y.b - o.b) - (x.b - o.b) * (y.a - o.a);
    };
    std::vector<Planar> hull(2 * flat.size());
    size_t count = 0;
    for (size_t i = 0; i < flat.size(); ++i) {
        while (count >= 2 && turn(hull[count - 2], hull[count - 1], flat[i]) <= 0.0f) --count;
        hull[count++] = flat[i];
    }
    for (size_t i = flat.size() - 1, lower = count + 1; i-- > 0;) {
        while (count >= lower && turn(hull[count - 2], hull[count - 1], flat[i]) <= 0.0f) --count;
        hull[count++] = flat[i];
    }
    if (count < 4) return {};  // the first corner closes the loop: fewer than 3 corners
    // Anticlockwise seen from the normal's side: reversed for clockwise.
    std::vector<Vec3> face;
    for (size_t i = count - 1; i-- > 0;) face.push_back(hull[i].p);
    DropStraightCorners(face);
    return face;
}

float PolygonArea(const Face& face) {
    Vec3 sum;
    const Vertex& o = face.vertices[face.indices[0]];
    for (int32_t k = 1; k + 1 < face.vertexCount; ++k) {
        const Vertex& a = face.vertices[face.indices[k]];
        const Vertex& b = face.vertices[face.indices[k + 1]];
        Vec3 c;
        Cross({a.x - o.x, a.y - o.y, a.z - o.z}, {b.x - o.x, b.y - o.y, b.z - o.z}, c);
        sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
    }
    return std::sqrt(Dot(sum, sum));
}

// The original face a hull face lies on (the largest of them), else the one
// facing most nearly its way.
const Face* LookFor(const CutPlane& plane, const std::vector<const MapObject*>& brushes) {
    const Face* onPlane = nullptr;
    float onPlaneArea = -1.0f;
    const Face* nearest = nullptr;
    float nearestDot = -2.0f;
    for (const MapObject* brush : brushes)
        for (int32_t j = 0; j < brush->faceCount; ++j) {
            const Face& face = brush->faces[j];
            if (face.vertexCount < 3) continue;
            const float agreement = Dot(face.normal, plane.normal);
            if (agreement > kSameNormal && std::fabs(face.dist - plane.dist) < kOnPlaneEpsilon) {
                const float area = PolygonArea(face);
                if (area > onPlaneArea) {
                    onPlaneArea = area;
                    onPlane = &face;
                }
            }
            if (agreement > nearestDot) {
                nearestDot = agreement;
                nearest = &face;
            }
        }
    return onPlane ? onPlane : nearest;
}

}  // namespace

std::unique_ptr<MapObject> MergeBrushes(const std::vector<const MapObject*>& brushes) {
    const std::vector<Vec3> points = DistinctCorners(brushes);
    ConvexSolid hull;
    for (const CutPlane& plane : HullPlanes(points)) {
        SolidFace face;
        face.plane = plane;
        face.points = FaceOfPlane(plane, points);
        if (face.points.size() < 3) continue;
        face.look.face = LookFor(plane, brushes);
        if (face.look.face) face.look.texture = face.look.face->texture;
        hull.faces.push_back(std::move(face));
    }
    if (!IsSolid(hull)) return nullptr;
    return std::unique_ptr<MapObject>(ObjectFromSolid(hull));
}
