// The leak trail in the preview: a bright band where the trail crosses the
// frame, hidden behind the faces in front of it, cut where it passes behind
// the camera, and the board left as the scene needs it.
#include "preview/PreviewLeakTrail.h"

#include "PreviewTestSupport.h"
#include "document/PointFile.h"
#include "preview/PreviewStill.h"

namespace {

using previewtest::kWhite;
using previewtest::PreviewTest;
using previewtest::SolidTexture;

constexpr uint32_t kCyan = 0x00FFFF;
constexpr int32_t kWidth = board::kScreenWidth;

LeakTrail Trail(std::vector<Vec3> points) {
    LeakTrail trail;
    trail.path = "preview.pts";
    trail.points = std::move(points);
    return trail;
}

class PreviewTrail : public PreviewTest {
protected:
    // A cube whose near face stands 236 units ahead of the camera at the
    // origin, which looks along +y.
    void SetUp() override {
        PreviewTest::SetUp();
        AddCube(0.0f, 300.0f, 0.0f, &white.texture);
        ASSERT_TRUE(InitGlide().ok());
        BuildPreviewScene(*map, state());
        SetupPreviewTextures(state());
        UpdatePreviewAngles(state());
    }
    // A frame of the scene with the trail drawn over it (none: no trail).
    std::vector<uint32_t> Frame(const LeakTrail& trail = LeakTrail{}) {
        ClearPreviewFrame();
        RenderPreviewScene(state());
        DrawPreviewLeakTrail(state(), trail);
        const uint32_t* back = PreviewBoard().BackBuffer();
        return std::vector<uint32_t>(back, back + kWidth * board::kScreenHeight);
    }
    static int32_t Count(const std::vector<uint32_t>& frame, uint32_t colour) {
        int32_t count = 0;
        for (uint32_t pixel : frame) count += pixel == colour;
        return count;
    }

    SolidTexture white{"white", 64, 64, kWhite};
};

TEST_F(PreviewTrail, ATrailBeforeTheFacesIsABrightBandAcrossTheFrame) {
    // 200 units ahead, level with the camera: row 240, columns 160 to 480.
    const std::vector<uint32_t> frame = Frame();
    const std::vector<uint32_t> drawn = Frame(Trail({{-100, 200, 0}, {100, 200, 0}}));
    EXPECT_EQ(drawn[240 * kWidth + 320], kCyan) << "over the cube";
    EXPECT_EQ(drawn[240 * kWidth + 200], kCyan) << "beside it";
    EXPECT_NE(drawn[240 * kWidth + 100], kCyan) << "past the trail's end";
    // A band a couple of rows high, and nothing else changed.
    int32_t changed = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        if (frame[i] != drawn[i]) {
            ++changed;
            EXPECT_EQ(drawn[i], kCyan) << i;
            EXPECT_LE(std::abs(static_cast<int32_t>(i) / kWidth - 240), 2) << i;
        }
    EXPECT_GE(changed, 320);
}

TEST_F(PreviewTrail, FacesInFrontHideTheTrail) {
    // 400 units ahead: behind the cube, which covers about columns 233 to 407.
    const std::vector<uint32_t> frame = Frame();
    const std::vector<uint32_t> drawn = Frame(Trail({{-300, 400, 0}, {300, 400, 0}}));
    EXPECT_EQ(drawn[240 * kWidth + 320], frame[240 * kWidth + 320]);
    EXPECT_NE(drawn[240 * kWidth + 320], kCyan);
    EXPECT_EQ(drawn[240 * kWidth + 150], kCyan);
    EXPECT_EQ(drawn[240 * kWidth + 490], kCyan);
}

TEST_F(PreviewTrail, ATrailWhollyBehindAFaceFillingTheFrameShowsNowhereNotEvenAtItsEdges) {
    AddCube(0.0f, 100.0f, 0.0f, &white.texture);  // near face 36 units ahead
    BuildPreviewScene(*map, state());
    SetupPreviewTextures(state());
    const LeakTrail across =
        Trail({{-4000, 400, 0}, {4000, 400, 0}, {4000, 400, 3000}, {-4000, 400, -3000}, {0, 400, 3000}});
    EXPECT_EQ(Count(Frame(across), kCyan), 0);
}

TEST_F(PreviewTrail, APartBehindTheCameraIsCutAwayAndTheRestDrawn) {
    // From behind the camera, low on the left, to ahead on the right.
    const std::vector<uint32_t> drawn = Frame(Trail({{-50, -300, -20}, {40, 150, -20}}));
    const int32_t cyan = Count(drawn, kCyan);
    EXPECT_GT(cyan, 100);
    // All of it below the horizon (z = -20 everywhere).
    for (int32_t row = 0; row < 240; ++row)
        for (int32_t x = 0; x < kWidth; ++x) ASSERT_NE(drawn[row * kWidth + x], kCyan) << row << " " << x;
    // Wholly behind the camera, or seen end on: nothing, or a dot.
    EXPECT_EQ(Count(Frame(Trail({{0, -10, 0}, {30, -300, 5}})), kCyan), 0);
    EXPECT_LE(Count(Frame(Trail({{0, 100, 0}, {0, 200, 0}})), kCyan), 9);
    EXPECT_EQ(Count(Frame(Trail({{0, 100, 0}})), kCyan), 0) << "one point is no line";
}

TEST_F(PreviewTrail, TheSceneDrawsAsBeforeOnceTheTrailIsDrawn) {
    // The cube is fogged a little; the band turns fog off and must turn it
    // on again, and leaves the cube's texture bound as it found it.
    const std::vector<uint32_t> before = Frame();
    ASSERT_LT(before[240 * kWidth + 320] & 0xFF, 200u) << "fogged below the vertex colour";
    Frame(Trail({{-100, 200, 0}, {100, 200, 0}}));
    EXPECT_EQ(Frame(), before);
}

TEST_F(PreviewTrail, AStillOfThePreviewDrawsTheCurrentTrail) {
    // The still opens the board itself.
    PreviewBoard().Shutdown();
    Renderer().glideActive = 0;
    PreviewStillOptions options;
    options.camera.position = {0, 0, 0};
    ClearCurrentLeakTrail();
    std::vector<uint32_t> plain, drawn;
    ASSERT_TRUE(RenderPreviewStill(*map, options, plain).ok());
    SetCurrentLeakTrail(Trail({{-100, 200, 0}, {100, 200, 0}}));
    ASSERT_TRUE(RenderPreviewStill(*map, options, drawn).ok());
    ClearCurrentLeakTrail();
    ASSERT_EQ(drawn.size(), plain.size());
    EXPECT_NE(plain[240 * kWidth + 200], kCyan);
    EXPECT_EQ(drawn[240 * kWidth + 200], kCyan);
}

}  // namespace

namespace {

// The running Full Preview draws the trail every frame, and sees a trail
// that arrives while it runs (a compile's, say).
class PreviewSessionTrail : public previewtest::PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        AddCube(0.0f, 300.0f, 0.0f, &white.texture);
        ClearCurrentLeakTrail();
    }
    void TearDown() override {
        ClearCurrentLeakTrail();
        PreviewTest::TearDown();
    }
    SolidTexture white{"white", 64, 64, previewtest::kWhite};
};

TEST_F(PreviewSessionTrail, TheRunningPreviewDrawsTheCurrentTrail) {
    MapView* view = Open3DView();
    view->position = Vec3{0.0f, 0.0f, 0.0f};
    view->setAngles(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(Start(view));
    ASSERT_EQ(Frame(), 1);
    const std::vector<uint32_t> before = Shown();
    ASSERT_EQ(before.size(), static_cast<size_t>(kWidth * board::kScreenHeight));
    EXPECT_NE(before[240 * kWidth + 200], kCyan);
    SetCurrentLeakTrail(Trail({{-100, 200, 0}, {100, 200, 0}}));
    ASSERT_EQ(Frame(), 1);
    EXPECT_EQ(Shown()[240 * kWidth + 200], kCyan);
    ClearCurrentLeakTrail();
    ASSERT_EQ(Frame(), 1);
    EXPECT_NE(Shown()[240 * kWidth + 200], kCyan);
}

}  // namespace
