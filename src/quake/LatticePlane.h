// Whole-number planes: planes a x + b y + c z = d with integer coefficients,
// and the integer points that lie on them, in exact integer arithmetic.
#pragma once

#include <cstdint>

#include "geometry/VectorMath.h"

struct IntPoint {
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
};

// normal . p = dist for every point p of the plane. The normal is primitive
// (its components have no common divisor), so the plane holds integer points
// for every dist, and one plane has exactly two representations (±).
struct LatticePlane {
    int64_t normal[3] = {0, 0, 0};
    int64_t dist = 0;
};

// The integer points of a plane: origin + i * basis[0] + j * basis[1] for all
// integers i, j. The basis is Lagrange-reduced: its vectors are as short and
// as near to perpendicular as the plane allows.
struct PlaneLattice {
    IntPoint origin;
    IntPoint basis[2];
};

IntPoint Difference(const IntPoint& a, const IntPoint& b);
// (a - b) x (c - b), the normal the .MAP format gives three points.
IntPoint PlaneNormalOf(const IntPoint& a, const IntPoint& b, const IntPoint& c);
int64_t Dot(const IntPoint& a, const int64_t normal[3]);

// The plane through three integer points, its normal (p0 - p1) x (p2 - p1)
// divided by the greatest common divisor of its components. False when the
// points are collinear. Coordinates are expected within ±2^21.
bool PlaneThroughPoints(const IntPoint& p0, const IntPoint& p1, const IntPoint& p2, LatticePlane& plane);

// The lattice of `plane` (primitive normal, components within ±2^20) with
// its origin the lattice point nearest `near` (within ±2^22 of the plane).
// False when the normal is zero or not primitive.
bool MakePlaneLattice(const LatticePlane& plane, const IntPoint& near, PlaneLattice& lattice);

// The lattice point nearest `target` (which lies near the plane): the
// rounded coordinates in the reduced basis, improved over their neighbours.
IntPoint NearestLatticePoint(const PlaneLattice& lattice, const Vec3& target);

// A point rounded to the nearest whole units (halves to even).
IntPoint RoundedPoint(const Vec3& p);

// Length of a vector, as a float.
float Length(const IntPoint& v);
