// The whole-number plane of one face. A .MAP plane a x + b y + c z = d has
// whole coefficients; with w the axis of the face normal's largest component
// it is the graph w = (d - a u - b v) / c, so trying c = 1, 2, ... with a and
// b the whole numbers nearest c times the face's slopes meets the plane a
// face was read with at its own c at the latest. Candidates are measured
// exactly in integers; floats only decide which candidates are worth it.
//
// A face whose corners a save moved to whole units is no longer flat; the
// plane it had passes through the unit cube around each corner, and meets
// the planes of its neighbours inside the cube of every corner they share,
// which is what its search asks of a candidate.
#include "quake/PlaneSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "geometry/MapObject.h"

namespace {

using Wide = __int128;

constexpr int64_t kNormalLimit = 131072;   // 2^17: keeps the exact sums inside int64
constexpr int64_t kLargestMajor = 65536;   // largest c of the search
constexpr int64_t kLargestSnapped = 8192;  // largest c of the snapped search (id's maps stay below)
constexpr int64_t kLargestPinned = 128;    // the same through pinned corners
// Up to this many corners bound a candidate's deviation from below cheaply.
constexpr int kProbes = 8;

float Component(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
int64_t Component(const IntPoint& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

bool Primitive(int64_t a, int64_t b, int64_t c) {
    int64_t g = std::llabs(a);
    for (int64_t x : {b, c}) {
        int64_t y = std::llabs(x);
        while (y != 0) {
            const int64_t t = g % y;
            g = y;
            y = t;
        }
    }
    return g == 1;
}

// The frame of a search: the face normal's major axis w, the other two axes
// u and v, the slopes of the face's float plane and its w offset at a whole
// reference point near the centroid.
struct SearchFrame {
    int u = 0, v = 0, w = 0;
    float nw = 0.0f, alpha = 0.0f, beta = 0.0f;
    IntPoint reference;
    float offset = 0.0f;  // the float plane's w at the reference's (u, v), less the reference's w

    explicit SearchFrame(const FaceShape& shape) {
        const Vec3& n = shape.outNormal;
        for (int i = 1; i < 3; ++i)
            if (std::fabs(Component(n, i)) > std::fabs(Component(n, w))) w = i;
        u = (w + 1) % 3;
        v = (w + 2) % 3;
        nw = Component(n, w);
        alpha = Component(n, u) / nw;
        beta = Component(n, v) / nw;
        reference = RoundedPoint(shape.centroid);
        offset = (Component(shape.centroid, w) - Ref(w)) + alpha * (Component(shape.centroid, u) - Ref(u)) +
                 beta * (Component(shape.centroid, v) - Ref(v));
    }
    float Ref(int axis) const { return static_cast<float>(Component(reference, axis)); }

    // The plane a (u - ru) + b (v - rv) + c (w - rw) = k, turned to face
    // the way the face does.
    LatticePlane Plane(int64_t a, int64_t b, int64_t c, int64_t k) const {
        LatticePlane plane;
        plane.normal[u] = a;
        plane.normal[v] = b;
        plane.normal[w] = c;
        plane.dist = k + a * Component(reference, u) + b * Component(reference, v) + c * Component(reference, w);
        return nw > 0.0f ? plane : Flipped(plane);
    }
};

void WideCross(const int64_t a[3], const int64_t b[3], Wide out[3]) {
    out[0] = static_cast<Wide>(a[1]) * b[2] - static_cast<Wide>(a[2]) * b[1];
    out[1] = static_cast<Wide>(a[2]) * b[0] - static_cast<Wide>(a[0]) * b[2];
    out[2] = static_cast<Wide>(a[0]) * b[1] - static_cast<Wide>(a[1]) * b[0];
}

// Two chosen planes g and h of neighbouring faces that meet at one corner.
// A third plane n . x = d meets them at (d (g x h) + n x m) / (n . (g x h))
// with m = d_h g - d_g h; both vectors are kept.
struct CornerPair {
    int32_t vertex = 0;
    Wide gh[3];
    Wide m[3];

    CornerPair(int32_t corner, const LatticePlane& g, const LatticePlane& h) : vertex(corner) {
        WideCross(g.normal, h.normal, gh);
        for (int i = 0; i < 3; ++i)
            m[i] = static_cast<Wide>(g.normal[i]) * h.dist - static_cast<Wide>(h.normal[i]) * g.dist;
    }
};

// a / b rounded down and up, b > 0.
Wide FloorDivide(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
Wide CeilDivide(Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Where a third plane n . x = d meets a pair of chosen planes, as offsets
// a[i] d + b[i] from the pair's shared corner (times the positive
// determinant), which must stay within +-reach to lie inside the cube of the
// given half-side (in fixed point). False when the three planes share a
// line, not a point: the pair then constrains nothing. Exact, in 128 bits.
struct PairBounds {
    Wide a[3];
    Wide b[3];
    Wide reach;
};

bool BoundsOf(const int64_t n[3], const CornerPair& pair, const SolidWork& work, int64_t halfSide, PairBounds& out) {
    Wide determinant = pair.gh[0] * n[0] + pair.gh[1] * n[1] + pair.gh[2] * n[2];
    if (determinant == 0) return false;
    const Wide nm[3] = {pair.m[2] * n[1] - pair.m[1] * n[2], pair.m[0] * n[2] - pair.m[2] * n[0],
                        pair.m[1] * n[0] - pair.m[0] * n[1]};
    const Wide sign = determinant < 0 ? -1 : 1;
    determinant *= sign;
    const IntPoint& corner = work.fixed[pair.vertex];
    const int64_t fixedCorner[3] = {corner.x, corner.y, corner.z};
    out.reach = determinant * halfSide;
    for (int i = 0; i < 3; ++i) {
        out.a[i] = sign * pair.gh[i] * kFixedScale;
        out.b[i] = sign * nm[i] * kFixedScale - static_cast<Wide>(fixedCorner[i]) * determinant;
    }
    return true;
}

// Narrows [first, last] to the d for which the plane n . x = d meets every
// pair inside the cube around their shared corner.
void NarrowByPairs(const int64_t n[3], const std::vector<CornerPair>& pairs, const SolidWork& work, int64_t halfSide,
                   Wide& first, Wide& last) {
    PairBounds bounds;
    for (const CornerPair& pair : pairs) {
        if (first > last) return;
        if (!BoundsOf(n, pair, work, halfSide, bounds)) continue;
        for (int i = 0; i < 3; ++i) {
            Wide a = bounds.a[i], b = bounds.b[i];
            if (a == 0) {
                if (b > bounds.reach || b < -bounds.reach) first = last + 1;
                continue;
            }
            if (a < 0) {
                a = -a;
                b = -b;
            }
            first = std::max(first, CeilDivide(-bounds.reach - b, a));
            last = std::min(last, FloorDivide(bounds.reach - b, a));
        }
    }
}

// Whether the plane n . x = d meets the pair inside the cube: what
// NarrowByPairs leaves of [d, d], without dividing.
bool PairAdmits(const int64_t n[3], Wide d, const CornerPair& pair, const SolidWork& work, int64_t halfSide) {
    PairBounds bounds;
    if (!BoundsOf(n, pair, work, halfSide, bounds)) return true;
    for (int i = 0; i < 3; ++i) {
        const Wide offset = bounds.a[i] * d + bounds.b[i];
        if (offset > bounds.reach || offset < -bounds.reach) return false;
    }
    return true;
}

// Calls visit(vertex, f, g) for the pairs of chosen neighbour planes at the
// face's corners (with `fresh`, only the pairs of which at least one face is
// fresh) until it returns false; false then.
template <typename Visit>
bool VisitNeighbourPairs(const FaceShape& shape, SolidWork& work, const std::vector<uint8_t>* fresh, Visit visit) {
    MapObject& object = *work.object;
    IndexVertexFaces(work);
    // Planes with larger normals than the searches make would take the
    // exact meeting point past 128 bits; they constrain nothing.
    const auto Usable = [&](int32_t f) {
        return f != shape.face && work.hasPlane[f] && NormalWithinLimit(work.planes[f]);
    };
    const Face& face = object.faces[shape.face];
    for (int32_t i = 0; i < face.vertexCount; ++i) {
        const int32_t vertex = face.indices[i];
        const std::vector<int32_t>& faces = work.vertexFaces[vertex];
        for (size_t a = 0; a < faces.size(); ++a) {
            const int32_t f = faces[a];
            if (!Usable(f)) continue;
            for (size_t b = a + 1; b < faces.size(); ++b) {
                const int32_t g = faces[b];
                if (!Usable(g)) continue;
                if (fresh && !(*fresh)[f] && !(*fresh)[g]) continue;
                if (!visit(vertex, f, g)) return false;
            }
        }
    }
    return true;
}

// The pairs of chosen neighbour planes at the face's corners.
std::vector<CornerPair> NeighbourPairs(const FaceShape& shape, SolidWork& work) {
    std::vector<CornerPair> pairs;
    VisitNeighbourPairs(shape, work, nullptr, [&](int32_t vertex, int32_t f, int32_t g) {
        pairs.emplace_back(vertex, work.planes[f], work.planes[g]);
        return true;
    });
    return pairs;
}

}  // namespace

Vec3 Corner(const Face& face, int32_t i) {
    const Vertex& v = face.vertices[face.indices[i]];
    return Vec3{v.x, v.y, v.z};
}

namespace {

// Solids with fewer vertices are searched vertex by vertex.
constexpr size_t kBoxedVertices = 64;
constexpr uint32_t kLeafVertices = 8;

// The 13 directions of the boxes' extremes: the axes, the diagonals of the
// coordinate planes and those of the cube.
constexpr int8_t kDirections[13][3] = {{1, 0, 0}, {0, 1, 0},  {0, 0, 1}, {1, 1, 0},  {1, -1, 0}, {1, 0, 1},  {1, 0, -1},
                                       {0, 1, 1}, {0, 1, -1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};

int32_t BuildBoxes(SolidWork& work, uint32_t first, uint32_t count) {
    SolidWork::VertexBox box;
    for (int i = 0; i < 3; ++i) {
        box.lo[i] = INT64_MAX;
        box.hi[i] = INT64_MIN;
    }
    for (auto& extreme : box.extreme) extreme[0] = extreme[1] = INT64_MIN;
    for (uint32_t k = first; k < first + count; ++k) {
        const IntPoint& v = work.fixed[work.boxOrder[k]];
        const int64_t c[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i) {
            box.lo[i] = std::min(box.lo[i], c[i]);
            box.hi[i] = std::max(box.hi[i], c[i]);
        }
        for (int d = 0; d < 13; ++d) {
            const int64_t along = kDirections[d][0] * c[0] + kDirections[d][1] * c[1] + kDirections[d][2] * c[2];
            box.extreme[d][0] = std::max(box.extreme[d][0], along);
            box.extreme[d][1] = std::max(box.extreme[d][1], -along);
        }
    }
    box.first = first;
    box.count = count;
    const int32_t at = static_cast<int32_t>(work.boxes.size());
    work.boxes.push_back(box);
    if (count <= kLeafVertices) return at;
    // Halved along the longest side.
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (box.hi[i] - box.lo[i] > box.hi[axis] - box.lo[axis]) axis = i;
    const uint32_t half = count / 2;
    std::nth_element(work.boxOrder.begin() + first, work.boxOrder.begin() + first + half,
                     work.boxOrder.begin() + first + count, [&work, axis](uint32_t a, uint32_t b) {
                         return Component(work.fixed[a], axis) < Component(work.fixed[b], axis);
                     });
    const int32_t left = BuildBoxes(work, first, half);
    const int32_t right = BuildBoxes(work, first + half, count - half);
    work.boxes[static_cast<size_t>(at)].left = left;
    work.boxes[static_cast<size_t>(at)].right = right;
    return at;
}

// A normal n as l1 a + l2 (a + b) + l3 (a + b + c), with a, b, c its axes in
// the order of its components' sizes, signed as they are, and l1, l2, l3 >= 0
// the differences of those sizes: the largest Dot a box's points can have
// along n is then at most l1 times the box's extreme along the first
// direction, and so on (exactly, in whole numbers).
struct BoundTerms {
    int direction[3];
    int side[3];
    int64_t weight[3];
};

BoundTerms TermsOf(const int64_t n[3]) {
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [n](int a, int b) { return std::llabs(n[a]) > std::llabs(n[b]); });
    BoundTerms terms;
    int m[3] = {0, 0, 0};
    for (int j = 0; j < 3; ++j) {
        const int axis = order[j];
        m[axis] = n[axis] < 0 ? -1 : 1;
        const int64_t size = std::llabs(n[axis]);
        terms.weight[j] = size - (j < 2 ? std::llabs(n[order[j + 1]]) : 0);
        // The table's direction is the one whose first component is not -1.
        const int lead = m[0] != 0 ? m[0] : m[1] != 0 ? m[1] : m[2];
        int d = 0;
        while (d < 13 && !(kDirections[d][0] == m[0] * lead && kDirections[d][1] == m[1] * lead &&
                           kDirections[d][2] == m[2] * lead))
            ++d;
        terms.direction[j] = d;
        terms.side[j] = lead > 0 ? 0 : 1;
    }
    return terms;
}

// The largest Dot a box's points can have along the normal. (Fixed-point
// coordinates within 2^37 and normals within kNormalLimit keep it in 64 bits.)
inline int64_t BoxBound(const SolidWork::VertexBox& box, const BoundTerms& t) {
    return t.weight[0] * box.extreme[t.direction[0]][t.side[0]] + t.weight[1] * box.extreme[t.direction[1]][t.side[1]] +
           t.weight[2] * box.extreme[t.direction[2]][t.side[2]];
}

}  // namespace

void IndexVertexFaces(SolidWork& work) {
    if (!work.vertexFaces.empty()) return;
    const MapObject& object = *work.object;
    work.vertexFaces.resize(static_cast<size_t>(object.vertexCount));
    for (int32_t f = 0; f < object.faceCount; ++f)
        for (int32_t i = 0; i < object.faces[f].vertexCount; ++i) {
            std::vector<int32_t>& faces = work.vertexFaces[object.faces[f].indices[i]];
            if (std::find(faces.begin(), faces.end(), f) == faces.end()) faces.push_back(f);
        }
}

void IndexVertices(SolidWork& work) {
    work.boxes.clear();
    work.boxOrder.clear();
    work.boxPoints.clear();
    if (work.fixed.size() < kBoxedVertices) return;
    work.boxOrder.resize(work.fixed.size());
    for (size_t i = 0; i < work.fixed.size(); ++i) work.boxOrder[i] = static_cast<uint32_t>(i);
    BuildBoxes(work, 0, static_cast<uint32_t>(work.fixed.size()));
    work.boxPoints.reserve(work.fixed.size());
    for (uint32_t index : work.boxOrder) work.boxPoints.push_back(work.fixed[index]);
}

int64_t LargestAlong(const SolidWork& work, const int64_t normal[3], int64_t atLeast, int64_t stopAbove) {
    int64_t largest = atLeast;
    if (work.boxes.empty()) {
        for (const IntPoint& v : work.fixed) {
            largest = std::max(largest, Dot(v, normal));
            if (largest > stopAbove) return largest;
        }
        return largest;
    }
    // Boxes that may hold a point beyond the largest found so far, the
    // nearer child first.
    const BoundTerms terms = TermsOf(normal);
    int32_t stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const SolidWork::VertexBox& box = work.boxes[static_cast<size_t>(stack[--depth])];
        if (BoxBound(box, terms) <= largest) continue;
        if (box.left < 0) {
            for (uint32_t k = box.first; k < box.first + box.count; ++k) {
                const IntPoint& v = work.boxPoints[k];
                largest = std::max(largest, v.x * normal[0] + v.y * normal[1] + v.z * normal[2]);
            }
            if (largest > stopAbove) return largest;
            continue;
        }
        const SolidWork::VertexBox& left = work.boxes[static_cast<size_t>(box.left)];
        const SolidWork::VertexBox& right = work.boxes[static_cast<size_t>(box.right)];
        const bool leftFirst = BoxBound(left, terms) >= BoxBound(right, terms);
        stack[depth++] = leftFirst ? box.right : box.left;
        stack[depth++] = leftFirst ? box.left : box.right;
    }
    return largest;
}

bool NormalWithinLimit(const LatticePlane& plane) {
    for (int64_t c : plane.normal)
        if (std::llabs(c) > kNormalLimit) return false;
    return true;
}

LatticePlane Flipped(const LatticePlane& plane) {
    LatticePlane flipped;
    for (int i = 0; i < 3; ++i) flipped.normal[i] = -plane.normal[i];
    flipped.dist = -plane.dist;
    return flipped;
}

namespace {

// PlaneDeviation, or, as soon as the face's corners or a vertex of the solid
// put it above `giveUp`, any value above `giveUp` without looking at the
// solid's other vertices.
float DeviationUnless(const LatticePlane& plane, const SolidWork& work, const Face& face, float giveUp) {
    if (!NormalWithinLimit(plane)) return INFINITY;
    const int64_t scaledDist = plane.dist * kFixedScale;
    const Wide squared = static_cast<Wide>(plane.normal[0]) * plane.normal[0] +
                         static_cast<Wide>(plane.normal[1]) * plane.normal[1] +
                         static_cast<Wide>(plane.normal[2]) * plane.normal[2];
    const float scale = static_cast<float>(kFixedScale) * std::sqrt(static_cast<float>(squared));
    int64_t largest = 0;
    for (int32_t i = 0; i < face.vertexCount; ++i) {
        const int64_t e = Dot(work.fixed[face.indices[i]], plane.normal) - scaledDist;
        largest = std::max(largest, e < 0 ? -e : e);
    }
    // The deviation only grows with the vertices; one already too large
    // stays so.
    const float ofCorners = static_cast<float>(largest) / scale;
    if (ofCorners > giveUp) return ofCorners;
    // A vertex whose distance in front, as a float, comes above `giveUp`
    // ends the walk; below this bound (rounded down to the fixed point
    // steps) none does.
    int64_t stopAbove = INT64_MAX;
    if (giveUp < INFINITY) {
        const double limit = static_cast<double>(giveUp) * static_cast<double>(scale) * (1.0 + 1.0e-6) + 1.0;
        if (limit < 4.0e18) {
            const Wide stop = static_cast<Wide>(static_cast<int64_t>(limit)) + scaledDist;
            stopAbove = stop < INT64_MAX ? static_cast<int64_t>(stop) : INT64_MAX;
        }
    }
    largest = LargestAlong(work, plane.normal, largest + scaledDist, stopAbove) - scaledDist;
    return static_cast<float>(largest) / scale;
}

// Half the width of the tetrahedron of four points: how close a plane can
// come to all four at best. The width of a tetrahedron is the least of its
// heights and of the distances between its opposite edges, which is its
// volume (six times) over the largest of the areas (twice) of its faces and
// of the parallelograms of its opposite edges.
double HalfWidth(const IntPoint& p0, const IntPoint& p1, const IntPoint& p2, const IntPoint& p3) {
    // Differences of fixed-point coordinates are exact in doubles.
    auto along = [](const IntPoint& a, const IntPoint& b) {
        return std::array<double, 3>{static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y),
                                     static_cast<double>(b.z - a.z)};
    };
    auto cross = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
        return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    };
    auto length = [](const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    const auto e01 = along(p0, p1), e02 = along(p0, p2), e03 = along(p0, p3);
    const auto e12 = along(p1, p2), e13 = along(p1, p3), e23 = along(p2, p3);
    const auto n = cross(e01, e02);
    const double volume = std::fabs(n[0] * e03[0] + n[1] * e03[1] + n[2] * e03[2]);
    const double largest =
        std::max({length(n), length(cross(e01, e03)), length(cross(e02, e03)), length(cross(e12, e13)),
                  length(cross(e01, e23)), length(cross(e02, e13)), length(cross(e03, e12))});
    if (!(largest > 0.0)) return 0.0;
    return volume / largest / 2.0 / static_cast<double>(kFixedScale);
}

// A lower bound of PlaneDeviation for every plane, from tetrahedra of the
// face's corners (0 for a triangle), a little below the exact value so that
// the floats of PlaneDeviation never come under it.
float DeviationFloor(const Face& face, const SolidWork& work) {
    const int32_t n = face.vertexCount;
    if (n < 4) return 0.0f;
    auto at = [&](int32_t i) -> const IntPoint& { return work.fixed[face.indices[i % n]]; };
    double bound = 0.0;
    // Corners spread round the face, in a few turns.
    for (int32_t turn = 0; turn < 4 && turn < n; ++turn)
        bound = std::max(bound, HalfWidth(at(turn), at(turn + n / 4), at(turn + n / 2), at(turn + 3 * n / 4)));
    const float floor = static_cast<float>(bound * (1.0 - 1.0e-6));
    return floor > 0.0f ? std::nextafter(floor, 0.0f) : 0.0f;
}

}  // namespace

float PlaneDeviation(const LatticePlane& plane, const SolidWork& work, const Face& face) {
    return DeviationUnless(plane, work, face, INFINITY);
}

PlaneCandidate SearchPlane(const FaceShape& shape, const SolidWork& work) {
    const Face& face = work.object->faces[shape.face];
    const SearchFrame frame(shape);
    const int u = frame.u, v = frame.v, w = frame.w;

    // Probe corners: their (u, v) from the reference and their w distance
    // from the face's float plane.
    struct Probe {
        float du, dv, residual;
    } probes[kProbes];
    const int32_t corners = face.vertexCount;
    const int probeCount = corners < kProbes ? corners : kProbes;
    float extent = 1.0f;
    for (int32_t i = 0; i < corners; ++i) {
        const Vec3 c = Corner(face, i);
        extent =
            std::max({extent, std::fabs(Component(c, u) - frame.Ref(u)), std::fabs(Component(c, v) - frame.Ref(v))});
    }
    for (int p = 0; p < probeCount; ++p) {
        const Vec3 c = Corner(face, static_cast<int32_t>(static_cast<int64_t>(p) * corners / probeCount));
        Probe& probe = probes[p];
        probe.du = Component(c, u) - frame.Ref(u);
        probe.dv = Component(c, v) - frame.Ref(v);
        probe.residual =
            (Component(c, w) - frame.Ref(w)) - frame.offset + frame.alpha * probe.du + frame.beta * probe.dv;
    }

    // Whole-number planes come within about 2 L C^(-4/3) of any plane over a
    // face of extent L when c runs to C; the search need not go much beyond
    // the precision the corners themselves have.
    const float precision = std::max(shape.residual, shape.noise);
    const float reach = 4.0f * std::pow(8.0f * extent / precision, 0.75f);
    const int64_t largest = std::clamp(static_cast<int64_t>(std::min(reach, 1.0e9f)), int64_t{64}, kLargestMajor);
    // Float error of c * alpha and c * beta, carried into the probe bound.
    const float slack = 1.0e-7f * (extent + 1.0f) * 4.0f + 1.0e-4f;
    const float perpendicular = 0.9f * std::fabs(frame.nw);
    // A plane this much worse than the best still counts as nearly as good.
    const float nearly = precision;

    // Candidates measured in order of c: when no plane holds the face within
    // its noise (a face that is not planar, a brush turned by an odd angle),
    // the simplest plane nearly as good as the best is taken. Only
    // candidates within `nearly` of the best so far are kept, as no other can
    // be that one; the solid's vertices are not looked at once a candidate's
    // own corners put it out of the running.
    //
    // No plane comes closer to the corners than `floor`: once the first
    // candidate still in the running lies within `nearly` of it, no later
    // one can put it out or return before it, and it is the one the whole
    // search would take.
    const float floor = DeviationFloor(face, work);
    const bool floorDecides = floor > shape.noise;
    std::vector<PlaneCandidate> measured;
    size_t first = 0;  // the first of `measured` still in the running
    float best = INFINITY;
    for (int64_t c = 1; c <= largest; ++c) {
        const float cf = static_cast<float>(c);
        const float fa = cf * frame.alpha, fb = cf * frame.beta, fk = cf * frame.offset;
        const float a = std::nearbyint(fa), b = std::nearbyint(fb), k = std::nearbyint(fk);
        const float running = best + nearly;
        float bound = 0.0f;
        for (int p = 0; p < probeCount; ++p) {
            const Probe& probe = probes[p];
            const float e = probe.residual + ((a - fa) * probe.du + (b - fb) * probe.dv - (k - fk)) / cf;
            bound = std::max(bound, std::fabs(e));
        }
        if (bound * perpendicular - slack > running) continue;
        const int64_t ia = static_cast<int64_t>(a), ib = static_cast<int64_t>(b);
        if (!Primitive(ia, ib, c)) continue;  // the same plane was met at a smaller c
        PlaneCandidate candidate;
        candidate.plane = frame.Plane(ia, ib, c, static_cast<int64_t>(k));
        // Out of the running (the noise lies below `running`, so such a
        // candidate cannot end the search either).
        candidate.deviation = DeviationUnless(candidate.plane, work, face, running);
        if (!(candidate.deviation <= running)) continue;
        if (candidate.deviation <= shape.noise) return candidate;
        if (!(candidate.deviation < INFINITY)) continue;
        measured.push_back(candidate);
        best = std::min(best, candidate.deviation);
        while (measured[first].deviation > best + nearly) ++first;  // the newest is in the running
        if (floorDecides && measured[first].deviation <= floor + nearly) return measured[first];
    }
    for (const PlaneCandidate& candidate : measured)
        if (candidate.deviation <= best + nearly) return candidate;
    return PlaneCandidate{};
}

std::vector<LatticePlane> SnappedCandidates(const FaceShape& shape, SolidWork& work, size_t limit, int64_t halfSide,
                                            const std::vector<uint8_t>* pins) {
    const Face& face = work.object->faces[shape.face];
    const SearchFrame frame(shape);
    const std::vector<CornerPair> pairs = NeighbourPairs(shape, work);
    // The pinned whole corners of the face, which every candidate passes
    // through exactly.
    std::vector<int32_t> pinned;
    if (pins)
        for (int32_t i = 0; i < face.vertexCount; ++i) {
            const int32_t vertex = face.indices[i];
            const IntPoint& p = work.fixed[vertex];
            if (static_cast<size_t>(vertex) < pins->size() && (*pins)[vertex] && p.x % kFixedScale == 0 &&
                p.y % kFixedScale == 0 && p.z % kFixedScale == 0)
                pinned.push_back(vertex);
        }
    std::vector<LatticePlane> found;
    // Simpler planes come first; once some are found, much more complex ones
    // are not worth the search.
    int64_t largest = pinned.empty() ? kLargestSnapped : kLargestPinned;
    for (int64_t c = 1; c <= largest; ++c) {
        if (!found.empty()) largest = std::min(largest, 4 * c + 32);
        const float cf = static_cast<float>(c);
        const int64_t a0 = static_cast<int64_t>(std::nearbyint(cf * frame.alpha));
        const int64_t b0 = static_cast<int64_t>(std::nearbyint(cf * frame.beta));
        for (int64_t a : {a0, a0 - 1, a0 + 1}) {
            for (int64_t b : {b0, b0 - 1, b0 + 1}) {
                if (!Primitive(a, b, c)) continue;
                LatticePlane plane = frame.Plane(a, b, c, 0);
                const int64_t* n = plane.normal;
                // Every corner's cube reaches n . x - d within +-reach.
                const int64_t reach = (std::llabs(n[0]) + std::llabs(n[1]) + std::llabs(n[2])) * halfSide;
                int64_t low = INT64_MIN, high = INT64_MAX;
                for (int32_t i = 0; i < face.vertexCount; ++i) {
                    const int64_t e = Dot(work.fixed[face.indices[i]], n);
                    low = std::max(low, e - reach);
                    high = std::min(high, e + reach);
                }
                if (low > high) continue;
                // The one d through every pinned corner, if there is one.
                int64_t through = 0;
                if (!pinned.empty()) {
                    through = Dot(work.fixed[pinned[0]], n) / kFixedScale;
                    bool holds = through * kFixedScale >= low && through * kFixedScale <= high;
                    for (size_t k = 1; k < pinned.size() && holds; ++k)
                        holds = Dot(work.fixed[pinned[k]], n) == through * kFixedScale;
                    if (!holds) continue;
                }
                // No vertex of the solid beyond its cube in front (one past
                // `high` leaves no d, and ends the walk).
                low = LargestAlong(work, n, low + reach, high + reach) - reach;
                // Whole d with low <= d * scale <= high that meet the pairs,
                // from the middle out.
                Wide first = CeilDivide(low, kFixedScale), last = FloorDivide(high, kFixedScale);
                if (!pinned.empty()) first = std::max<Wide>(first, through), last = std::min<Wide>(last, through);
                if (first > last) continue;
                NarrowByPairs(n, pairs, work, halfSide, first, last);
                if (first > last) continue;
                const Wide middle = first + (last - first) / 2;
                for (Wide step = 0; step <= last - first && step < 16; ++step) {
                    const Wide d = step % 2 == 0 ? middle + step / 2 : middle - (step + 1) / 2;
                    if (d < first || d > last) continue;
                    plane.dist = static_cast<int64_t>(d);
                    found.push_back(plane);
                    if (found.size() >= limit) return found;
                }
            }
        }
    }
    return found;
}

bool MeetsChosenNeighbours(const FaceShape& shape, const LatticePlane& plane, SolidWork& work,
                           const std::vector<uint8_t>& fresh, int64_t halfSide) {
    // Tried for every candidate of a backtracking search: pair by pair,
    // without a list, until one refuses.
    return VisitNeighbourPairs(shape, work, &fresh, [&](int32_t vertex, int32_t f, int32_t g) {
        return PairAdmits(plane.normal, plane.dist, CornerPair(vertex, work.planes[f], work.planes[g]), work, halfSide);
    });
}
