// The preview session: starting from a map window, the full-screen preview
// window and the picture it shows, pausing on focus loss and resuming
// without re-reading the map, face editing with its overlay, alignment
// carried into the map (after Escape and into the saved file), and solids
// or maps that go away while a preview is paused.
#include "PreviewTestSupport.h"
#include "document/MapFile.h"
#include "document/MapHistory.h"
#include "geometry/FaceTextureAxes.h"

namespace {

namespace headless = platform::headless;
using previewtest::kBlue;
using previewtest::kRed;
using previewtest::kWhite;
using previewtest::PreviewTest;
using previewtest::SolidTexture;

// Red and blue columns, 8 texels wide: a shift of the texture shows.
struct StripedTexture {
    Texture texture;
    StripedTexture() {
        texture.width = texture.height = texture.sourceWidth = texture.sourceHeight = 64;
        texture.pixels = new uint8_t[64 * 64];
        // The texel's column, i % 64, divided by 8 gives its stripe, 0 to 7, and odd stripes are
        // red: column 3 is in stripe 0, blue, and column 12 in stripe 1, red. The pattern repeats
        // after 16 texels, so a shift of 16 would not show.
        for (int32_t i = 0; i < 64 * 64; ++i) texture.pixels[i] = (i % 64) / 8 % 2 ? kRed : kBlue;
        std::snprintf(texture.name, sizeof texture.name, "stripes");
    }
};

class PreviewSession : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        ahead = AddCube(0.0f, 300.0f, 0.0f, &stripes.texture);
        view = Open3DView();
    }

    // The preview's copy of a map face (null when it has none).
    Face* CopyOf(const Face* source) {
        for (int32_t f = 0; f < state().faceCount; ++f)
            if (state().sourceFaces[f] == source) return &state().faces[f];
        return nullptr;
    }
    Face* Front() { return FaceFacing(ahead, {0.0f, -1.0f, 0.0f}); }

    // Face editing switched on, and a frame that picked the face ahead.
    void EditFaceAhead() {
        // The tap takes effect in the next frame, which switches the mode on. A failed ASSERT in
        // this helper leaves the helper but not the test that called it.
        Tap(keys.face_edit);
        ASSERT_EQ(Frame(), 1);
        ASSERT_EQ(state().faceEditMode, 1);
        ASSERT_EQ(PickFace(state()), CopyOf(Front()));
    }

    // The rectangle excludes x1 and y1. The striped cubes have no white in them, so a pure white
    // pixel comes from the overlay.
    static bool AnyWhite(const std::vector<uint32_t>& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (frame[static_cast<size_t>(y) * 640 + x] == 0xFFFFFF) return true;
        return false;
    }

    // The cubes' faces point at this texture, so it is a member and outlives the test body.
    StripedTexture stripes;
    MapObject* ahead = nullptr;
    MapView* view = nullptr;
};

TEST_F(PreviewSession, FullPreviewOpensAFullScreenPopupFromTheViewsCamera) {
    // The position and the angles all differ, so a mix-up of axes, or of pitch and yaw, would show
    // in the state below.
    view->position = Vec3{10.0f, -20.0f, 30.0f};
    view->setAngles(5.0f, 15.0f, 0.0f);
    ASSERT_TRUE(Start(view));
    const platform::WindowHandle window = state().previewWindow;
    const headless::WindowInfo info = headless::Info(window);
    EXPECT_EQ(info.className, "PreviewWindow");
    EXPECT_EQ(info.title, "PreviewWindow");
    EXPECT_EQ(info.owner, view->window);
    EXPECT_EQ(info.outer.left, 0);
    EXPECT_EQ(info.outer.top, 0);
    EXPECT_EQ(info.client.width(), 1280) << "a pop-up the size of the screen";
    EXPECT_EQ(info.client.height(), 1024);
    EXPECT_EQ(info.show, platform::ShowState::Normal);
    EXPECT_EQ(platform::GetFocusWindow(), window);
    EXPECT_EQ(state().previewActive, 1);
    EXPECT_LT(headless::CursorShowCount(), 0) << "the cursor is hidden";
    EXPECT_TRUE(PreviewBoard().isOpen());
    EXPECT_TRUE(PreviewBoard().passthru());
    EXPECT_EQ(state().faceCount, 6);
    EXPECT_EQ(state().cameraPosition.x, 10.0f);
    EXPECT_EQ(state().cameraPosition.z, 30.0f);
    EXPECT_EQ(state().pitch, 5.0f);
    EXPECT_EQ(state().yaw, 15.0f);
    EXPECT_EQ(Renderer().brightness, 200.0f);
}

TEST_F(PreviewSession, WithoutAViewOrABoardNothingStarts) {
    EXPECT_TRUE(testsupport::Quiet(StartPreview(*map, main)));  // not a map window: nothing to say
    EXPECT_FALSE(PreviewRunning());
    PreviewBoard().SetInjectedFailures(board::kFailQueryBoards);
    const Result result = StartPreview(*map, view->window);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(PreviewRunning());
    EXPECT_EQ(testsupport::MessagesOf(result), testsupport::Messages{"3DFX Init: Unable to init your 3DFX"});
    EXPECT_TRUE(headless::MessageBoxes().empty()) << "the shell shows the box";
    EXPECT_EQ(state().previewWindow, 0u);
    EXPECT_EQ(state().faceCount, 0);
    EXPECT_EQ(headless::Windows().size(), 2u) << "the main window and the map window";
}

TEST_F(PreviewSession, EachFrameShowsTheBoardsPictureAndEscapeEndsThePreview) {
    ASSERT_TRUE(Start(view));
    const platform::WindowHandle window = state().previewWindow;
    ASSERT_EQ(Frame(), 1);
    const headless::ShownPicture* picture = headless::LastShownPicture(window);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->count, 1);
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 480);
    // Copied now because StopPreview closes the board further down.
    const std::vector<uint32_t> front(PreviewBoard().FrontBuffer(), PreviewBoard().FrontBuffer() + 640 * 480);
    EXPECT_EQ(picture->pixels, front);
    EXPECT_NE(picture->pixels[240 * 640 + 320], 0u) << "the cube ahead";
    EXPECT_TRUE(AnyWhite(picture->pixels, 0, 32, 100, 58)) << "the statistics";
    EXPECT_EQ(state().drawnFaceCount, 1);

    const platform::Rect fence{0, 0, 10, 10};
    // Gives the end of the preview a confinement to lift; otherwise the null check below could
    // pass with nothing ever having been set.
    platform::ConfineCursor(&fence);
    headless::SetKeyHeld(platform::vk::Escape, true);
    // The 0 tells the caller to stop; the test then does so itself with StopPreview.
    EXPECT_EQ(Frame(), 0);
    StopPreview(*map);
    headless::SetKeyHeld(platform::vk::Escape, false);
    EXPECT_FALSE(PreviewRunning());
    EXPECT_FALSE(platform::IsWindowAlive(window));
    EXPECT_FALSE(PreviewBoard().isOpen());
    EXPECT_EQ(headless::CursorShowCount(), 0);
    EXPECT_EQ(headless::CursorConfinement(), nullptr);
    EXPECT_EQ(state().previewActive, 0);
    EXPECT_EQ(state().faces, nullptr);
    EXPECT_EQ(platform::GetFocusWindow(), view->window);
}

TEST_F(PreviewSession, PAndBSwitchBetweenPointSamplingAndBilinearFiltering) {
    view->position = Vec3{0.0f, 100.0f, 0.0f};  // close up: texels 4 pixels wide
    ASSERT_TRUE(Start(view));
    Frame();
    const std::vector<uint32_t> bilinear = Shown();
    headless::SetKeyHeld('P', true);
    Frame();
    headless::SetKeyHeld('P', false);
    const std::vector<uint32_t> point = Shown();
    EXPECT_NE(point, bilinear);
    headless::SetKeyHeld('B', true);
    Frame();
    headless::SetKeyHeld('B', false);
    // The first picture was taken before either key was pressed, so this also shows that a preview
    // starts with bilinear filtering. Whole pictures are compared, so the camera must stay still
    // throughout.
    EXPECT_EQ(Shown(), bilinear);
}

TEST_F(PreviewSession, AnEscapeTapBetweenTwoFramesEndsThePreviewAndOneFromBeforeItDoesNot) {
    // Pressed (to empty a selection) before the preview starts: not for it.
    Tap(platform::vk::Escape);
    ASSERT_TRUE(Start(view));
    EXPECT_EQ(Frame(), 1);
    // Pressed in a map window while the preview is paused: not for it either.
    platform::SetFocusWindow(main);
    Tap(platform::vk::Escape);
    ASSERT_TRUE(testsupport::Quiet(StartPreview(*map, view->window)));
    EXPECT_EQ(Frame(), 1);
    // Down and up again between two frames, as an automated or a quick key
    // press is: the next frame ends the preview.
    Tap(platform::vk::Escape);
    EXPECT_EQ(Frame(), 0);
    StopPreview(*map);
    EXPECT_FALSE(PreviewRunning());
}

TEST_F(PreviewSession, LosingTheFocusPausesAndFullPreviewResumesWithoutRereadingTheMap) {
    ASSERT_TRUE(Start(view));
    const platform::WindowHandle window = state().previewWindow;
    Frame();
    const Face* scene = state().faces.get();
    platform::SetFocusWindow(main);
    EXPECT_EQ(state().previewActive, 0);
    EXPECT_TRUE(PreviewRunning());
    EXPECT_EQ(headless::Info(window).show, platform::ShowState::Minimized);
    EXPECT_FALSE(PreviewBoard().passthru()) << "the display shows the desktop";
    EXPECT_EQ(headless::CursorShowCount(), 0) << "the cursor is shown";

    AddCube(0.0f, 300.0f, 200.0f, &stripes.texture);  // edited while paused
    ASSERT_TRUE(testsupport::Quiet(StartPreview(*map, view->window)));
    EXPECT_EQ(state().previewActive, 1);
    EXPECT_EQ(state().previewWindow, window);
    EXPECT_EQ(headless::Info(window).show, platform::ShowState::Normal);
    EXPECT_EQ(platform::GetFocusWindow(), window);
    EXPECT_TRUE(PreviewBoard().passthru());
    EXPECT_LT(headless::CursorShowCount(), 0);
    EXPECT_EQ(state().faces.get(), scene);
    EXPECT_EQ(state().faceCount, 6) << "the new solid is not in the scene";

    // Giving the window the focus again resumes too.
    platform::SetFocusWindow(main);
    platform::SetFocusWindow(window);
    EXPECT_EQ(state().previewActive, 1);
    EXPECT_LT(headless::CursorShowCount(), 0);
    EXPECT_EQ(headless::CursorShowCount(), -1) << "hidden once, not once per resume";
}

TEST_F(PreviewSession, FaceEditingHighlightsThePickedFaceAndChangesItsAlignmentInTheMap) {
    ASSERT_TRUE(Start(view));
    EditFaceAhead();
    Face* copy = CopyOf(Front());
    EXPECT_EQ(MarksOf(copy).highlight, 1);
    std::vector<uint32_t> shown = Shown();
    EXPECT_TRUE(AnyWhite(shown, 0, 80, 100, 154)) << "the face's values";
    EXPECT_TRUE(AnyWhite(shown, 318, 238, 326, 248)) << "the centre marker";

    struct Step {
        int32_t key;
        float soffs, toffs, rot, sscale, tscale;
    };
    const Step steps[] = {
        {keys.soffs_inc, 1, 0, 0, 1, 1},           {keys.toffs_dec, 1, -1, 0, 1, 1},
        {keys.rot_inc, 1, -1, 15, 1, 1},           {keys.scale_inc, 1, -1, 15, 1.05f, 1.05f},
        {keys.sscale_dec, 1, -1, 15, 1.0f, 1.05f}, {keys.tscale_inc, 1, -1, 15, 1.0f, 1.1f},
    };
    for (const Step& step : steps) {
        Tap(step.key);
        Frame();
        for (const Face* face : {static_cast<const Face*>(copy), static_cast<const Face*>(Front())}) {
            EXPECT_EQ(face->alignment.soffs, step.soffs) << step.key;
            EXPECT_EQ(face->alignment.toffs, step.toffs) << step.key;
            EXPECT_EQ(face->alignment.rot, step.rot) << step.key;
            EXPECT_NEAR(face->alignment.sscale, step.sscale, 1e-6f) << step.key;
            EXPECT_NEAR(face->alignment.tscale, step.tscale, 1e-6f) << step.key;
        }
    }
    EXPECT_EQ(state().alignmentChangeCount, 6);
    // Drawn highlighted in the frame after the pick: full brightness, no
    // fog, so the stripes show their pure colours.
    shown = Shown();
    int32_t pure = 0;
    for (int32_t x = 280; x < 360; ++x) pure += shown[240 * 640 + x] == 0xFF0000 || shown[240 * 640 + x] == 0x0000FF;
    EXPECT_GT(pure, 20);
}

// A face with texture axes of its own: the offset and scale keys act along
// the axes, a turn turns them about the face's normal, and each step gives
// the texture the same keys give the projected face it was made from.
TEST_F(PreviewSession, OnAFaceWithItsOwnAxesTheKeysMoveScaleAndTurnAlongThem) {
    Face* front = Front();
    front->alignment = WithOwnAxes(front->alignment, front->normal);
    ComputeTexCoords(*front);
    TextureAlignment projected = kIdentityAlignment;
    projected.rot = front->alignment.rot;
    ASSERT_TRUE(Start(view));
    EditFaceAhead();
    Face* copy = CopyOf(front);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->alignment.hasAxes);

    struct Step {
        int32_t key;
        void (*plain)(TextureAlignment&);
    };
    const Step steps[] = {
        {keys.soffs_inc, [](TextureAlignment& a) { a.soffs += 1; }},
        {keys.toffs_dec, [](TextureAlignment& a) { a.toffs -= 1; }},
        {keys.rot_inc, [](TextureAlignment& a) { a.rot += 15; }},
        {keys.rot_inc, [](TextureAlignment& a) { a.rot += 15; }},
        {keys.rot_dec, [](TextureAlignment& a) { a.rot -= 15; }},
        {keys.scale_inc, [](TextureAlignment& a) { a.sscale += 0.05f, a.tscale += 0.05f; }},
        {keys.tscale_inc, [](TextureAlignment& a) { a.tscale += 0.05f; }},
    };
    for (const Step& step : steps) {
        Tap(step.key);
        Frame();
        step.plain(projected);
        const TextureAlignment expected = WithOwnAxes(projected, front->normal);
        for (const Face* face : {static_cast<const Face*>(copy), static_cast<const Face*>(front)}) {
            const TextureAlignment& a = face->alignment;
            ASSERT_TRUE(a.hasAxes) << step.key;
            EXPECT_EQ(a.soffs, expected.soffs) << step.key;
            EXPECT_EQ(a.toffs, expected.toffs) << step.key;
            EXPECT_EQ(a.rot, expected.rot) << step.key;
            EXPECT_NEAR(a.sscale, expected.sscale, 1e-6f) << step.key;
            EXPECT_NEAR(a.tscale, expected.tscale, 1e-6f) << step.key;
            const float axes[][2] = {{a.sAxis.x, expected.sAxis.x}, {a.sAxis.y, expected.sAxis.y},
                                     {a.sAxis.z, expected.sAxis.z}, {a.tAxis.x, expected.tAxis.x},
                                     {a.tAxis.y, expected.tAxis.y}, {a.tAxis.z, expected.tAxis.z}};
            for (const auto& pair : axes) EXPECT_NEAR(pair[0], pair[1], 1e-6f) << step.key;
        }
    }
    // The overlay shows the axes below the five values.
    EXPECT_TRUE(AnyWhite(Shown(), 0, 154, 100, 180)) << "the axes' lines";
}

TEST_F(PreviewSession, ScalesNeverDropBelowOneTwentiethAndKeysPressedWhileTogglingDoNotCount) {
    ASSERT_TRUE(Start(view));
    EditFaceAhead();
    Face* copy = CopyOf(Front());
    copy->alignment.sscale = 0.05f;
    copy->alignment.tscale = 0.1f;
    Tap(keys.scale_dec);
    Frame();
    EXPECT_EQ(copy->alignment.sscale, 0.05f);
    EXPECT_NEAR(copy->alignment.tscale, 0.05f, 1e-7f);
    Tap(keys.sscale_dec);
    Frame();
    EXPECT_EQ(copy->alignment.sscale, 0.05f);

    // A mirrored (negative) scale keeps its sign: the keys step its size,
    // and down never flips it or takes it through zero.
    struct Step {
        int32_t key;
        float before, after;
    };
    const Step mirrored[] = {
        {keys.sscale_dec, -1.0f, -0.95f}, {keys.sscale_inc, -1.0f, -1.05f}, {keys.sscale_dec, -0.05f, -0.05f},
        {keys.sscale_inc, -0.05f, -0.1f}, {keys.sscale_dec, 0.5f, 0.45f},   {keys.sscale_inc, 0.5f, 0.55f},
    };
    for (const Step& step : mirrored) {
        copy->alignment.sscale = step.before;
        Tap(step.key);
        Frame();
        EXPECT_NEAR(copy->alignment.sscale, step.after, 1e-6f) << step.key << " from " << step.before;
    }
    copy->alignment.sscale = -0.5f;
    copy->alignment.tscale = 2.0f;
    Tap(keys.scale_dec);
    Frame();
    EXPECT_NEAR(copy->alignment.sscale, -0.45f, 1e-6f);
    EXPECT_NEAR(copy->alignment.tscale, 1.95f, 1e-6f);

    // Off and on again with soffs_inc pressed meanwhile: the press is waited
    // out with the toggle, not applied.
    Tap(keys.face_edit);
    Frame();
    Tap(keys.soffs_inc);
    Tap(keys.face_edit);
    Frame();
    EXPECT_EQ(state().faceEditMode, 1);
    Frame();
    EXPECT_EQ(copy->alignment.soffs, 0.0f);
}

// Roll turns the picture (a still's angles may carry one); the pick follows
// the ray through the middle of the picture, not one that ignores the roll.
TEST_F(PreviewSession, ThePickIsTheFaceDrawnAtTheCentreOfARolledPicture) {
    SolidTexture green("green", 64, 64, previewtest::kGreen);
    // Pitch 30 and roll 90 look along (0.5, 0.866, 0): the centre ray meets
    // this cube's front face at (136, 236, 0), nothing where it would meet
    // without the roll.
    MapObject* aside = AddCube(136.0f, 300.0f, 0.0f, &green.texture);
    ASSERT_TRUE(Start(view));
    // Set after the start, which takes the angles from the view. The ray reaches y = 236 at x =
    // 236 x 0.5 / 0.866, about 136; without the roll it would be at z = -136 there, well below the
    // cube.
    state().pitch = 30.0f;
    state().roll = 90.0f;
    Frame();
    Frame();
    const uint32_t centre = Shown()[240 * 640 + 320];
    EXPECT_EQ(centre & 0xFF00FF, 0u) << "the picture's centre shows the green cube";
    EXPECT_GT(centre & 0x00FF00, 0u);
    // Checked first because CopyOf also returns null when it finds nothing, and two nulls would
    // compare equal.
    ASSERT_NE(PickFace(state()), nullptr);
    EXPECT_EQ(PickFace(state()), CopyOf(FaceFacing(aside, {0.0f, -1.0f, 0.0f})));
}

TEST_F(PreviewSession, WithNothingUnderTheCentreOnlyTheMarkerAndTheStatisticsShow) {
    ASSERT_TRUE(Start(view));
    state().yaw = 180.0f;  // looking away from the cube
    Tap(keys.face_edit);
    Frame();
    Tap(keys.soffs_inc);  // a press with no face picked waits for one
    Frame();
    EXPECT_EQ(PickFace(state()), nullptr);
    const std::vector<uint32_t> shown = Shown();
    EXPECT_TRUE(AnyWhite(shown, 318, 238, 326, 248)) << "the centre marker";
    EXPECT_TRUE(AnyWhite(shown, 0, 32, 100, 58)) << "the statistics";
    EXPECT_FALSE(AnyWhite(shown, 0, 80, 640, 160)) << "no face values";
    state().yaw = 0.0f;
    Frame();
    EXPECT_EQ(CopyOf(Front())->alignment.soffs, 1.0f) << "applied in the first frame that has a face";
}

TEST_F(PreviewSession, AlignmentIsInTheMapAfterEscapeInItsTexturedViewsAndInTheSavedFile) {
    view->setRenderMode(RenderMode::Textured);
    view->render();
    const std::vector<uint32_t> before = headless::ClientPixels(view->window);

    ASSERT_TRUE(Start(view));
    EditFaceAhead();
    for (int i = 0; i < 4; ++i) {
        Tap(keys.soffs_inc);
        Frame();
    }
    headless::SetKeyHeld(platform::vk::Escape, true);
    EXPECT_EQ(Frame(), 0);
    StopPreview(*map);
    headless::SetKeyHeld(platform::vk::Escape, false);
    EXPECT_EQ(Front()->alignment.soffs, 4.0f);
    EXPECT_EQ(state().alignmentChangeCount, 4);
    EXPECT_NE(headless::ClientPixels(view->window), before) << "the textured view was redrawn";

    // The session is one undo step, and the map has changed since it was made.
    EXPECT_TRUE(HasUnsavedChanges(*map));
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(Front()->alignment.soffs, 0.0f);
    EXPECT_FALSE(CanUndo(*map));
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(Front()->alignment.soffs, 4.0f);

    testsupport::TemporaryFolder folder("preview");
    const std::string path = folder.File("aligned.vsp");
    ASSERT_TRUE(SaveMap(map, path.c_str()).ok());
    Map loaded(path.c_str());
    ASSERT_TRUE(LoadMap(&loaded).ok());
    int32_t shifted = 0;
    for (MapObject* object = loaded.objects; object; object = object->next)
        for (int32_t f = 0; f < object->faceCount; ++f) shifted += object->faces[f].alignment.soffs == 4.0f;
    EXPECT_EQ(shifted, 1);
}

TEST_F(PreviewSession, ASolidDeletedWhileThePreviewIsPausedCutsItsFacesLinksButStillDraws) {
    MapObject* other = AddCube(0.0f, 300.0f, 300.0f, &stripes.texture);
    ASSERT_TRUE(Start(view));
    EditFaceAhead();
    Face* copy = CopyOf(Front());
    platform::SetFocusWindow(main);
    map->DeleteObject(ahead);
    int32_t linked = 0;
    for (int32_t f = 0; f < state().faceCount; ++f) linked += state().sourceFaces[f] != nullptr;
    EXPECT_EQ(linked, 6) << "only the other solid's copies keep their links";
    EXPECT_EQ(SourceOf(copy), nullptr);

    ASSERT_TRUE(testsupport::Quiet(StartPreview(*map, view->window)));
    Tap(keys.soffs_inc);
    Frame();
    EXPECT_EQ(copy->alignment.soffs, 1.0f) << "the copy is still edited";
    EXPECT_EQ(MarksOf(copy).drawnLastFrame, 1) << "and still drawn";
    for (int32_t f = 0; f < other->faceCount; ++f) EXPECT_EQ(other->faces[f].alignment.soffs, 0.0f);
}

// The session's edits reach the map through the document, as one step of
// the session: undo waits while the preview draws, and while it is paused
// takes back what the session has done so far; the copies keep what they
// show, and the next edit sends the copy's alignment to the map again.
TEST_F(PreviewSession, UndoWaitsWhileThePreviewDrawsAndTakesBackItsEditsWhilePaused) {
    ASSERT_TRUE(Start(view));
    EditFaceAhead();
    Tap(keys.soffs_inc);
    Frame();
    ASSERT_EQ(Front()->alignment.soffs, 1.0f);
    EXPECT_FALSE(Undo(*map)) << "the preview draws";
    platform::SetFocusWindow(main);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(Front()->alignment.soffs, 0.0f);
    EXPECT_EQ(CopyOf(Front())->alignment.soffs, 1.0f);

    ASSERT_TRUE(testsupport::Quiet(StartPreview(*map, view->window)));
    Tap(keys.soffs_inc);
    Frame();
    EXPECT_EQ(Front()->alignment.soffs, 2.0f);
    headless::SetKeyHeld(platform::vk::Escape, true);
    EXPECT_EQ(Frame(), 0);
    StopPreview(*map);
    headless::SetKeyHeld(platform::vk::Escape, false);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(Front()->alignment.soffs, 0.0f);
    EXPECT_FALSE(CanRedo(*map) && CanUndo(*map));
}

TEST_F(PreviewSession, AMapClosedWhileThePreviewIsPausedTakesThePreviewWithIt) {
    ASSERT_TRUE(Start(view));
    Frame();
    const platform::WindowHandle window = state().previewWindow;
    platform::SetFocusWindow(main);
    ReplaceMap();
    EXPECT_FALSE(PreviewRunning());
    EXPECT_FALSE(platform::IsWindowAlive(window));
    EXPECT_FALSE(PreviewBoard().isOpen());
    // The pause has already shown the cursor again, so ending the preview must not do it a second
    // time, which would leave the count at 1.
    EXPECT_EQ(headless::CursorShowCount(), 0);
}

TEST_F(PreviewSession, UndoWhilePausedThatReplacesAFacesArrayCutsTheLinksToIt) {
    ASSERT_TRUE(Start(view));
    EditFaceAhead();
    Face* copy = CopyOf(Front());
    Tap(keys.rot_inc);
    Frame();
    platform::SetFocusWindow(main);  // paused: undo is open to the map windows
    // The solid's faces replaced by new ones of other corner counts, as
    // putting back an older shape does.
    delete[] ahead->faces;
    ahead->faces = new Face[1];
    ahead->faceCount = 1;
    EXPECT_EQ(SourceOf(copy), nullptr);
    ASSERT_TRUE(testsupport::Quiet(StartPreview(*map, view->window)));
    Tap(keys.rot_inc);
    Frame();
    EXPECT_EQ(copy->alignment.rot, 30.0f) << "edited on the copy alone";
}

TEST_F(PreviewSession, ClosingTheMapWindowEndsThePreviewAndKeepsTheAlignment) {
    ASSERT_TRUE(Start(view));
    EditFaceAhead();
    Tap(keys.rot_inc);
    Frame();
    platform::DestroyAppWindow(view->window);
    EXPECT_FALSE(PreviewRunning());
    EXPECT_FALSE(PreviewBoard().isOpen());
    EXPECT_EQ(Front()->alignment.rot, 15.0f);
    EXPECT_EQ(ViewCount(*map), 0);
}

TEST_F(PreviewSession, AFaceEditPressThatStartedThePreviewIsNoToggle) {
    // Tapped before the start on purpose: presses still pending when a preview starts must be
    // dropped, or the first frame would switch face editing on.
    Tap(keys.face_edit);
    ASSERT_TRUE(Start(view));
    Frame();
    EXPECT_EQ(state().faceEditMode, 0);
}

}  // namespace
