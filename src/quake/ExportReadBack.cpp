// The export's check of each brush it writes: the plane lines as the reader
// would take them, clipped into polygons exactly as the import clips them,
// and every corner so built, welded as the import welds, held against the
// solid's own corners.
#include "quake/ExportReadBack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/MapObject.h"
#include "quake/BrushPolygons.h"

namespace {

float Distance(const Vec3& a, const Vec3& b) {
    Vec3 d;
    Subtract(a, b, d);
    return std::sqrt(Dot(d, d));
}

// The points of a set, found by the cube of side `cell` they lie in, so that
// the nearest of many points is looked for among a few.
class PointGrid {
public:
    PointGrid(const std::vector<Vec3>& points, float cell) : points_(points), cell_(cell) {
        cells_.reserve(points.size());
        for (size_t i = 0; i < points.size(); ++i) cells_[Key(Cell(points[i]))].push_back(static_cast<uint32_t>(i));
    }

    // The distance to the nearest point, when it lies within a cell; a larger
    // value (the nearest found farther out, or infinity) otherwise.
    float Nearest(const Vec3& p) const {
        const Index c = Cell(p);
        float nearest = INFINITY;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = cells_.find(Key({c.x + dx, c.y + dy, c.z + dz}));
                    if (found == cells_.end()) continue;
                    for (uint32_t i : found->second) nearest = std::min(nearest, Distance(p, points_[i]));
                }
        return nearest;
    }

private:
    struct Index {
        int64_t x, y, z;
    };
    Index Cell(const Vec3& p) const {
        auto cell = [this](float v) { return std::isfinite(v) ? static_cast<int64_t>(std::floor(v / cell_)) : 0; };
        return {cell(p.x), cell(p.y), cell(p.z)};
    }
    static uint64_t Key(const Index& c) {
        return (static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full) ^
               (static_cast<uint64_t>(c.z) * 0x165667B19E3779F9ull);
    }

    const std::vector<Vec3>& points_;
    float cell_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
};

// The farthest a point of `from` lies from the nearest point of `to`; exact
// up to `bound`, beyond which a value above it is given (the true distance
// of the first few such points).
float Farthest(const std::vector<Vec3>& from, const std::vector<Vec3>& to, float bound) {
    if (from.empty()) return 0.0f;
    if (to.empty()) return INFINITY;
    float farthest = 0.0f;
    // Few points: every pair; many: by cells.
    if (from.size() * to.size() <= 4096) {
        for (const Vec3& p : from) {
            float nearest = INFINITY;
            for (const Vec3& q : to) nearest = std::min(nearest, Distance(p, q));
            farthest = std::max(farthest, nearest);
        }
        return farthest;
    }
    const float cell = std::max(bound, 1.0f / 64.0f);
    const PointGrid grid(to, cell);
    // Points beyond the cells around them are measured against every point,
    // for the true distance, but only the first few: the brush is beyond the
    // bound already.
    constexpr int kMeasuredFar = 64;
    int far = 0;
    for (const Vec3& p : from) {
        float nearest = grid.Nearest(p);
        if (nearest > cell && far++ < kMeasuredFar)
            for (const Vec3& q : to) nearest = std::min(nearest, Distance(p, q));
        if (nearest > cell && !(nearest < INFINITY)) nearest = cell * 2.0f;  // beyond, by no less than this
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

}  // namespace

void PlaneLineNumbers(const ExportedPlane& line, int numbers[9]) {
    for (int k = 0; k < 3; ++k) {
        numbers[3 * k] = TruncateToInt(line.points[k].x);
        numbers[3 * k + 1] = TruncateToInt(line.points[k].y);
        numbers[3 * k + 2] = TruncateToInt(line.points[k].z);
    }
}

Vec3 ReadBackPoint(const ExportedPlane& line, int k) {
    if (!line.whole) return line.points[k];
    // The reader reads each "%d" as a float: the float nearest the number,
    // which is what converting the int gives.
    return Vec3{static_cast<float>(TruncateToInt(line.points[k].x)),
                static_cast<float>(TruncateToInt(line.points[k].y)),
                static_cast<float>(TruncateToInt(line.points[k].z))};
}

void CheckReadBack(ExportedBrush& brush) {
    brush.readsBackWhole = true;
    brush.withinTolerance = true;
    brush.deviation = 0.0f;
    if (!brush.written) return;  // nothing of it is written
    // One plane array per thread serves every brush, as in the reader.
    thread_local std::vector<BrushPlane> planes;
    const size_t count = brush.planes.size();
    if (planes.size() < count) planes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        BrushPlane& plane = planes[i];
        ResetPlaneRecord(plane);
        BrushPoint* points = plane.planePoints;
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = ReadBackPoint(brush.planes[i], k);
            points[k] = BrushPoint{p.x, p.y, p.z, 0.0f};
        }
        const Vec3 p0{points[0].x, points[0].y, points[0].z};
        const Vec3 p1{points[1].x, points[1].y, points[1].z};
        const Vec3 p2{points[2].x, points[2].y, points[2].z};
        PlaneFromPoints(p0, p1, p2, plane.normal, plane.dist);
    }
    bool noAxis = false, beyondLimit = false;
    const size_t kept = BuildBrushPolygonsIn(planes.data(), count, noAxis, beyondLimit);
    brush.readsBackWhole = !noAxis && !beyondLimit && kept == count;

    // The corners built, welded as the import welds them, against the
    // solid's: those its faces use.
    const MapObject& object = *brush.object;
    std::vector<Vec3> built;
    thread_local QuakeBrush welded;
    if (!noAxis && !beyondLimit && WeldPlanes(planes.data(), kept, welded))
        for (const BrushPoint& p : welded.vertices) built.push_back(Vec3{p.x, p.y, p.z});
    std::vector<uint8_t> used(static_cast<size_t>(std::max(object.vertexCount, 0)), 0);
    for (int32_t j = 0; j < object.faceCount; ++j)
        for (int32_t k = 0; k < object.faces[j].vertexCount; ++k) {
            const int32_t index = object.faces[j].indices[k];
            if (index >= 0 && index < object.vertexCount) used[static_cast<size_t>(index)] = 1;
        }
    std::vector<Vec3> own;
    for (int32_t i = 0; i < object.vertexCount; ++i)
        if (used[static_cast<size_t>(i)])
            own.push_back(Vec3{object.vertices[i].x, object.vertices[i].y, object.vertices[i].z});
    const float tolerance = ReadBackTolerance(brush.history);
    brush.deviation = std::max(Farthest(built, own, tolerance), Farthest(own, built, tolerance));
    brush.withinTolerance = brush.deviation <= tolerance;
}
