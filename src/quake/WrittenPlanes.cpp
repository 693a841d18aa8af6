// The planes written so far by the .MAP export, by equation and by normal.
#include "quake/WrittenPlanes.h"

#include <algorithm>
#include <cmath>

#include "geometry/MapObject.h"

namespace {

// The integer components go to float before squaring, so the length is rounded; it serves for
// direction and for scaling distances, not for exact comparison.
float NormalLength(const LatticePlane& plane) {
    const float x = static_cast<float>(plane.normal[0]), y = static_cast<float>(plane.normal[1]),
                z = static_cast<float>(plane.normal[2]);
    return std::sqrt(x * x + y * y + z * z);
}

// Needs a non-zero normal, or the division gives no direction. Add passes only sloped planes on to
// AddSide, so each group's normal meets this.
Vec3 UnitNormal(const LatticePlane& plane) {
    const float length = NormalLength(plane);
    return Vec3{static_cast<float>(plane.normal[0]) / length, static_cast<float>(plane.normal[1]) / length,
                static_cast<float>(plane.normal[2]) / length};
}

// Cells of 1/32 on each component of a unit normal, offset by (dx, dy, dz)
// cells.
int64_t CellOf(const Vec3& normal, int dx, int dy, int dz) {
    // Floor, not a plain cast, keeps the cells on both sides of zero apart: 0.6 gives 19 and -0.6
    // gives -20. With the 64 added they become 83 and 44.
    const int64_t x = static_cast<int64_t>(std::floor(normal.x * 32.0f)) + dx + 64;
    const int64_t y = static_cast<int64_t>(std::floor(normal.y * 32.0f)) + dy + 64;
    const int64_t z = static_cast<int64_t>(std::floor(normal.z * 32.0f)) + dz + 64;
    // A unit component with an offset of at most one cell stays between 31 and 97, so each fits
    // its own base-256 digit and different cells cannot share a key.
    return (x * 256 + y) * 256 + z;
}

bool SameNormal(const LatticePlane& a, const LatticePlane& b) {
    return a.normal[0] == b.normal[0] && a.normal[1] == b.normal[1] && a.normal[2] == b.normal[2];
}

}  // namespace

bool WrittenPlanes::Key::operator==(const Key& o) const {
    return n[0] == o.n[0] && n[1] == o.n[1] && n[2] == o.n[2] && d == o.d;
}

size_t WrittenPlanes::KeyHash::operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    for (int64_t x : {k.n[0], k.n[1], k.n[2], k.d}) h = (h ^ static_cast<uint64_t>(x)) * 1099511628211ull;
    return static_cast<size_t>(h);
}

WrittenPlanes::Key WrittenPlanes::Canonical(const LatticePlane& plane) {
    // One key for both sides: the first non-zero component positive.
    const int64_t* c = plane.normal;
    // A normal (0, -3, 4) is flipped because its first non-zero component is -3; (0, 3, -4) is
    // kept.
    const bool flip = c[0] < 0 || (c[0] == 0 && (c[1] < 0 || (c[1] == 0 && c[2] < 0)));
    const LatticePlane p = flip ? Flipped(plane) : plane;
    // No common factor is divided out here: (1, 1, 0) with d 2 and (2, 2, 0) with d 4 get
    // different keys.
    return Key{{p.normal[0], p.normal[1], p.normal[2]}, p.dist};
}

// Reading the three points backwards turns their winding round, which is what the other side of
// the plane needs.
void WrittenPlanes::Oriented(const Entry& entry, bool reversed, IntPoint points[3]) {
    for (int k = 0; k < 3; ++k) points[k] = entry.points[reversed ? 2 - k : k];
}

void WrittenPlanes::AddSide(const LatticePlane& side, int32_t signedIndex) {
    // The normal is not made canonical here, so the two sides of a plane land in different groups,
    // each with its own cell.
    const Key key{{side.normal[0], side.normal[1], side.normal[2]}, 0};
    auto found = groupOf_.find(key);
    if (found == groupOf_.end()) {
        const int32_t group = static_cast<int32_t>(groups_.size());
        groups_.push_back(Group{{side.normal[0], side.normal[1], side.normal[2]}, {}});
        found = groupOf_.emplace(key, group).first;
        // Done only when the group is new, so a cell lists a group once however many planes share
        // the normal.
        cells_[CellOf(UnitNormal(side), 0, 0, 0)].push_back(group);
    }
    std::vector<std::pair<int64_t, int32_t>>& byDist = groups_[static_cast<size_t>(found->second)].byDist;
    // The upper bound puts an equal distance after those already there: a new 7 in 4, 7, 7, 9 goes
    // just before the 9.
    const auto at = std::upper_bound(byDist.begin(), byDist.end(), side.dist,
                                     [](int64_t d, const std::pair<int64_t, int32_t>& e) { return d < e.first; });
    byDist.insert(at, {side.dist, signedIndex});
}

void WrittenPlanes::Add(const LatticePlane& plane, const IntPoint points[3], int32_t object) {
    // A plane refused here is not stored at all, so neither Exact nor Nearby can return it.
    if (!NormalWithinLimit(plane)) return;
    const int32_t index = static_cast<int32_t>(planes_.size());
    Entry entry;
    entry.plane = plane;
    for (int k = 0; k < 3; ++k) entry.points[k] = points[k];
    entry.object = object;
    planes_.push_back(entry);
    // emplace leaves an existing key alone, so the first plane written with an equation stays the
    // one Exact finds.
    exact_.emplace(Canonical(plane), index);
    // Axial planes are met exactly by any search; only sloped ones are kept
    // for Nearby, under both sides.
    const int64_t* c = plane.normal;
    // (0, 0, 5) has two zeros and stops here, while (3, 4, 0) has one and goes on.
    if ((c[0] == 0) + (c[1] == 0) + (c[2] == 0) >= 2) return;
    AddSide(plane, index);
    // The complement marks the turned side even for plane 0, where a minus sign would be lost: ~0
    // is -1.
    AddSide(Flipped(plane), ~index);
}

WrittenPlanes::Match WrittenPlanes::Nearby(const FaceShape& shape, const SolidWork& work) const {
    Match best;
    const Face& face = work.object->faces[shape.face];
    std::vector<int32_t> near;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const auto cell = cells_.find(CellOf(shape.outNormal, dx, dy, dz));
                if (cell == cells_.end()) continue;
                // A cheap look first: a normal near the face's, and the
                // centroid within a unit of the plane. The distance falls as
                // the plane's d grows, so the planes of one normal that pass
                // are one run of its sorted distances.
                near.clear();
                for (int32_t g : cell->second) {
                    const Group& group = groups_[static_cast<size_t>(g)];
                    LatticePlane side;
                    for (int i = 0; i < 3; ++i) side.normal[i] = group.normal[i];
                    const Vec3 normal = UnitNormal(side);
                    if (!(Dot(normal, shape.outNormal) > 0.9f)) continue;
                    const float length = NormalLength(side);
                    const float towards = Dot(normal, shape.centroid);
                    auto distance = [&](int64_t d) { return towards - static_cast<float>(d) / length; };
                    const auto& byDist = group.byDist;
                    auto first = std::partition_point(
                        byDist.begin(), byDist.end(),
                        [&](const std::pair<int64_t, int32_t>& e) { return distance(e.first) > 1.0f; });
                    auto last = std::partition_point(first, byDist.end(), [&](const std::pair<int64_t, int32_t>& e) {
                        return distance(e.first) >= -1.0f;
                    });
                    for (auto it = first; it != last; ++it)
                        if (std::fabs(distance(it->first)) <= 1.0f) near.push_back(it->second);
                }
                // In the order the planes were written, so that of equally
                // good planes the first written is taken.
                std::sort(near.begin(), near.end(),
                          [](int32_t a, int32_t b) { return (a < 0 ? ~a : a) < (b < 0 ? ~b : b); });
                for (int32_t signedIndex : near) {
                    const bool reversed = signedIndex < 0;
                    const Entry& entry = planes_[reversed ? ~signedIndex : signedIndex];
                    if (entry.object == shape.object) continue;
                    const LatticePlane plane = reversed ? Flipped(entry.plane) : entry.plane;
                    const float deviation = PlaneDeviation(plane, work, face);
                    if (deviation < best.deviation) {
                        best.deviation = deviation;
                        best.plane = plane;
                        Oriented(entry, reversed, best.points);
                    }
                }
            }
    return best;
}

bool WrittenPlanes::Exact(const LatticePlane& plane, int32_t object, IntPoint points[3]) const {
    const auto found = exact_.find(Canonical(plane));
    if (found == exact_.end()) return false;
    const Entry& entry = planes_[found->second];
    if (entry.object == object) return false;
    // Equal canonical keys mean the normals are either equal or opposite, so unequal normals are
    // enough to call for the reversed order.
    Oriented(entry, !SameNormal(entry.plane, plane), points);
    return true;
}
