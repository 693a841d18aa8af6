// Whole-number planes: the plane of three integer points, the lattice of
// integer points on a plane, and the lattice point nearest a point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "quake/LatticePlane.h"

namespace {

IntPoint Cross(const IntPoint& a, const IntPoint& b) {
    return IntPoint{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
int64_t DotPoints(const IntPoint& a, const IntPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Distance(const IntPoint& p, const Vec3& v) {
    return std::sqrt((static_cast<float>(p.x) - v.x) * (static_cast<float>(p.x) - v.x) +
                     (static_cast<float>(p.y) - v.y) * (static_cast<float>(p.y) - v.y) +
                     (static_cast<float>(p.z) - v.z) * (static_cast<float>(p.z) - v.z));
}

}  // namespace

TEST(LatticePlane, PlaneThroughThreePoints) {
    LatticePlane plane;
    // The normal of (p0 - p1) x (p2 - p1), without its common factor.
    ASSERT_TRUE(PlaneThroughPoints({0, 64, 23}, {63, 1, 41}, {0, 1, 68}, plane));
    EXPECT_EQ(plane.normal[0], 3);
    EXPECT_EQ(plane.normal[1], 5);
    EXPECT_EQ(plane.normal[2], 7);
    EXPECT_EQ(plane.dist, 481);
    ASSERT_TRUE(PlaneThroughPoints({-64, 64, 64}, {64, 64, 64}, {64, -64, 64}, plane));
    EXPECT_EQ(plane.normal[2], 1);
    EXPECT_EQ(plane.dist, 64);
    EXPECT_FALSE(PlaneThroughPoints({0, 0, 0}, {1, 2, 3}, {2, 4, 6}, plane));
    EXPECT_FALSE(PlaneThroughPoints({5, 5, 5}, {5, 5, 5}, {1, 0, 0}, plane));
}

TEST(LatticePlane, LatticeSpansEveryIntegerPointOfThePlane) {
    const struct {
        LatticePlane plane;
        IntPoint near;
    } cases[] = {
        {{{0, 0, 1}, 64}, {10, -20, 70}},
        {{{3, 5, 7}, 481}, {32, 32, 32}},
        {{{-1056, -640, -99}, -939712}, {600, 400, 60}},
        {{{1, 0, 65536}, 12345}, {0, 0, 0}},
        {{{8191, -8190, 1}, 100}, {-500, 700, 3}},
        {{{-2, 3, 0}, 7}, {1000000, -1000000, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane.dist);
        PlaneLattice lattice;
        ASSERT_TRUE(MakePlaneLattice(c.plane, c.near, lattice));
        const IntPoint normal{c.plane.normal[0], c.plane.normal[1], c.plane.normal[2]};
        EXPECT_EQ(Dot(lattice.origin, c.plane.normal), c.plane.dist);
        const IntPoint& e1 = lattice.basis[0];
        const IntPoint& e2 = lattice.basis[1];
        EXPECT_EQ(DotPoints(e1, normal), 0);
        EXPECT_EQ(DotPoints(e2, normal), 0);
        // A cross product of ±normal: no integer point of the plane is missed.
        const IntPoint cross = Cross(e1, e2);
        const bool same = cross.x == normal.x && cross.y == normal.y && cross.z == normal.z;
        const bool opposite = cross.x == -normal.x && cross.y == -normal.y && cross.z == -normal.z;
        EXPECT_TRUE(same || opposite);
        // Reduced: the shorter first, and as near to perpendicular as can be.
        EXPECT_LE(DotPoints(e1, e1), DotPoints(e2, e2));
        EXPECT_LE(2 * std::llabs(DotPoints(e1, e2)), DotPoints(e1, e1));
        // The origin is a lattice point near `near`: within a step of each
        // basis vector of the point of the plane nearest it.
        const Vec3 near{static_cast<float>(c.near.x), static_cast<float>(c.near.y), static_cast<float>(c.near.z)};
        const float off = std::fabs(static_cast<float>(Dot(c.near, c.plane.normal) - c.plane.dist)) / Length(normal);
        EXPECT_LE(Distance(lattice.origin, near), off + Length(e1) + Length(e2));
    }
    LatticePlane notPrimitive{{2, 4, 6}, 12};
    PlaneLattice lattice;
    EXPECT_FALSE(MakePlaneLattice(notPrimitive, {0, 0, 0}, lattice));
    LatticePlane zero{{0, 0, 0}, 0};
    EXPECT_FALSE(MakePlaneLattice(zero, {0, 0, 0}, lattice));
}

TEST(LatticePlane, NearestLatticePointHasNoNearerNeighbour) {
    const LatticePlane plane{{3, 5, 7}, 481};
    PlaneLattice lattice;
    ASSERT_TRUE(MakePlaneLattice(plane, {0, 0, 0}, lattice));
    const Vec3 targets[] = {
        {0.0f, 0.0f, 68.7f}, {64.0f, 64.0f, -4.4f}, {11.2f, 0.0f, 64.0f}, {-300.5f, 210.25f, 100.0f}};
    const IntPoint& e1 = lattice.basis[0];
    const IntPoint& e2 = lattice.basis[1];
    for (const Vec3& target : targets) {
        const IntPoint p = NearestLatticePoint(lattice, target);
        EXPECT_EQ(Dot(p, plane.normal), plane.dist);
        const float distance = Distance(p, target);
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) {
                const IntPoint q{p.x + i * e1.x + j * e2.x, p.y + i * e1.y + j * e2.y, p.z + i * e1.z + j * e2.z};
                EXPECT_GE(Distance(q, target), distance);
            }
    }
}
