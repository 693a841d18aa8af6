// Brushes the start squares do not hold: built again from squares large
// enough for any brush within the coordinate limit, in double precision, so
// that corners far from the origin come out as exact as floats can hold them.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "quake/BrushPolygons.h"

namespace {

// Half the side of the large squares: a corner within the limit on every axis
// lies within limit * sqrt(3) (about 227000) of the origin, and so well
// inside the square of every plane it is on.
constexpr double kLargeExtent = 524288.0;  // 2^19
// A corner this close to the edge of its plane's large square was left there
// by the square, not by another plane: the brush is open on that side.
constexpr double kEdgeMargin = 1.0;
// Corners this little past the limit still count as on it.
constexpr double kLimitSlack = 0.5;
// The corners come out of the clips within far less than this of where the
// planes meet; one this close to a whole number is that number (which a float
// tells from its neighbours only near 0).
constexpr double kWholeSnap = 1.0e-7;
// A plane this far from the origin cannot come within the limit at all.
constexpr double kFarPlane = kBrushCoordinateLimit * 1.7320508075688772 + 1.0;

struct Point {
    double x = 0.0, y = 0.0, z = 0.0;
};

Point operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point operator*(const Point& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point Cross(const Point& a, const Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point FromBrushPoint(const BrushPoint& p) { return {p.x, p.y, p.z}; }

float ToFloat(double v) {
    const double whole = std::nearbyint(v);
    return static_cast<float>(std::fabs(v - whole) < kWholeSnap ? whole + 0.0 : v);
}

// A plane as the three points of its line give it, without the rounding of
// the float normal and distance.
struct Plane {
    Point normal;
    double dist = 0.0;
    bool usable = false;
};

Plane PlaneOf(const BrushPlane& record) {
    const Point p0 = FromBrushPoint(record.planePoints[0]);
    const Point p1 = FromBrushPoint(record.planePoints[1]);
    const Point p2 = FromBrushPoint(record.planePoints[2]);
    Plane plane;
    const Point n = Cross(p0 - p1, p2 - p1);
    const double length = std::sqrt(Dot(n, n));
    if (!(length > 0.0) || !std::isfinite(length)) return plane;
    plane.normal = n * (1.0 / length);
    plane.dist = Dot(plane.normal, p0);
    plane.usable = std::isfinite(plane.dist);
    return plane;
}

struct Polygon {
    int count = 0;
    Point points[kMaxPolygonPoints];
};

enum class Side { Front, Back, On };

// ClipPolygon's rules, front part only: the same 0.01 on the plane, the same
// crossings landing exactly on axis-aligned planes, the same degenerate cases.
ClipOutcome Clip(const Polygon& polygon, const Point& n, double dist, Polygon& front) {
    const int count = polygon.count;
    double distances[kMaxPolygonPoints];
    Side sides[kMaxPolygonPoints];
    bool anyFront = false, anyBack = false;
    for (int i = 0; i < count; ++i) {
        const double s = Dot(n, polygon.points[i]) - dist;
        sides[i] = s > kOnPlaneEpsilon ? Side::Front : s < -kOnPlaneEpsilon ? Side::Back : Side::On;
        distances[i] = sides[i] == Side::On ? 0.0 : s;
        anyFront = anyFront || sides[i] == Side::Front;
        anyBack = anyBack || sides[i] == Side::Back;
    }
    if (!anyFront && !anyBack) return ClipOutcome::OnPlane;
    if (!anyBack) return ClipOutcome::AllFront;
    if (!anyFront) return ClipOutcome::AllBack;

    front.count = 0;
    auto append = [&front](const Point& p) {
        if (front.count >= kMaxPolygonPoints) return false;
        front.points[front.count++] = p;
        return true;
    };
    const double axes[3] = {n.x, n.y, n.z};
    int crossings = 0;
    for (int k = 0; k < count; ++k) {
        const int next = k + 1 == count ? 0 : k + 1;
        const Point& a = polygon.points[k];
        if (sides[k] == Side::On) {
            if (!append(a) || crossings == 2 || sides[next] == Side::On) return ClipOutcome::Degenerate;
            ++crossings;
            continue;
        }
        if (sides[k] == Side::Front && !append(a)) return ClipOutcome::Degenerate;
        if (sides[next] != Side::On && sides[next] != sides[k]) {
            const Point& b = polygon.points[next];
            const double t = distances[k] / (distances[k] - distances[next]);
            const double from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
            double m[3];
            for (int axis = 0; axis < 3; ++axis) {
                if (axes[axis] == 1.0) m[axis] = dist;
                else if (axes[axis] == -1.0) m[axis] = -dist;
                else m[axis] = from[axis] + t * (to[axis] - from[axis]);
            }
            if (!append({m[0], m[1], m[2]}) || crossings == 2) return ClipOutcome::Degenerate;
            ++crossings;
        }
    }
    return crossings == 2 ? ClipOutcome::Split : ClipOutcome::Degenerate;
}

// What the large build of a brush came to.
struct LargeBuild {
    size_t kept = 0;
    bool open = false;        // a kept polygon still reaches the edge of its square
    bool withinLimit = true;  // every corner of a kept polygon lies within the limit
    bool farPlane = false;    // a plane lies beyond the limit altogether
};

// ClipEveryPlane with the large squares: every plane's discard flag and, for
// the kept ones, the polygon rounded to floats.
LargeBuild ClipEveryPlaneLarge(BrushPlane* records, size_t count) {
    LargeBuild result;
    thread_local std::vector<Plane> planes;
    planes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        planes[i] = PlaneOf(records[i]);
        records[i].discard = planes[i].usable ? 0 : 1;
        result.farPlane = result.farPlane || !(std::fabs(planes[i].dist) <= kFarPlane);
    }
    thread_local Polygon buffers[2];
    for (size_t i = 0; i < count; ++i) {
        if (records[i].discard) continue;
        const Plane& plane = planes[i];
        // The square's orientation follows the float normal's major axis, as
        // the start squares' does.
        const int axis = MajorAxis(records[i].normal);
        Point up = axis == 2 ? Point{1.0, 0.0, 0.0} : Point{0.0, 0.0, 1.0};
        up = up - plane.normal * Dot(up, plane.normal);
        up = up * (1.0 / std::sqrt(Dot(up, up)));
        const Point right = Cross(up, plane.normal);
        const Point org = plane.normal * plane.dist;
        const Point u = up * kLargeExtent, r = right * kLargeExtent;
        Polygon* w = &buffers[0];
        Polygon* spare = &buffers[1];
        w->count = 4;
        w->points[0] = org - r + u;
        w->points[1] = org + r + u;
        w->points[2] = org + r - u;
        w->points[3] = org - r - u;
        bool discarded = false;
        for (size_t j = 0; j < count && !discarded; ++j) {
            if (j == i || records[j].discard) continue;
            switch (Clip(*w, planes[j].normal * -1.0, -planes[j].dist, *spare)) {
                case ClipOutcome::AllFront: break;
                case ClipOutcome::Split: std::swap(w, spare); break;
                default: discarded = true; break;
            }
        }
        if (discarded) {
            records[i].discard = 1;
            continue;
        }
        ++result.kept;
        records[i].pointCount = w->count;
        for (int k = 0; k < w->count; ++k) {
            const Point& p = w->points[k];
            const Point offset = p - org;
            if (!(std::fabs(Dot(offset, up)) < kLargeExtent - kEdgeMargin &&
                  std::fabs(Dot(offset, right)) < kLargeExtent - kEdgeMargin))
                result.open = true;
            const double limit = kBrushCoordinateLimit + kLimitSlack;
            if (!(std::fabs(p.x) <= limit && std::fabs(p.y) <= limit && std::fabs(p.z) <= limit))
                result.withinLimit = false;
            records[i].points[k] = BrushPoint{ToFloat(p.x), ToFloat(p.y), ToFloat(p.z), 0.0f};
        }
    }
    return result;
}

}  // namespace

size_t BuildBrushPolygonsIn(BrushPlane* planes, size_t count, bool& noAxis, bool& beyondLimit) {
    beyondLimit = false;
    if (!ClipEveryPlane(planes, count, noAxis)) return 0;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) kept += planes[i].discard ? 0 : 1;
    if (kept >= 4 && InsideStartSquares(planes, count)) return CompactPlanes(planes, count);

    // The start squares did not hold the brush. Their result stays at hand
    // for a brush that no square can close.
    thread_local std::vector<BrushPlane> small;
    LargeBuild large;
    try {
        small.assign(planes, planes + count);
        // (It allocates before it changes a record.)
        large = ClipEveryPlaneLarge(planes, count);
    } catch (const std::bad_alloc&) {
        // Without room for the large build, the start squares' result stands.
        return CompactPlanes(planes, count);
    }
    if (large.kept >= 4 && large.withinLimit) return CompactPlanes(planes, count);
    // Closed, but with corners beyond the limit.
    if (large.kept >= 4 && !large.open) {
        beyondLimit = true;
        return 0;
    }
    // Open on a side: the faces the start squares bound, as before.
    std::copy(small.begin(), small.end(), planes);
    if (kept >= 4) return CompactPlanes(planes, count);
    // Open and out of the start squares' reach, or given by a plane that
    // passes nowhere near the limit: it cannot lie within it.
    if (large.kept >= 4 || large.farPlane) {
        beyondLimit = true;
        return 0;
    }
    return CompactPlanes(planes, count);
}
