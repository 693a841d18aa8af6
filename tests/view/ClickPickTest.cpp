// Picking by what the picture shows: the ray through a pixel against the
// projection, the solids under a pixel in 2D (smallest outline first) and
// 3D (nearest first), open solids, the faces a ray enters through, entity
// markers and boxes, and where a ray meets a plane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/EntityBox.h"
#include "document/EntityDefinitions.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "view/ClickPick.h"
#include "view/MapView.h"

using viewtest::SizeFrame;

namespace {

class ClickPickTest : public ::testing::Test {
protected:
    ClickPickTest() : map("click.vsp") { view.map = &map; }
    ~ClickPickTest() override {
        view.map = nullptr;
        SetEntityDefinitions(EntityDefinitionTable());
    }

    // A cube of edge 2 * half centred on (x, y, z).
    MapObject* AddCube(float x, float y, float z, float half = 64.0f) {
        auto* object = new MapObject(kPrimitiveCube);
        const float scale = half / 64.0f;
        for (int32_t i = 0; i < object->vertexCount; ++i) {
            object->vertices[i].x *= scale;
            object->vertices[i].y *= scale;
            object->vertices[i].z *= scale;
        }
        object->Update();
        object->Move(x, y, z);
        map.AddObject(object);
        return object;
    }
    Entity* AddEntity(const char* classname, const Vec3& origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", classname);
        entity->origin = origin;
        entity->noOrigin = 0;
        map.AddEntity(entity);
        return entity;
    }
    // A view of the kind in its preset mode at the given size, centred on `position`.
    void Look(ViewKind kind, const Vec3& position, int32_t width = 402, int32_t height = 300) {
        view.setKind(kind);
        view.position = position;
        view.updateTarget();
        SizeFrame(view, width, height, view.renderMode);
    }
    platform::Point Shown(const Vec3& point) const {
        ProjectedVertex record;
        ViewTransform(&view, point, record);
        return {static_cast<int32_t>(std::lround(record.screenX)), static_cast<int32_t>(std::lround(record.screenY))};
    }
    static std::vector<MapObject*> Objects(const std::vector<ClickHit>& hits) {
        std::vector<MapObject*> out;
        for (const ClickHit& hit : hits) out.push_back(hit.object);
        return out;
    }

    Map map;
    MapView view{0};
};

// Every point of the ray through a pixel projects back onto that pixel.
TEST_F(ClickPickTest, RayThroughAPixelProjectsBackOntoIt) {
    struct Case {
        ViewKind kind;
        RenderMode mode;
        float pitch, yaw, roll, zoom;
    };
    const Case cases[] = {
        {ViewKind::Top, RenderMode::TwoD, 90, 0, 0, 1.0f},
        {ViewKind::Front, RenderMode::TwoD, 0, 0, 0, 0.3f},
        {ViewKind::Side, RenderMode::TwoD, 0, 90, 0, 4.5f},
        {ViewKind::ThreeD, RenderMode::Wireframe, 0, 0, 0, 1},
        {ViewKind::ThreeD, RenderMode::Textured, -25, 130, 10, 1},
        {ViewKind::ThreeD, RenderMode::TwoD, 30, 45, 0, 2},
    };
    for (const Case& c : cases) {
        view.setKind(c.kind);
        view.position = {37, -120, 55};
        view.zoom = c.zoom;
        SizeFrame(view, 400, 300, c.mode);
        view.setAngles(c.pitch, c.yaw, c.roll);
        for (platform::Point pixel : {platform::Point{200, 150}, platform::Point{13, 287}, platform::Point{371, 40}}) {
            ViewRay ray;
            ASSERT_TRUE(RayThroughPixel(view, pixel, ray));
            EXPECT_EQ(ray.wholeLine, c.mode == RenderMode::TwoD);
            // Far enough out that a unit (the rounding) is a pixel or two.
            for (float t : {3.0f, 10.0f, 40.0f}) {
                // Points are shown at whole units: take ones that are.
                const Vec3 point{std::nearbyint(ray.origin.x + t * 50.0f * ray.direction.x),
                                 std::nearbyint(ray.origin.y + t * 50.0f * ray.direction.y),
                                 std::nearbyint(ray.origin.z + t * 50.0f * ray.direction.z)};
                ProjectedVertex record;
                ViewTransform(&view, point, record);
                ASSERT_EQ(record.outcode, 0);
                // Rounding the point to whole units moves it by up to a
                // pixel or so at these distances and zooms.
                const float slack = c.mode == RenderMode::TwoD ? 5.0f * c.zoom : 2.5f;
                EXPECT_NEAR(record.screenX, pixel.x, slack) << static_cast<int>(c.kind) << " t " << t;
                EXPECT_NEAR(record.screenY, pixel.y, slack) << static_cast<int>(c.kind) << " t " << t;
            }
        }
    }
}

TEST_F(ClickPickTest, TwoDPicksTheSmallestOutlineHoldingThePointFirst) {
    MapObject* room = AddCube(0, 0, 0, 256);
    MapObject* crate = AddCube(100, 0, 0, 16);
    MapObject* pillar = AddCube(0, 0, 0, 64);
    MapObject* hidden = AddCube(100, 0, 0, 8);
    hidden->hidden = 1;
    Look(ViewKind::Top, {0, 0, 500});
    view.zoom = 0.5f;
    // The crate lies in the room; the point in both comes smallest first.
    EXPECT_EQ(Objects(SolidsUnder(view, Shown({100, 0, 0}))), (std::vector<MapObject*>{crate, room}));
    EXPECT_EQ(Objects(SolidsUnder(view, Shown({0, 10, 0}))), (std::vector<MapObject*>{pillar, room}));
    EXPECT_EQ(Objects(SolidsUnder(view, Shown({200, -200, 0}))), std::vector<MapObject*>{room});
    EXPECT_TRUE(SolidsUnder(view, Shown({300, 0, 0})).empty());
    // Whatever the depth: the whole line of sight counts, the camera below
    // the room as much as above it.
    view.position.z = -900;
    EXPECT_EQ(Objects(SolidsUnder(view, Shown({100, 0, 0}))), (std::vector<MapObject*>{crate, room}));
    // The outline of a 2D view is the solid's area in the view's plane.
    const std::vector<ClickHit> hits = SolidsUnder(view, Shown({100, 0, 0}));
    EXPECT_FLOAT_EQ(hits[0].outline, 32.0f * 32.0f);
    EXPECT_FLOAT_EQ(hits[1].outline, 512.0f * 512.0f);
}

TEST_F(ClickPickTest, ThreeDPicksWhatTheRayMeetsNearestFirst) {
    MapObject* far = AddCube(0, 600, 0);
    MapObject* near = AddCube(0, 300, 0);
    MapObject* aside = AddCube(150, 300, 0);
    Look(ViewKind::ThreeD, {0, 0, 0});
    const std::vector<ClickHit> hits = SolidsUnder(view, {201, 150});
    EXPECT_EQ(Objects(hits), (std::vector<MapObject*>{near, far}));
    // Entered through the face turned to the camera (-y), at its plane.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].face, &near->faces[2]);
    EXPECT_NEAR(hits[0].point.y, 236.0f, 0.01f);
    EXPECT_NEAR(hits[0].along, 236.0f, 0.01f);
    EXPECT_EQ(Objects(SolidsUnder(view, Shown({150, 236, 0}))), std::vector<MapObject*>{aside});
    // From inside the near cube its faces all turn away: the ray finds the far one.
    view.position = {0, 300, 0};
    EXPECT_EQ(Objects(SolidsUnder(view, {201, 150})), std::vector<MapObject*>{far});
    // Nothing behind the camera.
    view.position = {0, 900, 0};
    EXPECT_TRUE(SolidsUnder(view, {201, 150}).empty());
}

TEST_F(ClickPickTest, FacesComeFromTheFaceTheRayEntersThrough) {
    MapObject* cube = AddCube(0, 0, 0);
    // Top: the line of sight comes down, through the +z face.
    Look(ViewKind::Top, {0, 0, 0});
    std::vector<ClickHit> hits = SolidsUnder(view, Shown({10, 10, 0}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].face, &cube->faces[0]);
    EXPECT_NEAR(hits[0].point.z, 64.0f, 0.01f);
    // Front looks along +y, through -y; Side along -x, through +x.
    Look(ViewKind::Front, {0, 0, 0});
    hits = SolidsUnder(view, Shown({10, 0, 10}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].face, &cube->faces[2]);
    Look(ViewKind::Side, {0, 0, 0});
    hits = SolidsUnder(view, Shown({0, 10, 10}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].face, &cube->faces[5]);
    // The Faces scope's hits are the solids'.
    view.scope = Scope::Faces;
    EXPECT_EQ(ClickHitsAt(view, Shown({0, 10, 10})).size(), 1u);
}

TEST_F(ClickPickTest, OpenSolidsArePickedByTheirPolygonsAndDegenerateOnesSkipped) {
    auto* square = new MapObject(kPrimitiveStraightRun);  // a flat square of 128 at z = 0
    map.AddObject(square);
    Look(ViewKind::ThreeD, {0, -300, 200});
    view.setAngles(30.0f, 0.0f, 0.0f);
    // Looking down at it from in front: its middle, and beside it.
    ViewRay ray;
    EXPECT_EQ(Objects(SolidsUnder(view, Shown({0, 0, 0}))), std::vector<MapObject*>{square});
    EXPECT_TRUE(SolidsUnder(view, Shown({200, 0, 0})).empty());
    Look(ViewKind::Top, {0, 0, 100});
    EXPECT_EQ(Objects(SolidsUnder(view, Shown({30, -30, 0}))), std::vector<MapObject*>{square});
    EXPECT_TRUE(SolidsUnder(view, Shown({100, 0, 0})).empty());

    // A cube whose top collapsed to a line: its NaN plane bounds nothing, the others still do.
    MapObject* cube = AddCube(500, 0, 0);
    cube->faces[0].normal = {NAN, NAN, NAN};
    EXPECT_EQ(Objects(SolidsUnder(view, Shown({500, 0, 0}))), std::vector<MapObject*>{cube});
    // A solid without faces or vertices is never met.
    map.AddObject(new MapObject());
    EXPECT_EQ(SolidsUnder(view, Shown({500, 0, 0})).size(), 1u);
}

TEST_F(ClickPickTest, EntitiesByMarkerOrByTheirClassBox) {
    EntityClassDefinition monster;
    monster.name = "monster_ogre";
    monster.hasBox = true;
    monster.mins[0] = monster.mins[1] = -32, monster.mins[2] = -24;
    monster.maxs[0] = monster.maxs[1] = 32, monster.maxs[2] = 64;
    EntityClassDefinition light;
    light.name = "light";
    SetEntityDefinitions(EntityDefinitionTable({monster, light}));
    Entity* ogre = AddEntity("monster_ogre", {0, 0, 0});
    Entity* lamp = AddEntity("light", {20, 0, 0});  // no size: its marker only
    Entity* brushy = AddEntity("monster_ogre", {0, 0, 0});
    brushy->brushEntity = 1;

    Vec3 mins, maxs;
    ASSERT_TRUE(EntityPickBox(*ogre, mins, maxs));
    EXPECT_EQ(mins.z, -24.0f);
    EXPECT_EQ(maxs.x, 32.0f);
    EXPECT_FALSE(EntityPickBox(*lamp, mins, maxs));
    EXPECT_FALSE(EntityPickBox(*brushy, mins, maxs)) << "a brush entity has no point box";

    Look(ViewKind::Top, {0, 0, 300});
    view.scope = Scope::Entities;
    auto entities = [](const std::vector<ClickHit>& hits) {
        std::vector<Entity*> out;
        for (const ClickHit& hit : hits) out.push_back(hit.entity);
        return out;
    };
    // The lamp's marker sits inside the ogre's box: the marker first.
    EXPECT_EQ(entities(ClickHitsAt(view, Shown({20, 0, 0}))), (std::vector<Entity*>{lamp, ogre}));
    EXPECT_EQ(entities(ClickHitsAt(view, Shown({-25, 25, 0}))), std::vector<Entity*>{ogre});
    EXPECT_TRUE(ClickHitsAt(view, Shown({40, 40, 0})).empty());
    // 3D: the nearer first, through the box's face.
    Look(ViewKind::ThreeD, {0, -300, 0});
    const std::vector<ClickHit> hits = ClickHitsAt(view, Shown({0, -32, 0}));
    ASSERT_EQ(entities(hits), std::vector<Entity*>{ogre});
    EXPECT_NEAR(hits[0].point.y, -32.0f, 0.01f);
    // The marker within 2 pixels, as the marker picks have it.
    const platform::Point marker = Shown({20, 0, 0});
    EXPECT_FALSE(entities(ClickHitsAt(view, {marker.x + 2, marker.y - 2})).empty());
}

TEST_F(ClickPickTest, RayMeetsAPlaneUnlessItRunsAlongIt) {
    Look(ViewKind::ThreeD, {0, 0, 100});
    view.setAngles(45.0f, 0.0f, 0.0f);  // looking down at 45 degrees
    Vec3 met;
    ASSERT_TRUE(RayMeetsPlane(view, {201, 150}, {0, 0, 0}, {0, 0, 1}, met));
    EXPECT_NEAR(met.z, 0.0f, 1e-3f);
    EXPECT_NEAR(met.y, 100.0f, 0.05f);
    // Level: the floor lies along the middle ray; a plane above it lies behind.
    view.setAngles(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(RayMeetsPlane(view, {201, 150}, {0, 0, 0}, {0, 0, 1}, met));
    view.setAngles(45.0f, 0.0f, 0.0f);
    EXPECT_FALSE(RayMeetsPlane(view, {201, 150}, {0, 0, 500}, {0, 0, 1}, met));
    // A 2D view meets any plane its line of sight crosses, in front or behind.
    Look(ViewKind::Top, {0, 0, 0});
    ASSERT_TRUE(RayMeetsPlane(view, Shown({40, 30, 0}), {0, 0, 900}, {0, 0, 1}, met));
    EXPECT_NEAR(met.x, 40.0f, 1.5f);
    EXPECT_NEAR(met.z, 900.0f, 1e-3f);
}

}  // namespace
