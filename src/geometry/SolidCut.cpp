// Splitting the faces of a convex solid by a plane and closing each piece
// with a face on the plane.
#include "geometry/SolidCut.h"

#include <algorithm>
#include <cmath>

namespace {

// Corners of the new face closer than this are one corner.
constexpr float kCapWeld = 0.001f;

enum Side : int { kBack = -1, kOn = 0, kFront = 1 };

float Distance(const CutPlane& plane, const Vec3& p) { return Dot(plane.normal, p) - plane.dist; }

Side SideOf(float s) { return s > kOnPlaneEpsilon ? kFront : s < -kOnPlaneEpsilon ? kBack : kOn; }

bool Before(const Vec3& a, const Vec3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

// Where the edge a-b crosses the plane. The ends are taken in one order
// whichever face asks, so both faces of the edge get the same point.
Vec3 Crossing(Vec3 a, float sa, Vec3 b, float sb, const CutPlane& plane) {
    if (Before(b, a)) {
        std::swap(a, b);
        std::swap(sa, sb);
    }
    const float t = sa / (sa - sb);
    const float* n = &plane.normal.x;
    const float* pa = &a.x;
    const float* pb = &b.x;
    float m[3];
    for (int axis = 0; axis < 3; ++axis) {
        if (n[axis] == 1.0f) {
            m[axis] = plane.dist;
        } else if (n[axis] == -1.0f) {
            m[axis] = -plane.dist;
        } else {
            m[axis] = pa[axis] + t * (pb[axis] - pa[axis]);
        }
    }
    return {m[0], m[1], m[2]};
}

bool Near(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) < kCapWeld && std::fabs(a.y - b.y) < kCapWeld && std::fabs(a.z - b.z) < kCapWeld;
}

void AddUnique(std::vector<Vec3>& points, const Vec3& p) {
    for (const Vec3& q : points)
        if (Near(p, q)) return;
    points.push_back(p);
}

// The points (all on the plane, the corners of a convex polygon) in order
// clockwise seen from the side the normal points to.
std::vector<Vec3> OrderClockwise(std::vector<Vec3> points, const Vec3& normal) {
    Vec3 centre;
    for (const Vec3& p : points) centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
    const float count = static_cast<float>(points.size());
    centre = {centre.x / count, centre.y / count, centre.z / count};
    // u towards the corner farthest from the centre, v = normal x u: angles
    // from u towards v run anticlockwise seen from the normal's side.
    Vec3 u;
    float longest = -1.0f;
    for (const Vec3& p : points) {
        const Vec3 d{p.x - centre.x, p.y - centre.y, p.z - centre.z};
        const float length = Dot(d, d);
        if (length > longest) {
            longest = length;
            u = d;
        }
    }
    Normalize(u);
    Vec3 v;
    Cross(normal, u, v);
    std::vector<std::pair<float, Vec3>> byAngle;
    for (const Vec3& p : points) {
        const Vec3 d{p.x - centre.x, p.y - centre.y, p.z - centre.z};
        byAngle.push_back({std::atan2(Dot(d, v), Dot(d, u)), p});
    }
    std::sort(byAngle.begin(), byAngle.end(),
              [](const std::pair<float, Vec3>& a, const std::pair<float, Vec3>& b) { return a.first > b.first; });
    std::vector<Vec3> ordered;
    for (const auto& entry : byAngle) ordered.push_back(entry.second);
    return ordered;
}

// Drops repeats of one corner in a row (the crossing of an edge that ends
// just off the plane can land on the corner beside it).
void DropRepeats(std::vector<Vec3>& points) {
    std::vector<Vec3> kept;
    for (const Vec3& p : points)
        if (kept.empty() || !Near(kept.back(), p)) kept.push_back(p);
    while (kept.size() > 1 && Near(kept.front(), kept.back())) kept.pop_back();
    points.swap(kept);
}

}  // namespace

CutPieces CutSolid(const ConvexSolid& solid, const CutPlane& plane, const FaceLook& capLook, ConvexSolid* back,
                   ConvexSolid* front) {
    float mostFront = 0.0f;
    float mostBack = 0.0f;
    for (const SolidFace& face : solid.faces)
        for (const Vec3& p : face.points) {
            const float s = Distance(plane, p);
            mostFront = std::fmax(mostFront, s);
            mostBack = std::fmin(mostBack, s);
        }
    // A piece that would be thinner than kThinnestPiece is not made: the
    // solid stays whole on the side where most of it lies.
    const bool hasFront = mostFront >= kThinnestPiece;
    const bool hasBack = mostBack <= -kThinnestPiece;
    if (!hasFront || !hasBack) {
        const bool toFront = hasFront || (!hasBack && mostFront > -mostBack);
        if (toFront && front) *front = solid;
        if (!toFront && back) *back = solid;
        return {!toFront, toFront};
    }

    ConvexSolid backPiece;
    ConvexSolid frontPiece;
    std::vector<Vec3> capPoints;
    for (const SolidFace& face : solid.faces) {
        const size_t n = face.points.size();
        std::vector<float> s(n);
        std::vector<Side> side(n);
        bool anyBack = false;
        bool anyFront = false;
        for (size_t k = 0; k < n; ++k) {
            s[k] = Distance(plane, face.points[k]);
            side[k] = SideOf(s[k]);
            if (side[k] == kOn) s[k] = 0.0f;
            anyBack = anyBack || side[k] == kBack;
            anyFront = anyFront || side[k] == kFront;
        }
        SolidFace backPart{face.plane, {}, face.look};
        SolidFace frontPart{face.plane, {}, face.look};
        for (size_t k = 0; k < n; ++k) {
            const size_t next = (k + 1) % n;
            const Vec3& p = face.points[k];
            if (side[k] == kOn) {
                backPart.points.push_back(p);
                frontPart.points.push_back(p);
                AddUnique(capPoints, p);
            } else if (side[k] == kFront) {
                frontPart.points.push_back(p);
            } else {
                backPart.points.push_back(p);
            }
            if (side[k] != kOn && side[next] != kOn && side[k] != side[next]) {
                const Vec3 m = Crossing(p, s[k], face.points[next], s[next], plane);
                backPart.points.push_back(m);
                frontPart.points.push_back(m);
                AddUnique(capPoints, m);
            }
        }
        // A face on the plane itself (only a sliver can have one) is
        // replaced by the new face.
        if (anyBack) {
            DropRepeats(backPart.points);
            if (backPart.points.size() >= 3) backPiece.faces.push_back(std::move(backPart));
        }
        if (anyFront) {
            DropRepeats(frontPart.points);
            if (frontPart.points.size() >= 3) frontPiece.faces.push_back(std::move(frontPart));
        }
    }

    if (capPoints.size() >= 3) {
        SolidFace cap{plane, OrderClockwise(capPoints, plane.normal), capLook};
        SolidFace frontCap{{{-plane.normal.x, -plane.normal.y, -plane.normal.z}, -plane.dist},
                           std::vector<Vec3>(cap.points.rbegin(), cap.points.rend()),
                           capLook};
        backPiece.faces.push_back(std::move(cap));
        frontPiece.faces.push_back(std::move(frontCap));
    }
    if (back) *back = std::move(backPiece);
    if (front) *front = std::move(frontPiece);
    return {true, true};
}
