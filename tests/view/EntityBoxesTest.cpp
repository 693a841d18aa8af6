// Point entities drawn as their class's box in the line modes, and picked by
// a click inside it: the box's edges in the entity's colour (the selection's
// when selected), nothing new without a definition that gives a size, the
// smallest box winning where boxes overlap, and no box pick where the
// picture shows no box.
#include <gtest/gtest.h>

#include "AuthoringDefinitions.h"
#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/EntityBox.h"
#include "document/EntityEdits.h"
#include "document/Map.h"
#include "texture/TextureLibrary.h"
#include "view/MapView.h"

using platform::Point;

namespace {

// A window-less Top view of 402 x 300 pixels in the Entities scope: with
// zoom 1 one world unit is one pixel, world (x, y) at screen (201 + x, 150 - y).
class EntityBoxesTest : public ::testing::Test {
protected:
    EntityBoxesTest() : map("boxes") {
        view.map = &map;
        view.setKind(ViewKind::Top);
        view.scope = Scope::Entities;
        viewtest::SizeFrame(view, 402, 300, RenderMode::TwoD);
    }
    ~EntityBoxesTest() override { view.map = nullptr; }

    Entity* AddEntity(const char* classname, float x, float y) {
        auto* entity = new Entity;
        entity->AddPair("classname", classname);
        entity->AddPair("origin", OriginText({x, y, 0}).c_str());
        entity->colour = ClassMarkerColour(classname);
        map.AddEntity(entity);
        return entity;
    }
    uint8_t At(float x, float y) const {
        return viewtest::Pixel(view, 201 + static_cast<int32_t>(x), 150 - static_cast<int32_t>(y));
    }
    static Point Screen(float x, float y) { return {201 + static_cast<int32_t>(x), 150 - static_cast<int32_t>(y)}; }

    Map map;
    MapView view{0};
};

TEST_F(EntityBoxesTest, TheBoxIsTheClassSizeAroundTheOrigin) {
    testsupport::ScopedAuthoringDefinitions definitions;
    Entity* ogre = AddEntity("monster_ogre", 10, 20);
    Vec3 low, high;
    ASSERT_TRUE(EntityPickBox(*ogre, low, high));
    EXPECT_EQ(low.x, -22.0f);
    EXPECT_EQ(low.y, -12.0f);
    EXPECT_EQ(low.z, -24.0f);
    EXPECT_EQ(high.x, 42.0f);
    EXPECT_EQ(high.y, 52.0f);
    EXPECT_EQ(high.z, 64.0f);
    // A class without a size, a brush entity, an entity without an origin: no box.
    EXPECT_FALSE(EntityPickBox(*AddEntity("info_null", 0, 0), low, high));
    Entity* door = AddEntity("monster_ogre", 0, 0);
    door->brushEntity = 1;
    EXPECT_FALSE(EntityPickBox(*door, low, high));
    auto* nowhere = new Entity;
    nowhere->AddPair("classname", "monster_ogre");
    map.AddEntity(nowhere);
    EXPECT_FALSE(EntityPickBox(*nowhere, low, high));
}

TEST_F(EntityBoxesTest, AnEntityWithASizeIsDrawnAsItsBoxInItsColour) {
    testsupport::ScopedAuthoringDefinitions definitions;
    Entity* ogre = AddEntity("monster_ogre", 0, 0);
    const uint8_t colour = ogre->colour;
    ASSERT_NE(colour, 255);
    drawClearedFrame(&view);
    // The box runs from (-32, -32) to (32, 32) on the screen's plane.
    EXPECT_EQ(At(-32, 0), colour);
    EXPECT_EQ(At(32, 10), colour);
    EXPECT_EQ(At(0, 32), colour);
    EXPECT_EQ(At(-10, -32), colour);
    EXPECT_EQ(At(16, 16), 0);     // inside, away from the marker
    EXPECT_EQ(At(0, 0), colour);  // the marker at the origin stays

    // Selected, the box takes the selection's colour.
    map.SelectEntity(ogre);
    drawClearedFrame(&view);
    EXPECT_EQ(At(-32, 0), kSelectionColour);
    EXPECT_EQ(At(32, 10), kSelectionColour);

    // In the 3D view's wireframe the box is drawn too; the filled modes draw the marker alone.
    view.setKind(ViewKind::ThreeD);
    view.position = {0, -256, 0};
    viewtest::SizeFrame(view, 402, 300, RenderMode::Wireframe);
    drawClearedFrame(&view);
    EXPECT_GT(viewtest::SetPixels(view).size(), 200u);
}

TEST_F(EntityBoxesTest, WithoutASizedDefinitionOnlyTheMarkerIsDrawn) {
    Entity* ogre = AddEntity("monster_ogre", 0, 0);  // no definitions loaded
    drawClearedFrame(&view);
    EXPECT_LE(viewtest::SetPixels(view).size(), 5u);
    map.DeleteEntity(ogre);
    testsupport::ScopedAuthoringDefinitions definitions;
    Entity* marked = AddEntity("info_null", 60, 0);
    drawClearedFrame(&view);
    EXPECT_LE(viewtest::SetPixels(view).size(), 10u);
    EXPECT_EQ(At(60, 0), marked->colour);
}

TEST_F(EntityBoxesTest, AClickInsideTheBoxPicksTheEntity) {
    testsupport::ScopedAuthoringDefinitions definitions;
    Entity* ogre = AddEntity("monster_ogre", 0, 0);
    Entity* light = AddEntity("light", 20, 20);  // its box lies inside the ogre's
    drawClearedFrame(&view);
    struct Case {
        float x, y;
        Entity* picked;
    };
    const Case cases[] = {
        {0, 0, ogre},       // the marker
        {-20, -20, ogre},   // inside the ogre's box alone
        {-33, 0, ogre},     // within the tolerance of its edge
        {-36, 0, nullptr},  // beyond it
        {25, 25, light},    // inside both: the smaller box wins
        {20, 20, light},    // the light's marker
    };
    for (const Case& c : cases) EXPECT_EQ(pickEntity(&view, Screen(c.x, c.y)), c.picked) << c.x << ", " << c.y;

    // Hidden entities and the filled modes (which draw no entities) are not picked by their box.
    ogre->hidden = 1;
    EXPECT_EQ(pickEntity(&view, Screen(-20, -20)), nullptr);
    ogre->hidden = 0;
    viewtest::SizeFrame(view, 402, 300, RenderMode::Solid);
    EXPECT_EQ(pickEntity(&view, Screen(-20, -20)), nullptr);
}

TEST_F(EntityBoxesTest, APerspectiveViewPicksInsideTheProjectedBoxButNotFromWithin) {
    testsupport::ScopedAuthoringDefinitions definitions;
    Entity* ogre = AddEntity("monster_ogre", 0, 0);
    view.setKind(ViewKind::ThreeD);
    viewtest::SizeFrame(view, 402, 300, RenderMode::Wireframe);
    view.position = {0, -300, 20};
    drawClearedFrame(&view);
    ProjectedVertex centre;
    ViewTransform(&view, Vec3{0, 0, 20}, centre);
    const Point inside{static_cast<int32_t>(centre.screenX) + 20, static_cast<int32_t>(centre.screenY) + 10};
    EXPECT_EQ(pickEntity(&view, inside), ogre);
    EXPECT_EQ(pickEntity(&view, {2, 2}), nullptr);
    // The camera inside the box: some corners lie behind it, and nothing is picked by the box.
    view.position = {0, 0, 0};
    drawClearedFrame(&view);
    EXPECT_EQ(pickEntity(&view, {50, 50}), nullptr);
}

}  // namespace
