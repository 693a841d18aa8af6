// The ray through a pixel, inverting the view's projection, and what it
// meets: convex solids by their face planes (the entering and leaving
// planes bound the stretch inside), flat solids by their polygons, entity
// boxes by their slabs.
#include "view/ClickPick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/Entity.h"
#include "document/EntityBox.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "view/MapView.h"
#include "view/RenderModes.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A marker is under the pixel within this many pixels, as the marker picks have it.
constexpr float kMarkerTolerance = 2.0f;
// A solid is closed when it has at least this many faces; fewer (the
// straight run's one square) are picked by their polygons.
constexpr int32_t kClosedSolidFaces = 4;

Vec3 At(const ViewRay& ray, float t) {
    return {ray.origin.x + t * ray.direction.x, ray.origin.y + t * ray.direction.y, ray.origin.z + t * ray.direction.z};
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Where the ray is inside a convex solid: the stretch between the last
// plane it enters and the first it leaves. False when it misses.
bool EnterConvex(const MapObject& object, const ViewRay& ray, float& enter, Face*& through) {
    float tEnter = ray.wholeLine ? -kInfinity : 0.0f;
    float tExit = kInfinity;
    through = nullptr;
    for (int32_t f = 0; f < object.faceCount; ++f) {
        Face& face = object.faces[f];
        // A degenerate face (collinear corners) bounds nothing.
        if (!Finite(face.normal) || (face.normal.x == 0.0f && face.normal.y == 0.0f && face.normal.z == 0.0f)) continue;
        const float facing = Dot(face.normal, ray.direction);
        const float room = face.dist - Dot(face.normal, ray.origin);  // > 0: the origin is inside this plane
        if (facing == 0.0f) {
            if (room < 0.0f) return false;  // along the plane, outside it
            continue;
        }
        const float t = room / facing;
        if (facing < 0.0f) {
            if (t > tEnter || !through) {
                if (t > tEnter) tEnter = t;
                through = &face;
            }
        } else if (t < tExit) {
            tExit = t;
        }
        if (tEnter > tExit) return false;
    }
    // A camera inside the solid sees none of its faces: the ray must enter
    // through one in front of it.
    if (!through || !(tEnter <= tExit)) return false;
    if (!ray.wholeLine && !(tEnter > 0.0f)) return false;
    enter = tEnter;
    return true;
}

// Where the ray meets one of the faces of an open solid, nearest first.
bool EnterPolygons(const MapObject& object, const ViewRay& ray, float& enter, Face*& through) {
    through = nullptr;
    float best = kInfinity;
    for (int32_t f = 0; f < object.faceCount; ++f) {
        Face& face = object.faces[f];
        if (!face.indices || face.vertexCount < 3 || !Finite(face.normal)) continue;
        const float facing = Dot(face.normal, ray.direction);
        if (facing == 0.0f) continue;
        const float t = (face.dist - Dot(face.normal, ray.origin)) / facing;
        if (!ray.wholeLine && !(t > 0.0f)) continue;
        if (!(t < best) && through) continue;
        // Inside when the point lies on one side of every edge (corners in
        // either winding).
        const Vec3 p = At(ray, t);
        int32_t sides = 0;
        bool inside = true;
        for (int32_t i = 0; i < face.vertexCount && inside; ++i) {
            const Vertex& a = object.vertices[face.indices[i]];
            const Vertex& b = object.vertices[face.indices[(i + 1) % face.vertexCount]];
            const Vec3 edge{b.x - a.x, b.y - a.y, b.z - a.z};
            const Vec3 toP{p.x - a.x, p.y - a.y, p.z - a.z};
            Vec3 cross;
            Cross(edge, toP, cross);
            const float side = Dot(cross, face.normal);
            const int32_t sign = side > 0.0f ? 1 : (side < 0.0f ? -1 : 0);
            if (sign != 0) {
                if (sides != 0 && sign != sides) inside = false;
                sides = sign;
            }
        }
        if (!inside) continue;
        best = t;
        through = &face;
    }
    if (!through) return false;
    enter = best;
    return true;
}

// The area of the convex hull of points in the plane (monotone chain).
float HullArea(std::vector<std::pair<float, float>>& points) {
    if (points.size() < 3) return 0.0f;
    std::sort(points.begin(), points.end());
    auto cross = [](const std::pair<float, float>& o, const std::pair<float, float>& a,
                    const std::pair<float, float>& b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<float, float>> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0f) --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0.0f) --k;
        hull[k++] = points[i - 1];
    }
    float area = 0.0f;
    for (size_t i = 0; i + 1 < k; ++i) area += hull[i].first * hull[i + 1].second - hull[i + 1].first * hull[i].second;
    return std::fabs(area) * 0.5f;
}

// The area a solid's outline covers in a 2D view.
float OutlineArea(const MapObject& object, const Vec3& right, const Vec3& down) {
    std::vector<std::pair<float, float>> points;
    points.reserve(static_cast<size_t>(object.vertexCount));
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vec3 v{object.vertices[i].x, object.vertices[i].y, object.vertices[i].z};
        points.emplace_back(Dot(v, right), Dot(v, down));
    }
    return HullArea(points);
}

// The slab test of a box: where the ray enters it.
bool EnterBox(const Vec3& mins, const Vec3& maxs, const ViewRay& ray, float& enter) {
    float tEnter = ray.wholeLine ? -kInfinity : 0.0f;
    float tExit = kInfinity;
    const float low[3] = {mins.x, mins.y, mins.z}, high[3] = {maxs.x, maxs.y, maxs.z};
    const float origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[axis] == 0.0f) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) return false;
            continue;
        }
        float t1 = (low[axis] - origin[axis]) / direction[axis];
        float t2 = (high[axis] - origin[axis]) / direction[axis];
        if (t1 > t2) std::swap(t1, t2);
        tEnter = std::max(tEnter, t1);
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    enter = tEnter;
    return true;
}

float BoxOutline(const Vec3& mins, const Vec3& maxs, const Vec3& right, const Vec3& down) {
    std::vector<std::pair<float, float>> points;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{(corner & 1) ? maxs.x : mins.x, (corner & 2) ? maxs.y : mins.y, (corner & 4) ? maxs.z : mins.z};
        points.emplace_back(Dot(p, right), Dot(p, down));
    }
    return HullArea(points);
}

// Smallest outline first in a 2D view, nearest first in a perspective one;
// the map's list order among equals.
void SortForClicks(std::vector<ClickHit>& hits, bool wholeLine) {
    std::stable_sort(hits.begin(), hits.end(), [wholeLine](const ClickHit& a, const ClickHit& b) {
        return wholeLine ? a.outline < b.outline : a.along < b.along;
    });
}

}  // namespace

void ViewAxesOf(const MapView& view, Vec3& right, Vec3& down, Vec3& forward) {
    // The rows of the camera transform of ViewTransform, an orthonormal
    // matrix: camera x, y and z in world terms.
    const float cR = view.cosRoll, sR = view.sinRoll, cY = view.cosYaw, sY = view.sinYaw;
    const float cP = view.cosPitch, sP = view.sinPitch;
    right = {cR * cY, sY, sR * cY};
    down = {sR * cP + cR * sY * sP, -cY * sP, -cR * cP + sR * sY * sP};
    forward = {sR * sP - cR * sY * cP, cY * cP, -cR * sP - sR * sY * cP};
}

bool RayThroughPixel(const MapView& view, platform::Point pixel, ViewRay& ray) {
    const float w = static_cast<float>(view.client.right);
    const float h = static_cast<float>(view.client.bottom);
    if (!(w > 2.0f) || !(h > 2.0f)) return false;
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    const float px = static_cast<float>(pixel.x) - w * 0.5f;
    const float py = static_cast<float>(pixel.y) - h * 0.5f;
    if (!ProjectsInPerspective(view.renderMode)) {
        // screen = (w - 2) * zoom * 0.0025 * camera + centre, on both axes.
        const float scale = (w - 2.0f) * view.zoom * 0.0025f;
        if (!(std::fabs(scale) > 0.0f) || !std::isfinite(scale)) return false;
        const float x = px / scale, y = py / scale;
        ray.origin = {view.position.x + x * right.x + y * down.x, view.position.y + x * right.y + y * down.y,
                      view.position.z + x * right.z + y * down.z};
        ray.direction = forward;
        ray.wholeLine = true;
        return true;
    }
    // screen x = (w - 2) * x / z * 0.5 + centre, screen y = (h - 2) * y * aspect / z * 0.5 + centre.
    const float x = px / ((w - 2.0f) * 0.5f);
    const float y = py / ((h - 2.0f) * 0.5f) / view.aspect;
    ray.origin = view.position;
    ray.direction = {forward.x + x * right.x + y * down.x, forward.y + x * right.y + y * down.y,
                     forward.z + x * right.z + y * down.z};
    ray.wholeLine = false;
    return Finite(ray.direction);
}

std::vector<ClickHit> SolidsUnder(const MapView& view, platform::Point pixel) {
    std::vector<ClickHit> hits;
    ViewRay ray;
    if (!view.map || !RayThroughPixel(view, pixel, ray)) return hits;
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    for (MapObject* object = view.map->objects; object; object = object->next) {
        if (object->hidden || !object->faces || !object->vertices || object->vertexCount <= 0) continue;
        float enter = 0.0f;
        Face* through = nullptr;
        const bool met = object->faceCount >= kClosedSolidFaces ? EnterConvex(*object, ray, enter, through)
                                                                : EnterPolygons(*object, ray, enter, through);
        if (!met) continue;
        ClickHit hit;
        hit.object = object;
        hit.face = through;
        hit.along = enter;
        hit.point = At(ray, enter);
        if (ray.wholeLine) hit.outline = OutlineArea(*object, right, down);
        hits.push_back(hit);
    }
    SortForClicks(hits, ray.wholeLine);
    return hits;
}

std::vector<ClickHit> EntitiesUnder(const MapView& view, platform::Point pixel) {
    std::vector<ClickHit> hits;
    ViewRay ray;
    if (!view.map || !RayThroughPixel(view, pixel, ray)) return hits;
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    const float px = static_cast<float>(pixel.x), py = static_cast<float>(pixel.y);
    for (Entity* entity = view.map->entities; entity; entity = entity->next) {
        if (!entity->IsPoint()) continue;
        ClickHit hit;
        hit.entity = entity;
        const Vec3 origin = entity->origin;
        ProjectedVertex record;
        ViewTransform(&view, origin, record);
        const bool onMarker = record.outcode == 0 && std::fabs(record.screenX - px) <= kMarkerTolerance &&
                              std::fabs(record.screenY - py) <= kMarkerTolerance;
        Vec3 mins, maxs;
        float enter = 0.0f;
        const bool inBox = EntityPickBox(*entity, mins, maxs) && EnterBox(mins, maxs, ray, enter);
        if (!onMarker && !inBox) continue;
        if (inBox) {
            hit.along = enter;
            hit.point = At(ray, enter);
            if (ray.wholeLine) hit.outline = BoxOutline(mins, maxs, right, down);
        }
        if (onMarker) {
            // Where the ray passes the origin: along it by the origin's depth.
            const Vec3 offset{origin.x - ray.origin.x, origin.y - ray.origin.y, origin.z - ray.origin.z};
            const float length = Dot(ray.direction, ray.direction);
            const float t = length > 0.0f ? Dot(offset, ray.direction) / length : 0.0f;
            if (!inBox || t < hit.along) {
                hit.along = t;
                hit.point = origin;
            }
            hit.outline = 0.0f;
        }
        hits.push_back(hit);
    }
    SortForClicks(hits, ray.wholeLine);
    return hits;
}

std::vector<ClickHit> ClickHitsAt(const MapView& view, platform::Point pixel) {
    return view.scope == Scope::Entities ? EntitiesUnder(view, pixel) : SolidsUnder(view, pixel);
}

bool RayMeetsPlane(const MapView& view, platform::Point pixel, const Vec3& point, const Vec3& normal, Vec3& met) {
    ViewRay ray;
    if (!RayThroughPixel(view, pixel, ray)) return false;
    const float facing = Dot(normal, ray.direction);
    const float length = std::sqrt(Dot(ray.direction, ray.direction));
    // A ray that runs within about a degree of the plane meets it too far
    // off to follow.
    if (!(std::fabs(facing) > 0.02f * length)) return false;
    const Vec3 offset{point.x - ray.origin.x, point.y - ray.origin.y, point.z - ray.origin.z};
    const float t = Dot(normal, offset) / facing;
    if (!std::isfinite(t) || (!ray.wholeLine && !(t > 0.0f))) return false;
    met = At(ray, t);
    return true;
}
