// The Map Information dialog: modeless, owned by the main window, its lines as
// they were when it opened, drawn at their places on every paint.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"
#include "view/MapInfoDialog.h"

namespace {

// A bare solid with the given vertex and face counts.
MapObject* MakeSolid(int32_t vertexCount, int32_t faceCount) {
    auto* object = new MapObject;
    object->vertexCount = vertexCount;
    object->vertices = new Vertex[vertexCount];
    object->faceCount = faceCount;
    object->faces = new Face[faceCount];
    return object;
}

class MapInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        testsupport::OpenTestMainWindow();
    }
    void TearDown() override {
        SetMainWindow(0);
        platform::headless::Reset();
    }
};

}  // namespace

TEST_F(MapInfoDialogTest, DialogIsModelessOwnedByTheMainWindowWithOneOkButton) {
    Map map("new.vsp");
    ShowMapInfo(map);
    const auto& dialogs = platform::headless::Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    const platform::DialogDesc& desc = dialogs[0].desc;
    EXPECT_FALSE(dialogs[0].modal);
    EXPECT_EQ(desc.caption, "Map Information");
    EXPECT_EQ(desc.width, 187);
    EXPECT_EQ(desc.height, 96);
    EXPECT_EQ(desc.owner, MainWindow());
    ASSERT_EQ(desc.controls.size(), 1u);
    EXPECT_EQ(desc.controls[0].id, 1);
    EXPECT_EQ(desc.controls[0].text, "OK");
    EXPECT_EQ(desc.controls[0].bounds.left, 67);
    EXPECT_EQ(desc.controls[0].bounds.top, 74);
    EXPECT_EQ(desc.controls[0].bounds.width(), 50);
    EXPECT_EQ(desc.controls[0].bounds.height(), 14);
    EXPECT_EQ(MapInfoDialog(), dialogs[0].handle);
    EXPECT_TRUE(platform::IsWindowAlive(MapInfoDialog()));
}

TEST_F(MapInfoDialogTest, NumbersAreThoseOfTheMomentItOpened) {
    Map map("new.vsp");
    ShowMapInfo(map);
    const platform::WindowHandle first = MapInfoDialog();
    map.AddObject(MakeSolid(8, 6));
    ShowMapInfo(map);  // a second dialog; the first stays open
    const platform::WindowHandle second = MapInfoDialog();
    EXPECT_NE(first, second);
    EXPECT_TRUE(platform::IsWindowAlive(first));

    // Repaint both: each draws what it formatted when it opened. Painting
    // the same text twice must not change the picture.
    for (int repeat = 0; repeat < 2; ++repeat) {
        platform::SendAppMessage({first, platform::MessageType::Paint});
        platform::SendAppMessage({second, platform::MessageType::Paint});
    }
    EXPECT_NE(platform::headless::ClientPixels(first), platform::headless::ClientPixels(second));
}

TEST_F(MapInfoDialogTest, EveryPaintDrawsTheFourLinesAtTheirPlaces) {
    Map map("C:/maps/e1m1.vsp");
    map.AddObject(MakeSolid(8, 6));
    ShowMapInfo(map);
    const platform::WindowHandle dialog = MapInfoDialog();
    struct Line {
        int32_t x, y;
        const char* text;
    } expected[] = {
        {16, 12, "NumObjects : 1"},
        {16, 26, "NumVertices: 8"},
        {16, 40, "NumFaces   : 6"},
        {16, 56, "Map Name   : C:/maps/e1m1.vsp"},
    };
    for (int paint = 0; paint < 2; ++paint) {
        platform::headless::ClearDrawnTexts(dialog);
        platform::SendAppMessage({dialog, platform::MessageType::Paint});
        const auto& drawn = platform::headless::DrawnTexts(dialog);
        ASSERT_EQ(drawn.size(), 4u) << "paint " << paint;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(drawn[i].x, expected[i].x) << i;
            EXPECT_EQ(drawn[i].y, expected[i].y) << i;
            EXPECT_EQ(drawn[i].text, expected[i].text) << i;
        }
    }
}

TEST_F(MapInfoDialogTest, ALongMapNameWidensTheDialogSoThatItIsNotCutOff) {
    // A map in a mapper's project folder, and the longest name a map can have.
    const std::string names[] = {"/home/mapper/games/quake/mymod/maps/src/e1m1_remake.map",
                                 "/" + std::string(126, 'm')};
    for (const std::string& name : names) {
        Map map(name.c_str());
        ShowMapInfo(map);
        const platform::DialogDesc& desc = platform::headless::Dialogs().back().desc;
        const std::string line = "Map Name   : " + name;
        // Seven pixels a character is about what the dialog's font takes.
        EXPECT_GE(desc.width * 3 / 2, 16 + 7 * static_cast<int32_t>(line.size()) + 8) << name;
        ASSERT_EQ(desc.controls.size(), 1u);
        const platform::Rect ok = desc.controls[0].bounds;
        // Where the dialog of the usual width has it: 67 of 187, 3 units left of the middle.
        EXPECT_LE(std::abs((ok.left + ok.right) - desc.width), 4) << "OK stays in the middle";
        EXPECT_EQ(ok.width(), 50);
    }
}

TEST_F(MapInfoDialogTest, OkAndCloseBoxEndTheDialog) {
    Map map("new.vsp");
    for (int32_t command : {1, 2}) {
        ShowMapInfo(map);
        const platform::WindowHandle dialog = MapInfoDialog();
        platform::SendAppMessage({dialog, platform::MessageType::Command, 7});  // not a button of ours
        EXPECT_TRUE(platform::IsWindowAlive(dialog));
        platform::SendAppMessage({dialog, platform::MessageType::Command, command});
        EXPECT_FALSE(platform::IsWindowAlive(dialog)) << command;
    }
}
