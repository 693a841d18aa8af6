// Edit > Properties: the scope and selection checks, the one message, and the
// entity properties window it opens (its editing in PropertiesWindowTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MapWindowFixture.h"
#include "document/MapHistory.h"
#include "view/EntityProperties.h"
#include "view/PropertiesWindow.h"

using maptest::MapWindowFixture;
using platform::MessageType;
namespace headless = platform::headless;

namespace {

class EntityPropertiesTest : public MapWindowFixture {
protected:
    void SetUp() override {
        MapWindowFixture::SetUp();
        OpenView(*map, ViewKind::Top);
        view = FirstView(*map);
        view->setScope(Scope::Entities);
    }
    std::vector<platform::WindowHandle> PropertiesWindows() const {
        std::vector<platform::WindowHandle> found;
        for (platform::WindowHandle window : headless::Windows())
            if (headless::Info(window).title == kEntityPropertiesTitle) found.push_back(window);
        return found;
    }
    MapView* view = nullptr;
};

TEST_F(EntityPropertiesTest, NothingHappensOutsideEntitiesScopeOrWithoutASelection) {
    Entity* entity = AddEntity("light", "0 0 0");
    struct Case {
        Scope scope;
        bool selected;
    };
    // Each row breaks exactly one condition: the first two have a selection in the wrong scope,
    // the third has the right scope but nothing selected.
    const Case cases[] = {{Scope::Brushes, true}, {Scope::Faces, true}, {Scope::Entities, false}};
    for (const Case& c : cases) {
        view->setScope(c.scope);
        if (c.selected) map->SelectEntity(entity);
        EditProperties(view->window);
        EXPECT_TRUE(PropertiesWindows().empty()) << static_cast<int>(c.scope);
        EXPECT_TRUE(headless::MessageBoxes().empty());
        // Without this the entity selected for the Faces row would still be selected in the last
        // row, which needs an empty selection.
        map->ClearEntitySelection();
    }
    // A window that is no map window, and no current map at all.
    map->SelectEntity(entity);
    // Scope and selection are both valid from here on, so only the window passed in, or the null
    // current map, can stop the two calls below.
    view->setScope(Scope::Entities);
    EditProperties(main);
    current.Set(nullptr);
    EditProperties(view->window);
    current.Set(map);
    EXPECT_TRUE(PropertiesWindows().empty());
}

TEST_F(EntityPropertiesTest, TwoSelectedEntitiesAreRefused) {
    map->SelectEntity(AddEntity("light", "0 0 0"));
    map->SelectEntity(AddEntity("light", "64 0 0"));
    EditProperties(view->window);
    EXPECT_TRUE(PropertiesWindows().empty());
    // An assertion rather than an expectation, because the lines below index the first box.
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Can only edit 1 entity at a time");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "EditProperties()");
    EXPECT_EQ(headless::MessageBoxes()[0].owner, main);
}

TEST_F(EntityPropertiesTest, OneSelectedEntityOpensItsEditorAtTheTopLeft) {
    Entity* entity = AddEntity("info_player_start", "16 32 48");
    map->SelectEntity(entity);
    // Through the menu command of the map window.
    Send(view->window, MessageType::Command, CmdProperties);
    std::vector<platform::WindowHandle> windows = PropertiesWindows();
    ASSERT_EQ(windows.size(), 1u);
    const headless::WindowInfo info = headless::Info(windows[0]);
    EXPECT_EQ(info.title, "Entity Properties");
    EXPECT_EQ(info.style & (platform::StyleCaption | platform::StyleSystemMenu | platform::StyleSizingBorder),
              platform::StyleCaption | platform::StyleSystemMenu | platform::StyleSizingBorder);
    EXPECT_EQ(info.outer.left, 0);
    EXPECT_EQ(info.outer.top, 0);
    EXPECT_EQ(info.owner, main);
    EXPECT_FALSE(info.hasMenu);
    EXPECT_EQ(info.show, platform::ShowState::Normal);
    // The table has room for about twelve pairs of a line each.
    const headless::ControlInfo table = headless::Control(windows[0], kPropertiesTable);
    EXPECT_GE(table.bounds.height(), 12 * 21 + 25);
    EXPECT_EQ(table.rows.size(), 2u);

    // The same entity again brings its window forward; another entity has its own.
    EditProperties(view->window);
    EXPECT_EQ(PropertiesWindows().size(), 1u);
    map->ClearEntitySelection();
    map->SelectEntity(AddEntity("light", "0 0 0"));
    EditProperties(view->window);
    EXPECT_EQ(PropertiesWindows().size(), 2u);

    // Closing one leaves the entity and its selection as they were.
    Send(windows[0], MessageType::SysCommand, platform::SysClose);
    EXPECT_FALSE(platform::IsWindowAlive(windows[0]));
    EXPECT_EQ(PropertiesWindows().size(), 1u);
    EXPECT_EQ(entity->pairCount, 2);
    EXPECT_STREQ(entity->classname, "info_player_start");
    EXPECT_EQ(entity->origin.y, 32.0f);
    EXPECT_EQ(map->entityCount, 2);
    EXPECT_EQ(ViewCount(*map), 1);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_FALSE(CanUndo(*map));

    // The map's end takes the rest with it.
    DestroyMap(map);
    map = nullptr;
    current.Set(nullptr);
    EXPECT_TRUE(PropertiesWindows().empty());
}

}  // namespace
