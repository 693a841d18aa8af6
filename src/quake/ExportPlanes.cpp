// Choosing the whole-number plane points of the .MAP export.
//
// A .MAP plane is three whole-number points, while a face's corners are
// floats: intersections of planes, or whatever editing made of them.
// Rounding three corners is right for faces whose corners are whole or lie in
// an axial plane; for a sloped face it tilts or shifts the plane. Such a face
// gets the whole-number plane the search finds (PlaneSearch.cpp), written
// through three of its integer points spread over the face, found exactly by
// lattice reduction (LatticePlane.cpp).
//
// Faces of touching brushes must read back as one plane, so every plane
// written is kept (WrittenPlanes.cpp): a later face that one of them holds
// as well as its own search would is written with the same points. Large
// faces choose first, as they fix a plane best.
#include "quake/ExportPlanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "geometry/MapObject.h"
#include "platform/WorkerThreads.h"
#include "quake/BrushPolygons.h"
#include "quake/ExportReadBack.h"
#include "quake/LatticePlane.h"
#include "quake/PlaneSearch.h"
#include "quake/ReadPlaneMatch.h"
#include "quake/WrittenPlanes.h"

namespace {

// A face narrower than this everywhere has no area: it bounds nothing the
// reader would not merge into its neighbours' edge.
constexpr float kMinFaceWidth = 0.001f;
// Beyond this no search runs: the solid is written as rounded corners.
constexpr float kCoordinateLimit = 1048576.0f;  // 2^20

Vec3 ToVec3(const IntPoint& p) {
    return Vec3{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

bool Searchable(const MapObject& object) {
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex& v = object.vertices[i];
        for (float c : {v.x, v.y, v.z})
            if (!(std::fabs(c) <= kCoordinateLimit)) return false;
    }
    return true;
}

FaceShape MakeShape(const MapObject& object, int32_t faceIndex) {
    FaceShape shape;
    shape.face = faceIndex;
    const Face& face = object.faces[faceIndex];
    const int32_t n = face.vertexCount;
    if (n < 3 || !face.indices || !face.vertices) return shape;
    Vec3 sum;
    for (int32_t i = 0; i < n; ++i) Add(sum, Corner(face, i), sum);
    Scale(sum, 1.0f / static_cast<float>(n), shape.centroid);
    // Newell's sum about the centroid: twice the area, along the normal of
    // counter-clockwise order, which points into the solid.
    Vec3 newell;
    for (int32_t i = 0; i < n; ++i) {
        Vec3 a, b, cross;
        Subtract(Corner(face, i), shape.centroid, a);
        Subtract(Corner(face, (i + 1) % n), shape.centroid, b);
        Cross(a, b, cross);
        Add(newell, cross, newell);
    }
    const float twiceArea = std::sqrt(Dot(newell, newell));
    float farthest = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const Vec3 corner = Corner(face, i);
        Vec3 offset;
        Subtract(corner, shape.centroid, offset);
        shape.radius = std::max(shape.radius, std::sqrt(Dot(offset, offset)));
        farthest = std::max({farthest, std::fabs(corner.x), std::fabs(corner.y), std::fabs(corner.z)});
    }
    shape.noise = std::max(kCornerNoise, farthest * kCornerSpacing);
    // Area over length: the face's mean width.
    if (!(twiceArea > 0.0f) || !(twiceArea / (4.0f * shape.radius) > kMinFaceWidth)) return shape;
    shape.hasArea = true;
    Scale(newell, -1.0f / twiceArea, shape.outNormal);
    bool whole = true;
    for (int32_t i = 0; i < n; ++i) {
        const Vec3 corner = Corner(face, i);
        Vec3 offset;
        Subtract(corner, shape.centroid, offset);
        shape.residual = std::max(shape.residual, std::fabs(Dot(shape.outNormal, offset)));
        whole = whole && corner.x == RoundToInteger(corner.x) && corner.y == RoundToInteger(corner.y) &&
                corner.z == RoundToInteger(corner.z);
    }
    shape.snapped = whole && shape.residual > shape.noise;
    return shape;
}

// The face as the reader would rebuild it from its rounded corners 0, 1, 2:
// their plane must hold every corner within 0.01 and face the same way out.
bool RoundedCornersReproduce(const Face& face, const FaceShape& shape, Vec3 rounded[3]) {
    for (int k = 0; k < 3; ++k) {
        const Vec3 corner = Corner(face, k);
        rounded[k] = Vec3{RoundToInteger(corner.x), RoundToInteger(corner.y), RoundToInteger(corner.z)};
    }
    Vec3 normal;
    float dist = 0.0f;
    PlaneFromPoints(rounded[0], rounded[1], rounded[2], normal, dist);
    if (!(Dot(normal, shape.outNormal) > 0.0f)) return false;
    for (int32_t i = 0; i < face.vertexCount; ++i)
        if (ClassifyPoint(normal, dist, Corner(face, i)) != PlaneSide::On) return false;
    return true;
}

// Three integer points of the plane spread over the face, ordered so that
// (p0 - p1) x (p2 - p1) points along the plane's normal.
bool PickPoints(const LatticePlane& plane, const FaceShape& shape, const Face& face, IntPoint points[3]) {
    PlaneLattice lattice;
    if (!MakePlaneLattice(plane, RoundedPoint(shape.centroid), lattice)) return false;
    // Corners far apart: the one farthest from the centroid, the one farthest
    // from that, and the one farthest from the line through both.
    const int32_t n = face.vertexCount;
    int32_t chosen[3] = {0, 0, 0};
    float farthest = -1.0f;
    for (int32_t i = 0; i < n; ++i) {
        Vec3 d;
        Subtract(Corner(face, i), shape.centroid, d);
        if (Dot(d, d) > farthest) farthest = Dot(d, d), chosen[0] = i;
    }
    farthest = -1.0f;
    for (int32_t i = 0; i < n; ++i) {
        Vec3 d;
        Subtract(Corner(face, i), Corner(face, chosen[0]), d);
        if (Dot(d, d) > farthest) farthest = Dot(d, d), chosen[1] = i;
    }
    farthest = -1.0f;
    Vec3 edge;
    Subtract(Corner(face, chosen[1]), Corner(face, chosen[0]), edge);
    for (int32_t i = 0; i < n; ++i) {
        Vec3 d, cross;
        Subtract(Corner(face, i), Corner(face, chosen[0]), d);
        Cross(edge, d, cross);
        if (Dot(cross, cross) > farthest) farthest = Dot(cross, cross), chosen[2] = i;
    }
    for (int k = 0; k < 3; ++k) points[k] = NearestLatticePoint(lattice, Corner(face, chosen[k]));
    IntPoint normal = PlaneNormalOf(points[0], points[1], points[2]);
    if (normal.x == 0 && normal.y == 0 && normal.z == 0) {
        // A face smaller than the spacing of the plane's integer points: steps
        // along the two basis vectors, each about as long as the face.
        points[0] = NearestLatticePoint(lattice, shape.centroid);
        for (int k = 0; k < 2; ++k) {
            const IntPoint& e = lattice.basis[k];
            const int64_t steps = std::max<int64_t>(1, static_cast<int64_t>(shape.radius / Length(e)));
            points[k + 1] = IntPoint{points[0].x + steps * e.x, points[0].y + steps * e.y, points[0].z + steps * e.z};
        }
        normal = PlaneNormalOf(points[0], points[1], points[2]);
    }
    const __int128 along = static_cast<__int128>(normal.x) * plane.normal[0] +
                           static_cast<__int128>(normal.y) * plane.normal[1] +
                           static_cast<__int128>(normal.z) * plane.normal[2];
    if (along == 0) return false;
    if (along < 0) std::swap(points[0], points[2]);
    return true;
}

void SetLine(ExportedPlane& line, int32_t face, const IntPoint points[3]) {
    line.face = face;
    for (int k = 0; k < 3; ++k) line.points[k] = ToVec3(points[k]);
}

// Corners 0, 1, 2 rounded, whatever they give: how solids too large or not
// finite for the search have always been written.
void SetRoundedCorners(ExportedPlane& line, const Face& face, int32_t faceIndex) {
    line.face = faceIndex;
    for (int k = 0; k < 3; ++k) {
        const Vertex& p = face.planePoints[k];
        line.points[k] = Vec3{RoundToInteger(p.x), RoundToInteger(p.y), RoundToInteger(p.z)};
    }
}

void Decide(SolidWork& work, int32_t face, const LatticePlane& plane) {
    work.planes[face] = plane;
    work.hasPlane[face] = 1;
}

// Writes the face through `plane`: with the points another solid wrote for
// it, or with new ones. `known` holds points already found with the plane.
void WritePlane(const FaceShape& shape, SolidWork& work, WrittenPlanes& written, ExportPlaneCounts& counts,
                WrittenPlanes::Match chosen, bool known) {
    const Face& face = work.object->faces[shape.face];
    ExportedPlane& line = work.lines[shape.face];
    work.state[shape.face] = kChosen;
    if (chosen.deviation < INFINITY && !known && !written.Exact(chosen.plane, shape.object, chosen.points)) {
        if (PickPoints(chosen.plane, shape, face, chosen.points))
            written.Add(chosen.plane, chosen.points, shape.object);
        else chosen.deviation = INFINITY;
    }
    if (!(chosen.deviation < INFINITY)) {
        SetRoundedCorners(line, face, shape.face);
        ++counts.facesFitted;
        return;
    }
    SetLine(line, shape.face, chosen.points);
    Decide(work, shape.face, chosen.plane);
    // Corners far out may lie further than 0.01 from the plane that holds
    // them only for want of float steps.
    if (!(chosen.deviation <= std::max(kOnPlane, shape.noise))) ++counts.facesFitted;
}

// The plane of a face that its rounded corners do not reproduce: a plane
// another solid wrote, if it holds the face as well as the face's own search
// (`search`, made beforehand).
void ChooseFace(const FaceShape& shape, SolidWork& work, WrittenPlanes& written, ExportPlaneCounts& counts,
                const PlaneCandidate& search) {
    const WrittenPlanes::Match nearby = written.Nearby(shape, work);
    const PlaneCandidate found = nearby.deviation <= shape.residual + shape.noise ? PlaneCandidate{} : search;
    if (nearby.deviation <= found.deviation + shape.noise) {
        WritePlane(shape, work, written, counts, nearby, true);
        return;
    }
    WrittenPlanes::Match chosen;
    chosen.plane = found.plane;
    chosen.deviation = found.deviation;
    WritePlane(shape, work, written, counts, chosen, false);
}

// The searches of the faces, which read their own solid alone, shared out
// among the cores; ChooseFace then takes them in order as it would have made
// them.
std::vector<PlaneCandidate> SearchFaces(const std::vector<const FaceShape*>& faces,
                                        const std::vector<SolidWork>& work) {
    std::vector<PlaneCandidate> found(faces.size());
    ParallelFor(faces.size(), 8, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            found[i] = SearchPlane(*faces[i], work[static_cast<size_t>(faces[i]->object)]);
    });
    return found;
}

// Candidates kept per snapped face, and candidates tried per solid.
constexpr size_t kSnappedCandidates = 24;
constexpr int kSnappedBudget = 4096;
// The cube around a snapped corner inside which planes must meet for the
// corner they build to round back to it, whatever its float noise: a save
// of the export's import then snaps the solid to the same corners again.
constexpr int64_t kRoundingHalfSide = kFixedScale / 2 - kFixedScale / 128;
constexpr float kRoundingReach = 0.5f - 1.0f / 128.0f;
// Where no planes meet so closely and the faces cannot be split: the cubes
// where the corner was (half a unit, and a little for its float noise), then
// larger where planes that must stay as they are (a triangle's own corners,
// say) leave no room.
constexpr int64_t kSnappedHalfSides[] = {kFixedScale / 2 + kFixedScale / 64, kFixedScale * 5 / 8, kFixedScale * 3 / 4};

// The snapped faces of one solid together: planes that meet inside the cube
// of every corner they share, tried simplest first, backtracking when a face
// finds none. True when every face got one (they are then decided).
bool SolveSnapped(const std::vector<const FaceShape*>& faces, SolidWork& work, int64_t halfSide,
                  const std::vector<uint8_t>* pins = nullptr) {
    // Each face's candidates depend on the planes decided before (not on
    // each other's), so they are found on the worker threads.
    IndexVertexFaces(work);
    std::vector<std::vector<LatticePlane>> lists(faces.size());
    ParallelFor(faces.size(), 8, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            lists[i] = SnappedCandidates(*faces[i], work, kSnappedCandidates, halfSide, pins);
    });
    for (const std::vector<LatticePlane>& list : lists)
        if (list.empty()) return false;
    // The most constrained faces first.
    std::vector<size_t> order(faces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lists[a].size() < lists[b].size(); });
    std::vector<uint8_t> fresh(work.state.size(), 0);
    std::vector<size_t> next(order.size(), 0);  // the candidate each level tries next
    int budget = kSnappedBudget;
    size_t level = 0;
    while (level < order.size()) {
        const FaceShape& shape = *faces[order[level]];
        const std::vector<LatticePlane>& list = lists[order[level]];
        bool placed = false;
        while (next[level] < list.size() && budget-- > 0) {
            const LatticePlane& plane = list[next[level]++];
            if (!MeetsChosenNeighbours(shape, plane, work, fresh, halfSide)) continue;
            Decide(work, shape.face, plane);
            fresh[shape.face] = 1;
            placed = true;
            break;
        }
        if (placed) {
            ++level;
            continue;
        }
        if (budget <= 0 || level == 0) {
            for (const FaceShape* undo : faces) work.hasPlane[undo->face] = 0;
            return false;
        }
        next[level] = 0;
        --level;
        const int32_t undone = faces[order[level]]->face;
        work.hasPlane[undone] = 0;
        fresh[undone] = 0;
    }
    return true;
}

// Whether every point is a whole number a plane line's "%d" writes as it is.
bool WholePoints(const Vec3 points[3]) {
    for (int k = 0; k < 3; ++k)
        for (float c : {points[k].x, points[k].y, points[k].z})
            if (!(c == RoundToInteger(c) && std::fabs(c) < 2147483648.0f)) return false;
    return true;
}

// Writes the face through the plane line it was read with, moved as its
// solid moved; a line of whole numbers is kept among the written planes.
void WriteReadPlane(SolidWork& work, int32_t face, int32_t object, const ReadPlaneMatch& match,
                    WrittenPlanes& written) {
    const MapObject& solid = *work.object;
    ExportedPlane& line = work.lines[face];
    line.face = face;
    ShiftedReadPoints(solid, match, face, line.points);
    const ReadPlanes::Plane& read = solid.readPlanes->planes[static_cast<size_t>(face)];
    const bool moved = match.shift.x != 0 || match.shift.y != 0 || match.shift.z != 0;
    line.whole = WholePoints(line.points);
    line.text = nullptr;
    if (read.text >= 0 && !moved) {
        line.whole = false;
        line.text = &solid.readPlanes->texts[static_cast<size_t>(read.text)];
    }
    work.state[face] = kChosen;
    if (!line.whole || line.text) return;
    constexpr float kLatticeReach = 2097152.0f;  // 2^21, the reach of PlaneThroughPoints
    IntPoint points[3];
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(line.points[k].x) <= kLatticeReach && std::fabs(line.points[k].y) <= kLatticeReach &&
              std::fabs(line.points[k].z) <= kLatticeReach))
            return;
        points[k] = RoundedPoint(line.points[k]);
    }
    LatticePlane plane;
    if (!PlaneThroughPoints(points[0], points[1], points[2], plane)) return;
    if (work.searchable) Decide(work, face, plane);
    written.Add(plane, points, object);
}

// The lines of the solid's chosen faces, in face order (a face written as
// several planes with all of its lines).
std::vector<ExportedPlane> SolidLines(const SolidWork& work) {
    std::vector<ExportedPlane> lines;
    for (size_t f = 0; f < work.state.size(); ++f) {
        if (work.state[f] != kChosen) continue;
        lines.push_back(work.lines[f]);
        for (const ExportedPlane& more : work.splitLines)
            if (more.face == static_cast<int32_t>(f)) lines.push_back(more);
    }
    return lines;
}

// Whether the solid built from its lines as the import builds it has a face
// for every line and corners that each round to a corner of the solid, one
// for one, each well inside its rounding: snapped again, it is the same solid.
// The planes built (with their polygons, in line order) go to `built` when given.
// The farthest distance of a corner built from its rounding goes to
// `farthest`, and that corner (as rounded) to `farCorner`.
bool RoundsBack(const SolidWork& work, std::vector<BrushPlane>* builtPlanes = nullptr, float* farthest = nullptr,
                std::array<float, 3>* farCorner = nullptr) {
    const std::vector<ExportedPlane> lines = SolidLines(work);
    std::vector<BrushPlane> local;
    std::vector<BrushPlane>& planes = builtPlanes ? *builtPlanes : local;
    planes.assign(lines.size(), BrushPlane{});
    for (size_t i = 0; i < lines.size(); ++i) {
        BrushPlane& plane = planes[i];
        ResetPlaneRecord(plane);
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = ReadBackPoint(lines[i], k);
            plane.planePoints[k] = BrushPoint{p[k].x, p[k].y, p[k].z, 0.0f};
        }
        PlaneFromPoints(p[0], p[1], p[2], plane.normal, plane.dist);
    }
    bool noAxis = false, beyondLimit = false;
    const size_t kept = BuildBrushPolygonsIn(planes.data(), planes.size(), noAxis, beyondLimit);
    QuakeBrush built;
    if (noAxis || beyondLimit || kept != planes.size() || !WeldPlanes(planes.data(), kept, built)) return false;
    const MapObject& object = *work.object;
    if (built.vertices.size() != static_cast<size_t>(object.vertexCount)) return false;
    // Every face built with distinct corners: no sliver of a polygon welded
    // into a corner twice.
    for (const BrushFace& face : built.faces) {
        std::vector<int32_t> corners(built.FaceIndices(face), built.FaceIndices(face) + face.indexCount);
        std::sort(corners.begin(), corners.end());
        if (std::adjacent_find(corners.begin(), corners.end()) != corners.end()) return false;
    }
    std::vector<std::array<float, 3>> corners, rebuilt;
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex& v = object.vertices[i];
        corners.push_back({v.x, v.y, v.z});
    }
    float most = 0.0f;
    std::array<float, 3> mostAt{};
    for (const BrushPoint& p : built.vertices) {
        std::array<float, 3> rounded{RoundToInteger(p.x), RoundToInteger(p.y), RoundToInteger(p.z)};
        const float dx = p.x - rounded[0], dy = p.y - rounded[1], dz = p.z - rounded[2];
        if (!(std::fabs(dx) < kRoundingReach && std::fabs(dy) < kRoundingReach && std::fabs(dz) < kRoundingReach))
            return false;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (distance > most) most = distance, mostAt = rounded;
        rebuilt.push_back(rounded);
    }
    if (farthest) *farthest = most;
    if (farCorner) *farCorner = mostAt;
    std::sort(corners.begin(), corners.end());
    std::sort(rebuilt.begin(), rebuilt.end());
    return corners == rebuilt;
}

// The points of a snapped face's decided plane: those another solid wrote
// for it, or new ones (`fresh`, to be kept once the solid is settled).
// False when the plane has no lattice points to give.
bool SnappedPoints(const FaceShape& shape, const SolidWork& work, const WrittenPlanes& written, IntPoint points[3],
                   bool& fresh) {
    const LatticePlane& plane = work.planes[shape.face];
    fresh = !written.Exact(plane, shape.object, points);
    return !fresh || PickPoints(plane, shape, work.object->faces[shape.face], points);
}

// The lines of a solid's snapped faces through the planes SolveSnapped
// decided, and how far the corners the import builds from them lie from the
// solid's own.
struct SolvedLines {
    struct Line {
        const FaceShape* shape;
        LatticePlane plane;
        IntPoint points[3];
        bool fresh;
    };
    std::vector<Line> lines;
    float farthest = INFINITY;
    std::array<float, 3> farCorner{};  // the corner built farthest from its own, as its own
};

// Corners built within this of the snapped ones lie within a unit of where
// they were before the save (which moved them at most sqrt(3) / 2).
constexpr float kCloseToSnapped = 1.0f - 0.8660254f;

void UndecideSnapped(const std::vector<const FaceShape*>& faces, SolidWork& work) {
    for (const FaceShape* shape : faces) {
        work.state[shape->face] = kPending;
        work.hasPlane[shape->face] = 0;
    }
}

// The decided planes as lines, if the solid they build rounds back to its
// corners; the faces are left pending either way.
bool SolvedIfRoundingBack(const std::vector<const FaceShape*>& faces, SolidWork& work, const WrittenPlanes& written,
                          SolvedLines& solved) {
    solved.lines.clear();
    for (const FaceShape* shape : faces) {
        SolvedLines::Line line{shape, work.planes[shape->face], {}, false};
        if (!SnappedPoints(*shape, work, written, line.points, line.fresh)) break;
        SetLine(work.lines[shape->face], shape->face, line.points);
        work.state[shape->face] = kChosen;
        solved.lines.push_back(line);
    }
    const bool rounds =
        solved.lines.size() == faces.size() && RoundsBack(work, nullptr, &solved.farthest, &solved.farCorner);
    UndecideSnapped(faces, work);
    return rounds;
}

// The lines of the planes SolveSnapped decides for the snapped faces within
// cubes of `halfSide`, if the solid they build rounds back to its corners.
bool SolveRoundingBack(const std::vector<const FaceShape*>& faces, SolidWork& work, const WrittenPlanes& written,
                       int64_t halfSide, const std::vector<uint8_t>* pins, SolvedLines& solved) {
    return SolveSnapped(faces, work, halfSide, pins) && SolvedIfRoundingBack(faces, work, written, solved);
}

// Fans tried per solid: each costs a build of the brush, whose time grows
// with the square of its faces, so a brush of many faces tries fewer.
constexpr int kBuildBudget = 256;
constexpr int32_t kBuildBudgetFaces = 64;
int BuildsAllowed(const SolidWork& work) {
    const int32_t faces = std::max<int32_t>(work.object->faceCount, 1);
    if (faces <= kBuildBudgetFaces) return kBuildBudget;
    const int64_t allowed = static_cast<int64_t>(kBuildBudget) * kBuildBudgetFaces * kBuildBudgetFaces /
                            (static_cast<int64_t>(faces) * faces);
    return static_cast<int>(std::max<int64_t>(allowed, 1));
}

// Rounds of pinning the corners built too far from their own.
constexpr int kPinningRounds = 4;

// Solved lines whose corners lie closer to the solid's than those of
// `solved`: the corner built farthest off is pinned (the planes of its faces
// pass through it exactly) and the faces solved again, round after round,
// while that brings the corners closer and until they all lie within
// kCloseToSnapped. `solved` becomes the lines whose corners came closest.
void PinFarCorners(const std::vector<const FaceShape*>& faces, SolidWork& work, const WrittenPlanes& written,
                   SolvedLines& solved) {
    const MapObject& object = *work.object;
    std::vector<uint8_t> pins(static_cast<size_t>(object.vertexCount), 0);
    SolvedLines best = solved, next;
    // Each round builds the brush once more.
    const int rounds = std::min(kPinningRounds, BuildsAllowed(work));
    for (int round = 0; round < rounds && best.farthest > kCloseToSnapped; ++round) {
        bool more = false;
        for (int32_t i = 0; i < object.vertexCount; ++i) {
            const Vertex& v = object.vertices[i];
            const std::array<float, 3>& corner = best.farCorner;
            if (!pins[i] && v.x == corner[0] && v.y == corner[1] && v.z == corner[2]) pins[i] = 1, more = true;
        }
        if (!more || !SolveRoundingBack(faces, work, written, kRoundingHalfSide, &pins, next) ||
            !(next.farthest < best.farthest))
            break;
        std::swap(best, next);
    }
    solved = std::move(best);
}

// Writes the snapped faces through the solved lines.
void WriteSolved(const SolvedLines& solved, SolidWork& work, WrittenPlanes& written, ExportPlaneCounts& counts) {
    for (const SolvedLines::Line& line : solved.lines) {
        Decide(work, line.shape->face, line.plane);
        SetLine(work.lines[line.shape->face], line.shape->face, line.points);
        work.state[line.shape->face] = kChosen;
        if (line.fresh) written.Add(line.plane, line.points, line.shape->object);
        ++counts.facesFitted;  // no plane holds a bent face's corners within 0.01
    }
}

IntPoint WholeCorner(const Face& face, int32_t i) { return RoundedPoint(Corner(face, i)); }

// Whether no vertex of the solid lies in front of the plane, exactly.
bool KeepsSolidBehind(const LatticePlane& plane, const SolidWork& work) {
    const __int128 limit = static_cast<__int128>(plane.dist) * kFixedScale;
    if (work.fixed.empty()) return true;
    // Small normals by the boxes; others (a triangle of far-apart corners)
    // vertex by vertex in 128 bits.
    if (NormalWithinLimit(plane)) return static_cast<__int128>(LargestAlong(work, plane.normal)) <= limit;
    for (const IntPoint& v : work.fixed) {
        const __int128 along = static_cast<__int128>(v.x) * plane.normal[0] +
                               static_cast<__int128>(v.y) * plane.normal[1] +
                               static_cast<__int128>(v.z) * plane.normal[2];
        if (along > limit) return false;
    }
    return true;
}

bool SamePlane(const LatticePlane& a, const LatticePlane& b) {
    return a.normal[0] == b.normal[0] && a.normal[1] == b.normal[1] && a.normal[2] == b.normal[2] && a.dist == b.dist;
}

// A face whose corners a save moved to whole units, as the fans of triangles
// through its own corners (one from each corner) whose planes keep every
// vertex of the solid behind them; consecutive triangles on one plane are one
// line. Empty when no fan keeps the solid convex.
std::vector<std::vector<ExportedPlane>> ConvexFans(const FaceShape& shape, const SolidWork& work) {
    const Face& face = work.object->faces[shape.face];
    const int32_t n = face.vertexCount;
    std::vector<std::vector<ExportedPlane>> fans;
    for (int32_t start = 0; start < n; ++start) {
        std::vector<ExportedPlane> lines;
        LatticePlane last;
        bool convex = true;
        for (int32_t i = 1; i + 1 < n && convex; ++i) {
            const IntPoint points[3] = {WholeCorner(face, start), WholeCorner(face, (start + i) % n),
                                        WholeCorner(face, (start + i + 1) % n)};
            LatticePlane plane;
            convex = PlaneThroughPoints(points[0], points[1], points[2], plane) && KeepsSolidBehind(plane, work);
            if (!convex || (!lines.empty() && SamePlane(plane, last))) continue;
            ExportedPlane line;
            SetLine(line, shape.face, points);
            lines.push_back(line);
            last = plane;
        }
        if (convex && !lines.empty()) fans.push_back(std::move(lines));
    }
    return fans;
}

// Each line of the split faces written through the first three corners of
// the polygon the import builds for it, which are the face's first three
// corners once it is read: the export of that import, saved, then writes the
// same points again. Kept only where the lines so written build polygons
// that start at those corners again; otherwise the fans stay as they are.
void AsTheImportGivesThem(const std::vector<const FaceShape*>& faces, SolidWork& work) {
    std::vector<BrushPlane> built;
    if (!RoundsBack(work, &built)) return;
    const std::vector<ExportedPlane> lines = SolidLines(work);
    // Where each line of the split faces is in SolidLines' order.
    std::vector<ExportedPlane*> places;
    for (size_t f = 0; f < work.state.size(); ++f) {
        if (work.state[f] != kChosen) continue;
        places.push_back(&work.lines[f]);
        for (ExportedPlane& more : work.splitLines)
            if (more.face == static_cast<int32_t>(f)) places.push_back(&more);
    }
    std::vector<uint8_t> split(work.state.size(), 0);
    for (const FaceShape* shape : faces) split[static_cast<size_t>(shape->face)] = 1;
    const std::vector<ExportedPlane> before = lines;
    auto firstCorners = [](const BrushPlane& plane, Vec3 points[3]) {
        if (plane.pointCount < 3) return false;
        for (int k = 0; k < 3; ++k) {
            const BrushPoint& p = plane.points[k];
            points[k] = Vec3{RoundToInteger(p.x), RoundToInteger(p.y), RoundToInteger(p.z)};
            if (std::fabs(p.x - points[k].x) > kOnPlane || std::fabs(p.y - points[k].y) > kOnPlane ||
                std::fabs(p.z - points[k].z) > kOnPlane)
                return false;
        }
        return true;
    };
    for (size_t i = 0; i < places.size() && i < built.size(); ++i) {
        if (!split[static_cast<size_t>(places[i]->face)]) continue;
        Vec3 points[3];
        if (!firstCorners(built[i], points)) continue;
        LatticePlane was, now;
        IntPoint a[3], b[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = RoundedPoint(places[i]->points[k]);
            b[k] = RoundedPoint(points[k]);
        }
        if (!PlaneThroughPoints(a[0], a[1], a[2], was) || !PlaneThroughPoints(b[0], b[1], b[2], now) ||
            !SamePlane(was, now))
            continue;
        for (int k = 0; k < 3; ++k) places[i]->points[k] = points[k];
    }
    // The points must stay the import's first corners, and the solid whole.
    bool fixed = RoundsBack(work, &built);
    for (size_t i = 0; fixed && i < places.size() && i < built.size(); ++i) {
        if (!split[static_cast<size_t>(places[i]->face)]) continue;
        Vec3 points[3];
        fixed = firstCorners(built[i], points);
        for (int k = 0; fixed && k < 3; ++k)
            fixed = points[k].x == places[i]->points[k].x && points[k].y == places[i]->points[k].y &&
                    points[k].z == places[i]->points[k].z;
    }
    if (fixed) return;
    for (size_t i = 0; i < places.size(); ++i) *places[i] = before[i];
}

// Whether every corner of the solid is a whole number.
bool WholeCorners(const MapObject& object) {
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex& v = object.vertices[i];
        if (v.x != RoundToInteger(v.x) || v.y != RoundToInteger(v.y) || v.z != RoundToInteger(v.z)) return false;
    }
    return true;
}

// A solid of whole corners is written through three corners of each face.
// Where four or more faces meet at a corner, the float planes of some
// triples leave the import a sliver of a polygon there, a corner it does not
// weld: the faces at such corners are then written through other triples of
// their corners (rotations of corners 0, 1, 2), the first combination
// within a budget that builds back to the solid's corners, one for one.
void BuildBackThroughOtherCorners(SolidWork& work) {
    const MapObject& object = *work.object;
    if (object.vertexCount <= 0 || !WholeCorners(object)) return;
    std::vector<int32_t> faceCount(static_cast<size_t>(object.vertexCount), 0);
    for (int32_t j = 0; j < object.faceCount; ++j)
        for (int32_t k = 0; k < object.faces[j].vertexCount; ++k) ++faceCount[object.faces[j].indices[k]];
    std::vector<int32_t> faces;
    for (int32_t j = 0; j < object.faceCount; ++j) {
        if (!work.throughCorners[static_cast<size_t>(j)] || work.state[static_cast<size_t>(j)] != kChosen) continue;
        bool crowded = false;
        for (int32_t k = 0; k < object.faces[j].vertexCount; ++k)
            crowded = crowded || faceCount[object.faces[j].indices[k]] >= 4;
        if (crowded) faces.push_back(j);
    }
    if (faces.empty() || RoundsBack(work)) return;
    std::vector<ExportedPlane> before;
    for (int32_t j : faces) before.push_back(work.lines[static_cast<size_t>(j)]);
    std::vector<int32_t> rotation(faces.size(), 0);
    for (int tries = 0, allowed = BuildsAllowed(work); tries < allowed; ++tries) {
        // The next combination, the last face turning fastest; a triple of
        // collinear corners is passed over.
        size_t i = faces.size();
        bool valid = false;
        while (!valid && i > 0) {
            i = faces.size();
            while (i > 0 && ++rotation[i - 1] == object.faces[faces[i - 1]].vertexCount) rotation[--i] = 0;
            if (i == 0) break;
            valid = true;
            for (size_t f = 0; f < faces.size() && valid; ++f) {
                const Face& face = object.faces[faces[f]];
                const int32_t n = face.vertexCount;
                IntPoint points[3];
                for (int k = 0; k < 3; ++k) points[k] = WholeCorner(face, (rotation[f] + k) % n);
                LatticePlane plane;
                valid = PlaneThroughPoints(points[0], points[1], points[2], plane) &&
                        SamePlane(plane, work.planes[static_cast<size_t>(faces[f])]);
                if (valid) SetLine(work.lines[static_cast<size_t>(faces[f])], faces[f], points);
            }
        }
        if (!valid) break;
        if (RoundsBack(work)) return;
    }
    for (size_t f = 0; f < faces.size(); ++f) work.lines[static_cast<size_t>(faces[f])] = before[f];
}

// Every snapped face of the solid split into triangles by one of its convex
// fans, the first combination (within a budget of tries) that the reader
// builds back to the solid's corners; otherwise nothing changes. (Where many
// planes meet at a corner, the reader drops some fans' triangles as
// degenerate, so more than the first may have to be tried.)
bool SplitSnappedFaces(const std::vector<const FaceShape*>& faces, SolidWork& work, ExportPlaneCounts& counts) {
    std::vector<std::vector<std::vector<ExportedPlane>>> fans;
    for (const FaceShape* shape : faces) {
        fans.push_back(ConvexFans(*shape, work));
        if (fans.back().empty()) return false;
    }
    const size_t before = work.splitLines.size();
    std::vector<size_t> choice(faces.size(), 0);
    for (int tries = 0, allowed = BuildsAllowed(work); tries < allowed; ++tries) {
        work.splitLines.resize(before);
        for (size_t i = 0; i < faces.size(); ++i) {
            const std::vector<ExportedPlane>& lines = fans[i][choice[i]];
            work.lines[faces[i]->face] = lines[0];
            work.state[faces[i]->face] = kChosen;
            work.splitLines.insert(work.splitLines.end(), lines.begin() + 1, lines.end());
        }
        if (RoundsBack(work)) {
            AsTheImportGivesThem(faces, work);
            counts.facesSplit += static_cast<int32_t>(faces.size());
            return true;
        }
        // The next combination, the last face's fan turning fastest.
        size_t i = faces.size();
        while (i > 0 && ++choice[i - 1] == fans[i - 1].size()) choice[--i] = 0;
        if (i == 0) break;
    }
    work.splitLines.resize(before);
    for (const FaceShape* shape : faces) work.state[shape->face] = kPending;
    return false;
}

// Whether the solid looks snapped by a save: every corner whole, and a face
// bent out of the plane of its first three corners.
bool LooksSnapped(const MapObject& object) {
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex& v = object.vertices[i];
        if (v.x != RoundToInteger(v.x) || v.y != RoundToInteger(v.y) || v.z != RoundToInteger(v.z)) return false;
    }
    for (int32_t j = 0; j < object.faceCount; ++j) {
        const Face& face = object.faces[j];
        for (int32_t i = 3; i < face.vertexCount; ++i)
            if (ClassifyPoint(face.normal, face.dist, Corner(face, i)) != PlaneSide::On) return true;
    }
    return false;
}

// The same solid with its vertices in the order of their coordinates and
// each face's corners starting at its first vertex in that order. A snapped
// solid's planes are chosen on it, so that the choice depends on the solid's
// shape alone, not on the order its corners came in: the export of the
// export's import, saved again, is then the same.
std::unique_ptr<MapObject> CanonicalCopy(const MapObject& object) {
    auto copy = std::make_unique<MapObject>(object);
    const int32_t n = copy->vertexCount;
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    const Vertex* v = object.vertices;
    std::stable_sort(order.begin(), order.end(), [v](int32_t a, int32_t b) {
        return std::array<float, 3>{v[a].x, v[a].y, v[a].z} < std::array<float, 3>{v[b].x, v[b].y, v[b].z};
    });
    std::vector<int32_t> place(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        place[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
        copy->vertices[i] = v[order[static_cast<size_t>(i)]];
    }
    for (int32_t j = 0; j < copy->faceCount; ++j) {
        Face& face = copy->faces[j];
        // A flat face keeps its first corners, through which it is written.
        bool bent = false;
        for (int32_t i = 3; i < face.vertexCount; ++i)
            bent = bent || ClassifyPoint(face.normal, face.dist, Corner(face, i)) != PlaneSide::On;
        for (int32_t k = 0; k < face.vertexCount; ++k) face.indices[k] = place[static_cast<size_t>(face.indices[k])];
        if (bent)
            std::rotate(face.indices, std::min_element(face.indices, face.indices + face.vertexCount),
                        face.indices + face.vertexCount);
    }
    copy->Update();
    return copy;
}

// The work of a solid before any face is decided.
void SetUpWork(SolidWork& w, MapObject& object) {
    w.object = &object;
    const size_t faceCount = object.faceCount > 0 ? static_cast<size_t>(object.faceCount) : 0;
    w.state.assign(faceCount, kPending);
    w.lines.assign(faceCount, ExportedPlane{});
    w.planes.assign(faceCount, LatticePlane{});
    w.hasPlane.assign(faceCount, 0);
    w.throughCorners.assign(faceCount, 0);
    w.searchable = Searchable(object);
    if (!w.searchable) return;
    w.fixed.resize(static_cast<size_t>(object.vertexCount));
    const float scale = static_cast<float>(kFixedScale);
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex& v = object.vertices[i];
        w.fixed[i] = IntPoint{static_cast<int64_t>(std::nearbyint(v.x * scale)),
                              static_cast<int64_t>(std::nearbyint(v.y * scale)),
                              static_cast<int64_t>(std::nearbyint(v.z * scale))};
    }
    IndexVertices(w);
}

}  // namespace

float ReadBackTolerance(SolidHistory history) {
    switch (history) {
        case SolidHistory::AsRead: return 0.05f;
        case SolidHistory::Snapped: return 1.0f;
        default: return 0.5f;
    }
}

std::vector<ExportedBrush> ChooseExportPlanes(const std::vector<MapObject*>& objects, ExportPlaneCounts& counts) {
    std::vector<SolidWork> work(objects.size());
    std::vector<SolidHistory> history(objects.size(), SolidHistory::Edited);
    WrittenPlanes written;
    std::vector<FaceShape> pending;
    std::vector<std::unique_ptr<MapObject>> copies;

    // Solids are visited in the order of their shapes, not of the map's
    // lists (which every .vsp load reverses): where touching solids share a
    // plane, which one writes it first then depends on the solids alone.
    std::vector<size_t> visit(objects.size());
    {
        std::vector<std::vector<std::array<float, 3>>> shapes(objects.size());
        for (size_t o = 0; o < objects.size(); ++o) {
            const MapObject& object = *objects[o];
            for (int32_t i = 0; i < object.vertexCount; ++i)
                shapes[o].push_back({object.vertices[i].x, object.vertices[i].y, object.vertices[i].z});
            std::sort(shapes[o].begin(), shapes[o].end());
            visit[o] = o;
        }
        std::stable_sort(visit.begin(), visit.end(), [&](size_t a, size_t b) {
            if (objects[a]->faceCount != objects[b]->faceCount) return objects[a]->faceCount < objects[b]->faceCount;
            return shapes[a] < shapes[b];
        });
    }
    std::vector<size_t> rank(objects.size());
    for (size_t i = 0; i < visit.size(); ++i) rank[visit[i]] = i;

    for (size_t o : visit) {
        SolidWork& w = work[o];
        objects[o]->Update();
        const bool snappedSolid = LooksSnapped(*objects[o]);
        if (snappedSolid) copies.push_back(CanonicalCopy(*objects[o]));
        MapObject& object = snappedSolid ? *copies.back() : *objects[o];
        SetUpWork(w, object);
        const ReadPlaneMatch match = MatchReadPlanes(object);
        if (match.unchanged) history[o] = SolidHistory::AsRead;
        for (int32_t f = 0; f < object.faceCount; ++f) {
            const Face& face = object.faces[f];
            // The mapper's own plane, for as long as the face lies on it.
            if (match.holds[static_cast<size_t>(f)]) {
                WriteReadPlane(w, f, static_cast<int32_t>(o), match, written);
                ++counts.facesAsRead;
                continue;
            }
            if (!w.searchable) {
                SetRoundedCorners(w.lines[f], face, f);
                w.state[f] = kChosen;
                continue;
            }
            FaceShape shape = MakeShape(object, f);
            shape.object = static_cast<int32_t>(o);
            if (shape.snapped && history[o] != SolidHistory::AsRead) history[o] = SolidHistory::Snapped;
            if (!shape.hasArea) {
                w.state[f] = kWithoutArea;
                continue;
            }
            Vec3 rounded[3];
            if (!RoundedCornersReproduce(face, shape, rounded)) {
                pending.push_back(shape);
                continue;
            }
            w.state[f] = kChosen;
            w.throughCorners[f] = 1;
            w.lines[f].face = f;
            IntPoint points[3];
            for (int k = 0; k < 3; ++k) {
                w.lines[f].points[k] = rounded[k];
                points[k] = RoundedPoint(rounded[k]);
            }
            LatticePlane plane;
            if (PlaneThroughPoints(points[0], points[1], points[2], plane)) {
                Decide(w, f, plane);
                written.Add(plane, points, shape.object);
            }
        }
    }

    const auto larger = [&rank](const FaceShape* a, const FaceShape* b) {
        if (a->radius != b->radius) return a->radius > b->radius;
        if (a->object != b->object) return rank[static_cast<size_t>(a->object)] < rank[static_cast<size_t>(b->object)];
        return a->face < b->face;
    };
    std::sort(pending.begin(), pending.end(),
              [&larger](const FaceShape& a, const FaceShape& b) { return larger(&a, &b); });
    // Faces as read or edited first: their planes are sure, and they fix the
    // corners the snapped faces must meet.
    std::vector<std::vector<const FaceShape*>> snapped(objects.size());
    std::vector<const FaceShape*> searched;
    for (const FaceShape& shape : pending) {
        if (shape.snapped) snapped[shape.object].push_back(&shape);
        else searched.push_back(&shape);
    }
    {
        const std::vector<PlaneCandidate> found = SearchFaces(searched, work);
        for (size_t i = 0; i < searched.size(); ++i)
            ChooseFace(*searched[i], work[searched[i]->object], written, counts, found[i]);
    }
    std::vector<const FaceShape*> unsolved;
    std::vector<uint8_t> settled(objects.size(), 0);
    for (size_t o : visit) {
        if (snapped[o].empty()) continue;
        // Planes that give the snapped corners back, so that saving the
        // export's import snaps it to the same solid; else the bent faces
        // split through their own corners.
        settled[o] = 1;
        // Planes whose corners lie further from the snapped ones than
        // kCloseToSnapped may put a corner more than a unit from where it
        // was before the save: the corners built farthest off are pinned.
        SolvedLines lines;
        if (SolveRoundingBack(snapped[o], work[o], written, kRoundingHalfSide, nullptr, lines)) {
            if (lines.farthest > kCloseToSnapped) PinFarCorners(snapped[o], work[o], written, lines);
            WriteSolved(lines, work[o], written, counts);
            continue;
        }
        if (SplitSnappedFaces(snapped[o], work[o], counts)) continue;
        // Where four or more faces meet at a corner, planes that only meet
        // near it leave the import slivers there: planes through the corner
        // itself meet in one point.
        std::vector<uint8_t> crowded(static_cast<size_t>(work[o].object->vertexCount), 0);
        for (size_t v = 0; v < crowded.size(); ++v) crowded[v] = work[o].vertexFaces[v].size() >= 4;
        if (SolveRoundingBack(snapped[o], work[o], written, kRoundingHalfSide, &crowded, lines)) {
            WriteSolved(lines, work[o], written, counts);
            continue;
        }
        settled[o] = 0;
        bool solved = false;
        for (int64_t halfSide : kSnappedHalfSides)
            if (!solved) solved = SolveSnapped(snapped[o], work[o], halfSide);
        if (!solved) {
            unsolved.insert(unsolved.end(), snapped[o].begin(), snapped[o].end());
            continue;
        }
        for (const FaceShape* shape : snapped[o]) {
            WrittenPlanes::Match chosen;
            chosen.plane = work[o].planes[shape->face];
            chosen.deviation = PlaneDeviation(chosen.plane, work[o], work[o].object->faces[shape->face]);
            WritePlane(*shape, work[o], written, counts, chosen, false);
        }
    }
    // Snapped faces whose corners no planes meet: the best fit of each.
    std::sort(unsolved.begin(), unsolved.end(), larger);
    {
        const std::vector<PlaneCandidate> found = SearchFaces(unsolved, work);
        for (size_t i = 0; i < unsolved.size(); ++i)
            ChooseFace(*unsolved[i], work[unsolved[i]->object], written, counts, found[i]);
    }
    // Solids of whole corners where many faces meet at a corner: written
    // through corners that the import builds back.
    for (size_t o : visit) {
        if (!settled[o] && work[o].searchable) BuildBackThroughOtherCorners(work[o]);
    }

    std::vector<ExportedBrush> brushes(objects.size());
    for (size_t o = 0; o < objects.size(); ++o) {
        ExportedBrush& brush = brushes[o];
        brush.object = objects[o];
        brush.history = history[o];
        int32_t withoutArea = 0;
        for (size_t f = 0; f < work[o].state.size(); ++f)
            if (work[o].state[f] != kChosen) ++withoutArea;
        brush.planes = SolidLines(work[o]);
        if (brush.planes.size() < 4) {
            brush.written = false;
            brush.planes.clear();
            ++counts.brushesLeftOut;
            continue;
        }
        counts.facesWithoutArea += withoutArea;
    }
    // Written anyway when it will not read back whole: the text is what the
    // mapper had, and a compiler may still take it. Brushes are built apart
    // from each other, so the check shares them out among the cores.
    ParallelFor(brushes.size(), 64, [&brushes](size_t begin, size_t end) {
        for (size_t o = begin; o < end; ++o) CheckReadBack(brushes[o]);
    });
    for (const ExportedBrush& brush : brushes)
        counts.brushesNotReadBack += brush.readsBackWhole && brush.withinTolerance ? 0 : 1;
    return brushes;
}
