// Whole-number planes and their integer points. Everything that must be
// exact is integer arithmetic; products that could leave the int64 range are
// formed in 128 bits. Only the nearest-point search rounds, in floats, and it
// checks the neighbours of its guess.
#include "quake/LatticePlane.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

using Wide = __int128;

int64_t Gcd(int64_t a, int64_t b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// g = gcd(a, b) >= 0 with a * x + b * y = g.
int64_t ExtendedGcd(int64_t a, int64_t b, int64_t& x, int64_t& y) {
    int64_t oldR = a, r = b, oldS = 1, s = 0, oldT = 0, t = 1;
    while (r != 0) {
        const int64_t q = oldR / r;
        int64_t next = oldR - q * r;
        oldR = r;
        r = next;
        next = oldS - q * s;
        oldS = s;
        s = next;
        next = oldT - q * t;
        oldT = t;
        t = next;
    }
    if (oldR < 0) {
        oldR = -oldR;
        oldS = -oldS;
        oldT = -oldT;
    }
    x = oldS;
    y = oldT;
    return oldR;
}

// a / b rounded to the nearest integer (halves away from zero), b > 0.
Wide RoundedDivide(Wide a, Wide b) {
    if (a >= 0) return (2 * a + b) / (2 * b);
    return -((-2 * a + b) / (2 * b));
}

Wide WideDot(const int64_t a[3], const int64_t b[3]) {
    return static_cast<Wide>(a[0]) * b[0] + static_cast<Wide>(a[1]) * b[1] + static_cast<Wide>(a[2]) * b[2];
}

// Lagrange reduction of a basis of a two-dimensional lattice in space.
void ReduceBasis(int64_t e1[3], int64_t e2[3]) {
    for (int guard = 0; guard < 256; ++guard) {
        if (WideDot(e1, e1) > WideDot(e2, e2))
            for (int i = 0; i < 3; ++i) std::swap(e1[i], e2[i]);
        const Wide length = WideDot(e1, e1);
        if (length == 0) return;
        const Wide mu = RoundedDivide(WideDot(e1, e2), length);
        if (mu == 0) return;
        for (int i = 0; i < 3; ++i) e2[i] = static_cast<int64_t>(e2[i] - mu * e1[i]);
    }
}

// Moves y by whole basis vectors until it is (nearly) the shortest vector of
// its coset, that is the lattice point nearest to 0 relative to y.
void ReduceAgainst(int64_t y[3], const int64_t e1[3], const int64_t e2[3]) {
    for (int guard = 0; guard < 64; ++guard) {
        bool moved = false;
        for (const int64_t* e : {e1, e2}) {
            const Wide length = WideDot(e, e);
            if (length == 0) continue;
            const Wide k = RoundedDivide(WideDot(y, e), length);
            if (k == 0) continue;
            for (int i = 0; i < 3; ++i) y[i] = static_cast<int64_t>(y[i] - k * e[i]);
            moved = true;
        }
        if (!moved) return;
    }
}

IntPoint FromArray(const int64_t v[3]) { return IntPoint{v[0], v[1], v[2]}; }

}  // namespace

IntPoint Difference(const IntPoint& a, const IntPoint& b) { return IntPoint{a.x - b.x, a.y - b.y, a.z - b.z}; }

IntPoint PlaneNormalOf(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    const IntPoint u = Difference(a, b);
    const IntPoint v = Difference(c, b);
    return IntPoint{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

int64_t Dot(const IntPoint& a, const int64_t normal[3]) { return a.x * normal[0] + a.y * normal[1] + a.z * normal[2]; }

bool PlaneThroughPoints(const IntPoint& p0, const IntPoint& p1, const IntPoint& p2, LatticePlane& plane) {
    const IntPoint n = PlaneNormalOf(p0, p1, p2);
    const int64_t divisor = Gcd(Gcd(n.x, n.y), n.z);
    if (divisor == 0) return false;
    plane.normal[0] = n.x / divisor;
    plane.normal[1] = n.y / divisor;
    plane.normal[2] = n.z / divisor;
    plane.dist = Dot(p0, plane.normal);
    return true;
}

bool MakePlaneLattice(const LatticePlane& plane, const IntPoint& near, PlaneLattice& lattice) {
    // Work in axes (u, v, w) with w the normal's largest component, so that
    // the plane is a graph over (u, v).
    int w = 0;
    for (int i = 1; i < 3; ++i)
        if (std::llabs(plane.normal[i]) > std::llabs(plane.normal[w])) w = i;
    const int u = (w + 1) % 3;
    const int v = (w + 2) % 3;
    int64_t a = plane.normal[u], b = plane.normal[v], c = plane.normal[w];
    if (c == 0) return false;
    const int64_t nearArray[3] = {near.x, near.y, near.z};
    // The offset y from `near` solves a y_u + b y_v + c y_w = k.
    int64_t k = plane.dist - Dot(near, plane.normal);
    if (c < 0) {
        a = -a;
        b = -b;
        c = -c;
        k = -k;
    }

    int64_t y[3] = {0, 0, 0};   // in (u, v, w)
    int64_t e1[3] = {1, 0, 0};  // in (u, v, w)
    int64_t e2[3] = {0, 1, 0};
    int64_t s1 = 0, t1 = 0;
    const int64_t g1 = ExtendedGcd(a, b, s1, t1);
    if (g1 == 0) {
        // An axial plane: c is 1 for a primitive normal.
        if (c != 1) return false;
        y[2] = k;
    } else {
        int64_t s2 = 0, t2 = 0;
        if (ExtendedGcd(g1, c, s2, t2) != 1) return false;
        // a s1 + b t1 = g1 and g1 s2 + c t2 = 1, so y = (s1 m, t1 m, z) with
        // g1 m + c z = k. m is taken modulo c to keep the numbers small.
        Wide m = static_cast<Wide>(s2) * k;
        Wide z = static_cast<Wide>(t2) * k;
        Wide q = m / c;
        if (m - q * c < 0) --q;
        m -= q * c;
        z += q * g1;
        y[0] = static_cast<int64_t>(s1 * m);
        y[1] = static_cast<int64_t>(t1 * m);
        y[2] = static_cast<int64_t>(z);
        // Both vectors solve a x + b y + c z = 0, and their cross product is
        // -(a, b, c): together they span every integer point of the plane.
        e1[0] = b / g1;
        e1[1] = -a / g1;
        e1[2] = 0;
        e2[0] = -s1 * c;
        e2[1] = -t1 * c;
        e2[2] = g1;
    }
    ReduceBasis(e1, e2);
    ReduceAgainst(y, e1, e2);

    int64_t origin[3], basis0[3], basis1[3];
    const int axes[3] = {u, v, w};
    for (int i = 0; i < 3; ++i) {
        origin[axes[i]] = nearArray[axes[i]] + y[i];
        basis0[axes[i]] = e1[i];
        basis1[axes[i]] = e2[i];
    }
    lattice.origin = FromArray(origin);
    lattice.basis[0] = FromArray(basis0);
    lattice.basis[1] = FromArray(basis1);
    return true;
}

IntPoint RoundedPoint(const Vec3& p) {
    return IntPoint{static_cast<int64_t>(RoundToInteger(p.x)), static_cast<int64_t>(RoundToInteger(p.y)),
                    static_cast<int64_t>(RoundToInteger(p.z))};
}

float Length(const IntPoint& v) {
    const float x = static_cast<float>(v.x), y = static_cast<float>(v.y), z = static_cast<float>(v.z);
    return std::sqrt(x * x + y * y + z * z);
}

IntPoint NearestLatticePoint(const PlaneLattice& lattice, const Vec3& target) {
    const IntPoint& e1 = lattice.basis[0];
    const IntPoint& e2 = lattice.basis[1];
    const Vec3 f1{static_cast<float>(e1.x), static_cast<float>(e1.y), static_cast<float>(e1.z)};
    const Vec3 f2{static_cast<float>(e2.x), static_cast<float>(e2.y), static_cast<float>(e2.z)};
    const Vec3 offset{target.x - static_cast<float>(lattice.origin.x), target.y - static_cast<float>(lattice.origin.y),
                      target.z - static_cast<float>(lattice.origin.z)};
    // Coordinates of the offset in the basis, from the 2 x 2 Gram system; a
    // reduced basis keeps it well conditioned.
    const float g11 = Dot(f1, f1), g12 = Dot(f1, f2), g22 = Dot(f2, f2);
    const float r1 = Dot(f1, offset), r2 = Dot(f2, offset);
    const float determinant = g11 * g22 - g12 * g12;
    int64_t i0 = 0, j0 = 0;
    if (determinant > 0.0f && std::isfinite(determinant)) {
        const float i = (r1 * g22 - r2 * g12) / determinant;
        const float j = (r2 * g11 - r1 * g12) / determinant;
        // Targets lie near the origin, a few basis steps away; a guess
        // beyond this is float trouble, not a point worth reaching.
        if (std::fabs(i) < 1.0e9f && std::fabs(j) < 1.0e9f) {
            i0 = static_cast<int64_t>(std::nearbyint(i));
            j0 = static_cast<int64_t>(std::nearbyint(j));
        }
    }
    IntPoint best = lattice.origin;
    float bestDistance = INFINITY;
    for (int64_t di = -1; di <= 1; ++di) {
        for (int64_t dj = -1; dj <= 1; ++dj) {
            const int64_t i = i0 + di, j = j0 + dj;
            const IntPoint p{lattice.origin.x + i * e1.x + j * e2.x, lattice.origin.y + i * e1.y + j * e2.y,
                             lattice.origin.z + i * e1.z + j * e2.z};
            const float dx = static_cast<float>(p.x) - target.x;
            const float dy = static_cast<float>(p.y) - target.y;
            const float dz = static_cast<float>(p.z) - target.z;
            const float distance = dx * dx + dy * dy + dz * dz;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = p;
            }
        }
    }
    return best;
}
