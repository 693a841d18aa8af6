// Brush planes to polygons: each plane's polygon is a huge square in the
// plane, clipped by every other plane of the brush; the corners of all
// polygons are then welded into shared vertices.
#include "quake/BrushPolygons.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/WorkerThreads.h"

namespace {

// ClassifyPoint and SamePoint with the same single-precision arithmetic,
// written here so that the inner loops inline them.
inline PlaneSide Classify(const Vec3& n, float dist, const BrushPoint& p, float& distance) {
    // Signed distance from the plane along the normal, positive in front. Anything within
    // kOnPlaneEpsilon counts as lying on it.
    const float s = n.x * p.x + n.y * p.y + n.z * p.z - dist;
    if (s > kOnPlaneEpsilon) {
        distance = s;
        return PlaneSide::Front;
    }
    if (s < -kOnPlaneEpsilon) {
        distance = s;
        return PlaneSide::Back;
    }
    // An On point reports exactly 0 rather than its small remainder, so a distance is nonzero only
    // for Front and Back points.
    distance = 0.0f;
    return PlaneSide::On;
}

inline bool Same(const BrushPoint& a, const BrushPoint& b) {
    return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f && std::fabs(a.z - b.z) < 0.1f;
}

// The first vertex of a list that is the Same as a point: by walking the list
// while it is short, and by cells of 1/8 (which every Same pair is at most
// one apart in, on each axis) once it is long; either way the first one.
class VertexWelder {
public:
    size_t Find(const std::vector<BrushPoint>& vertices, const BrushPoint& point) const {
        if (cells_.empty()) {
            size_t index = 0;
            while (index < vertices.size() && !Same(vertices[index], point)) ++index;
            return index;
        }
        const Cell c = CellOf(point);
        size_t first = vertices.size();
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = cells_.find(Key({c.x + dx, c.y + dy, c.z + dz}));
                    if (found == cells_.end()) continue;
                    for (uint32_t index : found->second)
                        if (index < first && Same(vertices[index], point)) first = index;
                }
        return first;
    }
    // Takes note of the vertex just appended.
    void Added(const std::vector<BrushPoint>& vertices) {
        if (cells_.empty() && vertices.size() < kGridFrom) return;
        if (cells_.empty()) {
            for (size_t i = 0; i < vertices.size(); ++i) Insert(vertices, i);
            return;
        }
        Insert(vertices, vertices.size() - 1);
    }

private:
    static constexpr size_t kGridFrom = 256;
    struct Cell {
        int64_t x, y, z;
    };
    static Cell CellOf(const BrushPoint& p) {
        // Times 8 is exact in floats; a coordinate that is no number goes to one cell.
        auto cell = [](float v) { return std::isfinite(v) ? static_cast<int64_t>(std::floor(v * 8.0f)) : 0; };
        return {cell(p.x), cell(p.y), cell(p.z)};
    }
    static uint64_t Key(const Cell& c) {
        return (static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full) ^
               (static_cast<uint64_t>(c.z) * 0x165667B19E3779F9ull);
    }
    void Insert(const std::vector<BrushPoint>& vertices, size_t index) {
        cells_[Key(CellOf(vertices[index]))].push_back(static_cast<uint32_t>(index));
    }
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
};

// Copies everything but the polygon itself.
void CopyPlaneData(const BrushPlane& source, BrushPlane& destination) {
    destination.discard = source.discard;
    std::memcpy(destination.planePoints, source.planePoints, sizeof source.planePoints);
    destination.normal = source.normal;
    destination.dist = source.dist;
    std::memcpy(destination.textureName, source.textureName, sizeof source.textureName);
    destination.alignment = source.alignment;
    destination.refused = source.refused;
    destination.source = source.source;
}

// Copies just the corners in use; entries of destination.points past pointCount keep old data. The
// two records must differ, since memcpy does not allow overlap, and the callers test for that
// first.
void CopyPolygon(const BrushPlane& source, BrushPlane& destination) {
    CopyPlaneData(source, destination);
    destination.pointCount = source.pointCount;
    std::memcpy(destination.points, source.points, sizeof(BrushPoint) * source.pointCount);
}

// A full record refuses the point and stays unchanged; Clip turns that refusal into Degenerate.
bool Append(BrushPlane& output, const BrushPoint& point) {
    if (output.pointCount >= kMaxPolygonPoints) return false;
    output.points[output.pointCount++] = point;
    return true;
}

// The point between k and next where the plane is crossed. On an axis-aligned
// plane the coordinate along that axis is taken from the plane itself, so
// crossings land exactly on it whatever the rounding of t.
BrushPoint Crossing(const BrushPoint& k, float sk, const BrushPoint& next, float sn, const Vec3& normal, float dist) {
    const float t = sk / (sk - sn);
    BrushPoint m;
    const float n[3] = {normal.x, normal.y, normal.z};
    const float a[3] = {k.x, k.y, k.z};
    const float b[3] = {next.x, next.y, next.z};
    float out[3];
    for (int axis = 0; axis < 3; ++axis) {
        if (n[axis] == 1.0f) out[axis] = dist;
        else if (n[axis] == -1.0f) out[axis] = -dist;
        else out[axis] = a[axis] + t * (b[axis] - a[axis]);
    }
    m.x = out[0];
    m.y = out[1];
    m.z = out[2];
    return m;
}

}  // namespace

bool SquareAxes(const Vec3& n, Vec3& up, Vec3& right) {
    const int axis = MajorAxis(n);
    if (axis == kNoAxis) return false;
    up = axis == 2 ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f};
    AddScaled(up, -Dot(up, n), n, up);
    Normalize(up);
    Cross(up, n, right);
    return true;
}

void ReportNoMajorAxis() {
    std::fputs("Could not find major axis\n", stdout);
    std::fflush(stdout);
}

namespace {

// BasePolygon without the report: false when the normal selects no axis.
bool BaseSquare(BrushPlane& plane) {
    const Vec3& n = plane.normal;
    Vec3 up, right;
    if (!SquareAxes(n, up, right)) return false;
    Vec3 org;
    Scale(n, plane.dist, org);
    Scale(up, kBasePolygonExtent, up);
    Scale(right, kBasePolygonExtent, right);

    Vec3 corner;
    Subtract(org, right, corner);
    Add(corner, up, corner);
    plane.points[0] = BrushPoint{corner.x, corner.y, corner.z, 0.0f};
    Add(org, right, corner);
    Add(corner, up, corner);
    plane.points[1] = BrushPoint{corner.x, corner.y, corner.z, 0.0f};
    Add(org, right, corner);
    Subtract(corner, up, corner);
    plane.points[2] = BrushPoint{corner.x, corner.y, corner.z, 0.0f};
    Subtract(org, right, corner);
    Subtract(corner, up, corner);
    plane.points[3] = BrushPoint{corner.x, corner.y, corner.z, 0.0f};
    plane.pointCount = 4;
    return true;
}

}  // namespace

bool BasePolygon(BrushPlane& plane) {
    if (BaseSquare(plane)) return true;
    ReportNoMajorAxis();
    return false;
}

namespace {

// The clip itself. With keepUnchanged false an AllFront or AllBack polygon is
// not copied to the outputs (the caller goes on with the input).
ClipOutcome Clip(const BrushPlane& polygon, const Vec3& normal, float dist, BrushPlane& front, BrushPlane* back,
                 bool keepUnchanged) {
    const int count = polygon.pointCount;
    if (count > kMaxPolygonPoints || count < 0) return ClipOutcome::Degenerate;

    float distances[kMaxPolygonPoints];
    PlaneSide sides[kMaxPolygonPoints];
    bool anyFront = false;
    bool anyBack = false;
    for (int i = 0; i < count; ++i) {
        sides[i] = Classify(normal, dist, polygon.points[i], distances[i]);
        anyFront = anyFront || sides[i] == PlaneSide::Front;
        anyBack = anyBack || sides[i] == PlaneSide::Back;
    }

    if (!anyFront && !anyBack) return ClipOutcome::OnPlane;
    if (anyFront && !anyBack) {
        if (keepUnchanged && &front != &polygon) CopyPolygon(polygon, front);
        return ClipOutcome::AllFront;
    }
    if (anyBack && !anyFront) {
        if (keepUnchanged && back && back != &polygon) CopyPolygon(polygon, *back);
        return ClipOutcome::AllBack;
    }

    // The outputs are built in place, so neither may be the input.
    if (&front == &polygon || back == &polygon) return ClipOutcome::Degenerate;
    front.pointCount = 0;
    if (back) back->pointCount = 0;
    int crossings = 0;
    for (int k = 0; k < count; ++k) {
        const int next = k + 1 == count ? 0 : k + 1;
        const BrushPoint& point = polygon.points[k];
        if (sides[k] == PlaneSide::On) {
            if (!Append(front, point)) return ClipOutcome::Degenerate;
            if (back && !Append(*back, point)) return ClipOutcome::Degenerate;
            if (crossings == 2 || sides[next] == PlaneSide::On) return ClipOutcome::Degenerate;
            ++crossings;
            continue;
        }
        if (sides[k] == PlaneSide::Front) {
            if (!Append(front, point)) return ClipOutcome::Degenerate;
        } else if (back && !Append(*back, point)) {
            return ClipOutcome::Degenerate;
        }
        if (sides[next] != PlaneSide::On && sides[next] != sides[k]) {
            const BrushPoint m = Crossing(point, distances[k], polygon.points[next], distances[next], normal, dist);
            if (!Append(front, m)) return ClipOutcome::Degenerate;
            if (back && !Append(*back, m)) return ClipOutcome::Degenerate;
            if (crossings == 2) return ClipOutcome::Degenerate;
            ++crossings;
        }
    }
    if (crossings != 2) return ClipOutcome::Degenerate;
    CopyPlaneData(polygon, front);
    if (back) CopyPlaneData(polygon, *back);
    return ClipOutcome::Split;
}

}  // namespace

ClipOutcome ClipPolygon(const BrushPlane& polygon, const Vec3& normal, float dist, BrushPlane& front,
                        BrushPlane* back) {
    return Clip(polygon, normal, dist, front, back, true);
}

bool BuildPolygons(std::vector<BrushPlane>& planes) {
    bool noAxis = false;
    const bool built = BuildPolygonsQuietly(planes, noAxis);
    // Reported once the build has ended; the planes then keep their full number, as
    // BuildPolygonsQuietly returns before resizing.
    if (noAxis) ReportNoMajorAxis();
    return built;
}

namespace {

// The polygon of plane i: its start square clipped by every other plane
// (but those discarded, when `skipDiscarded`), into `result`. False when the
// plane has no axis; `discarded` when a clip leaves nothing of it.
bool ClipOnePlane(const BrushPlane* planes, size_t count, size_t i, bool skipDiscarded, BrushPlane& result,
                  bool& discarded, std::vector<uint32_t>* changedBy = nullptr, size_t watchedFrom = 0) {
    // Two working polygons that trade places after every split, so a clip
    // never copies its result back; made once per thread, as every record
    // holds room for 64 points.
    thread_local BrushPlane buffers[2];
    BrushPlane* w = &buffers[0];
    BrushPlane* spare = &buffers[1];
    CopyPlaneData(planes[i], *w);
    discarded = false;
    if (!BaseSquare(*w)) return false;
    for (size_t j = 0; j < count && !discarded; ++j) {
        if (j == i || (skipDiscarded && planes[j].discard)) continue;
        // The inside of the brush is the front of the negated plane.
        const Vec3 inward{-planes[j].normal.x, -planes[j].normal.y, -planes[j].normal.z};
        const ClipOutcome outcome = Clip(*w, inward, -planes[j].dist, *spare, nullptr, false);
        // The planes of the watched run before this one that did more than
        // leave the polygon as it was.
        if (changedBy && outcome != ClipOutcome::AllFront && j >= watchedFrom && j < i)
            changedBy->push_back(static_cast<uint32_t>(j));
        switch (outcome) {
            case ClipOutcome::AllFront: break;
            case ClipOutcome::Split: std::swap(w, spare); break;
            default: discarded = true; break;
        }
    }
    if (!discarded) {
        result.pointCount = w->pointCount;
        std::memcpy(result.points, w->points, sizeof(BrushPoint) * w->pointCount);
    }
    return true;
}

// Brushes of this many planes build their polygons on several threads, this
// many planes at a time.
constexpr size_t kParallelPlanes = 512;
constexpr size_t kPlanesAtATime = 512;

// ClipEveryPlane on the worker threads, with exactly its result. A plane's
// polygon depends on which planes before it were discarded; the planes of a
// run are clipped at once as if none of the run were. A plane of the run is
// then taken as clipped if no plane of the run found discarded before it
// changed its polygon (a clip that leaves a polygon as it is changes nothing
// when it is left out); one that was changed by such a plane is clipped again
// on this thread, when every plane before it is settled, as ClipEveryPlane
// clips it. Small faces of a finely divided brush are often discarded by
// their neighbours, which then come next in the run, so the run goes on
// rather than starting again there.
bool ClipEveryPlaneInRuns(BrushPlane* planes, size_t count, bool& noAxis) {
    std::vector<BrushPlane> results(std::min(count, kPlanesAtATime));
    std::vector<uint8_t> outcome(results.size());  // 0 kept, 1 discarded, 2 no axis
    std::vector<std::vector<uint32_t>> changedBy(results.size());
    for (size_t first = 0; first < count; first += kPlanesAtATime) {
        const size_t run = std::min(count - first, kPlanesAtATime);
        ParallelFor(run, 8, [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                bool discarded = false;
                changedBy[k].clear();
                const bool axis =
                    ClipOnePlane(planes, count, first + k, true, results[k], discarded, &changedBy[k], first);
                outcome[k] = !axis ? 2 : discarded ? 1 : 0;
            }
        });
        for (size_t k = 0; k < run; ++k) {
            bool stands = true;
            for (uint32_t j : changedBy[k]) stands = stands && !planes[j].discard;
            if (!stands) {
                bool discarded = false;
                const bool axis = ClipOnePlane(planes, count, first + k, true, results[k], discarded);
                outcome[k] = !axis ? 2 : discarded ? 1 : 0;
            }
            if (outcome[k] == 2) {
                noAxis = true;
                return false;
            }
            BrushPlane& plane = planes[first + k];
            if (outcome[k] == 1) {
                plane.discard = 1;
                continue;
            }
            plane.pointCount = results[k].pointCount;
            std::memcpy(plane.points, results[k].points, sizeof(BrushPoint) * results[k].pointCount);
        }
    }
    return true;
}

}  // namespace

bool ClipEveryPlane(BrushPlane* planes, size_t count, bool& noAxis) {
    noAxis = false;
    for (size_t i = 0; i < count; ++i) planes[i].discard = 0;
    if (count >= kParallelPlanes && WorkerThreadCount() > 1) return ClipEveryPlaneInRuns(planes, count, noAxis);
    thread_local BrushPlane result;
    for (size_t i = 0; i < count; ++i) {
        bool discarded = false;
        if (!ClipOnePlane(planes, count, i, true, result, discarded)) {
            noAxis = true;
            return false;
        }
        if (discarded) {
            planes[i].discard = 1;
        } else {
            planes[i].pointCount = result.pointCount;
            std::memcpy(planes[i].points, result.points, sizeof(BrushPoint) * result.pointCount);
        }
    }
    return true;
}

size_t CompactPlanes(BrushPlane* planes, size_t count) {
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (planes[i].discard) continue;
        if (kept != i) CopyPolygon(planes[i], planes[kept]);
        ++kept;
    }
    return kept;
}

size_t BuildPolygonsIn(BrushPlane* planes, size_t count, bool& noAxis) {
    if (!ClipEveryPlane(planes, count, noAxis)) return 0;
    return CompactPlanes(planes, count);
}

bool BuildPolygonsQuietly(std::vector<BrushPlane>& planes, bool& noAxis) {
    const size_t kept = BuildPolygonsIn(planes.data(), planes.size(), noAxis);
    if (noAxis) return false;
    planes.resize(kept);
    // Four faces are the fewest that can enclose a volume, as in a tetrahedron.
    return kept >= 4;
}

bool WeldPlanes(const BrushPlane* planes, size_t count, QuakeBrush& brush) {
    try {
        VertexWelder welder;
        brush.faces.clear();
        brush.vertices.clear();
        brush.indices.clear();
        size_t corners = 0;
        for (size_t i = 0; i < count; ++i) corners += static_cast<size_t>(planes[i].pointCount);
        brush.indices.reserve(corners);
        brush.vertices.reserve(corners);
        brush.faces.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const BrushPlane& plane = planes[i];
            BrushFace& face = brush.faces[i];
            face.normal = plane.normal;
            std::memcpy(face.planePoints, plane.planePoints, sizeof face.planePoints);
            std::memcpy(face.textureName, plane.textureName, sizeof face.textureName);
            face.alignment = plane.alignment;
            face.source = plane.source;
            face.firstIndex = static_cast<int32_t>(brush.indices.size());
            face.indexCount = plane.pointCount;
            for (int k = 0; k < plane.pointCount; ++k) {
                const BrushPoint& point = plane.points[k];
                const size_t index = welder.Find(brush.vertices, point);
                if (index == brush.vertices.size()) {
                    brush.vertices.push_back(plane.points[k]);
                    welder.Added(brush.vertices);
                }
                brush.indices.push_back(static_cast<int32_t>(index));
            }
        }
    } catch (const std::bad_alloc&) {
        brush.faces.clear();
        brush.vertices.clear();
        brush.indices.clear();
        return false;
    }
    return true;
}

bool WeldBrush(std::vector<BrushPlane>& planes, QuakeBrush& brush) {
    const bool welded = WeldPlanes(planes.data(), planes.size(), brush);
    // The planes are emptied whether or not welding succeeded.
    planes.clear();
    return welded;
}

void ResetPlaneRecord(BrushPlane& plane) {
    plane.discard = 0;
    plane.pointCount = 0;
    for (BrushPoint& point : plane.planePoints) point = BrushPoint{};
    plane.normal = Vec3{};
    plane.dist = 0.0f;
    std::memset(plane.textureName, 0, sizeof plane.textureName);
    plane.alignment = kIdentityAlignment;
    plane.refused = kPlaneKept;
    plane.source = 0;
}

bool InsideStartSquares(const BrushPlane* planes, size_t count) {
    const float reach = kBasePolygonExtent - 1.0f;
    // Along either side of a square, a point is never further from the
    // square's centre than from the origin (the centre is the plane's point
    // nearest the origin): corners near the origin lie inside every square.
    bool near = true;
    for (size_t k = 0; k < count && near; ++k) {
        if (planes[k].discard) continue;
        for (int i = 0; i < planes[k].pointCount; ++i) {
            const BrushPoint& p = planes[k].points[i];
            if (!(p.x * p.x + p.y * p.y + p.z * p.z < reach * reach)) near = false;
        }
    }
    if (near) return true;
    for (size_t j = 0; j < count; ++j) {
        Vec3 up, right;
        if (!SquareAxes(planes[j].normal, up, right)) return false;
        for (size_t k = 0; k < count; ++k) {
            if (planes[k].discard) continue;
            for (int i = 0; i < planes[k].pointCount; ++i) {
                const Vec3 p{planes[k].points[i].x, planes[k].points[i].y, planes[k].points[i].z};
                if (!(std::fabs(Dot(p, up)) < reach && std::fabs(Dot(p, right)) < reach)) return false;
            }
        }
    }
    return true;
}
