// The leak trail in the views: drawn in every mode over the faces, clipped
// as the other lines are, nothing drawn without one; and the camera placed
// on a point of it looking along it.
#include "view/LeakTrailView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ViewTestSupport.h"
#include "document/Map.h"
#include "document/PointFile.h"
#include "geometry/MapObject.h"
#include "view/MapView.h"

using viewtest::Pixel;
using viewtest::SetPixels;
using viewtest::SizeFrame;

namespace {

LeakTrail Trail(std::vector<Vec3> points) {
    LeakTrail trail;
    trail.path = "test.pts";
    trail.points = std::move(points);
    return trail;
}

// A cube 300 units ahead of a 3D view along +y, and a trail while the
// fixture lives.
class TrailInViews : public ::testing::Test {
protected:
    TrailInViews() : map("trail.vsp") {
        cube.Move(0, 300, 0);
        for (int32_t f = 0; f < cube.faceCount; ++f) cube.faces[f].texture = &texture.texture;
        cube.Update();
        map.objects = &cube;
        map.objectCount = 1;
        view.map = &map;
        ClearCurrentLeakTrail();
    }
    ~TrailInViews() override {
        ClearCurrentLeakTrail();
        map.objects = nullptr;
        map.objectCount = 0;
    }
    std::vector<uint8_t> Frame(RenderMode mode) {
        SizeFrame(view, 64, 48, mode);
        viewtest::ClearFrame(view);
        drawFrame(&view);
        return std::vector<uint8_t>(view.frameBuffer, view.frameBuffer + 64 * 48);
    }
    size_t TrailPixels() {
        size_t count = 0;
        const uint8_t colour = LeakTrailColour(view);
        for (const auto& p : SetPixels(view)) count += p.colour == colour;
        return count;
    }

    viewtest::TestTexture texture{4, 4, 77};
    MapObject cube{kPrimitiveCube};
    Map map;
    MapView view{0};
};

TEST_F(TrailInViews, EveryModeDrawsTheTrailAndNothingWithoutIt) {
    // Across the view in front of the cube, at the camera's height.
    const LeakTrail trail = Trail({Vec3{-400, 200, 0}, Vec3{0, 200, 0}, Vec3{400, 200, 0}});
    const struct {
        ViewKind kind;
        RenderMode mode;
        Vec3 position;
    } cases[] = {
        {ViewKind::ThreeD, RenderMode::Wireframe, {0, 0, 0}}, {ViewKind::ThreeD, RenderMode::Solid, {0, 0, 0}},
        {ViewKind::ThreeD, RenderMode::Textured, {0, 0, 0}},  {ViewKind::Top, RenderMode::TwoD, {0, 200, 500}},
        {ViewKind::Front, RenderMode::TwoD, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        view.setKind(c.kind);
        view.position = c.position;
        view.zoom = 1.0f;
        ClearCurrentLeakTrail();
        const std::vector<uint8_t> without = Frame(c.mode);
        SetCurrentLeakTrail(trail);
        const std::vector<uint8_t> with = Frame(c.mode);
        EXPECT_NE(with, without) << static_cast<int>(c.mode);
        EXPECT_GT(TrailPixels(), 20u) << static_cast<int>(c.mode);
        ClearCurrentLeakTrail();
        EXPECT_EQ(Frame(c.mode), without) << static_cast<int>(c.mode);
    }
}

TEST_F(TrailInViews, TheTrailShowsThroughTheFacesItPassesBehind) {
    // Behind the cube's near face, at the camera's height.
    SetCurrentLeakTrail(Trail({Vec3{-20, 320, 0}, Vec3{20, 320, 0}}));
    Frame(RenderMode::Solid);
    EXPECT_EQ(Pixel(view, 32, 24), LeakTrailColour(view));
    EXPECT_EQ(Pixel(view, 32, 20), 77);  // the face around it
}

TEST_F(TrailInViews, PerspectiveSegmentsAreClippedToTheFrustum) {
    // From behind the camera to far ahead, at its height: what is drawn lies
    // on the horizon row; a segment wholly behind draws nothing.
    SetCurrentLeakTrail(Trail({Vec3{-50, -100, 0}, Vec3{50, 600, 0}, Vec3{-2000, -300, 0}}));
    Frame(RenderMode::Wireframe);
    const uint8_t colour = LeakTrailColour(view);
    size_t drawn = 0;
    for (const auto& p : SetPixels(view))
        if (p.colour == colour) {
            ++drawn;
            EXPECT_NEAR(p.y, 24, 1) << p.x;
        }
    EXPECT_GT(drawn, 0u);
    SetCurrentLeakTrail(Trail({Vec3{-50, -100, 0}, Vec3{50, -200, 0}}));
    Frame(RenderMode::Wireframe);
    EXPECT_EQ(TrailPixels(), 0u);
}

TEST_F(TrailInViews, TheColourIsCyanInEitherColourTable) {
    SizeFrame(view, 64, 48, RenderMode::Wireframe);
    EXPECT_EQ(LeakTrailColour(view), 7);
    SizeFrame(view, 64, 48, RenderMode::Solid);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) view.bitmapHeader->colours[i][k] = static_cast<uint8_t>(i / 2);
    view.bitmapHeader->colours[200][0] = 240;  // blue
    view.bitmapHeader->colours[200][1] = 230;  // green
    view.bitmapHeader->colours[200][2] = 20;   // red
    EXPECT_EQ(LeakTrailColour(view), 200);
}

TEST(LeakCamera, TheCameraStandsOnThePointLookingAlongTheTrail) {
    const LeakTrail trail =
        Trail({Vec3{0, 0, 0}, Vec3{64, 0, 0}, Vec3{64, 0, 0}, Vec3{64, -64, 0}, Vec3{0, 0, 64}, Vec3{0, 0, -64}});
    const struct {
        size_t index;
        Vec3 looking;
    } cases[] = {
        {0, {1, 0, 0}},  {1, {0, -1, 0}},                      // the repeated point is passed over
        {2, {0, -1, 0}}, {3, {-64, 64, 64}}, {4, {0, 0, -1}},  // straight down
        {5, {0, 0, -1}},                                       // the last point looks along the way that reached it
    };
    for (const auto& c : cases) {
        LeakCamera camera;
        ASSERT_TRUE(LeakCameraAt(trail, c.index, camera)) << c.index;
        EXPECT_EQ(camera.position.x, trail.points[c.index].x);
        EXPECT_EQ(camera.position.y, trail.points[c.index].y);
        EXPECT_EQ(camera.position.z, trail.points[c.index].z);
        EXPECT_EQ(camera.roll, 0.0f);
        // A view with those angles looks that way.
        MapView view(0);
        view.position = camera.position;
        view.setAngles(camera.pitch, camera.yaw, camera.roll);
        const float length =
            std::sqrt(c.looking.x * c.looking.x + c.looking.y * c.looking.y + c.looking.z * c.looking.z);
        EXPECT_NEAR((view.target.x - view.position.x) / 256.0f, c.looking.x / length, 1e-4f) << c.index;
        EXPECT_NEAR((view.target.y - view.position.y) / 256.0f, c.looking.y / length, 1e-4f) << c.index;
        EXPECT_NEAR((view.target.z - view.position.z) / 256.0f, c.looking.z / length, 1e-4f) << c.index;
    }
    LeakCamera camera;
    EXPECT_FALSE(LeakCameraAt(trail, trail.points.size(), camera));
    EXPECT_FALSE(LeakCameraAt(LeakTrail{}, 0, camera));
    // One place only: the camera goes there and looks straight ahead.
    ASSERT_TRUE(LeakCameraAt(Trail({Vec3{5, 6, 7}, Vec3{5, 6, 7}}), 1, camera));
    EXPECT_EQ(camera.position.x, 5.0f);
    EXPECT_EQ(camera.pitch, 0.0f);
    EXPECT_EQ(camera.yaw, 0.0f);
}

}  // namespace
