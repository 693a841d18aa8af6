// Key strokes written as menus show them, and menus that take their items'
// key text from an accelerator table.
#include <gtest/gtest.h>

#include "platform/MenuKeys.h"

namespace {

using namespace platform;

TEST(MenuKeys, KeyStrokesAreWrittenAsTheDesktopWritesThem) {
    struct Case {
        uint32_t modifiers;
        int32_t key;
        const char* text;
    };
    const Case cases[] = {
        {ModControl, 'S', "Ctrl+S"},
        {ModControl | ModShift, 'Z', "Ctrl+Shift+Z"},
        {ModAlt | ModShift, vk::Back, "Alt+Shift+Backspace"},
        {ModControl | ModAlt | ModShift, 'X', "Ctrl+Alt+Shift+X"},
        {ModAlt, '2', "Alt+2"},
        {0, vk::Delete, "Delete"},
        {ModShift, vk::Insert, "Shift+Insert"},
        {0, vk::Escape, "Esc"},
        {0, vk::F5, "F5"},
        {0, vk::F1 + 11, "F12"},
        {0, vk::Left, "Left"},
        {0, vk::Add, "Num +"},
        {0, vk::OpenBracket, "["},
        {0, 200, "Key 200"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyStrokeText(c.modifiers, c.key), c.text);
}

TEST(MenuKeys, ItemsShowTheFirstKeyOfTheirCommandUnlessTheyHaveOne) {
    MenuBar menu = {
        MenuItem{"Edit",
                 0,
                 false,
                 {MenuItem{"Undo", 10}, MenuItem{"Redo", 11}, MenuItem{}, MenuItem{"Sub", 0, false, {{"Deep", 12}}},
                  MenuItem{"Own", 13, false, {}, "F9"}, MenuItem{"None", 14}}},
    };
    const AcceleratorTable table = {
        {ModControl, 'Z', 10}, {ModAlt, vk::Back, 10}, {ModControl, 'Y', 11}, {ModControl, 'D', 12}, {0, 'Q', 13},
    };
    ShowAcceleratorKeys(menu, table);
    const std::vector<MenuItem>& items = menu[0].children;
    EXPECT_EQ(items[0].shortcut, "Ctrl+Z") << "the first of its keys";
    EXPECT_EQ(items[1].shortcut, "Ctrl+Y");
    EXPECT_EQ(items[2].shortcut, "") << "a separator";
    EXPECT_EQ(items[3].children[0].shortcut, "Ctrl+D") << "in a submenu";
    EXPECT_EQ(items[4].shortcut, "F9") << "its own text stays";
    EXPECT_EQ(items[5].shortcut, "") << "no key";
    EXPECT_EQ(menu[0].shortcut, "") << "a popup shows none";
}

}  // namespace
