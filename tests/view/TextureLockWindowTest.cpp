// The texture lock in the map windows: Edit > Texture Lock and Alt+L turn it
// on and off for the whole editor, every map window's item shows its state,
// and a selection dragged with the mouse keeps its textures under it.
#include <gtest/gtest.h>

#include "MapWindowFixture.h"
#include "document/TextureLock.h"

using maptest::MapWindowFixture;
using platform::MessageType;
using platform::Point;
namespace headless = platform::headless;

namespace {

class TextureLockWindowTest : public MapWindowFixture {
protected:
    void TearDown() override {
        SetTextureLock(false);
        MapWindowFixture::TearDown();
    }

    bool Checked(const MapView* view) const { return headless::MenuItemChecked(view->window, CmdTextureLock); }
};

}  // namespace

TEST_F(TextureLockWindowTest, KeyAndMenuToggleTheLockShownInEveryWindow) {
    ASSERT_FALSE(TextureLockOn());
    OpenView(*map, ViewKind::Top);
    OpenView(*map, ViewKind::Side);
    const std::vector<MapView*> views = Views();
    ASSERT_EQ(views.size(), 2u);
    for (const MapView* view : views) EXPECT_FALSE(Checked(view));

    Key(views[0]->window, 'L', platform::ModAlt);
    EXPECT_TRUE(TextureLockOn());
    for (const MapView* view : views) EXPECT_TRUE(Checked(view));

    // A window opened later shows the lock as it stands.
    OpenView(*map, ViewKind::Front);
    EXPECT_TRUE(Checked(FirstView(*map)));

    Send(views[1]->window, MessageType::Command, CmdTextureLock);
    EXPECT_FALSE(TextureLockOn());
    for (const MapView* view : Views()) EXPECT_FALSE(Checked(view));
}

TEST_F(TextureLockWindowTest, ADragMovesTheTexturesWithTheSelection) {
    OpenView(*map, ViewKind::Top);
    MapView* view = FirstView(*map);
    MapObject* cube = AddCube(0, 0, 0);
    map->SelectObject(cube);
    const Face& top = cube->faces[0];
    ASSERT_GT(top.normal.z, 0.9f);
    SetTextureLock(true);

    // Dragged 17 pixels right: the selection moves one step of 16 along x.
    const Point anchor{100, 100};
    platform::SetCursorPosition(platform::ClientToScreen(view->window, anchor));
    Send(view->window, MessageType::LeftButtonDown);
    platform::SetCursorPosition(platform::ClientToScreen(view->window, {anchor.x + 17, anchor.y}));
    Send(view->window, MessageType::MouseMove);
    Send(view->window, MessageType::LeftButtonUp);
    ASSERT_EQ(cube->centre.x, 16.0f);
    const float width = top.texture && top.texture->sourceWidth > 0 ? static_cast<float>(top.texture->sourceWidth) : 0;
    EXPECT_EQ(top.alignment.soffs, width > 0 ? width - 16.0f : -16.0f);
}
