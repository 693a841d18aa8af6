// Walking the leak trail: the stops (where the trail turns, not every point
// a compiler writes along a straight run), and the 3D view's camera put on
// them by Next and Previous Leak Point, through the keys of any map window.
#include "view/LeakNavigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MapWindowFixture.h"
#include "document/PointFile.h"
#include "view/LeakTrailView.h"

namespace {

namespace headless = platform::headless;
using platform::ModControl;
using platform::ModShift;

LeakTrail Trail(std::vector<Vec3> points) {
    LeakTrail trail;
    trail.path = "walk.pts";
    trail.points = std::move(points);
    return trail;
}

// Points every 2 units from `from` to `to` (both included), as compilers
// write a trail's straight runs.
void AddRun(std::vector<Vec3>& points, Vec3 from, Vec3 to, bool withFirst = true) {
    Vec3 along;
    Subtract(to, from, along);
    const float length = std::sqrt(Dot(along, along));
    const int32_t steps = static_cast<int32_t>(length / 2.0f);
    for (int32_t i = withFirst ? 0 : 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        points.push_back({from.x + t * along.x, from.y + t * along.y, from.z + t * along.z});
    }
}

TEST(LeakTrailStops, AWalkStopsWhereTheTrailTurnsAndAtItsEnds) {
    std::vector<Vec3> bent;
    AddRun(bent, {0, 0, 0}, {100, 0, 0});
    AddRun(bent, {100, 0, 0}, {100, 60, 0}, false);
    AddRun(bent, {100, 60, 0}, {100, 60, 40}, false);
    const size_t firstCorner = 50, secondCorner = 80;
    ASSERT_EQ(bent[firstCorner].x, 100.0f);
    ASSERT_EQ(bent[secondCorner].y, 60.0f);

    // Rounding as a pointfile's few decimals leave it stays on the line.
    std::vector<Vec3> rounded;
    AddRun(rounded, {0, 0, 0}, {300, 100, 7});
    for (Vec3& p : rounded) {
        p.x = std::round(p.x * 10) / 10;
        p.y = std::round(p.y * 10) / 10;
        p.z = std::round(p.z * 10) / 10;
    }

    const struct {
        const char* what;
        std::vector<Vec3> points;
        std::vector<size_t> stops;
    } cases[] = {
        {"no points", {}, {}},
        {"one point", {{5, 5, 5}}, {0}},
        {"one place, written twice", {{5, 5, 5}, {5, 5, 5}}, {0}},
        {"two points", {{0, 0, 0}, {10, 0, 0}}, {0, 1}},
        {"two corners", bent, {0, firstCorner, secondCorner, bent.size() - 1}},
        {"a long run, rounded", rounded, {0, rounded.size() - 1}},
        {"repeats on the way are passed over",
         {{0, 0, 0}, {0, 0, 0}, {8, 0, 0}, {8, 0, 0}, {8, 8, 0}, {8, 8, 0}},
         {0, 2, 4}},
        {"back along the same line", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 0, 0}}, {0, 2, 3}},
        {"a step off the line by more than the tolerance", {{0, 0, 0}, {10, 0, 0}, {20, 1, 0}}, {0, 1, 2}},
        {"a step off by less", {{0, 0, 0}, {10, 0, 0}, {20, 0.4f, 0}}, {0, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(LeakTrailStops(Trail(c.points)), c.stops) << c.what;
}

class LeakWalkTest : public maptest::MapWindowFixture {
protected:
    void SetUp() override {
        MapWindowFixture::SetUp();
        ClearCurrentLeakTrail();
    }
    void TearDown() override {
        ClearCurrentLeakTrail();
        MapWindowFixture::TearDown();
    }
    MapView* ThreeD() {
        for (MapView* view : Views())
            if (view->kind == ViewKind::ThreeD) return view;
        return nullptr;
    }
    static void ExpectCameraAt(const MapView* view, const LeakTrail& trail, size_t index) {
        LeakCamera camera;
        ASSERT_TRUE(LeakCameraAt(trail, index, camera));
        EXPECT_EQ(view->position.x, camera.position.x) << index;
        EXPECT_EQ(view->position.y, camera.position.y) << index;
        EXPECT_EQ(view->position.z, camera.position.z) << index;
        EXPECT_EQ(view->pitch, camera.pitch) << index;
        EXPECT_EQ(view->yaw, camera.yaw) << index;
    }
};

TEST_F(LeakWalkTest, WithoutATrailNothingMovesAndTheCommandSaysSo) {
    OpenView(*map, ViewKind::Top);
    EXPECT_EQ(StepLeakPoint(*map, 1), LeakStep::NoTrail);
    EXPECT_EQ(ThreeD(), nullptr) << "no 3D view is opened for nothing";
    headless::ClearMessageBoxes();
    LeakPointCommand(*map, 1);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, kNoLeakTrailText);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, kLeakPointCaption);
}

TEST_F(LeakWalkTest, NextOpensA3DViewAndWalksTheStopsBothWaysStoppingAtTheEnds) {
    const LeakTrail trail = Trail({{0, 0, 0}, {64, 0, 0}, {128, 0, 0}, {128, 64, 0}, {128, 64, 64}});
    SetCurrentLeakTrail(trail);
    OpenView(*map, ViewKind::Top);
    ASSERT_EQ(ThreeD(), nullptr);

    ASSERT_EQ(StepLeakPoint(*map, 1), LeakStep::Moved);
    MapView* view = ThreeD();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(LeakStopCount(), 4u);
    EXPECT_EQ(CurrentLeakStop(), 0);
    ExpectCameraAt(view, trail, 0);
    EXPECT_EQ(platform::GetFocusWindow(), view->window);

    const size_t forward[] = {2, 3, 4};
    for (size_t index : forward) {
        ASSERT_EQ(StepLeakPoint(*map, 1), LeakStep::Moved);
        ExpectCameraAt(view, trail, index);
    }
    const int32_t beeps = headless::BeepCount();
    EXPECT_EQ(StepLeakPoint(*map, 1), LeakStep::AtEnd);
    LeakPointCommand(*map, 1);
    EXPECT_EQ(headless::BeepCount(), beeps + 1);
    ExpectCameraAt(view, trail, 4);
    EXPECT_EQ(Views().size(), 2u) << "the walk keeps using the view it opened";

    const size_t back[] = {3, 2, 0};
    for (size_t index : back) {
        ASSERT_EQ(StepLeakPoint(*map, -1), LeakStep::Moved);
        ExpectCameraAt(view, trail, index);
    }
    EXPECT_EQ(StepLeakPoint(*map, -1), LeakStep::AtEnd);

    // A new trail starts a new walk; Previous begins at its far end.
    const LeakTrail other = Trail({{0, 0, 0}, {0, 0, 50}, {50, 0, 50}});
    SetCurrentLeakTrail(other);
    EXPECT_EQ(CurrentLeakStop(), -1);
    ASSERT_EQ(StepLeakPoint(*map, -1), LeakStep::Moved);
    ExpectCameraAt(view, other, 2);
}

TEST_F(LeakWalkTest, TheKeysMoveThe3DViewTheyArePressedInOrTheNewestOne) {
    const LeakTrail trail = Trail({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}});
    SetCurrentLeakTrail(trail);
    OpenView(*map, ViewKind::ThreeD);
    MapView* older = FirstView(*map);
    OpenView(*map, ViewKind::ThreeD);
    MapView* newer = FirstView(*map);
    OpenView(*map, ViewKind::Top);
    MapView* top = FirstView(*map);
    const Vec3 olderStart = older->position;

    // From a 2D view's window the newest 3D view moves.
    Key(top->window, 'L', ModControl);
    ExpectCameraAt(newer, trail, 0);
    EXPECT_EQ(older->position.y, olderStart.y);
    // In a 3D view's own window, that view.
    Key(older->window, 'L', ModControl);
    ExpectCameraAt(older, trail, 1);
    Key(older->window, 'L', ModControl | ModShift);
    ExpectCameraAt(older, trail, 0);
}

}  // namespace
