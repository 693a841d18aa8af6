// The fly-through camera of the preview: speeds in the first frame and per
// sixtieth of a second after it, the mouse buttons, Shift, mouse look with
// its inversion and its return to the anchor, the pitch limits and the
// brightness keys.
#include <cmath>

#include "PreviewTestSupport.h"

namespace {

namespace headless = platform::headless;
using previewtest::kSixtieth;
using previewtest::kWhite;
using previewtest::PreviewTest;
using previewtest::SolidTexture;

class PreviewCamera : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        AddCube(0.0f, 600.0f, 0.0f, &white.texture);
        platform::SetCursorPosition({640, 512});
        ASSERT_TRUE(Start(Open3DView()));
    }
    const Vec3& eye() { return state().cameraPosition; }

    SolidTexture white{"white", 64, 64, kWhite};
};

TEST_F(PreviewCamera, TheFirstFrameMovesUnscaledThenSpeedsArePerSixtiethOfASecond) {
    headless::SetKeyHeld(keys.move_forward, true);
    ASSERT_EQ(Frame(), 1);
    EXPECT_EQ(eye().y, 4.0f) << "no frame rate yet: 4 units";
    EXPECT_NEAR(state().framesPerSecond, 60.0f, 0.01f);
    // 60 frames/s for this frame; the next comes a thirtieth of a second later.
    Frame(2 * kSixtieth);
    EXPECT_NEAR(eye().y, 8.0f, 1e-3f);
    EXPECT_NEAR(state().framesPerSecond, 30.0f, 0.01f);
    Frame();
    EXPECT_NEAR(eye().y, 16.0f, 1e-3f) << "at 30 frames/s each frame moves twice as far";
    EXPECT_EQ(eye().x, 0.0f);
    EXPECT_EQ(state().frameCount, 3);
}

TEST_F(PreviewCamera, TheButtonsKeysAndShiftSetTheSpeeds) {
    struct Case {
        std::vector<int32_t> held;
        Vec3 moved;
        float turned;
    };
    const Case cases[] = {
        {{2}, {0.0f, 4.0f, 0.0f}, 0.0f},         // right button: forward (+y at yaw 0)
        {{1}, {0.0f, -4.0f, 0.0f}, 0.0f},        // left button: backward
        {{1, 2}, {0.0f, -4.0f, 0.0f}, 0.0f},     // both: the left one wins
        {{2, 38}, {0.0f, 8.0f, 0.0f}, 0.0f},     // the button and move_forward add up
        {{40, 16}, {0.0f, -8.0f, 0.0f}, 0.0f},   // Shift doubles
        {{'A'}, {0.0f, 0.0f, 4.0f}, 0.0f},       // move_up
        {{'Z', 16}, {0.0f, 0.0f, -8.0f}, 0.0f},  // move_down, doubled
        {{37}, {0.0f, 0.0f, 0.0f}, 2.0f},        // look_left turns left
        {{39, 16}, {0.0f, 0.0f, 0.0f}, -4.0f},   // look_right, doubled
        {{37, 39}, {0.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        state().cameraPosition = Vec3{};
        state().yaw = 0.0f;
        state().framesPerSecond = 0.0f;  // unscaled, as in a first frame
        for (int32_t key : c.held) headless::SetKeyHeld(key, true);
        Frame();
        for (int32_t key : c.held) headless::SetKeyHeld(key, false);
        EXPECT_NEAR(eye().x, c.moved.x, 1e-4f) << c.held[0];
        EXPECT_NEAR(eye().y, c.moved.y, 1e-4f) << c.held[0];
        EXPECT_NEAR(eye().z, c.moved.z, 1e-4f) << c.held[0];
        EXPECT_EQ(state().yaw, c.turned) << c.held[0];
    }
}

TEST_F(PreviewCamera, ForwardFollowsTheYawAndClimbsWithThePitch) {
    state().yaw = 90.0f;     // turned left: forward is -x
    state().pitch = -30.0f;  // looking up
    state().framesPerSecond = 0.0f;
    headless::SetKeyHeld(keys.move_forward, true);
    Frame();
    EXPECT_NEAR(eye().x, -4.0f, 1e-4f);
    EXPECT_NEAR(eye().y, 0.0f, 1e-4f);
    EXPECT_NEAR(eye().z, 2.0f, 1e-4f) << "sin 30 x 4; the horizontal part is not shortened";
}

TEST_F(PreviewCamera, TheMouseTurnsAndLooksAndIsPutBackAtItsAnchor) {
    EXPECT_EQ(state().cursorAnchorX, 640);
    EXPECT_EQ(state().cursorAnchorY, 512);
    platform::SetCursorPosition({650, 492});  // 10 right, 20 up
    Frame();
    EXPECT_NEAR(state().yaw, -1.0f, 1e-5f) << "right turns right";
    EXPECT_NEAR(state().pitch, -2.0f, 1e-5f) << "up looks up";
    EXPECT_EQ(platform::GetCursorPosition().x, 640);
    EXPECT_EQ(platform::GetCursorPosition().y, 512);

    Config inverted = GlobalConfig();
    inverted.XInvertMlook = 1;
    inverted.YInvertMlook = 1;
    SetGlobalConfig(inverted);
    state().framesPerSecond = 0.0f;
    platform::SetCursorPosition({650, 492});
    Frame();
    EXPECT_NEAR(state().yaw, 0.0f, 1e-5f);
    EXPECT_NEAR(state().pitch, 0.0f, 1e-5f);
}

// A cursor at the screen's edge cannot move past it; were it the anchor,
// the mouse could not turn the camera that way at all.
TEST_F(PreviewCamera, TheAnchorIsTheScreenCentreWhereverTheCursorWasAndTheCursorGoesBackAfterwards) {
    StopPreview(*map);
    platform::SetCursorPosition({1279, 1023});
    ASSERT_TRUE(Start(FirstView(*map)));
    EXPECT_EQ(state().cursorAnchorX, 640);
    EXPECT_EQ(state().cursorAnchorY, 512);
    EXPECT_EQ(platform::GetCursorPosition().x, 640);
    EXPECT_EQ(platform::GetCursorPosition().y, 512);
    platform::SetCursorPosition({650, 522});  // 10 right, 10 down
    Frame();
    EXPECT_NEAR(state().yaw, -1.0f, 1e-5f) << "the mouse turns right from a cursor that was at the right edge";
    EXPECT_NEAR(state().pitch, 1.0f, 1e-5f) << "and looks down from one that was at the bottom";
    StopPreview(*map);
    EXPECT_EQ(platform::GetCursorPosition().x, 1279);
    EXPECT_EQ(platform::GetCursorPosition().y, 1023);

    // A paused preview has handed the cursor back: stopping it then (its map
    // window closed) leaves the cursor where the user took it.
    ASSERT_TRUE(Start(FirstView(*map)));
    platform::SetFocusWindow(main);
    platform::SetCursorPosition({100, 200});
    StopPreview(*map);
    EXPECT_EQ(platform::GetCursorPosition().x, 100);
    EXPECT_EQ(platform::GetCursorPosition().y, 200);
}

TEST_F(PreviewCamera, PitchStopsAtNinetyDegreesEitherWay) {
    for (int i = 0; i < 5; ++i) {
        platform::SetCursorPosition({640, 0});
        Frame();
    }
    EXPECT_EQ(state().pitch, -90.0f);
    for (int i = 0; i < 10; ++i) {
        platform::SetCursorPosition({640, 1023});
        Frame();
    }
    EXPECT_EQ(state().pitch, 90.0f);
}

// A pause leaves the cursor wherever the user took it and lets the clock run
// on; neither may throw the camera when the preview comes back, whether by
// Full Preview or by the focus.
TEST_F(PreviewCamera, AResumedPreviewGoesOnFromWhereItPausedWithoutAJump) {
    const platform::WindowHandle mapWindow = FirstView(*map)->window;
    for (const bool byFocus : {false, true}) {
        SCOPED_TRACE(byFocus ? "resumed by the focus" : "resumed by Full Preview");
        Frame();
        Frame();
        const float yaw = state().yaw, pitch = state().pitch;
        const float y = eye().y;
        platform::SetFocusWindow(main);
        ASSERT_EQ(state().previewActive, 0);
        platform::SetCursorPosition({100, 900});
        Wait(10 * 1000000000ull);
        if (byFocus) platform::SetFocusWindow(state().previewWindow);
        else ASSERT_TRUE(StartPreview(*map, mapWindow).ok());
        ASSERT_EQ(state().previewActive, 1);

        headless::SetKeyHeld(keys.move_forward, true);
        Frame();
        Frame();
        headless::SetKeyHeld(keys.move_forward, false);
        EXPECT_EQ(state().yaw, yaw);
        EXPECT_EQ(state().pitch, pitch);
        EXPECT_NEAR(eye().y, y + 8.0f, 1e-3f) << "two sixtieths of a second at 4 units each";
        EXPECT_NEAR(state().framesPerSecond, 60.0f, 0.01f);
    }
}

TEST_F(PreviewCamera, BrightnessStaysWithinZeroAnd255) {
    EXPECT_EQ(Renderer().brightness, 200.0f);
    for (int i = 0; i < 8; ++i) {
        Tap(keys.gamma_inc);
        Frame();
    }
    EXPECT_EQ(Renderer().brightness, 255.0f);
    for (int i = 0; i < 30; ++i) {
        Tap(keys.gamma_dec);
        Frame();
    }
    EXPECT_EQ(Renderer().brightness, 0.0f);
    Tap(keys.gamma_inc);
    Frame();
    EXPECT_EQ(Renderer().brightness, 10.0f);
}

}  // namespace
