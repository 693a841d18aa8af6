// The build links and the vector math answers.
#include <gtest/gtest.h>

#include "geometry/VectorMath.h"

TEST(Smoke, PlaneThroughThreePoints) {
    Vec3 normal;
    float dist = 0;
    PlaneFromPoints({-64, 64, 64}, {64, 64, 64}, {64, -64, 64}, normal, dist);
    EXPECT_EQ(normal.z, 1.0f);
    EXPECT_EQ(dist, 64.0f);
}
