// Copy and Paste in a map window with the system clipboard: Copy puts the
// selection's text there, Paste takes the clipboard's text only when
// something else put it there since the editor's own copy, shows a refusal
// in a box, and leaves Faces alone. The text itself is the Quake
// interchange's (tests/quake/MapTextClipboardTest.cpp); here it is stood in
// for by functions that record what they are given.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "view/EditCommands.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace headless = platform::headless;

namespace {

// What the stand-ins were asked.
struct Calls {
    std::vector<Scope> copies;
    std::vector<std::string> pastes;
    std::vector<std::optional<Vec3>> targets;
};
Calls& Recorded() {
    static Calls calls;
    return calls;
}

Result CopyStandIn(Map& map, Scope scope, std::string& text) {
    Recorded().copies.push_back(scope);
    text = map.objectSelection ? "{\n\"classname\" \"worldspawn\"\n}\n" : "";
    return {};
}

Result PasteStandIn(Map& map, const std::string& text, const Vec3* target) {
    Recorded().pastes.push_back(text);
    Recorded().targets.push_back(target ? std::optional<Vec3>(*target) : std::nullopt);
    if (text.find('{') == std::string::npos) return Result::Failure("not a map", "QuakeMap::Load()");
    map.AddObject(new MapObject(kPrimitiveCube));
    return {};
}

class ClipboardTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        previous = SetMapTextClipboard({CopyStandIn, PasteStandIn});
        ForgetOwnClipboardCopy();
        ClearClipboard();
        Recorded() = {};
        map = new Map("clip.vsp");
        current.Set(map);
        ::OpenView(*map, ViewKind::Top);
        view = FirstView(*map);
        cube = new MapObject(kPrimitiveCube);
        map->AddObject(cube);
        map->SelectObject(cube);
    }
    void TearDown() override {
        current.Set(nullptr);
        DestroyMap(map);
        ClearClipboard();
        ForgetOwnClipboardCopy();
        SetMapTextClipboard(previous);
        headless::Reset();
    }

    viewtest::CurrentMapScope current;
    MapTextClipboard previous;
    Map* map = nullptr;
    MapView* view = nullptr;
    MapObject* cube = nullptr;
};

}  // namespace

TEST_F(ClipboardTextTest, CopyPutsTheTextThereAndThenPasteUsesTheEditorsCopies) {
    CopySelection(*view);
    ASSERT_EQ(Recorded().copies.size(), 1u);
    EXPECT_EQ(Recorded().copies[0], Scope::Brushes);
    EXPECT_EQ(platform::GetClipboardText(), "{\n\"classname\" \"worldspawn\"\n}\n");
    // The clipboard holds the editor's own copy: its copies are pasted.
    PasteAbsolute(*view);
    PasteRelative(*view);
    EXPECT_TRUE(Recorded().pastes.empty());
    EXPECT_EQ(map->objectCount, 3);
}

TEST_F(ClipboardTextTest, TextAnotherProgramCopiedSinceIsPasted) {
    CopySelection(*view);
    headless::CopyFromOtherProgram("{ from elsewhere }");
    PasteAbsolute(*view);
    PasteRelative(*view);
    ASSERT_EQ(Recorded().pastes.size(), 2u);
    EXPECT_EQ(Recorded().pastes[0], "{ from elsewhere }");
    EXPECT_FALSE(Recorded().targets[0].has_value());
    ASSERT_TRUE(Recorded().targets[1].has_value());
    EXPECT_EQ(Recorded().targets[1]->z, view->target.z);
    EXPECT_EQ(map->objectCount, 3);  // the stand-in's cubes, not the editor's copy

    // Copying again makes the editor's copies the newest.
    CopySelection(*view);
    PasteAbsolute(*view);
    EXPECT_EQ(Recorded().pastes.size(), 2u);
}

TEST_F(ClipboardTextTest, BeforeTheEditorsFirstCopyTheClipboardsTextIsNewer) {
    // Copied in another window of the editor before this one started.
    platform::SetClipboardText("{ copied before }");
    ForgetOwnClipboardCopy();
    PasteAbsolute(*view);
    ASSERT_EQ(Recorded().pastes.size(), 1u);
    EXPECT_EQ(Recorded().pastes[0], "{ copied before }");
}

TEST_F(ClipboardTextTest, TextThatIsNotAMapIsRefusedInABoxAndAddsNothing) {
    CopySelection(*view);
    headless::CopyFromOtherProgram("just words");
    headless::ClearMessageBoxes();
    PasteAbsolute(*view);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "not a map");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "QuakeMap::Load()");
    EXPECT_EQ(map->objectCount, 1);  // not even the editor's copy
}

TEST_F(ClipboardTextTest, AClipboardWithoutTextLeavesPasteToTheEditorsCopies) {
    CopySelection(*view);
    for (const char* text : {"", " \n\t\r\n"}) {
        headless::CopyFromOtherProgram(text);
        PasteAbsolute(*view);
    }
    EXPECT_TRUE(Recorded().pastes.empty());
    EXPECT_EQ(map->objectCount, 3);
}

TEST_F(ClipboardTextTest, FacesScopeNeitherCopiesNorPastesText) {
    view->setScope(Scope::Faces);
    platform::SetClipboardText("before");
    CopySelection(*view);
    EXPECT_TRUE(Recorded().copies.empty());
    EXPECT_EQ(platform::GetClipboardText(), "before");
    headless::CopyFromOtherProgram("{ text }");
    PasteAbsolute(*view);
    EXPECT_TRUE(Recorded().pastes.empty());
    EXPECT_EQ(map->objectCount, 1);
}

TEST_F(ClipboardTextTest, ACopyOfNothingLeavesTheClipboardButMakesTheEditorsCopiesNewest) {
    headless::CopyFromOtherProgram("{ other }");
    map->ClearObjectSelection();
    CopySelection(*view);
    EXPECT_EQ(platform::GetClipboardText(), "{ other }");
    PasteAbsolute(*view);
    EXPECT_TRUE(Recorded().pastes.empty());
}
