// The editing grid: the settings' step until it is set, held to [1, 256]
// once set, and snapping to its multiples.
#include <gtest/gtest.h>

#include "platform/Config.h"
#include "view/Grid.h"

namespace {

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = GlobalConfig().BMoveStep;
        ResetGridStep();
    }
    void TearDown() override {
        GlobalConfig().BMoveStep = saved_;
        ResetGridStep();
    }
    float saved_ = 0.0f;
};

TEST_F(GridTest, FollowsTheSettingsUntilSetAndIsHeldToItsRangeOnceSet) {
    GlobalConfig().BMoveStep = 0.5f;  // outside the grid's range: kept as the settings say
    EXPECT_EQ(GridStep(), 0.5f);
    GlobalConfig().BMoveStep = 16.0f;
    EXPECT_EQ(GridStep(), 16.0f);
    const struct {
        float set, held;
    } cases[] = {{8.0f, 8.0f}, {0.5f, 1.0f}, {512.0f, 256.0f}, {-4.0f, 1.0f}, {256.0f, 256.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetGridStep(c.set), c.held) << c.set;
        EXPECT_EQ(GridStep(), c.held) << c.set;
    }
    GlobalConfig().BMoveStep = 32.0f;
    EXPECT_EQ(GridStep(), 256.0f) << "a grid once set no longer follows the settings";
}

TEST_F(GridTest, SnapsToTheNearestMultipleHalfwayToEven) {
    SetGridStep(16.0f);
    const struct {
        float value, snapped;
    } cases[] = {{7.9f, 0.0f}, {8.0f, 0.0f}, {8.1f, 16.0f}, {24.0f, 32.0f}, {-8.1f, -16.0f}, {100.0f, 96.0f}};
    for (const auto& c : cases) EXPECT_EQ(SnapToGrid(c.value), c.snapped) << c.value;
    GlobalConfig().BMoveStep = 0.0f;
    ResetGridStep();
    EXPECT_EQ(SnapToGrid(3.3f), 3.3f) << "no positive step: nothing to snap to";
}

}  // namespace
