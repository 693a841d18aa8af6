// A view on a real (headless) window: the frame width rule with its window
// shrink, window titles, the frame shown through its colour table, key
// messages dropped after a frame, and empty client areas.
#include <gtest/gtest.h>

#include <string>

#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "view/MapView.h"

namespace hl = platform::headless;

namespace {

// Each test opens a headless window with makeWindow, puts a MapView on it and compares the view's
// public fields with what the platform layer reports for that window. Size messages come back
// through the window procedure, which counts them and hands them to the view in sizeTarget, so a
// test can follow a move through to the resized frame. A test sets sizeTarget after the view is
// built and clears it before the view goes out of scope. Reset runs before and after each test,
// because the windows and the message queue live outside the fixture.
class ViewWindow : public ::testing::Test {
protected:
    void SetUp() override { hl::Reset(); }
    void TearDown() override { hl::Reset(); }

    // A plain window whose client area has the given size; Size messages
    // go to `sizeTarget` the way a map window passes them on.
    platform::WindowHandle makeWindow(int32_t clientWidth, int32_t clientHeight) {
        platform::WindowDesc desc;
        desc.className = "TestView";
        desc.title = "test";
        // The outer rectangle is built from the wanted client size: a border on both sides, plus
        // the caption in the height.
        desc.outer = {100, 50, 100 + clientWidth + 2 * hl::kBorderWidth,
                      50 + clientHeight + 2 * hl::kBorderWidth + hl::kCaptionHeight};
        // The procedure captures the fixture, so the fixture has to outlive message delivery to
        // the window.
        desc.proc = [this](platform::WindowHandle w, const platform::Message& m) -> int32_t {
            if (m.type == platform::MessageType::Size) {
                ++sizeMessages;
                // Null while a view is being constructed, so a shrink made by the constructor is
                // counted but not passed on.
                if (sizeTarget) sizeTarget->onResize();
                return 0;
            }
            return platform::DefaultWindowProc(w, m);
        };
        const platform::WindowHandle window = platform::CreateAppWindow(desc);
        // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_EQ(platform::GetClientRect(window).width(), clientWidth);
        return window;
    }

    MapView* sizeTarget = nullptr;
    int sizeMessages = 0;
};

TEST_F(ViewWindow, WidthIsForcedToAMultipleOfFourByShrinkingTheWindow) {
    struct Case {
        int32_t clientWidth, frameWidth;
    };
    // Widths round down: 403 loses 3 columns, 400 stays as it is, and 3 or 1 leave nothing.
    const Case cases[] = {{401, 400}, {400, 400}, {403, 400}, {3, 0}, {1, 0}};
    for (const Case& c : cases) {
        const platform::WindowHandle window = makeWindow(c.clientWidth, 300);
        // Must be read before the view exists, because constructing it already shrinks the window.
        const platform::Rect before = platform::GetWindowRect(window);
        MapView view(window);
        EXPECT_EQ(view.width(), c.frameWidth) << c.clientWidth;
        EXPECT_EQ(view.height(), 300);
        EXPECT_EQ(view.bitmapHeader->width, c.frameWidth);
        EXPECT_EQ(view.bitmapHeader->height, 300);
        const platform::Rect after = platform::GetWindowRect(window);
        // The outer width drops by the same columns as the client, 3 for 403, and only the right
        // edge moves.
        EXPECT_EQ(after.width(), before.width() - (c.clientWidth - c.frameWidth)) << c.clientWidth;
        EXPECT_EQ(after.height(), before.height());
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(platform::GetClientRect(window).width(), c.frameWidth);
        EXPECT_EQ(view.frameBuffer != nullptr, c.frameWidth > 0);
        if (c.frameWidth > 0) {
            EXPECT_FLOAT_EQ(view.aspect, static_cast<float>(c.frameWidth) / 300.0f);
        }
    }
}

TEST_F(ViewWindow, ResizeFollowsTheWindowWithoutResizingTwice) {
    const platform::WindowHandle window = makeWindow(400, 300);
    MapView view(window);
    view.setRenderMode(RenderMode::Textured);
    sizeTarget = &view;
    // Zeroed after creation and construction, so that only messages caused by the move count.
    sizeMessages = 0;
    const platform::Rect outer = platform::GetWindowRect(window);
    platform::MoveAppWindow(window, {outer.left, outer.top, outer.right + 102, outer.bottom + 20});
    // One Size from the move and one from the view shrinking the window
    // from 502 to 500, which the guard keeps from resizing again.
    EXPECT_EQ(sizeMessages, 2);
    EXPECT_EQ(view.width(), 500);
    EXPECT_EQ(view.height(), 320);
    EXPECT_EQ(platform::GetClientRect(window).width(), 500);
    // Fatal on null, as the next statement writes through the pointer.
    ASSERT_NE(view.depthBuffer, nullptr);
    // Index 159999 is the last cell of 500 by 320; a buffer still sized 400 by 300 would end at
    // 119999.
    view.depthBuffer[500 * 320 - 1] = 1.0f;  // the depth buffer follows the frame
    EXPECT_FLOAT_EQ(view.aspect, 500.0f / 320.0f);
    sizeTarget = nullptr;
}

TEST_F(ViewWindow, ZeroHeightKeepsTheAspectAndZeroAreaDrawsNothing) {
    const platform::WindowHandle window = makeWindow(400, 200);
    MapView view(window);
    sizeTarget = &view;
    const platform::Rect outer = platform::GetWindowRect(window);
    platform::MoveAppWindow(
        window, {outer.left, outer.top, outer.right, outer.top + 2 * hl::kBorderWidth + hl::kCaptionHeight});
    EXPECT_EQ(view.height(), 0);
    EXPECT_FLOAT_EQ(view.aspect, 2.0f);
    EXPECT_EQ(view.frameBuffer, nullptr);
    view.setRenderMode(RenderMode::Solid);
    EXPECT_EQ(view.depthBuffer, nullptr);
    view.render();
    view.present();
    sizeTarget = nullptr;
}

TEST_F(ViewWindow, TitlesAreKindScopeAndHover) {
    const platform::WindowHandle window = makeWindow(200, 100);
    MapView view(window);
    view.setKind(ViewKind::Top);
    EXPECT_EQ(platform::GetWindowTitle(window), "Top - ");
    view.setScope(Scope::Brushes);
    EXPECT_EQ(platform::GetWindowTitle(window), "Top - Brushes");
    view.setHoverName("info_player_start");
    EXPECT_EQ(platform::GetWindowTitle(window), "Top - Brushes- info_player_start");
    // Changing the scope also drops the hover name from the title.
    view.setScope(Scope::Entities);
    EXPECT_EQ(platform::GetWindowTitle(window), "Top - Entities ");
    // A value that matches no known scope leaves the title as it was.
    view.setScope(static_cast<Scope>(9));
    EXPECT_EQ(platform::GetWindowTitle(window), "Top - Entities ");
    view.setKind(ViewKind::ThreeD);
    EXPECT_EQ(platform::GetWindowTitle(window), "3D - Entities ");
}

TEST_F(ViewWindow, PresentShowsTheFrameThroughItsColourTable) {
    const platform::WindowHandle window = makeWindow(64, 48);
    Map map("shown.vsp");
    auto* cube = new MapObject(kPrimitiveCube);
    cube->Move(0, 200, 0);
    map.AddObject(cube);
    MapView view(window);
    view.map = &map;
    // A colour table of our own, so that the test does not depend on the
    // editor palette's values.
    for (int i = 0; i < 256; ++i) {
        view.bitmapHeader->colours[i][0] = static_cast<uint8_t>(i);        // blue
        view.bitmapHeader->colours[i][1] = static_cast<uint8_t>(255 - i);  // green
        view.bitmapHeader->colours[i][2] = static_cast<uint8_t>(i / 2);    // red
    }
    view.render();
    const std::vector<uint32_t>& pixels = hl::ClientPixels(window);
    ASSERT_EQ(pixels.size(), 64u * 48u);
    int lit = 0;
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t index = view.frameBuffer[(47 - y) * 64 + x];
            lit += index != 0;
            const uint32_t rgb =
                (static_cast<uint32_t>(index / 2) << 16) | (static_cast<uint32_t>(255 - index) << 8) | index;
            ASSERT_EQ(pixels[y * 64 + x], rgb) << x << "," << y;
        }
    }
    EXPECT_GT(lit, 0);
}

TEST_F(ViewWindow, PendingKeysAreDroppedAfterEachFrame) {
    const platform::WindowHandle window = makeWindow(64, 48);
    MapView view(window);
    hl::PostKey(window, 'A');
    hl::PostKey(window, platform::vk::Left);
    // A message of another type for the same window, to show that the purge goes by type and not
    // by window.
    platform::PostAppMessage({window, platform::MessageType::Command, 40001, 0, 0, 0});
    view.render();
    // Only the keyboard messages go.
    EXPECT_EQ(hl::PendingMessageCount(), 1u);
}

TEST_F(ViewWindow, DestroyingTheViewDestroysItsWindow) {
    const platform::WindowHandle window = makeWindow(64, 48);
    // Allocated with new so that the test picks the moment of destruction.
    auto* view = new MapView(window);
    delete view;
    EXPECT_FALSE(platform::IsWindowAlive(window));
    // A view whose window went first simply lets go.
    const platform::WindowHandle other = makeWindow(64, 48);
    view = new MapView(other);
    platform::DestroyAppWindow(other);
    delete view;
}

}  // namespace
