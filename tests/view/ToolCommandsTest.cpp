// Subtract, Merge and Hollow from a map window's Edit menu and keys: each
// one undo step on the selected brushes, Hollow's walls as thick as the
// grid, a refusal a beep and a status line; and a box drawn with the mouse
// takes the texture window's texture.
#include <gtest/gtest.h>

#include <cstring>

#include "MapFingerprint.h"
#include "MouseTestSupport.h"
#include "document/MapHistory.h"
#include "geometry/ConvexSolid.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureWindow.h"
#include "view/BoxDrag.h"
#include "view/ClickSelect.h"
#include "view/StatusBar.h"

using maptest::MouseFixture;
using platform::MessageType;
namespace headless = platform::headless;

namespace {

class ToolCommandsTest : public MouseFixture {
protected:
    void SetUp() override {
        MouseFixture::SetUp();
        ForgetLastClick();
        ResetBoxDrags();
        view = Open(ViewKind::Top);
    }
    void TearDown() override {
        GlobalTextureWindow().selected = nullptr;
        ResetBoxDrags();
        MouseFixture::TearDown();
    }
    float TotalVolume() const {
        float sum = 0.0f;
        for (const MapObject* object = map->objects; object; object = object->next)
            sum += SolidVolume(SolidFromObject(*object));
        return sum;
    }
    void Ctrl_Shift(char key) { Key(view->window, key, platform::ModControl | platform::ModShift); }
    MapView* view = nullptr;
};

TEST_F(ToolCommandsTest, TheEditMenusToolsRunOnTheSelectionAsOneStepEach) {
    MapObject* room = AddBox({0, 0, 0}, 128);
    MapObject* pillar = AddBox({0, 0, 0}, 32);  // inside the room
    map->SelectObject(room);
    SetGridStep(8.0f);
    const std::string before = testsupport::MapFingerprint(*map);
    const float pillarVolume = 64.0f * 64.0f * 64.0f;
    Ctrl_Shift('H');
    EXPECT_EQ(map->objectCount, 7);
    EXPECT_NEAR(TotalVolume(), 256.0f * 256.0f * 256.0f - 240.0f * 240.0f * 240.0f + pillarVolume, 4.0f);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);

    // The pillar carves the room: the room less the pillar, and the pillar.
    map->ClearObjectSelection();
    map->SelectObject(pillar);
    const std::string unCarved = testsupport::MapFingerprint(*map);
    Ctrl_Shift('S');
    EXPECT_NEAR(TotalVolume(), 256.0f * 256.0f * 256.0f, 4.0f);
    EXPECT_GT(map->objectCount, 2);
    EXPECT_TRUE(pillar->selected);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(testsupport::MapFingerprint(*map), unCarved);

    // Merge: both become their hull, the room.
    for (MapObject* object = map->objects; object; object = object->next)
        if (!object->selected) map->SelectObject(object);
    Ctrl_Shift('M');
    EXPECT_EQ(map->objectCount, 1);
    EXPECT_NEAR(TotalVolume(), 256.0f * 256.0f * 256.0f, 4.0f);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(map->objectCount, 2);
}

TEST_F(ToolCommandsTest, ARefusedToolBeepsAndSaysWhyInTheStatusBar) {
    MapObject* thin = AddBox({0, 0, 0}, 8);
    map->SelectObject(thin);
    const std::string before = testsupport::MapFingerprint(*map);
    struct Case {
        char key;
        const char* why;
    } cases[] = {
        {'H', "A selected brush is too thin for walls 16 thick."},
        {'S', "The selected brushes overlap no other brush."},
        {'M', "Merge needs two or more selected brushes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int32_t beeps = headless::BeepCount();
        Ctrl_Shift(c.key);
        EXPECT_EQ(headless::BeepCount(), beeps + 1);
        EXPECT_EQ(platform::GetStatusText(view->window, StatusUnder), c.why);
        EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    }
    EXPECT_FALSE(CanUndo(*map));
}

TEST_F(ToolCommandsTest, ABoxDrawnWithTheMouseTakesTheTextureWindowsTexture) {
    UseScheme(Controls::Mapper);
    Texture picked;  // a name only the browser has: faces keep its record
    std::strcpy(picked.name, "qa_drawn_box");
    picked.width = picked.height = picked.sourceWidth = picked.sourceHeight = 64;
    picked.fromWad = 1;
    GlobalTextureWindow().selected = &picked;
    Drag(view, MessageType::LeftButtonDown, MessageType::LeftButtonUp, Shown(view, {-96, -96, 0}),
         Shown(view, {-32, -32, 0}));
    ASSERT_EQ(map->objectCount, 1);
    for (int32_t j = 0; j < map->objects->faceCount; ++j) EXPECT_EQ(map->objects->faces[j].texture, &picked);
    map->ClearObjectSelection();
    map->DeleteAllObjects();
}

}  // namespace
