// The largest Dot of a solid's vertices along a normal, which the plane
// search asks for every candidate: the box walk gives exactly what a visit of
// every vertex gives, for normals of every slant and sign, and a walk told to
// stop above a value gives the exact answer below it and some value above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "quake/PlaneSearch.h"

namespace {

int64_t EveryVertex(const std::vector<IntPoint>& points, const int64_t n[3], int64_t atLeast) {
    int64_t largest = atLeast;
    for (const IntPoint& p : points) largest = std::max(largest, p.x * n[0] + p.y * n[1] + p.z * n[2]);
    return largest;
}

// Vertices on a sphere (each face's corners near its tangent point, as a
// brush of many planes has them) or scattered through a box, in fixed point.
SolidWork Solid(size_t count, bool sphere, std::mt19937& random) {
    SolidWork work;
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::uniform_int_distribution<int64_t> coordinate(-(int64_t{1} << 30), int64_t{1} << 30);
    for (size_t i = 0; i < count; ++i) {
        if (!sphere) {
            work.fixed.push_back({coordinate(random), coordinate(random), coordinate(random)});
            continue;
        }
        double v[3] = {gauss(random), gauss(random), gauss(random)};
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const double radius = 2048.0 * kFixedScale;
        work.fixed.push_back({static_cast<int64_t>(v[0] / length * radius),
                              static_cast<int64_t>(v[1] / length * radius),
                              static_cast<int64_t>(v[2] / length * radius)});
    }
    IndexVertices(work);
    return work;
}

TEST(LargestAlong, TheBoxWalkGivesWhatEveryVertexGives) {
    std::mt19937 random(21);
    std::uniform_int_distribution<int64_t> small(-3, 3), large(-131072, 131072);
    for (const bool sphere : {true, false}) {
        for (const size_t count : {size_t{10}, size_t{64}, size_t{5000}}) {
            SCOPED_TRACE(testing::Message() << (sphere ? "sphere " : "box ") << count);
            const SolidWork work = Solid(count, sphere, random);
            EXPECT_EQ(work.boxes.empty(), count < 64);
            // Axes, diagonals, zero components, both signs, the largest normals.
            std::vector<std::array<int64_t, 3>> normals = {{1, 0, 0},      {0, -1, 0},      {0, 0, 7},
                                                           {1, 1, 1},      {-1, 1, -1},     {3, -3, 0},
                                                           {0, 0, 0},      {131072, -1, 2}, {-131072, 131072, 131072},
                                                           {5, -131072, 3}};
            for (int i = 0; i < 300; ++i)
                normals.push_back(i % 2 ? std::array<int64_t, 3>{small(random), small(random), small(random)}
                                        : std::array<int64_t, 3>{large(random), large(random), large(random)});
            for (const auto& normal : normals) {
                const int64_t n[3] = {normal[0], normal[1], normal[2]};
                const int64_t exact = EveryVertex(work.fixed, n, INT64_MIN);
                ASSERT_EQ(LargestAlong(work, n), exact) << n[0] << " " << n[1] << " " << n[2];
                // A start above the largest is given back; one below changes nothing.
                ASSERT_EQ(LargestAlong(work, n, exact + 5), exact + 5);
                ASSERT_EQ(LargestAlong(work, n, exact - 5), exact);
                // Told to stop above a value: exact when the largest is not
                // above it, above it when the largest is.
                ASSERT_EQ(LargestAlong(work, n, INT64_MIN, exact), exact);
                ASSERT_GT(LargestAlong(work, n, INT64_MIN, exact - 1), exact - 1);
                ASSERT_LE(LargestAlong(work, n, INT64_MIN, exact - 1), exact);
            }
        }
    }
}

}  // namespace
