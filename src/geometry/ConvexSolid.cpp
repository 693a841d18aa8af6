// Convex solids from objects and boxes, back into objects, and their
// volume and bounds.
#include "geometry/ConvexSolid.h"

#include <cmath>

#include "geometry/FaceAlignment.h"
#include "geometry/MapObject.h"

namespace {

// Corners closer than this on every axis become one vertex. The tools make
// shared corners by the same computation, so they are nearly always equal
// bit for bit; this only catches the last rounding.
constexpr float kWeldDistance = 0.001f;

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

float CrossLength(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n;
    Cross(Minus(a, b), Minus(c, b), n);
    return std::sqrt(Dot(n, n));
}

bool Close(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) < kWeldDistance && std::fabs(a.y - b.y) < kWeldDistance &&
           std::fabs(a.z - b.z) < kWeldDistance;
}

int32_t WeldPoint(std::vector<Vec3>& vertices, const Vec3& p) {
    for (size_t i = 0; i < vertices.size(); ++i)
        if (Close(vertices[i], p)) return static_cast<int32_t>(i);
    vertices.push_back(p);
    return static_cast<int32_t>(vertices.size() - 1);
}

// The face's corner indices without repeats of one vertex in a row, turned
// so that corners 0, 1 and 2 (from which Update takes the plane) span the
// largest triangle of consecutive corners; the earliest of equal ones wins.
std::vector<int32_t> CleanCorners(const std::vector<int32_t>& corners, const std::vector<Vec3>& vertices) {
    std::vector<int32_t> clean;
    for (int32_t index : corners)
        if (clean.empty() || clean.back() != index) clean.push_back(index);
    while (clean.size() > 1 && clean.front() == clean.back()) clean.pop_back();
    if (clean.size() < 3) return {};
    const size_t n = clean.size();
    size_t best = 0;
    float bestLength = -1.0f;
    for (size_t k = 0; k < n; ++k) {
        const float length =
            CrossLength(vertices[static_cast<size_t>(clean[k])], vertices[static_cast<size_t>(clean[(k + 1) % n])],
                        vertices[static_cast<size_t>(clean[(k + 2) % n])]);
        if (length > bestLength) {
            bestLength = length;
            best = k;
        }
    }
    if (!(bestLength > 0.0f)) return {};
    std::vector<int32_t> turned(n);
    for (size_t k = 0; k < n; ++k) turned[k] = clean[(best + k) % n];
    return turned;
}

}  // namespace

bool CutPlaneThrough(const Vec3& p1, const Vec3& p2, const Vec3& p3, CutPlane& plane) {
    Vec3 n;
    Cross(Minus(p2, p1), Minus(p3, p1), n);
    const float length = std::sqrt(Dot(n, n));
    // A triangle whose area is tiny against its sides has no usable plane.
    const float a = std::sqrt(Dot(Minus(p2, p1), Minus(p2, p1)));
    const float b = std::sqrt(Dot(Minus(p3, p1), Minus(p3, p1)));
    if (!(length > 1e-6f * a * b) || !(length > 0.0f)) return false;
    plane.normal = {n.x / length, n.y / length, n.z / length};
    plane.dist = Dot(plane.normal, p1);
    return true;
}

ConvexSolid SolidFromObject(const MapObject& object) {
    ConvexSolid solid;
    for (int32_t j = 0; j < object.faceCount; ++j) {
        const Face& face = object.faces[j];
        if (face.vertexCount < 3 || !face.indices) continue;
        SolidFace out;
        out.look.face = &face;
        out.look.texture = face.texture;
        for (int32_t k = 0; k < face.vertexCount; ++k) {
            const Vertex& v = object.vertices[face.indices[k]];
            out.points.push_back({v.x, v.y, v.z});
        }
        PlaneFromPoints(out.points[0], out.points[1], out.points[2], out.plane.normal, out.plane.dist);
        solid.faces.push_back(std::move(out));
    }
    return solid;
}

ConvexSolid BoxSolid(const Vec3& a, const Vec3& b, const FaceLook& look) {
    const Vec3 lo{std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    const Vec3 hi{std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    // The cube primitive's corners and faces, on the box.
    const Vec3 corner[8] = {
        {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
    };
    const int order[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 5, 4}, {1, 0, 7, 6}, {0, 3, 4, 7}, {2, 1, 6, 5}};
    const CutPlane planes[6] = {{{0, 0, 1}, hi.z}, {{0, 0, -1}, -lo.z}, {{0, -1, 0}, -lo.y},
                                {{0, 1, 0}, hi.y}, {{-1, 0, 0}, -lo.x}, {{1, 0, 0}, hi.x}};
    ConvexSolid solid;
    for (int j = 0; j < 6; ++j) {
        SolidFace face;
        face.plane = planes[j];
        face.look = look;
        for (int k = 0; k < 4; ++k) face.points.push_back(corner[order[j][k]]);
        solid.faces.push_back(std::move(face));
    }
    return solid;
}

MapObject* ObjectFromSolid(const ConvexSolid& solid) {
    std::vector<Vec3> vertices;
    std::vector<std::vector<int32_t>> corners;
    std::vector<const SolidFace*> sources;
    for (const SolidFace& face : solid.faces) {
        std::vector<int32_t> indices;
        for (const Vec3& p : face.points) indices.push_back(WeldPoint(vertices, p));
        std::vector<int32_t> clean = CleanCorners(indices, vertices);
        if (clean.empty()) continue;
        corners.push_back(std::move(clean));
        sources.push_back(&face);
    }
    if (corners.size() < 4) return nullptr;

    // Only the vertices some face still uses, in order of first use.
    std::vector<int32_t> renumber(vertices.size(), -1);
    std::vector<Vec3> used;
    for (auto& face : corners)
        for (int32_t& index : face) {
            int32_t& to = renumber[static_cast<size_t>(index)];
            if (to < 0) {
                to = static_cast<int32_t>(used.size());
                used.push_back(vertices[static_cast<size_t>(index)]);
            }
            index = to;
        }

    auto* object = new MapObject;
    object->vertexCount = static_cast<int32_t>(used.size());
    object->vertices = new Vertex[used.size()];
    for (size_t i = 0; i < used.size(); ++i) object->vertices[i] = {used[i].x, used[i].y, used[i].z, 0};
    object->faceCount = static_cast<int32_t>(corners.size());
    object->faces = new Face[corners.size()];
    for (size_t j = 0; j < corners.size(); ++j) {
        Face& face = object->faces[j];
        const size_t count = corners[j].size();
        face.vertexCount = static_cast<int32_t>(count);
        face.indices = new int32_t[count];
        face.texCoords = new float[2 * count]();
        face.vertices = object->vertices;
        for (size_t k = 0; k < count; ++k) face.indices[k] = corners[j][k];
        const FaceLook& look = sources[j]->look;
        if (look.face) {
            CopyAlignment(face, *look.face);
        } else {
            face.texture = look.texture;
            SetDefaultAlignment(face);
        }
    }
    object->Update();
    return object;
}

float SolidVolume(const ConvexSolid& solid) {
    // Tetrahedra from a corner of the solid to every triangle of a fan of
    // each face; measuring from a corner keeps the products small.
    Vec3 origin;
    bool haveOrigin = false;
    float sum = 0.0f;
    for (const SolidFace& face : solid.faces) {
        if (face.points.size() < 3) continue;
        if (!haveOrigin) {
            origin = face.points[0];
            haveOrigin = true;
        }
        const Vec3 p0 = Minus(face.points[0], origin);
        for (size_t k = 1; k + 1 < face.points.size(); ++k) {
            Vec3 c;
            Cross(Minus(face.points[k], origin), Minus(face.points[k + 1], origin), c);
            sum = sum + Dot(p0, c);
        }
    }
    // Clockwise faces seen from outside give a negative sum.
    return -sum / 6.0f;
}

void SolidBounds(const ConvexSolid& solid, Vec3& min, Vec3& max) {
    min = {INFINITY, INFINITY, INFINITY};
    max = {-INFINITY, -INFINITY, -INFINITY};
    for (const SolidFace& face : solid.faces)
        for (const Vec3& p : face.points) {
            min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
            max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
        }
}

bool IsSolid(const ConvexSolid& solid) { return solid.faces.size() >= 4 && SolidVolume(solid) > kSmallestVolume; }
