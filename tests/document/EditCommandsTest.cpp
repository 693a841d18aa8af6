// The map's editing commands and the clipboard on the document alone, with
// no window: what each command does in each scope, and that each is one undo
// step that undo and redo take back and put again exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BrushEntity.h"
#include "MapFingerprint.h"
#include "TestSupport.h"
#include "document/Clipboard.h"
#include "document/EditCommands.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

using testsupport::MapFingerprint;

namespace {

class EditCommandsTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ClearClipboard();
        owner = std::make_unique<Map>("edit.vsp");
        map = owner.get();
    }
    void TearDown() override {
        owner.reset();
        ClearClipboard();
        HeadlessTest::TearDown();
    }

    // A cube moved so that its centre sits at c.
    MapObject* AddCube(Vec3 c) {
        auto* cube = new MapObject(kPrimitiveCube);
        map->AddObject(cube);
        cube->Move(c.x, c.y, c.z);
        return cube;
    }

    Entity* AddPointEntity(const char* origin, const char* classname = "light") {
        auto* entity = new Entity;
        entity->AddPair("classname", classname);
        entity->AddPair("origin", origin);
        map->AddEntity(entity);
        return entity;
    }

    std::unique_ptr<Map> owner;
    Map* map = nullptr;
    Clipboard clipboard;
};

void ExpectCentre(const MapObject* object, Vec3 expected, float tolerance = 0.0f) {
    EXPECT_NEAR(object->centre.x, expected.x, tolerance);
    EXPECT_NEAR(object->centre.y, expected.y, tolerance);
    EXPECT_NEAR(object->centre.z, expected.z, tolerance);
}

std::vector<MapObject*> Objects(const Map& map) {
    std::vector<MapObject*> list;
    for (MapObject* object = map.objects; object; object = object->next) list.push_back(object);
    return list;
}

const char* OriginValue(const Entity& entity) {
    for (int32_t i = 0; i < entity.pairCount; ++i)
        if (std::strcmp(entity.keys[i], "origin") == 0) return entity.values[i];
    return nullptr;
}

}  // namespace

// ---- moving --------------------------------------------------------------

TEST_F(EditCommandsTest, MoveTakesTheScopesSetAndSaysWhetherItHeldAnything) {
    struct Case {
        Scope scope;
        bool objects, vertices, entities;  // what is selected
        bool walked;
        Vec3 solid, vertex, light;  // how far each moved
    } cases[] = {
        {Scope::Brushes, true, false, true, true, {3, -4, 5}, {}, {}},
        {Scope::Brushes, true, true, true, true, {}, {3, -4, 5}, {}},  // vertices alone move
        {Scope::Brushes, false, false, true, false, {}, {}, {}},
        {Scope::Entities, true, true, true, true, {}, {}, {3, -4, 5}},
        {Scope::Entities, true, false, false, false, {}, {}, {}},
        {Scope::Faces, true, true, true, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << static_cast<int>(c.scope) << " objects " << c.objects
                                        << " vertices " << c.vertices << " entities " << c.entities);
        SetUp();
        MapObject* cube = AddCube({100, 200, 300});
        MapObject* other = AddCube({0, 0, 0});
        Entity* light = AddPointEntity("8 8 8");
        Entity* fixed = new Entity;  // no origin: never moves
        map->AddEntity(fixed);
        MapObject* doorPanel = AddCube({500, 0, 0});
        Entity* door = testsupport::AddBrushEntity(*map, "func_door", {doorPanel});
        door->AddPair("origin", "1 2 3");  // a brush entity never moves by its origin
        if (c.objects) map->SelectObject(cube);
        if (c.vertices) map->SelectVertex(&other->vertices[0], other);
        if (c.entities) {
            map->SelectEntity(light);
            map->SelectEntity(fixed);
            map->SelectEntity(door);
        }
        const Vertex corner = other->vertices[0];
        EXPECT_EQ(MoveSelection(*map, c.scope, Vec3{3, -4, 5}), c.walked);
        ExpectCentre(cube, {100 + c.solid.x, 200 + c.solid.y, 300 + c.solid.z});
        EXPECT_EQ(other->vertices[0].x, corner.x + c.vertex.x);
        EXPECT_EQ(other->vertices[0].z, corner.z + c.vertex.z);
        EXPECT_EQ(other->vertices[1].x, 64.0f);  // never selected
        EXPECT_EQ(light->origin.x, 8 + c.light.x);
        EXPECT_EQ(light->origin.y, 8 + c.light.y);
        EXPECT_EQ(light->origin.z, 8 + c.light.z);
        EXPECT_EQ(fixed->origin.x, 0.0f);
        EXPECT_EQ(door->origin.x, 1.0f);
        ExpectCentre(doorPanel, {500, 0, 0});
    }
}

TEST_F(EditCommandsTest, AMoveAlongAViewsAxesFollowsItsKind) {
    struct Case {
        ViewKind kind;
        Vec3 expected;  // for (right, in, up) = (1, 2, 3)
    } cases[] = {
        {ViewKind::Top, {1, 3, -2}},
        {ViewKind::Front, {1, 2, 3}},
        {ViewKind::ThreeD, {1, 2, 3}},
        {ViewKind::Side, {-2, 1, 3}},
    };
    MapObject* cube = AddCube({0, 0, 0});
    Entity* light = AddPointEntity("0 0 0");
    map->SelectObject(cube);
    map->SelectEntity(light);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const Vertex before = cube->centre;
        const Vec3 origin = light->origin;
        MoveSelection(*map, Scope::Brushes, c.kind, 1, 2, 3);
        MoveSelection(*map, Scope::Entities, c.kind, 1, 2, 3);
        ExpectCentre(cube, {before.x + c.expected.x, before.y + c.expected.y, before.z + c.expected.z});
        EXPECT_EQ(light->origin.x, origin.x + c.expected.x);
        EXPECT_EQ(light->origin.y, origin.y + c.expected.y);
        EXPECT_EQ(light->origin.z, origin.z + c.expected.z);
    }
}

TEST_F(EditCommandsTest, AMovedEntitysOriginValueFollowsIt) {
    // The pairs are what the export writes: they must say where the entity is now.
    Entity* light = AddPointEntity("8 8 8");
    light->AddPair("light", "300");
    map->SelectEntity(light);
    MoveSelection(*map, Scope::Entities, Vec3{16, -0.5f, 0});
    EXPECT_STREQ(OriginValue(*light), "24 7 8");  // whole units, as a save writes them
    EXPECT_EQ(light->origin.y, 7.5f);
    EXPECT_STREQ(light->values[2], "300");  // the other pairs as they were
}

TEST_F(EditCommandsTest, SelectedVerticesMoveInsteadOfTheirSolids) {
    MapObject* cube = AddCube({0, 0, 0});
    MapObject* bystander = AddCube({500, 0, 0});
    map->SelectObject(cube);
    map->SelectObject(bystander);
    map->SelectVertex(&cube->vertices[1], cube);  // (64, 64, 64)
    const Vertex before = cube->vertices[0];

    MoveSelection(*map, Scope::Brushes, Vec3{16, 0, 0});
    EXPECT_EQ(cube->vertices[1].x, 80.0f);
    EXPECT_EQ(cube->vertices[1].y, 64.0f);
    EXPECT_EQ(cube->vertices[0].x, before.x);
    ExpectCentre(bystander, {500, 0, 0});
    // The owner was brought up to date: its centre follows the one vertex,
    // the planes of the faces whose first corners hold it pass through its
    // new place, and no face's plane is left undefined.
    EXPECT_EQ(cube->centre.x, 2.0f);
    for (int32_t j = 0; j < cube->faceCount; ++j) {
        const Face& face = cube->faces[j];
        SCOPED_TRACE(j);
        EXPECT_TRUE(std::isfinite(face.normal.x) && std::isfinite(face.normal.y) && std::isfinite(face.normal.z));
        EXPECT_NEAR(Dot(face.normal, face.normal), 1.0f, 1e-5f);
        for (int k = 0; k < 3; ++k) {
            const Vertex& corner = cube->vertices[face.indices[k]];
            EXPECT_EQ(face.planePoints[k].x, corner.x);
            const Vec3 p{corner.x, corner.y, corner.z};
            EXPECT_NEAR(Dot(face.normal, p), face.dist, 1e-3f);
        }
    }
    // Vertex 1 is corner 1 of face 5 (+x): that plane now leans, while the
    // +z face it also belongs to stays flat.
    EXPECT_NE(cube->faces[5].normal.z, 0.0f);
    EXPECT_EQ(cube->faces[0].normal.z, 1.0f);
}

// ---- rotating and scaling ------------------------------------------------

TEST_F(EditCommandsTest, RotateBy90InTopTurnsVerticesAboutTheirCentre) {
    // The top face's four corners turned a quarter about their centre
    // (0, 0, 64): each lands where the next was, so the brush still fills
    // the cube, its twisted sides split into two triangles each.
    MapObject* cube = AddCube({0, 0, 0});
    MapObject* other = AddCube({300, 0, 0});
    std::vector<int32_t> top;
    for (int32_t i = 0; i < cube->vertexCount; ++i)
        if (cube->vertices[i].z == 64.0f) {
            map->SelectVertex(&cube->vertices[i], cube);
            top.push_back(i);
        }
    ASSERT_EQ(top.size(), 4u);
    std::vector<Vertex> before(cube->vertices, cube->vertices + cube->vertexCount);
    const std::string start = MapFingerprint(*map);

    EXPECT_TRUE(RotateSelection(*map, Scope::Brushes, ViewKind::Top, 90.0f).changed);
    for (int32_t i : top) {
        // Top: x' = x cos + y sin, y' = y cos - x sin about the centre.
        EXPECT_NEAR(cube->vertices[i].x, before[i].y, 1e-3f);
        EXPECT_NEAR(cube->vertices[i].y, -before[i].x, 1e-3f);
        EXPECT_EQ(cube->vertices[i].z, 64.0f);
    }
    EXPECT_EQ(cube->vertexCount, 8);
    EXPECT_EQ(cube->faceCount, 10);
    EXPECT_EQ(other->vertices[1].x, 364.0f);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), start);
}

TEST_F(EditCommandsTest, TurnsAndScalesOfVerticesThatWouldSpoilABrushAreRefusedWhole) {
    // Each would leave the cube (-64..64) non-convex: nothing moves, no undo
    // step, the reason comes back as a vertex move's does.
    struct Case {
        const char* name;
        std::vector<Vec3> corners;
        std::function<BrushEditResult(Map&)> edit;
    } cases[] = {
        // The +x top edge turned a quarter about its middle (64, 0, 64): one
        // end goes out to (128, 0), the other into the top face's middle.
        {"turn an edge",
         {{64, 64, 64}, {64, -64, 64}},
         [](Map& m) { return RotateSelection(m, Scope::Brushes, ViewKind::Top, 90.0f); }},
        {"turn an edge the other way",
         {{64, 64, 64}, {64, -64, 64}},
         [](Map& m) { return RotateSelection(m, Scope::Brushes, ViewKind::Top, -90.0f); }},
        // Two opposite corners pulled deep inside, towards the centre.
        {"scale two corners in",
         {{64, 64, 64}, {-64, -64, -64}},
         [](Map& m) { return ScaleSelection(m, Scope::Brushes, ViewKind::ThreeD, 0.1f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapObject* cube = AddCube({0, 0, 0});
        AddCube({300, 0, 0});
        for (int32_t i = 0; i < cube->vertexCount; ++i)
            for (const Vec3& p : c.corners) {
                const Vertex& v = cube->vertices[i];
                if (v.x == p.x && v.y == p.y && v.z == p.z) map->SelectVertex(&cube->vertices[i], cube);
            }
        const std::string before = MapFingerprint(*map);
        const BrushEditResult result = c.edit(*map);
        EXPECT_FALSE(result.changed);
        EXPECT_EQ(result.refusal, "The move would leave a brush that is not convex.");
        EXPECT_EQ(MapFingerprint(*map), before);
        EXPECT_FALSE(CanUndo(*map));
        map->ClearVertexSelection();
        map->DeleteAllObjects();
    }
}

TEST_F(EditCommandsTest, RotateTurnsSelectedSolidsAboutTheirCommonCentre) {
    struct Case {
        ViewKind kind;
        Vec3 a, b;                  // centres before
        Vec3 expectedA, expectedB;  // centres after +90 degrees
    } cases[] = {
        {ViewKind::Top, {100, 0, 7}, {-100, 0, 7}, {0, -100, 7}, {0, 100, 7}},
        {ViewKind::Front, {100, 7, 0}, {-100, 7, 0}, {0, 7, -100}, {0, 7, 100}},
        {ViewKind::ThreeD, {100, 7, 0}, {-100, 7, 0}, {0, 7, -100}, {0, 7, 100}},
        {ViewKind::Side, {7, 100, 0}, {7, -100, 0}, {7, 0, 100}, {7, 0, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        MapObject* a = AddCube(c.a);
        MapObject* b = AddCube(c.b);
        map->SelectObject(a);
        map->SelectObject(b);
        RotateSelection(*map, Scope::Brushes, c.kind, 90.0f);
        ExpectCentre(a, c.expectedA, 1e-3f);
        ExpectCentre(b, c.expectedB, 1e-3f);
        map->ClearObjectSelection();
        map->DeleteAllObjects();
    }
}

TEST_F(EditCommandsTest, ScaleInFrontScalesXAndZAboutTheCommonCentre) {
    MapObject* a = AddCube({100, 0, 0});
    MapObject* b = AddCube({-100, 0, 0});
    map->SelectObject(a);
    map->SelectObject(b);
    ScaleSelection(*map, Scope::Brushes, ViewKind::Front, 1.25f);
    ExpectCentre(a, {125, 0, 0});
    ExpectCentre(b, {-125, 0, 0});
    // Vertex 1 of a was (164, 64, 64): x and z scale about (0, 0, 0), y stays.
    EXPECT_EQ(a->vertices[1].x, 205.0f);
    EXPECT_EQ(a->vertices[1].y, 64.0f);
    EXPECT_EQ(a->vertices[1].z, 80.0f);

    ScaleSelection(*map, Scope::Brushes, ViewKind::Front, 0.8f);
    EXPECT_NEAR(a->vertices[1].x, 164.0f, 1e-3f);
    EXPECT_NEAR(a->vertices[1].z, 64.0f, 1e-3f);
}

TEST_F(EditCommandsTest, ScaleOfSelectedVerticesUsesTheirCentreAndTheKindFactors) {
    struct Case {
        ViewKind kind;
        Vec3 factors;
    } cases[] = {
        {ViewKind::Top, {2, 2, 1}},
        {ViewKind::Front, {2, 1, 2}},
        {ViewKind::Side, {1, 2, 2}},
        {ViewKind::ThreeD, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        MapObject* cube = AddCube({0, 0, 0});
        map->SelectObject(cube);                      // ignored while vertices are selected
        map->SelectVertex(&cube->vertices[1], cube);  // (64, 64, 64)
        map->SelectVertex(&cube->vertices[4], cube);  // (-64, -64, -64)
        ScaleSelection(*map, Scope::Brushes, c.kind, 2.0f);
        EXPECT_EQ(cube->vertices[1].x, 64 * c.factors.x);
        EXPECT_EQ(cube->vertices[1].y, 64 * c.factors.y);
        EXPECT_EQ(cube->vertices[1].z, 64 * c.factors.z);
        EXPECT_EQ(cube->vertices[4].x, -64 * c.factors.x);
        EXPECT_EQ(cube->vertices[2].x, 64.0f);  // not selected
        map->ClearVertexSelection();
        map->ClearObjectSelection();
        map->DeleteAllObjects();
    }
}

TEST_F(EditCommandsTest, RotateAndScaleChangeNothingOutsideBrushes) {
    MapObject* cube = AddCube({100, 0, 0});
    Entity* light = AddPointEntity("10 0 0");
    map->SelectObject(cube);
    map->SelectEntity(light);
    for (Scope scope : {Scope::Entities, Scope::Faces}) {
        RotateSelection(*map, scope, ViewKind::Top, 90.0f);
        ScaleSelection(*map, scope, ViewKind::Top, 1.25f);
    }
    ExpectCentre(cube, {100, 0, 0});
    EXPECT_EQ(cube->vertices[1].x, 164.0f);
    EXPECT_EQ(light->origin.x, 10.0f);
    EXPECT_FALSE(CanUndo(*map));
}

// ---- hiding --------------------------------------------------------------

TEST_F(EditCommandsTest, HideSelectedThenShowAll) {
    MapObject* a = AddCube({0, 0, 0});
    MapObject* b = AddCube({200, 0, 0});
    Entity* e = AddPointEntity("0 0 0");
    Entity* f = AddPointEntity("1 1 1");
    map->SelectObject(a);
    map->SelectVertex(&b->vertices[0], b);
    map->SelectEntity(e);

    HideSelected(*map, Scope::Faces);
    EXPECT_EQ(a->hidden, 0);
    EXPECT_EQ(e->hidden, 0);

    HideSelected(*map, Scope::Brushes);
    EXPECT_EQ(a->hidden, 1);
    EXPECT_EQ(b->hidden, 0);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(map->vertexSelection, nullptr);
    EXPECT_EQ(b->vertices[0].selected, 0);
    EXPECT_EQ(e->selected, 1);  // the other scope is untouched

    HideSelected(*map, Scope::Entities);
    EXPECT_EQ(e->hidden, 1);
    EXPECT_EQ(f->hidden, 0);
    EXPECT_EQ(map->entitySelection, nullptr);

    ShowAll(*map, Scope::Brushes);
    EXPECT_EQ(a->hidden, 0);
    EXPECT_EQ(e->hidden, 1);
    ShowAll(*map, Scope::Entities);
    EXPECT_EQ(e->hidden, 0);
}

TEST_F(EditCommandsTest, HideUnselectedKeepsTheSelection) {
    MapObject* a = AddCube({0, 0, 0});
    MapObject* b = AddCube({200, 0, 0});
    Entity* e = AddPointEntity("0 0 0");
    Entity* f = AddPointEntity("1 1 1");
    map->SelectObject(a);
    map->SelectEntity(f);
    HideUnselected(*map, Scope::Brushes);
    EXPECT_EQ(a->hidden, 0);
    EXPECT_EQ(b->hidden, 1);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(e->hidden, 0);
    HideUnselected(*map, Scope::Entities);
    EXPECT_EQ(e->hidden, 1);
    EXPECT_EQ(f->hidden, 0);
    EXPECT_EQ(f->selected, 1);
}

// ---- textures and primitives ---------------------------------------------

TEST_F(EditCommandsTest, ApplyTextureInEachScope) {
    Texture picked;
    std::strcpy(picked.name, "picked");
    MapObject* a = AddCube({0, 0, 0});
    MapObject* b = AddCube({200, 0, 0});
    Texture* original = b->faces[0].texture;

    EXPECT_FALSE(HasTextureTargets(*map, Scope::Brushes));
    EXPECT_FALSE(ApplyTexture(*map, Scope::Brushes, &picked));  // nothing selected: nothing happens
    EXPECT_EQ(a->faces[0].texture, original);

    map->SelectObject(a);
    map->SelectFace(&b->faces[2]);
    EXPECT_FALSE(HasTextureTargets(*map, Scope::Entities));
    EXPECT_FALSE(ApplyTexture(*map, Scope::Entities, &picked));
    EXPECT_EQ(a->faces[0].texture, original);
    EXPECT_EQ(b->faces[2].texture, original);

    EXPECT_TRUE(ApplyTexture(*map, Scope::Brushes, &picked));
    for (int i = 0; i < a->faceCount; ++i) EXPECT_EQ(a->faces[i].texture, &picked);
    EXPECT_EQ(b->faces[2].texture, original);

    EXPECT_TRUE(ApplyTexture(*map, Scope::Faces, &picked));
    EXPECT_EQ(b->faces[2].texture, &picked);
    EXPECT_EQ(b->faces[1].texture, original);
    map->ClearObjectSelection();
    map->ClearFaceSelection();
    map->DeleteAllObjects();  // before `picked` goes
}

TEST_F(EditCommandsTest, NewPrimitiveIsTurnedThenPlacedAndNotSelected) {
    // A quarter turn about z (the third pair), then moved to (10, 20, 30).
    const PrimitivePlacement placement{1, 0, 1, 0, 0, 1, {10, 20, 30}};
    MapObject* run = NewPrimitive(*map, kPrimitiveStraightRun, placement);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(map->objects, run);
    EXPECT_EQ(run->selected, 0);
    EXPECT_EQ(run->primitiveType, kPrimitiveStraightRun);
    // Corner (-64, 64, 0) turned: x' = y, y' = -x.
    EXPECT_EQ(run->vertices[0].x, 10 + 64.0f);
    EXPECT_EQ(run->vertices[0].y, 20 + 64.0f);
    EXPECT_EQ(run->vertices[0].z, 30.0f);

    MapObject* cube = NewPrimitive(*map, kPrimitiveCube, PrimitivePlacement{});
    ASSERT_NE(cube, nullptr);
    ExpectCentre(cube, {0, 0, 0});
    EXPECT_EQ(map->objectCount, 2);
    // Curve and Ramp are not primitives this command makes.
    EXPECT_EQ(NewPrimitive(*map, 2, placement), nullptr);
    EXPECT_EQ(map->objectCount, 2);
}

TEST_F(EditCommandsTest, APrimitiveOnTheGridIsUnturnedWithItsLowCornerOnTheGrid) {
    struct Case {
        int32_t type;
        Vec3 centre;
        float step;
        Vec3 mins;  // expected low corner
        Vec3 maxs;
    };
    const Case cases[] = {
        {kPrimitiveCube, {0, 0, 0}, 16, {-64, -64, -64}, {64, 64, 64}},
        {kPrimitiveCube, {10, -7, 100}, 16, {-48, -64, 32}, {80, 64, 160}},
        {kPrimitiveCube, {10, -7, 100}, 48, {-48, -48, 48}, {80, 80, 176}},
        {kPrimitiveCube, {10.5f, -7.25f, 1}, 0, {-53.5f, -71.25f, -63}, {74.5f, 56.75f, 65}},  // no grid
        {kPrimitiveStraightRun, {30, 30, 30}, 16, {-32, -32, 32}, {96, 96, 32}},
    };
    for (const Case& c : cases) {
        Vec3 mins, maxs;
        ASSERT_TRUE(PrimitiveBoxOnGrid(c.type, c.centre, c.step, mins, maxs));
        EXPECT_EQ(mins.x, c.mins.x);
        EXPECT_EQ(mins.y, c.mins.y);
        EXPECT_EQ(mins.z, c.mins.z);
        EXPECT_EQ(maxs.x, c.maxs.x);
        EXPECT_EQ(maxs.z, c.maxs.z);
        MapObject* made = NewPrimitiveOnGrid(*map, c.type, c.centre, c.step);
        ASSERT_NE(made, nullptr);
        float low[3] = {made->vertices[0].x, made->vertices[0].y, made->vertices[0].z};
        for (int32_t i = 1; i < made->vertexCount; ++i) {
            low[0] = std::min(low[0], made->vertices[i].x);
            low[1] = std::min(low[1], made->vertices[i].y);
            low[2] = std::min(low[2], made->vertices[i].z);
        }
        EXPECT_EQ(low[0], c.mins.x);
        EXPECT_EQ(low[1], c.mins.y);
        EXPECT_EQ(low[2], c.mins.z);
        EXPECT_EQ(made->selected, 0);
    }
    // One undo step each; no other type.
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, static_cast<int32_t>(std::size(cases)));
    Vec3 mins, maxs;
    EXPECT_FALSE(PrimitiveBoxOnGrid(2, {}, 16, mins, maxs));
    EXPECT_EQ(NewPrimitiveOnGrid(*map, 2, {}, 16), nullptr);
}

TEST_F(EditCommandsTest, ABoxIsFreeWhereNoShownSolidReachesIntoIt) {
    AddCube({0, 0, 0});  // -64 .. 64
    MapObject* hidden = AddCube({500, 0, 0});
    hidden->hidden = 1;
    struct Case {
        Vec3 mins, maxs;
        bool free;
    };
    const Case cases[] = {
        {{-10, -10, -10}, {10, 10, 10}, false},        // inside
        {{64, -64, -64}, {192, 64, 64}, true},         // touching its +x face
        {{60, -10, -10}, {100, 10, 10}, false},        // reaching in
        {{200, 0, 0}, {300, 10, 10}, true},            // apart
        {{450, -10, -10}, {550, 10, 10}, true},        // in the hidden one
        {{-200, -200, -200}, {200, 200, 200}, false},  // around it
    };
    for (const Case& c : cases) EXPECT_EQ(BoxIsFree(*map, c.mins, c.maxs), c.free) << c.mins.x << " " << c.maxs.x;
    // A sloped face: the box off its corner is free though the solid's box holds it.
    MapObject* wedge = AddCube({0, 400, 0});
    wedge->vertices[0].z = -64;  // (-64, 464, 64) pulled down: the top slopes
    wedge->vertices[1].z = -64;
    wedge->Update();
    EXPECT_TRUE(BoxIsFree(*map, {-60, 440, 40}, {-40, 460, 60}));
}

// ---- clipboard -----------------------------------------------------------

TEST_F(EditCommandsTest, PasteOffsetMovesTheCopiesAsOneStep) {
    MapObject* original = AddCube({100, 0, 0});
    Entity* light = AddPointEntity("10 20 30");
    map->SelectObject(original);
    map->SelectEntity(light);
    CopySelection(*map, Scope::Brushes, clipboard);
    CopySelection(*map, Scope::Entities, clipboard);
    const int32_t steps = GetHistoryStatistics(*map).undoSteps;
    PasteOffset(*map, Scope::Brushes, clipboard, Vec3{16, -16, 0});
    ExpectCentre(map->objects, {116, -16, 0});
    ExpectCentre(original, {100, 0, 0});
    EXPECT_EQ(map->objects->selected, 1);
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, steps + 1);
    PasteOffset(*map, Scope::Entities, clipboard, Vec3{0, 0, 8});
    EXPECT_STREQ(OriginValue(*map->entities), "10 20 38");
    ASSERT_TRUE(Undo(*map));
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(map->objectCount, 1);
    EXPECT_EQ(map->entityCount, 1);
}

TEST_F(EditCommandsTest, PasteRelativeLandsOnTheTargetAndAbsoluteWhereItWas) {
    MapObject* original = AddCube({100, 0, 0});
    map->SelectObject(original);
    CopySelection(*map, Scope::Brushes, clipboard);

    PasteRelative(*map, Scope::Brushes, clipboard, Vec3{0, 256, 0});
    MapObject* relative = map->objects;
    ASSERT_NE(relative, original);
    ExpectCentre(relative, {0, 256, 0});
    EXPECT_EQ(original->selected, 0);
    EXPECT_EQ(relative->selected, 1);
    EXPECT_EQ(map->objectSelectionCount, 1);

    PasteAbsolute(*map, Scope::Brushes, clipboard);
    MapObject* absolute = map->objects;
    ExpectCentre(absolute, {100, 0, 0});
    EXPECT_EQ(relative->selected, 0);
    EXPECT_EQ(map->objectSelectionCount, 1);
    EXPECT_EQ(map->objectCount, 3);
    EXPECT_EQ(absolute->entity, nullptr);
    EXPECT_EQ(absolute->map, map);
}

TEST_F(EditCommandsTest, PasteRelativeMovesAGroupRigidly) {
    Entity* a = AddPointEntity("100 0 0");
    Entity* b = AddPointEntity("200 50 10");
    map->SelectEntity(a);
    map->SelectEntity(b);
    CopySelection(*map, Scope::Entities, clipboard);
    const Vec3 target{-30, 256, 7};
    PasteRelative(*map, Scope::Entities, clipboard, target);
    // The mean origin (150, 25, 5) lands on the target; the offsets stay.
    ASSERT_EQ(map->entityCount, 4);
    Entity* first = map->entities;
    Entity* second = first->next;
    EXPECT_NEAR(first->origin.x + second->origin.x, 2 * target.x, 1e-3f);
    EXPECT_NEAR(first->origin.y + second->origin.y, 2 * target.y, 1e-3f);
    EXPECT_NEAR(first->origin.z + second->origin.z, 2 * target.z, 1e-3f);
    EXPECT_EQ(std::fabs(first->origin.x - second->origin.x), 100.0f);
    EXPECT_EQ(first->selected + second->selected, 2);
    EXPECT_EQ(a->selected + b->selected, 0);
    EXPECT_STREQ(first->classname, "light");
    // Their pairs say where they landed.
    EXPECT_STREQ(OriginValue(*first), "20 281 12");
    EXPECT_STREQ(OriginValue(*a), "100 0 0");
}

TEST_F(EditCommandsTest, TwoPastesAreIndependentCopies) {
    MapObject* original = AddCube({0, 0, 0});
    map->SelectObject(original);
    CopySelection(*map, Scope::Brushes, clipboard);
    original->Move(1000, 0, 0);  // later edits do not reach the clipboard
    PasteAbsolute(*map, Scope::Brushes, clipboard);
    MapObject* first = map->objects;
    PasteAbsolute(*map, Scope::Brushes, clipboard);
    MapObject* second = map->objects;
    ASSERT_NE(first, second);
    EXPECT_NE(first->vertices, second->vertices);
    ExpectCentre(first, {0, 0, 0});
    first->Move(0, 50, 0);
    ExpectCentre(second, {0, 0, 0});
    ExpectCentre(clipboard.objects, {0, 0, 0});
    EXPECT_EQ(map->objectSelectionCount, 1);
    EXPECT_EQ(second->selected, 1);
}

TEST_F(EditCommandsTest, CopyInOneScopeLeavesTheOther) {
    MapObject* cube = AddCube({10, 20, 30});
    Entity* light = AddPointEntity("1 2 3");
    map->SelectObject(cube);
    map->SelectEntity(light);
    CopySelection(*map, Scope::Brushes, clipboard);
    map->DeselectObject(cube);
    CopySelection(*map, Scope::Entities, clipboard);
    CopySelection(*map, Scope::Faces, clipboard);  // changes nothing
    EXPECT_EQ(clipboard.objectCount, 1);
    EXPECT_EQ(clipboard.entityCount, 1);
    EXPECT_FALSE(CanUndo(*map));  // copying changes no map

    PasteAbsolute(*map, Scope::Brushes, clipboard);
    ASSERT_EQ(map->objectCount, 2);
    ExpectCentre(map->objects, {10, 20, 30});
    EXPECT_EQ(map->entityCount, 1);  // pasting solids pastes no entities

    PasteAbsolute(*map, Scope::Faces, clipboard);
    EXPECT_EQ(map->objectCount, 2);
    EXPECT_EQ(map->entityCount, 1);
}

TEST_F(EditCommandsTest, CopiesKeepTheirOrderAndNeverOwnedSolids) {
    MapObject* owned = AddCube({0, 0, 0});
    Entity* door = testsupport::AddBrushEntity(*map, "func_door", {owned});
    MapObject* world = AddCube({300, 0, 0});
    map->SelectObject(owned);
    map->SelectObject(world);
    map->SelectEntity(door);
    CopySelection(*map, Scope::Brushes, clipboard);
    CopySelection(*map, Scope::Entities, clipboard);
    PasteAbsolute(*map, Scope::Brushes, clipboard);
    PasteAbsolute(*map, Scope::Entities, clipboard);
    ASSERT_EQ(map->objectCount, 4);
    for (MapObject* object : Objects(*map)) {
        if (object != owned) {
            EXPECT_EQ(object->entity, nullptr);
        }
    }
    EXPECT_EQ(map->entities->brushCount, 0);
    EXPECT_EQ(door->brushCount, 1);
    // Selection order (world, owned), reversed into the clipboard, reversed again by the paste.
    std::vector<MapObject*> list = Objects(*map);
    EXPECT_EQ(list[0]->centre.x, 300.0f);
    EXPECT_EQ(list[1]->centre.x, 0.0f);
}

TEST_F(EditCommandsTest, TheEditorsClipboardSurvivesTheMapItCameFrom) {
    map->SelectObject(AddCube({5, 6, 7}));
    CopySelection(*map, Scope::Brushes, GlobalClipboard());
    owner = std::make_unique<Map>("other.vsp");
    map = owner.get();
    PasteAbsolute(*map, Scope::Brushes, GlobalClipboard());
    ASSERT_EQ(map->objectCount, 1);
    ExpectCentre(map->objects, {5, 6, 7});
    EXPECT_EQ(map->objects->map, map);
    EXPECT_EQ(GlobalClipboard().objectCount, 1);
}

TEST_F(EditCommandsTest, DeleteInEachScope) {
    MapObject* owned = AddCube({0, 0, 0});
    MapObject* doorPanel = AddCube({0, 200, 0});
    Entity* door = testsupport::AddBrushEntity(*map, "func_door", {owned, doorPanel});
    MapObject* keep = AddCube({400, 0, 0});
    Entity* light = AddPointEntity("1 1 1");
    map->SelectObject(owned);
    map->SelectVertex(&keep->vertices[0], keep);
    map->SelectFace(&keep->faces[0]);
    map->SelectEntity(door);

    DeleteSelection(*map, Scope::Faces);  // deletes nothing
    EXPECT_EQ(map->objectCount, 3);
    EXPECT_EQ(map->entityCount, 2);
    EXPECT_EQ(keep->faces[0].selected, 1);

    DeleteSelection(*map, Scope::Brushes);
    EXPECT_EQ(map->objectCount, 2);
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(map->objectSelectionCount, 0);
    EXPECT_EQ(map->vertexSelection, nullptr);
    EXPECT_EQ(map->faceSelection, nullptr);
    EXPECT_EQ(keep->faces[0].selected, 0);
    ASSERT_EQ(door->brushCount, 1);
    EXPECT_EQ(door->brushes->object, doorPanel);
    EXPECT_EQ(door->selected, 1);

    DeleteSelection(*map, Scope::Entities);
    EXPECT_EQ(map->entityCount, 1);
    EXPECT_EQ(map->entities, light);
    EXPECT_EQ(map->entitySelection, nullptr);
    EXPECT_EQ(map->objectCount, 2);
    EXPECT_EQ(doorPanel->entity, nullptr);  // left as a world solid
}

// ---- undo and redo -------------------------------------------------------

namespace {

struct Command {
    const char* name;
    std::function<void(Map&, const Clipboard&)> prepare;  // selection, not a step
    std::function<void(Map&, const Clipboard&)> run;
};
void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

void SelectFirstSolid(Map& map, const Clipboard&) { map.SelectObject(map.objects); }
void SelectLight(Map& map, const Clipboard&) {
    for (Entity* entity = map.entities; entity; entity = entity->next)
        if (entity->IsPoint()) map.SelectEntity(entity);
}

Texture gPicked;

const Command kCommands[] = {
    {"HideSelectedSolids", SelectFirstSolid, [](Map& m, const Clipboard&) { HideSelected(m, Scope::Brushes); }},
    {"HideSelectedEntities", SelectLight, [](Map& m, const Clipboard&) { HideSelected(m, Scope::Entities); }},
    {"HideUnselected", SelectFirstSolid, [](Map& m, const Clipboard&) { HideUnselected(m, Scope::Brushes); }},
    {"ShowAll",
     [](Map& m, const Clipboard&) {
         m.objects->hidden = 1;
         BeginEdit(m);  // the hiding is a step of its own, before the test's
         EndEdit(m);
     },
     [](Map& m, const Clipboard&) { ShowAll(m, Scope::Brushes); }},
    {"MoveSolid", SelectFirstSolid,
     [](Map& m, const Clipboard&) {
         MoveSelection(m, Scope::Brushes, Vec3{16, 0, -8});
     }},
    {"MoveVertex",
     [](Map& m, const Clipboard&) {
         MapObject* object = m.objects;
         m.SelectVertex(&object->vertices[2], object);
     },
     [](Map& m, const Clipboard&) {
         MoveSelection(m, Scope::Brushes, Vec3{0, 16, 0});
     }},
    {"MoveEntity", SelectLight,
     [](Map& m, const Clipboard&) {
         MoveSelection(m, Scope::Entities, Vec3{1, 2, 3});
     }},
    {"Rotate", SelectFirstSolid,
     [](Map& m, const Clipboard&) { RotateSelection(m, Scope::Brushes, ViewKind::Side, 30); }},
    {"Scale", SelectFirstSolid,
     [](Map& m, const Clipboard&) { ScaleSelection(m, Scope::Brushes, ViewKind::Top, 1.25f); }},
    {"ApplyTexture", SelectFirstSolid, [](Map& m, const Clipboard&) { ApplyTexture(m, Scope::Brushes, &gPicked); }},
    {"NewPrimitive", [](Map&, const Clipboard&) {},
     [](Map& m, const Clipboard&) { NewPrimitive(m, kPrimitiveCube, PrimitivePlacement{}); }},
    {"PasteAbsolute", [](Map&, const Clipboard&) {},
     [](Map& m, const Clipboard& c) { PasteAbsolute(m, Scope::Brushes, c); }},
    {"PasteRelativeEntities", [](Map&, const Clipboard&) {},
     [](Map& m, const Clipboard& c) {
         PasteRelative(m, Scope::Entities, c, Vec3{0, 256, 0});
     }},
    {"DeleteSolid", SelectFirstSolid, [](Map& m, const Clipboard&) { DeleteSelection(m, Scope::Brushes); }},
    {"DeleteEntities",
     [](Map& m, const Clipboard&) {
         for (Entity* entity = m.entities; entity; entity = entity->next) m.SelectEntity(entity);
     },
     [](Map& m, const Clipboard&) { DeleteSelection(m, Scope::Entities); }},
};

class EditCommandUndoTest : public EditCommandsTest, public ::testing::WithParamInterface<Command> {};

}  // namespace

TEST_P(EditCommandUndoTest, EachCommandIsOneStepThatUndoAndRedoTakeBackAndPutAgain) {
    std::strcpy(gPicked.name, "picked");
    MapObject* cube = AddCube({0, 0, 0});
    AddCube({256, 0, 0});
    testsupport::AddBrushEntity(*map, "func_door", {cube});
    AddPointEntity("16 32 48");
    // The clipboard holds a solid and an entity of the map.
    map->SelectObject(cube);
    SelectLight(*map, clipboard);
    CopySelection(*map, Scope::Brushes, clipboard);
    CopySelection(*map, Scope::Entities, clipboard);
    map->ClearObjectSelection();
    map->ClearEntitySelection();
    GetParam().prepare(*map, clipboard);
    const int32_t stepsBefore = GetHistoryStatistics(*map).undoSteps;
    const std::string before = MapFingerprint(*map);

    GetParam().run(*map, clipboard);
    const std::string after = MapFingerprint(*map);
    ASSERT_NE(after, before);
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, stepsBefore + 1);

    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), before);
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(MapFingerprint(*map), after);
}

INSTANTIATE_TEST_SUITE_P(Commands, EditCommandUndoTest, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& param) { return std::string(param.param.name); });

TEST_F(EditCommandsTest, ACommandWithNothingToActOnMakesNoStep) {
    AddCube({0, 0, 0});
    AddPointEntity("0 0 0");
    MoveSelection(*map, Scope::Brushes, Vec3{16, 0, 0});
    MoveSelection(*map, Scope::Entities, Vec3{16, 0, 0});
    RotateSelection(*map, Scope::Brushes, ViewKind::Top, 90);
    ScaleSelection(*map, Scope::Brushes, ViewKind::Top, 2);
    HideSelected(*map, Scope::Brushes);
    DeleteSelection(*map, Scope::Brushes);
    DeleteSelection(*map, Scope::Entities);
    PasteAbsolute(*map, Scope::Brushes, clipboard);  // an empty clipboard
    ApplyTexture(*map, Scope::Faces, &gPicked);
    EXPECT_FALSE(CanUndo(*map));
    EXPECT_EQ(map->objectCount, 1);
    EXPECT_EQ(map->entityCount, 1);
}
