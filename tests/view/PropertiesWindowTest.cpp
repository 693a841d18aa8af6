// The properties windows driven through the headless controls: the pairs in
// stored order, values and keys edited in place, pairs set, added and
// deleted, the class's and the key's descriptions, choices as a drop-down,
// spawnflags as check boxes, refused input put back with a message, every
// change one undo step that the window follows (undone from the map window
// or from itself), the window closing with its entity, and the world's pairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AuthoringDefinitions.h"
#include "MapFileFixture.h"
#include "MapWindowFixture.h"
#include "TestSupport.h"
#include "document/EntityEdits.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureWindow.h"
#include "view/PropertiesWindow.h"

using maptest::MapWindowFixture;
using platform::MessageType;
using platform::WindowHandle;
namespace headless = platform::headless;

namespace {

using Rows = std::vector<std::vector<std::string>>;

class PropertiesWindowTest : public MapWindowFixture {
protected:
    void SetUp() override {
        MapWindowFixture::SetUp();
        OpenView(*map, ViewKind::Top);
        view = FirstView(*map);
        view->setScope(Scope::Entities);
        light = AddEntity("light", "0 0 0");
        light->AddPair("light", "300");
        light->AddPair("style", "1");
        light->colour = ClassMarkerColour("light");
    }

    WindowHandle Open(Entity* entity) {
        const WindowHandle window = OpenEntityPropertiesWindow(*map, *entity);
        EXPECT_NE(window, 0u);
        Pump();
        return window;
    }
    Rows TableRows(WindowHandle window) const { return headless::Control(window, kPropertiesTable).rows; }
    std::string Text(WindowHandle window, int32_t id) const { return headless::Control(window, id).text; }
    void Edit(WindowHandle window, int32_t row, int32_t column, const std::string& text) {
        ASSERT_TRUE(headless::EditCell(window, kPropertiesTable, row, column, text));
        Pump();
    }
    void Select(WindowHandle window, int32_t id, int32_t index) {
        ASSERT_TRUE(headless::SelectItem(window, id, index));
        Pump();
    }
    void Click(WindowHandle window, int32_t id) {
        ASSERT_TRUE(headless::Click(window, id));
        Pump();
    }
    int32_t Steps() const { return GetHistoryStatistics(*map).undoSteps; }

    testsupport::ScopedAuthoringDefinitions definitions;
    MapView* view = nullptr;
    Entity* light = nullptr;
};

TEST_F(PropertiesWindowTest, ShowsThePairsInOrderWithTheClassAndTheSelectedKey) {
    light->AddPair("light", "150");  // duplicates are listed as they are stored
    const WindowHandle window = Open(light);
    EXPECT_EQ(TableRows(window),
              (Rows{{"classname", "light"}, {"origin", "0 0 0"}, {"light", "300"}, {"style", "1"}, {"light", "150"}}));
    EXPECT_EQ(headless::Control(window, kPropertiesTable).columns, (std::vector<std::string>{"Key", "Value"}));
    EXPECT_EQ(Text(window, kPropertiesClassText), "light (point entity): A light source.");

    // Both descriptions are read from their first line.
    EXPECT_TRUE(headless::Control(window, kPropertiesClassText).showsStart);
    EXPECT_TRUE(headless::Control(window, kPropertiesKeyText).showsStart);
    // The first row is selected; another row shows its key's description.
    EXPECT_EQ(headless::Control(window, kPropertiesTable).selection, 0);
    EXPECT_EQ(Text(window, kPropertiesKeyText),
              "classname: the entity's class; another class brings\nits own colour, box and spawnflags.");
    Select(window, kPropertiesTable, 1);
    EXPECT_EQ(Text(window, kPropertiesKeyText), "origin: where the entity stands, X Y Z in world\nunits.");
    light->AddPair("_color", "1 0 0");
    RedrawViews(*map);
    Select(window, kPropertiesTable, 5);
    EXPECT_EQ(Text(window, kPropertiesKeyText), "_color: not a key of the class's definition");
    Select(window, kPropertiesTable, 2);
    // Broken into lines about as wide as the window.
    EXPECT_EQ(Text(window, kPropertiesKeyText), "light (Brightness), integer, default 300: How bright\nthe light is.");
    EXPECT_FALSE(headless::Control(window, kPropertiesChoices).shown);

    // One check box per spawnflag, with its label; the rest hidden.
    const char* labels[] = {"Starts off", "Not in Easy", "Not in Deathmatch"};
    for (int32_t i = 0; i < kPropertiesFlagCount; ++i) {
        const headless::ControlInfo box = headless::Control(window, kPropertiesFirstFlag + i);
        EXPECT_EQ(box.shown, i < 3) << i;
        if (i >= 3) continue;
        EXPECT_EQ(box.text, labels[i]);
        EXPECT_FALSE(box.checked);
    }
    EXPECT_TRUE(headless::Control(window, kPropertiesFlagsGroup).shown);
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(PropertiesWindowTest, EachChangeIsAStepTheWindowFollowsThroughUndoAndRedo) {
    const WindowHandle window = Open(light);
    Edit(window, 2, 1, "200");
    EXPECT_STREQ(light->values[2], "200");
    Edit(window, 2, 0, "wait");
    EXPECT_STREQ(light->keys[2], "wait");
    EXPECT_EQ(Steps(), 2);

    // Undo in the map window: the window shows the pairs as they are again.
    Key(view->window, platform::vk::Back, platform::ModAlt);
    EXPECT_EQ(TableRows(window)[2], (std::vector<std::string>{"light", "200"}));
    Key(view->window, platform::vk::Back, platform::ModAlt);
    EXPECT_EQ(TableRows(window)[2], (std::vector<std::string>{"light", "300"}));
    // Redo from the properties window itself, by the same keys.
    Key(window, 'Y', platform::ModControl);
    EXPECT_EQ(TableRows(window)[2], (std::vector<std::string>{"light", "200"}));
    EXPECT_STREQ(light->values[2], "200");
}

TEST_F(PropertiesWindowTest, RefusedInputIsPutBackWithAMessage) {
    const WindowHandle window = Open(light);
    struct Case {
        int32_t row, column;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {2, 1, std::string(1024, 'x'),
         "The value of \"light\" holds at most " + std::to_string(kMaxEntityValueLength) +
             " characters; this one has 1024"},
        {2, 1, std::string(kMaxEntityValueLength + 1, 'x'),
         "this one has " + std::to_string(kMaxEntityValueLength + 1)},
        {2, 0, "my key", "A key cannot hold blanks, double quotes or control characters"},
        {2, 0, std::string(64, 'k'), "A key holds at most 63 characters; this one has 64"},
        {1, 1, "up there", "The origin is three numbers: X Y Z"},
        {0, 1, "", "The classname cannot be empty"},
    };
    const Rows before = TableRows(window);
    for (const Case& c : cases) {
        headless::ClearMessageBoxes();
        Edit(window, c.row, c.column, c.text);
        ASSERT_EQ(headless::MessageBoxes().size(), 1u) << c.text;
        EXPECT_NE(headless::MessageBoxes()[0].text.find(c.message), std::string::npos)
            << headless::MessageBoxes()[0].text;
        EXPECT_EQ(headless::MessageBoxes()[0].caption, kEntityPropertiesTitle);
        EXPECT_EQ(headless::MessageBoxes()[0].owner, window);
        EXPECT_EQ(TableRows(window), before) << c.text;
    }
    EXPECT_STREQ(light->values[2], "300");
    EXPECT_FALSE(CanUndo(*map));

    // Deleting the classname pair is refused the same way.
    headless::ClearMessageBoxes();
    Select(window, kPropertiesTable, 0);
    Click(window, kPropertiesDelete);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "An entity keeps its classname pair");
    EXPECT_EQ(light->pairCount, 4);
}

TEST_F(PropertiesWindowTest, PairsAreSetAddedAndDeletedFromBelowTheTable) {
    const WindowHandle window = Open(light);
    ASSERT_TRUE(headless::TypeText(window, kPropertiesNewKey, "target"));
    ASSERT_TRUE(headless::TypeText(window, kPropertiesNewValue, "spot 1"));
    Click(window, kPropertiesSet);
    EXPECT_EQ(TableRows(window).back(), (std::vector<std::string>{"target", "spot 1"}));
    EXPECT_EQ(headless::Control(window, kPropertiesTable).selection, 4);
    EXPECT_EQ(Text(window, kPropertiesNewKey), "");
    EXPECT_EQ(Text(window, kPropertiesNewValue), "");

    // A key that is there gets the value; Enter in the value box sets it too.
    ASSERT_TRUE(headless::TypeText(window, kPropertiesNewKey, "light"));
    ASSERT_TRUE(headless::TypeText(window, kPropertiesNewValue, "120"));
    ASSERT_TRUE(headless::PressEnter(window, kPropertiesNewValue));
    Pump();
    EXPECT_EQ(TableRows(window).size(), 5u);
    EXPECT_EQ(TableRows(window)[2], (std::vector<std::string>{"light", "120"}));
    EXPECT_EQ(headless::Control(window, kPropertiesTable).selection, 2);

    // The selected pair goes, by the button or the Delete key.
    Click(window, kPropertiesDelete);
    EXPECT_EQ(TableRows(window).size(), 4u);
    EXPECT_EQ(light->pairCount, 4);
    Select(window, kPropertiesTable, 3);
    Key(window, platform::vk::Delete);
    EXPECT_EQ(light->pairCount, 3);
    EXPECT_EQ(Steps(), 4);
}

TEST_F(PropertiesWindowTest, AClassnameChangeShowsTheNewClassAndAnOriginChangeMovesTheEntity) {
    const WindowHandle window = Open(light);
    Edit(window, 0, 1, "monster_ogre");
    EXPECT_STREQ(light->classname, "monster_ogre");
    EXPECT_EQ(light->colour, NearestMarkerColour(255, 0, 0));
    EXPECT_EQ(Text(window, kPropertiesClassText), "monster_ogre (point entity): An ogre.");
    EXPECT_TRUE(headless::Control(window, kPropertiesFirstFlag).shown);
    EXPECT_EQ(headless::Control(window, kPropertiesFirstFlag).text, "Ambush");

    Edit(window, 1, 1, "64 -128 24");
    EXPECT_EQ(light->origin.x, 64.0f);
    EXPECT_EQ(light->origin.y, -128.0f);
    EXPECT_EQ(light->origin.z, 24.0f);

    // A move in the map window shows in the origin's value.
    map->SelectEntity(light);
    Key(view->window, platform::vk::Right, platform::ModControl);
    EXPECT_EQ(TableRows(window)[1][1], "80 -128 24");
}

TEST_F(PropertiesWindowTest, AKeyWithChoicesGetsADropDown) {
    const WindowHandle window = Open(light);
    Select(window, kPropertiesTable, 3);
    const headless::ControlInfo choices = headless::Control(window, kPropertiesChoices);
    ASSERT_TRUE(choices.shown);
    EXPECT_TRUE(headless::Control(window, kPropertiesChoicesLabel).shown);
    EXPECT_EQ(choices.items, (std::vector<std::string>{"0: Normal", "1: Flicker", "10: Fluorescent"}));
    EXPECT_EQ(choices.selection, 1);
    Select(window, kPropertiesChoices, 2);
    EXPECT_STREQ(light->values[3], "10");
    EXPECT_EQ(TableRows(window)[3][1], "10");
    EXPECT_EQ(headless::Control(window, kPropertiesChoices).selection, 2);
    // A value that is none of the choices selects none.
    Edit(window, 3, 1, "7");
    EXPECT_EQ(headless::Control(window, kPropertiesChoices).selection, -1);
    Select(window, kPropertiesTable, 2);
    EXPECT_FALSE(headless::Control(window, kPropertiesChoices).shown);
}

TEST_F(PropertiesWindowTest, SpawnflagCheckBoxesSetTheirBits) {
    const WindowHandle window = Open(light);
    Click(window, kPropertiesFirstFlag);  // Starts off: bit 1
    EXPECT_EQ(TableRows(window).back(), (std::vector<std::string>{"spawnflags", "1"}));
    Click(window, kPropertiesFirstFlag + 2);  // Not in Deathmatch: bit 2048
    EXPECT_EQ(EntitySpawnflags(*light), 2049u);
    Click(window, kPropertiesFirstFlag);
    EXPECT_EQ(EntitySpawnflags(*light), 2048u);
    EXPECT_EQ(Steps(), 3);
    EXPECT_FALSE(headless::Control(window, kPropertiesFirstFlag).checked);
    Key(view->window, platform::vk::Back, platform::ModAlt);
    EXPECT_TRUE(headless::Control(window, kPropertiesFirstFlag).checked);
    EXPECT_TRUE(headless::Control(window, kPropertiesFirstFlag + 2).checked);
}

TEST_F(PropertiesWindowTest, TheWindowClosesWhenItsEntityIsDeleted) {
    const WindowHandle window = Open(light);
    Entity* other = AddEntity("info_null", "64 0 0");
    const WindowHandle otherWindow = Open(other);
    map->SelectEntity(light);
    Key(view->window, platform::vk::Delete);
    EXPECT_FALSE(platform::IsWindowAlive(window));
    EXPECT_TRUE(platform::IsWindowAlive(otherWindow));
    EXPECT_EQ(PropertiesWindowCount(*map), 1);
    // Undo brings the entity back, not its window.
    Key(view->window, platform::vk::Back, platform::ModAlt);
    EXPECT_EQ(map->entityCount, 2);
    EXPECT_EQ(PropertiesWindowCount(*map), 1);
}

TEST_F(PropertiesWindowTest, WorldPropertiesEditTheWorldsPairs) {
    CopyString(map->wadName, "gfx/base.wad", kWadNameSize);
    map->worldPairs = {{"message", "The Slipgate"}, {"worldtype", "2"}};
    const WindowHandle window = OpenWorldPropertiesWindow(*map);
    ASSERT_NE(window, 0u);
    Pump();
    EXPECT_EQ(headless::Info(window).title, kWorldPropertiesTitle);
    EXPECT_EQ(headless::Info(window).outer.left, 0);
    EXPECT_EQ(TableRows(window), (Rows{{"wad", "gfx/base.wad"}, {"message", "The Slipgate"}, {"worldtype", "2"}}));
    EXPECT_EQ(Text(window, kPropertiesClassText), "worldspawn (the world): The level itself.");
    EXPECT_FALSE(headless::Control(window, kPropertiesFlagsGroup).shown);
    EXPECT_FALSE(headless::Control(window, kPropertiesFirstFlag).shown);

    Select(window, kPropertiesTable, 2);
    ASSERT_TRUE(headless::Control(window, kPropertiesChoices).shown);
    Select(window, kPropertiesChoices, 0);
    EXPECT_EQ(map->worldPairs[1].second, "0");
    Edit(window, 1, 1, "The Gate");
    Edit(window, 0, 1, "a.wad;b.wad");
    EXPECT_STREQ(map->wadName, "a.wad;b.wad");
    EXPECT_EQ(map->worldPairs[0].second, "The Gate");

    headless::ClearMessageBoxes();
    Edit(window, 1, 0, "classname");
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, kWorldPropertiesTitle);
    EXPECT_EQ(TableRows(window)[1][0], "message");

    // Undone in the map window, one step at a time.
    EXPECT_EQ(Steps(), 3);
    for (int i = 0; i < 3; ++i) Key(view->window, platform::vk::Back, platform::ModAlt);
    EXPECT_EQ(TableRows(window), (Rows{{"wad", "gfx/base.wad"}, {"message", "The Slipgate"}, {"worldtype", "2"}}));
    // Opening it again brings the same window forward.
    EXPECT_EQ(OpenWorldPropertiesWindow(*map), window);
}

TEST_F(PropertiesWindowTest, ANewWadListShowsInTheFacesAndTheTextureWindowWithOneNotice) {
    testsupport::TemporaryFolder folder{"world-wad"};
    const std::string wad = folder.File("walls.wad");
    testsupport::WriteWholeFile(wad, fixture::EncodeWad({{"qa_follow_wall", 16}, {"qa_follow_floor", 16}}));
    MapObject* cube = AddCube(0, 0, 0);
    for (int32_t j = 0; j < cube->faceCount; ++j)
        cube->faces[j].texture = GlobalTextureLibrary().PlaceholderTexture("qa_follow_wall");
    ResetGlobalTextureWindow();
    OpenTextureWindow(std::vector<std::string>{});
    const int32_t shownBefore = GlobalTextureWindow().library.count;
    const WindowHandle window = OpenWorldPropertiesWindow(*map);
    ASSERT_NE(window, 0u);
    Pump();

    headless::ClearMessageBoxes();
    headless::TypeText(window, kPropertiesNewKey, "wad");
    headless::TypeText(window, kPropertiesNewValue, folder.File("gone.wad") + ";" + wad);
    Click(window, kPropertiesSet);
    // The faces show the WAD's texture under their name, the texture window
    // holds the new WAD's textures, and the WAD not there is told once.
    EXPECT_STREQ(cube->faces[0].texture->name, "qa_follow_wall");
    EXPECT_EQ(cube->faces[0].texture->placeholder, 0);
    EXPECT_NE(GlobalTextureWindow().library.FindTexture("qa_follow_floor"), nullptr);
    EXPECT_EQ(GlobalTextureWindow().library.count, shownBefore + 2);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "WAD not found: " + folder.File("gone.wad"));
    EXPECT_EQ(headless::MessageBoxes()[0].caption, kWorldPropertiesTitle);

    // Another pair, or a redraw, tells nothing again.
    Edit(window, 0, 1, folder.File("gone.wad") + ";" + wad);
    Click(window, kPropertiesSet);
    RedrawViews(*map);
    EXPECT_EQ(headless::MessageBoxes().size(), 1u);
    // Undone in the map window: the old list and the placeholders again.
    Key(view->window, platform::vk::Back, platform::ModAlt);
    EXPECT_STREQ(map->wadName, "");
    EXPECT_EQ(cube->faces[0].texture->placeholder, 1);
    EXPECT_STREQ(cube->faces[0].texture->name, "qa_follow_wall");
    ResetGlobalTextureWindow();
}

}  // namespace
