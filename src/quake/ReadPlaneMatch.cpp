// Matching a solid's faces with the plane lines it was read with. The plane
// of a line is taken from its points as the reader takes it; a corner's
// distance from it is measured from one of those points, so that the
// difference, not the coordinates, sets the float error.
#include "quake/ReadPlaneMatch.h"

#include <algorithm>
#include <cmath>

#include "geometry/MapObject.h"

namespace {

constexpr float kOnReadPlane = 0.01f;
// Far out a float corner may lie a few of its own steps from its plane.
constexpr float kCornerSteps = 4.0f / 8388608.0f;  // 4 * 2^-23

Vec3 CornerOf(const Face& face, int32_t i) {
    const Vertex& v = face.vertices[face.indices[i]];
    return Vec3{v.x, v.y, v.z};
}

// The face's normal out of the solid, by Newell's sum (its corners run
// clockwise seen from outside); false for a face without area.
bool OutNormal(const Face& face, Vec3& out) {
    Vec3 newell;
    const Vec3 first = CornerOf(face, 0);
    for (int32_t i = 0; i < face.vertexCount; ++i) {
        Vec3 a, b, cross;
        Subtract(CornerOf(face, i), first, a);
        Subtract(CornerOf(face, (i + 1) % face.vertexCount), first, b);
        Cross(a, b, cross);
        Add(newell, cross, newell);
    }
    const float length = std::sqrt(Dot(newell, newell));
    if (!(length > 0.0f)) return false;
    Scale(newell, -1.0f / length, out);
    return true;
}

struct PlaneOfLine {
    bool usable = false;
    Vec3 normal;
    Vec3 point;  // the line's second point, from which distances are measured
    float tolerance = kOnReadPlane;
};

PlaneOfLine LinePlane(const Face& face, const Vec3 points[3]) {
    PlaneOfLine plane;
    if (face.vertexCount < 3 || !face.indices || !face.vertices) return plane;
    float dist = 0.0f;
    PlaneFromPoints(points[0], points[1], points[2], plane.normal, dist);
    Vec3 out;
    if (!std::isfinite(plane.normal.x) || !std::isfinite(plane.normal.y) || !std::isfinite(plane.normal.z) ||
        !OutNormal(face, out) || !(Dot(out, plane.normal) > 0.0f))
        return plane;
    plane.point = points[1];
    float farthest = 0.0f;
    for (int32_t i = 0; i < face.vertexCount; ++i) {
        const Vec3 c = CornerOf(face, i);
        farthest = std::max({farthest, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    }
    plane.tolerance = std::max(kOnReadPlane, farthest * kCornerSteps);
    plane.usable = true;
    return plane;
}

// The face's mean offset from the plane, and whether every corner lies on it.
bool OnPlane(const Face& face, const PlaneOfLine& plane, float* meanOffset) {
    if (!plane.usable) return false;
    bool on = true;
    float sum = 0.0f;
    for (int32_t i = 0; i < face.vertexCount; ++i) {
        Vec3 d;
        Subtract(CornerOf(face, i), plane.point, d);
        const float distance = Dot(plane.normal, d);
        sum = sum + distance;
        on = on && std::fabs(distance) <= plane.tolerance;
    }
    if (meanOffset) *meanOffset = sum / static_cast<float>(face.vertexCount);
    return on;
}

void Points(const ReadPlanes::Plane& read, const IntPoint& shift, Vec3 points[3]) {
    const Vec3 d{static_cast<float>(shift.x), static_cast<float>(shift.y), static_cast<float>(shift.z)};
    for (int k = 0; k < 3; ++k) Add(read.points[k], d, points[k]);
}

int32_t CountHeld(const MapObject& object, const IntPoint& shift, std::vector<uint8_t>& holds) {
    const std::vector<ReadPlanes::Plane>& planes = object.readPlanes->planes;
    holds.assign(static_cast<size_t>(object.faceCount), 0);
    int32_t held = 0;
    for (int32_t j = 0; j < object.faceCount && static_cast<size_t>(j) < planes.size(); ++j) {
        Vec3 points[3];
        Points(planes[static_cast<size_t>(j)], shift, points);
        const Face& face = object.faces[j];
        if (!OnPlane(face, LinePlane(face, points), nullptr)) continue;
        holds[static_cast<size_t>(j)] = 1;
        ++held;
    }
    return held;
}

// The whole-unit move that best explains the faces' offsets from their
// read planes: the least-squares solution of n . d = offset over the faces,
// rounded. False when the faces' normals do not span space.
bool EstimateShift(const MapObject& object, IntPoint& shift) {
    const std::vector<ReadPlanes::Plane>& planes = object.readPlanes->planes;
    float a[3][3] = {};
    float b[3] = {};
    for (int32_t j = 0; j < object.faceCount && static_cast<size_t>(j) < planes.size(); ++j) {
        const Face& face = object.faces[j];
        const PlaneOfLine plane = LinePlane(face, planes[static_cast<size_t>(j)].points);
        float offset = 0.0f;
        if (!plane.usable) continue;
        OnPlane(face, plane, &offset);
        const float n[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
        for (int r = 0; r < 3; ++r) {
            b[r] = b[r] + n[r] * offset;
            for (int c = 0; c < 3; ++c) a[r][c] = a[r][c] + n[r] * n[c];
        }
    }
    const auto det3 = [](const float m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const float det = det3(a);
    if (!(std::fabs(det) > 1e-3f)) return false;
    float d[3];
    for (int c = 0; c < 3; ++c) {
        float m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) m[r][k] = k == c ? b[r] : a[r][k];
        d[c] = det3(m) / det;
        if (!(std::fabs(d[c]) < 1e9f)) return false;
    }
    shift = IntPoint{static_cast<int64_t>(std::nearbyint(d[0])), static_cast<int64_t>(std::nearbyint(d[1])),
                     static_cast<int64_t>(std::nearbyint(d[2]))};
    return true;
}

}  // namespace

ReadPlaneMatch MatchReadPlanes(const MapObject& object) {
    ReadPlaneMatch match;
    match.holds.assign(object.faceCount > 0 ? static_cast<size_t>(object.faceCount) : 0, 0);
    if (!object.readPlanes || object.faceCount <= 0 || !object.faces) return match;
    match.held = CountHeld(object, match.shift, match.holds);
    IntPoint shift;
    if (match.held < object.faceCount && EstimateShift(object, shift) && (shift.x || shift.y || shift.z)) {
        std::vector<uint8_t> holds;
        const int32_t held = CountHeld(object, shift, holds);
        if (held > match.held) {
            match.shift = shift;
            match.holds = std::move(holds);
            match.held = held;
        }
    }
    match.unchanged =
        match.held == object.faceCount && object.readPlanes->planes.size() == static_cast<size_t>(object.faceCount);
    return match;
}

void ShiftedReadPoints(const MapObject& object, const ReadPlaneMatch& match, int32_t face, Vec3 points[3]) {
    Points(object.readPlanes->planes[static_cast<size_t>(face)], match.shift, points);
}
