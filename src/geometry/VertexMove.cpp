// Checked vertex moves: the new corners, joined corners, faces split into
// triangles where they bend, and the tests that the brush stays convex,
// closed in volume and with at least 4 faces.
#include "geometry/VertexMove.h"

#include <cmath>

#include "geometry/ConvexSolid.h"
#include "geometry/FaceAlignment.h"
#include "geometry/MapObject.h"
#include "geometry/ObjectArrays.h"

namespace {

// Corners a move brings this close together (on every axis) become one.
constexpr float kJoinDistance = 0.01f;

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The outward plane of a polygon whose corners run clockwise seen from
// outside (Newell's normal, reversed), through the mean of its corners.
// False when it has no area.
bool PolygonPlane(const std::vector<Vec3>& p, const std::vector<int32_t>& corners, CutPlane& plane) {
    Vec3 n;
    Vec3 centre;
    const size_t count = corners.size();
    for (size_t k = 0; k < count; ++k) {
        const Vec3& a = p[static_cast<size_t>(corners[k])];
        const Vec3& b = p[static_cast<size_t>(corners[(k + 1) % count])];
        n.x = n.x + (a.y - b.y) * (a.z + b.z);
        n.y = n.y + (a.z - b.z) * (a.x + b.x);
        n.z = n.z + (a.x - b.x) * (a.y + b.y);
        centre = {centre.x + a.x, centre.y + a.y, centre.z + a.z};
    }
    const float length = std::sqrt(Dot(n, n));
    if (!(length > 1e-6f)) return false;
    plane.normal = {-n.x / length, -n.y / length, -n.z / length};
    const float c = static_cast<float>(count);
    plane.dist = Dot(plane.normal, {centre.x / c, centre.y / c, centre.z / c});
    return true;
}

bool OnPlane(const CutPlane& plane, const Vec3& p) {
    return std::fabs(Dot(plane.normal, p) - plane.dist) <= kOnPlaneEpsilon;
}

// No corner of the brush in front of the plane.
bool AllBehind(const CutPlane& plane, const std::vector<Vec3>& positions) {
    for (const Vec3& p : positions)
        if (Dot(plane.normal, p) - plane.dist > kOnPlaneEpsilon) return false;
    return true;
}

// Every corner turns the way a convex polygon, clockwise from outside, turns.
bool ConvexPolygon(const std::vector<Vec3>& p, const std::vector<int32_t>& corners, const CutPlane& plane) {
    const size_t count = corners.size();
    for (size_t k = 0; k < count; ++k) {
        const Vec3& a = p[static_cast<size_t>(corners[k])];
        const Vec3& b = p[static_cast<size_t>(corners[(k + 1) % count])];
        const Vec3& c = p[static_cast<size_t>(corners[(k + 2) % count])];
        const Vec3 e1 = Minus(b, a);
        const Vec3 e2 = Minus(c, b);
        Vec3 turn;
        Cross(e1, e2, turn);
        const float scale = std::sqrt(Dot(e1, e1)) * std::sqrt(Dot(e2, e2));
        if (Dot(turn, plane.normal) > 1e-4f * scale) return false;
    }
    return true;
}

// The triangle's outward plane as Update computes it; false without area.
bool TrianglePlane(const Vec3& a, const Vec3& b, const Vec3& c, CutPlane& plane) {
    Vec3 n;
    Cross(Minus(a, b), Minus(c, b), n);
    if (!(std::sqrt(Dot(n, n)) > 1e-6f)) return false;
    PlaneFromPoints(a, b, c, plane.normal, plane.dist);
    return true;
}

// The fan of triangles from corner `start` when each spans a plane with no
// corner of the brush in front of it.
bool ConvexFan(const std::vector<Vec3>& p, const std::vector<int32_t>& corners, size_t start,
               std::vector<std::vector<int32_t>>& fan) {
    const size_t count = corners.size();
    fan.clear();
    for (size_t i = 1; i + 1 < count; ++i) {
        const int32_t a = corners[start];
        const int32_t b = corners[(start + i) % count];
        const int32_t c = corners[(start + i + 1) % count];
        CutPlane plane;
        if (!TrianglePlane(p[static_cast<size_t>(a)], p[static_cast<size_t>(b)], p[static_cast<size_t>(c)], plane))
            return false;
        if (!AllBehind(plane, p)) return false;
        fan.push_back({a, b, c});
    }
    return true;
}

// Corners 0, 1 and 2 give Update its plane: a face whose first three
// corners have (next to) no area starts at the corner whose triangle is the
// largest instead. True when the corners were turned.
bool TurnToWidestStart(const std::vector<Vec3>& p, std::vector<int32_t>& corners) {
    const size_t count = corners.size();
    auto area = [&](size_t k) {
        Vec3 n;
        Cross(Minus(p[static_cast<size_t>(corners[k])], p[static_cast<size_t>(corners[(k + 1) % count])]),
              Minus(p[static_cast<size_t>(corners[(k + 2) % count])], p[static_cast<size_t>(corners[(k + 1) % count])]),
              n);
        return std::sqrt(Dot(n, n));
    };
    size_t best = 0;
    float bestArea = area(0);
    for (size_t k = 1; k < count; ++k) {
        const float a = area(k);
        if (a > bestArea) {
            bestArea = a;
            best = k;
        }
    }
    // Keep the corners as they are unless the first triangle is a sliver.
    if (area(0) > 0.01f * bestArea || best == 0) return false;
    std::vector<int32_t> turned(count);
    for (size_t k = 0; k < count; ++k) turned[k] = corners[(best + k) % count];
    corners.swap(turned);
    return true;
}

float Volume(const std::vector<Vec3>& p, const std::vector<VertexMovePlan::PlannedFace>& faces) {
    ConvexSolid solid;
    for (const auto& face : faces) {
        SolidFace out;
        for (int32_t index : face.corners) out.points.push_back(p[static_cast<size_t>(index)]);
        solid.faces.push_back(std::move(out));
    }
    return SolidVolume(solid);
}

}  // namespace

VertexMoveResult PlanVertexMove(const MapObject& brush, const std::vector<int32_t>& moved, const Vec3& delta,
                                VertexMovePlan& plan) {
    const size_t vertexCount = brush.vertexCount > 0 ? static_cast<size_t>(brush.vertexCount) : 0;
    std::vector<Vec3> to;
    to.reserve(moved.size());
    for (int32_t index : moved) {
        if (index < 0 || static_cast<size_t>(index) >= vertexCount) {
            to.push_back({});
            continue;
        }
        const Vertex& v = brush.vertices[index];
        to.push_back({v.x + delta.x, v.y + delta.y, v.z + delta.z});
    }
    return PlanVertexPlacement(brush, moved, to, plan);
}

VertexMoveResult PlanVertexPlacement(const MapObject& brush, const std::vector<int32_t>& moved,
                                     const std::vector<Vec3>& to, VertexMovePlan& plan) {
    plan = VertexMovePlan{};
    const size_t vertexCount = brush.vertexCount > 0 ? static_cast<size_t>(brush.vertexCount) : 0;
    std::vector<Vec3> moving(vertexCount);
    std::vector<bool> isMoved(vertexCount, false);
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = brush.vertices[i];
        moving[i] = {v.x, v.y, v.z};
    }
    // The first place given for a vertex counts; repeats are ignored.
    for (size_t k = 0; k < moved.size() && k < to.size(); ++k) {
        const int32_t index = moved[k];
        if (index < 0 || static_cast<size_t>(index) >= vertexCount || isMoved[static_cast<size_t>(index)]) continue;
        isMoved[static_cast<size_t>(index)] = true;
        moving[static_cast<size_t>(index)] = to[k];
    }

    // Corners brought together become the earlier one, where the corner
    // that stayed put is: a move onto a vertex lands exactly on it.
    plan.vertexMap.assign(vertexCount, -1);
    std::vector<bool> stays;
    for (size_t i = 0; i < vertexCount; ++i) {
        for (size_t j = 0; j < plan.positions.size(); ++j) {
            const Vec3& q = plan.positions[j];
            if (std::fabs(q.x - moving[i].x) < kJoinDistance && std::fabs(q.y - moving[i].y) < kJoinDistance &&
                std::fabs(q.z - moving[i].z) < kJoinDistance) {
                plan.vertexMap[i] = static_cast<int32_t>(j);
                if (!isMoved[i] && !stays[j]) {
                    plan.positions[j] = moving[i];
                    stays[j] = true;
                }
                break;
            }
        }
        if (plan.vertexMap[i] < 0) {
            plan.vertexMap[i] = static_cast<int32_t>(plan.positions.size());
            plan.positions.push_back(moving[i]);
            stays.push_back(!isMoved[i]);
        }
    }
    if (plan.positions.size() != vertexCount) plan.samePattern = false;
    const std::vector<Vec3>& p = plan.positions;

    plan.faceMap.assign(brush.faceCount > 0 ? static_cast<size_t>(brush.faceCount) : 0, -1);
    for (int32_t j = 0; j < brush.faceCount; ++j) {
        const Face& face = brush.faces[j];
        std::vector<int32_t> corners;
        for (int32_t k = 0; k < face.vertexCount; ++k) {
            const int32_t index = plan.vertexMap[static_cast<size_t>(face.indices[k])];
            if (corners.empty() || corners.back() != index) corners.push_back(index);
        }
        while (corners.size() > 1 && corners.front() == corners.back()) corners.pop_back();
        CutPlane plane;
        if (corners.size() < 3 || !PolygonPlane(p, corners, plane)) {
            plan.samePattern = false;  // the face has gone to an edge or a point
            continue;
        }
        bool planar = true;
        for (int32_t index : corners) planar = planar && OnPlane(plane, p[static_cast<size_t>(index)]);
        plan.faceMap[static_cast<size_t>(j)] = static_cast<int32_t>(plan.faces.size());
        if (planar) {
            if (!ConvexPolygon(p, corners, plane) || !AllBehind(plane, p)) return VertexMoveResult::NotConvex;
            if (TurnToWidestStart(p, corners)) plan.samePattern = false;
            plan.faces.push_back({corners, j});
            continue;
        }
        // Bent: the first fan of triangles that keeps the brush convex.
        std::vector<std::vector<int32_t>> fan;
        bool found = false;
        for (size_t start = 0; start < corners.size() && !found; ++start) found = ConvexFan(p, corners, start, fan);
        if (!found) return VertexMoveResult::NotConvex;
        for (auto& triangle : fan) plan.faces.push_back({std::move(triangle), j});
        plan.samePattern = false;
    }
    if (plan.faces.size() < 4) return VertexMoveResult::TooFewFaces;
    if (!(Volume(p, plan.faces) > kSmallestVolume)) return VertexMoveResult::Flat;
    return VertexMoveResult::Moved;
}

void ApplyVertexMove(MapObject& brush, const VertexMovePlan& plan) {
    if (plan.samePattern) {
        for (size_t i = 0; i < plan.positions.size() && i < static_cast<size_t>(brush.vertexCount); ++i) {
            brush.vertices[i].x = plan.positions[i].x;
            brush.vertices[i].y = plan.positions[i].y;
            brush.vertices[i].z = plan.positions[i].z;
        }
        brush.Update();
        return;
    }
    const size_t vertexCount = plan.positions.size();
    auto* vertices = new Vertex[vertexCount];
    for (size_t i = 0; i < vertexCount; ++i)
        vertices[i] = {plan.positions[i].x, plan.positions[i].y, plan.positions[i].z, 0};
    auto* faces = new Face[plan.faces.size()];
    for (size_t j = 0; j < plan.faces.size(); ++j) {
        const auto& planned = plan.faces[j];
        Face& face = faces[j];
        const size_t count = planned.corners.size();
        face.vertexCount = static_cast<int32_t>(count);
        face.indices = new int32_t[count];
        face.texCoords = new float[2 * count]();
        face.vertices = vertices;
        for (size_t k = 0; k < count; ++k) face.indices[k] = planned.corners[k];
        CopyAlignment(face, brush.faces[planned.source]);
    }
    if (brush.pooledArrays) {
        FreeObjectArrays(brush);
    } else {
        delete[] brush.vertices;
        delete[] brush.faces;
    }
    brush.vertices = vertices;
    brush.vertexCount = static_cast<int32_t>(vertexCount);
    brush.faces = faces;
    brush.faceCount = static_cast<int32_t>(plan.faces.size());
    brush.Update();
}
