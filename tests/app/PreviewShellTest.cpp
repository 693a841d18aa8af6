// The preview driven by the editor's main loop: Full Preview from the 3D
// view of the standard layout, a fly-through with keys and mouse motion
// injected between loop turns, a pause that stops the frames, and Escape.
#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "app/App.h"
#include "board/Board.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "preview/Font.h"
#include "preview/Preview.h"
#include "preview/PreviewRenderer.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureWindow.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace headless = platform::headless;

namespace {

class PreviewShell : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        savedConfig_ = GlobalConfig();
        SetGlobalConfig(Config(VASP_ASSET_DIR));
        App() = AppState{};
        SetMainWindow(CreateMainWindow());
        ASSERT_TRUE(InitFontFromFile(VASP_ASSET_DIR "/newfont.dat").ok());
        PreviewBoard().SetClock([] { return int64_t{0}; }, [](int64_t) {});
        headless::SetTimeStamp(ticks_);

        Map* map = new Map("fly.vsp");
        for (int i = 0; i < 3; ++i) {
            auto* cube = new MapObject(kPrimitiveCube);
            cube->Move(0.0f, 400.0f + 300.0f * i, 0.0f);
            map->AddObject(cube);
        }
        App().currentMap = map;
        OpenStandardViews(*map);
        for (MapView* view = FirstView(*map); view; view = view->next)
            if (view->kind == ViewKind::ThreeD) threeD_ = view;
        ASSERT_NE(threeD_, nullptr);
    }
    void TearDown() override {
        if (PreviewRunning()) StopPreview(*App().currentMap);
        Map* map = App().currentMap;
        App().currentMap = nullptr;
        DestroyMap(map);
        PreviewBoard().Shutdown();
        PreviewBoard().SetClock(nullptr, nullptr);
        platform::DestroyAppWindow(MainWindow());
        App() = AppState{};
        SetMainWindow(0);
        SetGlobalConfig(savedConfig_);
        headless::Reset();
    }

    // One turn of the main loop a sixtieth of a second after the last.
    void Turn() {
        ticks_ += 1000000000ull / 60;
        headless::SetTimeStamp(ticks_);
        int code = 0;
        ASSERT_TRUE(RunLoopTurn(code));
    }
    int64_t Shown() {
        const headless::ShownPicture* picture = headless::LastShownPicture(SessionState().previewWindow);
        return picture ? picture->count : 0;
    }

    MapView* threeD_ = nullptr;
    Config savedConfig_;
    uint64_t ticks_ = 5000000000ull;
};

TEST_F(PreviewShell, FullPreviewFliesThroughTheMapUntilEscape) {
    platform::SetCursorPosition({640, 500});
    platform::Message command;
    command.window = threeD_->window;
    command.type = platform::MessageType::Command;
    command.param = CmdFullPreview;
    platform::PostAppMessage(command);
    Turn();  // takes the command and draws the first frame
    ASSERT_TRUE(PreviewRunning());
    PreviewState& state = SessionState();
    EXPECT_EQ(Shown(), 1);

    // Forward for ten turns with Shift, looking a little right and up.
    headless::SetKeyHeld(platform::vk::Up, true);
    headless::SetKeyHeld(platform::vk::Shift, true);
    for (int i = 0; i < 10; ++i) {
        platform::SetCursorPosition({state.cursorAnchorX + 5, state.cursorAnchorY - 2});
        Turn();
    }
    headless::SetKeyHeld(platform::vk::Shift, false);
    headless::SetKeyHeld(platform::vk::Up, false);
    EXPECT_EQ(Shown(), 11);
    EXPECT_NEAR(state.yaw, -5.0f, 1e-3f);
    EXPECT_NEAR(state.pitch, -2.0f, 1e-3f);
    EXPECT_GT(state.cameraPosition.y, 75.0f) << "about 8 units a frame";
    EXPECT_GT(state.cameraPosition.x, 0.0f) << "turned right of +y, toward +x";
    EXPECT_GT(state.drawnFaceCount, 0);

    // Paused: the loop draws nothing until the preview has the focus again.
    platform::SetFocusWindow(MainWindow());
    Turn();
    Turn();
    EXPECT_EQ(Shown(), 11);
    platform::SetFocusWindow(state.previewWindow);
    Turn();
    EXPECT_EQ(Shown(), 12);

    headless::SetKeyHeld(platform::vk::Escape, true);
    Turn();
    headless::SetKeyHeld(platform::vk::Escape, false);
    EXPECT_FALSE(PreviewRunning());
    EXPECT_EQ(state.previewActive, 0);
    EXPECT_FALSE(PreviewBoard().isOpen());
}

}  // namespace
