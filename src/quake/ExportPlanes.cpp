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
#include <cmath>

#include "geometry/MapObject.h"
#include "platform/WorkerThreads.h"
#include "quake/ExportReadBack.h"
#include "quake/LatticePlane.h"
#include "quake/PlaneSearch.h"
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
// another solid wrote, if it holds the face as well as the face's own search.
void ChooseFace(const FaceShape& shape, SolidWork& work, WrittenPlanes& written, ExportPlaneCounts& counts) {
    const WrittenPlanes::Match nearby = written.Nearby(shape, work);
    const PlaneCandidate found =
        nearby.deviation <= shape.residual + shape.noise ? PlaneCandidate{} : SearchPlane(shape, work);
    if (nearby.deviation <= found.deviation + shape.noise) {
        WritePlane(shape, work, written, counts, nearby, true);
        return;
    }
    WrittenPlanes::Match chosen;
    chosen.plane = found.plane;
    chosen.deviation = found.deviation;
    WritePlane(shape, work, written, counts, chosen, false);
}

// Candidates kept per snapped face, and candidates tried per solid.
constexpr size_t kSnappedCandidates = 24;
constexpr int kSnappedBudget = 4096;
// The cubes around snapped corners: where the corner was (half a unit, and
// a little for its float noise), then larger where planes that must stay as
// they are (a triangle's own corners, say) leave no room.
constexpr int64_t kSnappedHalfSides[] = {kFixedScale / 2 + kFixedScale / 64, kFixedScale * 5 / 8, kFixedScale * 3 / 4};

// The snapped faces of one solid together: planes that meet inside the cube
// of every corner they share, tried simplest first, backtracking when a face
// finds none. True when every face got one (they are then decided).
bool SolveSnapped(const std::vector<const FaceShape*>& faces, SolidWork& work, int64_t halfSide) {
    std::vector<std::vector<LatticePlane>> lists;
    for (const FaceShape* shape : faces) {
        lists.push_back(SnappedCandidates(*shape, work, kSnappedCandidates, halfSide));
        if (lists.back().empty()) return false;
    }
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

}  // namespace

std::vector<ExportedBrush> ChooseExportPlanes(const std::vector<MapObject*>& objects, ExportPlaneCounts& counts) {
    std::vector<SolidWork> work(objects.size());
    WrittenPlanes written;
    std::vector<FaceShape> pending;

    for (size_t o = 0; o < objects.size(); ++o) {
        SolidWork& w = work[o];
        MapObject& object = *objects[o];
        w.object = &object;
        object.Update();
        const size_t faceCount = object.faceCount > 0 ? static_cast<size_t>(object.faceCount) : 0;
        w.state.assign(faceCount, kPending);
        w.lines.resize(faceCount);
        w.planes.resize(faceCount);
        w.hasPlane.assign(faceCount, 0);
        w.searchable = Searchable(object);
        if (w.searchable) {
            w.fixed.resize(static_cast<size_t>(object.vertexCount));
            const float scale = static_cast<float>(kFixedScale);
            for (int32_t i = 0; i < object.vertexCount; ++i) {
                const Vertex& v = object.vertices[i];
                w.fixed[i] = IntPoint{static_cast<int64_t>(std::nearbyint(v.x * scale)),
                                      static_cast<int64_t>(std::nearbyint(v.y * scale)),
                                      static_cast<int64_t>(std::nearbyint(v.z * scale))};
            }
        }
        for (int32_t f = 0; f < object.faceCount; ++f) {
            const Face& face = object.faces[f];
            if (!w.searchable) {
                SetRoundedCorners(w.lines[f], face, f);
                w.state[f] = kChosen;
                continue;
            }
            FaceShape shape = MakeShape(object, f);
            shape.object = static_cast<int32_t>(o);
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

    std::stable_sort(pending.begin(), pending.end(),
                     [](const FaceShape& a, const FaceShape& b) { return a.radius > b.radius; });
    // Faces as read or edited first: their planes are sure, and they fix the
    // corners the snapped faces must meet.
    std::vector<std::vector<const FaceShape*>> snapped(objects.size());
    for (const FaceShape& shape : pending) {
        if (shape.snapped) snapped[shape.object].push_back(&shape);
        else ChooseFace(shape, work[shape.object], written, counts);
    }
    std::vector<const FaceShape*> unsolved;
    for (size_t o = 0; o < objects.size(); ++o) {
        if (snapped[o].empty()) continue;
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
    std::stable_sort(unsolved.begin(), unsolved.end(),
                     [](const FaceShape* a, const FaceShape* b) { return a->radius > b->radius; });
    for (const FaceShape* shape : unsolved) ChooseFace(*shape, work[shape->object], written, counts);

    std::vector<ExportedBrush> brushes(objects.size());
    for (size_t o = 0; o < objects.size(); ++o) {
        ExportedBrush& brush = brushes[o];
        brush.object = objects[o];
        int32_t withoutArea = 0;
        for (size_t f = 0; f < work[o].state.size(); ++f) {
            if (work[o].state[f] == kChosen) brush.planes.push_back(work[o].lines[f]);
            else ++withoutArea;
        }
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
        for (size_t o = begin; o < end; ++o) brushes[o].readsBackWhole = ReadsBackWhole(brushes[o]);
    });
    for (const ExportedBrush& brush : brushes) counts.brushesNotReadBack += brush.readsBackWhole ? 0 : 1;
    return brushes;
}
