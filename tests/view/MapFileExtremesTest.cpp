// Map files that are well formed but hold values no editor would write: NaN,
// infinities and huge coordinates, origins that are not numbers, faces with
// thousands of corners. They load, show in every view, save and load again
// without harm (the suite also runs under the address and UB sanitizers).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "MapFileFixture.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace {

class MapFileExtremesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        testsupport::OpenTestMainWindow();
    }
    void TearDown() override {
        current.Set(nullptr);
        SetMainWindow(0);
        platform::headless::Reset();
    }

    viewtest::CurrentMapScope current;
    testsupport::TemporaryFolder folder{"extremes"};
};

// Every kind of view in every scope and render mode draws the map once.
void DrawEverything(Map& map) {
    OpenView(map, ViewKind::Top);
    OpenView(map, ViewKind::Front);
    OpenView(map, ViewKind::Side);
    OpenView(map, ViewKind::ThreeD);
    for (MapView* view = FirstView(map); view; view = view->next) {
        for (RenderMode mode : {RenderMode::Wireframe, RenderMode::TwoD, RenderMode::Solid, RenderMode::Textured}) {
            view->setRenderMode(mode);
            for (Scope scope : {Scope::Brushes, Scope::Entities, Scope::Faces}) {
                view->setScope(scope);
                view->render();
            }
        }
    }
}

}  // namespace

TEST_F(MapFileExtremesTest, OddValuesLoadDrawSaveAndLoadAgain) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, 1e30f, -3e9f};
    for (float bad : values) {
        SCOPED_TRACE(bad);
        fixture::MapRecord record;
        fixture::EntityRecord odd;
        odd.pairs = {{"classname", "light"}, {"origin", "nan inf -1e39"}};
        fixture::EntityRecord huge;
        huge.pairs = {{"classname", "light"}, {"origin", "3e9 -3e9 1e30"}};
        record.entities = {odd, huge};

        fixture::SolidRecord wild = fixture::Tetrahedron(0, 0, 0, 64);
        wild.vertices[1].x = bad;
        wild.vertices[2].y = bad;
        wild.vertices[3].z = -bad;
        wild.faces[0].sscale = bad;
        wild.faces[1].rot = bad;
        wild.faces[2].soffs = bad;
        wild.faces[3].tscale = 0.0f;
        // Faces naming the same few corners over and over.
        fixture::SolidRecord crowded = fixture::Tetrahedron(32, 32, 32, 64);
        crowded.faces[0].corners.clear();
        for (int k = 0; k < 3000; ++k) crowded.faces[0].corners.push_back(k % 4);
        crowded.faces[1].corners.clear();
        for (int k = 0; k < 3000; ++k) crowded.faces[1].corners.push_back(k % 2 ? 0 : 3);
        record.solids = {wild, crowded, fixture::Tetrahedron(-64, 0, 0, 16)};

        const std::string path = folder.File("odd.vsp");
        std::ofstream(path, std::ios::binary) << fixture::Encode(record).data;
        auto* map = new Map(path.c_str());
        current.Set(map);
        ASSERT_TRUE(testsupport::Quiet(LoadMap(map)));
        DrawEverything(*map);

        const std::string saved = folder.File("saved.vsp");
        ASSERT_TRUE(testsupport::Quiet(SaveMap(map, saved.c_str())));
        // Origins beyond the integers are written as the nearest integers, NaN as 0.
        ASSERT_EQ(map->entityCount, 2);
        EXPECT_STREQ(map->entities->values[1], "2147483647 -2147483648 2147483647");
        EXPECT_STREQ(map->entities->next->values[1], "0 2147483647 -2147483648");
        current.Set(nullptr);
        DestroyMap(map);

        auto* again = new Map(saved.c_str());
        current.Set(again);
        ASSERT_TRUE(testsupport::Quiet(LoadMap(again)));
        EXPECT_EQ(again->entityCount, 2);
        EXPECT_EQ(again->objectCount, 3);
        EXPECT_EQ(again->CountFaces(), 12);
        EXPECT_EQ(again->CountVertices(), 12);
        DrawEverything(*again);
        current.Set(nullptr);
        DestroyMap(again);
        EXPECT_TRUE(platform::headless::MessageBoxes().empty());
    }
}
