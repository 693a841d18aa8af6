// The editing commands and the clipboard, driven through real map windows of
// the current map on the headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "texture/TextureWindow.h"
#include "view/EditCommands.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace {

constexpr uint8_t kSentinel = 0xAB;

class EditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        savedConfig = GlobalConfig();
        Config config = GlobalConfig();
        config.BMoveStep = 16.0f;
        config.AngleStep = 90.0f;
        SetGlobalConfig(config);
        ClearClipboard();
        map = new Map("edit.vsp");
        current.Set(map);
    }
    void TearDown() override {
        current.Set(nullptr);
        DestroyMap(map);
        ClearClipboard();
        GlobalTextureWindow().selected = nullptr;
        SetGlobalConfig(savedConfig);
        platform::headless::Reset();
    }

    void SetMoveStep(float step) {
        Config config = GlobalConfig();
        config.BMoveStep = step;
        SetGlobalConfig(config);
    }

    // Opens a map window of the kind and returns its view, in the scope.
    MapView* OpenView(ViewKind kind, Scope scope = Scope::Brushes) {
        ::OpenView(*map, kind);
        MapView* view = FirstView(*map);
        EXPECT_NE(view, nullptr);
        if (view && scope != view->scope) view->setScope(scope);
        return view;
    }

    // A cube moved so that its centre sits at c.
    MapObject* AddCube(Vec3 c) {
        auto* cube = new MapObject(kPrimitiveCube);
        map->AddObject(cube);
        cube->Move(c.x, c.y, c.z);
        return cube;
    }

    Entity* AddPointEntity(const char* origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", "light");
        entity->AddPair("origin", origin);
        map->AddEntity(entity);
        return entity;
    }

    // Marks the view's frame so that the next render shows.
    static void ArmRedraw(MapView* view) {
        ASSERT_NE(view->frameBuffer, nullptr);
        std::memset(view->frameBuffer, kSentinel, static_cast<size_t>(view->width()) * view->height());
    }
    static bool Redrawn(const MapView* view) {
        const size_t size = static_cast<size_t>(view->width()) * view->height();
        for (size_t i = 0; i < size; ++i) {
            if (view->frameBuffer[i] != kSentinel) return true;
        }
        return false;
    }

    viewtest::CurrentMapScope current;
    Config savedConfig;
    Map* map = nullptr;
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

}  // namespace

// ---- moving --------------------------------------------------------------

TEST_F(EditCommandsTest, MoveStepsFollowTheKindTableInEveryScope) {
    struct Case {
        ViewKind kind;
        float step;
        Vec3 keys;  // right, in, up as the map window passes them
        Vec3 expected;
    } cases[] = {
        {ViewKind::Top, 16, {1, 0, 0}, {16, 0, 0}},
        {ViewKind::Top, 16, {0, 0, 1}, {0, 16, 0}},
        {ViewKind::Top, 16, {0, 1, 0}, {0, 0, -16}},
        {ViewKind::Top, 16, {-1, 0, 0}, {-16, 0, 0}},
        {ViewKind::Front, 16, {0, 1, 0}, {0, 16, 0}},
        {ViewKind::Front, 16, {0, 0, -1}, {0, 0, -16}},
        {ViewKind::ThreeD, 16, {1, 0, 0}, {16, 0, 0}},
        {ViewKind::ThreeD, 16, {0, -1, 0}, {0, -16, 0}},
        {ViewKind::Side, 16, {1, 0, 0}, {0, 16, 0}},
        {ViewKind::Side, 16, {0, 1, 0}, {-16, 0, 0}},
        {ViewKind::Side, 16, {0, 0, 1}, {0, 0, 16}},
        // Steps are whole units, halfway cases to even.
        {ViewKind::Top, 2.5f, {1, 0, 0}, {2, 0, 0}},
        {ViewKind::Top, 3.5f, {1, 0, 0}, {4, 0, 0}},
        {ViewKind::Top, 2.5f, {-1, 0, 0}, {-2, 0, 0}},
        {ViewKind::Front, 3.5f, {0, 0, -1}, {0, 0, -4}},
        {ViewKind::Side, 0.4f, {1, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " step " << c.step << " keys ("
                                        << c.keys.x << ", " << c.keys.y << ", " << c.keys.z << ")");
        SetMoveStep(c.step);
        MapView* brushes = OpenView(c.kind, Scope::Brushes);
        MapView* entities = OpenView(c.kind, Scope::Entities);
        MapView* faces = OpenView(c.kind, Scope::Faces);

        MapObject* cube = AddCube({100, 200, 300});
        MapObject* other = AddCube({0, 0, 0});
        map->SelectObject(cube);
        MoveSelection(brushes->window, c.keys.x, c.keys.y, c.keys.z);
        ExpectCentre(cube, {100 + c.expected.x, 200 + c.expected.y, 300 + c.expected.z});
        ExpectCentre(other, {0, 0, 0});

        Entity* light = AddPointEntity("8 8 8");
        Entity* fixed = new Entity;  // no origin: never moves
        map->AddEntity(fixed);
        map->SelectEntity(light);
        map->SelectEntity(fixed);
        MoveSelection(entities->window, c.keys.x, c.keys.y, c.keys.z);
        EXPECT_EQ(light->origin.x, 8 + c.expected.x);
        EXPECT_EQ(light->origin.y, 8 + c.expected.y);
        EXPECT_EQ(light->origin.z, 8 + c.expected.z);
        EXPECT_EQ(fixed->origin.x, 0.0f);

        // Faces scope moves nothing.
        MoveSelection(faces->window, c.keys.x, c.keys.y, c.keys.z);
        ExpectCentre(cube, {100 + c.expected.x, 200 + c.expected.y, 300 + c.expected.z});
        EXPECT_EQ(light->origin.x, 8 + c.expected.x);

        DestroyMap(map);
        map = new Map("edit.vsp");
        current.Set(map);
    }
}

TEST_F(EditCommandsTest, SelectedVerticesMoveInsteadOfTheirSolids) {
    MapView* view = OpenView(ViewKind::Top);
    MapObject* cube = AddCube({0, 0, 0});
    MapObject* bystander = AddCube({500, 0, 0});
    map->SelectObject(cube);
    map->SelectObject(bystander);
    map->SelectVertex(&cube->vertices[1], cube);  // (64, 64, 64)
    const Vertex before = cube->vertices[0];

    MoveSelection(view->window, 1, 0, 0);
    EXPECT_EQ(cube->vertices[1].x, 80.0f);
    EXPECT_EQ(cube->vertices[1].y, 64.0f);
    EXPECT_EQ(cube->vertices[0].x, before.x);
    ExpectCentre(bystander, {500, 0, 0});
    // The owner was brought up to date: its centre follows the one vertex.
    EXPECT_EQ(cube->centre.x, 2.0f);
    EXPECT_EQ(cube->faces[5].normal.x, cube->faces[5].normal.x);  // no NaN
}

TEST_F(EditCommandsTest, MoveRedrawsOnlyWhenSomethingWasSelected) {
    MapView* view = OpenView(ViewKind::Front);
    AddCube({0, 0, 0});
    ArmRedraw(view);
    MoveSelection(view->window, 1, 0, 0);
    EXPECT_FALSE(Redrawn(view));
    map->SelectObject(map->objects);
    MoveSelection(view->window, 1, 0, 0);
    EXPECT_TRUE(Redrawn(view));
}

TEST_F(EditCommandsTest, MoveRedrawsWhenTheSetItWalkedHeldSomething) {
    // Which selections exist, and whether a move in the scope redraws.
    struct Case {
        Scope scope;
        bool objects, vertices, entities;
        bool redraws;
    } cases[] = {
        {Scope::Brushes, false, true, false, true},  // vertices alone are walked
        {Scope::Brushes, true, true, false, true},
        {Scope::Brushes, false, false, true, false},  // entities are not this scope's set
        {Scope::Entities, false, false, true, true},
        {Scope::Entities, true, true, false, false},
        {Scope::Faces, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << static_cast<int>(c.scope) << " objects " << c.objects
                                        << " vertices " << c.vertices << " entities " << c.entities);
        MapView* view = OpenView(ViewKind::Top, c.scope);
        MapObject* cube = AddCube({0, 0, 0});
        Entity* light = AddPointEntity("0 0 0");
        if (c.objects) map->SelectObject(cube);
        if (c.vertices) map->SelectVertex(&cube->vertices[0], cube);
        if (c.entities) map->SelectEntity(light);
        ArmRedraw(view);
        MoveSelection(view->window, 1, 0, 0);
        EXPECT_EQ(Redrawn(view), c.redraws);

        DestroyMap(map);
        map = new Map("edit.vsp");
        current.Set(map);
    }
}

// ---- rotating and scaling ------------------------------------------------

TEST_F(EditCommandsTest, RotateBy90InTopTurnsVerticesAboutTheirCentre) {
    MapView* view = OpenView(ViewKind::Top);
    MapObject* cube = AddCube({0, 0, 0});
    // Two vertices at (10, 0, 5) and (-10, 0, -5) from their centre (50, 50, 0).
    cube->vertices[0] = {60, 50, 5, 0};
    cube->vertices[4] = {40, 50, -5, 0};
    map->SelectVertex(&cube->vertices[0], cube);
    map->SelectVertex(&cube->vertices[4], cube);

    RotateSelection(view->window, GlobalConfig().AngleStep);
    EXPECT_NEAR(cube->vertices[0].x, 50.0f, 1e-4f);
    EXPECT_NEAR(cube->vertices[0].y, 40.0f, 1e-4f);
    EXPECT_EQ(cube->vertices[0].z, 5.0f);
    EXPECT_NEAR(cube->vertices[4].x, 50.0f, 1e-4f);
    EXPECT_NEAR(cube->vertices[4].y, 60.0f, 1e-4f);
    EXPECT_EQ(cube->vertices[4].z, -5.0f);
    EXPECT_EQ(cube->vertices[2].x, 64.0f);  // not selected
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
        MapView* view = OpenView(c.kind);
        MapObject* a = AddCube(c.a);
        MapObject* b = AddCube(c.b);
        map->SelectObject(a);
        map->SelectObject(b);
        RotateSelection(view->window, 90.0f);
        ExpectCentre(a, c.expectedA, 1e-3f);
        ExpectCentre(b, c.expectedB, 1e-3f);
        map->ClearObjectSelection();
        map->DeleteAllObjects();
    }
}

TEST_F(EditCommandsTest, ScaleInFrontScalesXAndZAboutTheCommonCentre) {
    MapView* view = OpenView(ViewKind::Front);
    MapObject* a = AddCube({100, 0, 0});
    MapObject* b = AddCube({-100, 0, 0});
    map->SelectObject(a);
    map->SelectObject(b);
    ScaleSelection(view->window, 1.25f);
    ExpectCentre(a, {125, 0, 0});
    ExpectCentre(b, {-125, 0, 0});
    // Vertex 1 of a was (164, 64, 64): x and z scale about (0, 0, 0), y stays.
    EXPECT_EQ(a->vertices[1].x, 205.0f);
    EXPECT_EQ(a->vertices[1].y, 64.0f);
    EXPECT_EQ(a->vertices[1].z, 80.0f);

    ScaleSelection(view->window, 0.8f);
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
        MapView* view = OpenView(c.kind);
        MapObject* cube = AddCube({0, 0, 0});
        map->SelectObject(cube);                      // ignored while vertices are selected
        map->SelectVertex(&cube->vertices[1], cube);  // (64, 64, 64)
        map->SelectVertex(&cube->vertices[4], cube);  // (-64, -64, -64)
        ScaleSelection(view->window, 2.0f);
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

TEST_F(EditCommandsTest, RotateAndScaleOnlyRedrawOutsideBrushes) {
    MapView* view = OpenView(ViewKind::Top, Scope::Entities);
    MapObject* cube = AddCube({100, 0, 0});
    map->SelectObject(cube);
    ArmRedraw(view);
    RotateSelection(view->window, 90.0f);
    ScaleSelection(view->window, 1.25f);
    ExpectCentre(cube, {100, 0, 0});
    EXPECT_EQ(cube->vertices[1].x, 164.0f);
    EXPECT_TRUE(Redrawn(view));
}

// ---- hiding --------------------------------------------------------------

TEST_F(EditCommandsTest, HideSelectedThenShowAll) {
    MapView* brushes = OpenView(ViewKind::Top, Scope::Brushes);
    MapView* entities = OpenView(ViewKind::Top, Scope::Entities);
    MapView* faces = OpenView(ViewKind::Top, Scope::Faces);
    MapObject* a = AddCube({0, 0, 0});
    MapObject* b = AddCube({200, 0, 0});
    Entity* e = AddPointEntity("0 0 0");
    Entity* f = AddPointEntity("1 1 1");
    map->SelectObject(a);
    map->SelectVertex(&b->vertices[0], b);
    map->SelectEntity(e);

    HideSelected(faces->window);
    EXPECT_EQ(a->hidden, 0);
    EXPECT_EQ(e->hidden, 0);

    HideSelected(brushes->window);
    EXPECT_EQ(a->hidden, 1);
    EXPECT_EQ(b->hidden, 0);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(map->vertexSelection, nullptr);
    EXPECT_EQ(b->vertices[0].selected, 0);
    EXPECT_EQ(e->selected, 1);  // the other scope is untouched

    HideSelected(entities->window);
    EXPECT_EQ(e->hidden, 1);
    EXPECT_EQ(f->hidden, 0);
    EXPECT_EQ(map->entitySelection, nullptr);

    ShowAll(brushes->window);
    EXPECT_EQ(a->hidden, 0);
    EXPECT_EQ(e->hidden, 1);
    ShowAll(entities->window);
    EXPECT_EQ(e->hidden, 0);
}

TEST_F(EditCommandsTest, HideUnselectedKeepsTheSelection) {
    MapView* brushes = OpenView(ViewKind::Top, Scope::Brushes);
    MapView* entities = OpenView(ViewKind::Top, Scope::Entities);
    MapObject* a = AddCube({0, 0, 0});
    MapObject* b = AddCube({200, 0, 0});
    Entity* e = AddPointEntity("0 0 0");
    Entity* f = AddPointEntity("1 1 1");
    map->SelectObject(a);
    map->SelectEntity(f);
    HideUnselected(brushes->window);
    EXPECT_EQ(a->hidden, 0);
    EXPECT_EQ(b->hidden, 1);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(e->hidden, 0);
    HideUnselected(entities->window);
    EXPECT_EQ(e->hidden, 1);
    EXPECT_EQ(f->hidden, 0);
    EXPECT_EQ(f->selected, 1);
}

// ---- textures and primitives ---------------------------------------------

TEST_F(EditCommandsTest, ApplyTextureInEachScope) {
    MapView* brushes = OpenView(ViewKind::Top, Scope::Brushes);
    MapView* entities = OpenView(ViewKind::Top, Scope::Entities);
    MapView* faces = OpenView(ViewKind::Top, Scope::Faces);
    Texture picked;
    std::strcpy(picked.name, "picked");
    GlobalTextureWindow().selected = &picked;
    MapObject* a = AddCube({0, 0, 0});
    MapObject* b = AddCube({200, 0, 0});
    Texture* original = b->faces[0].texture;

    ApplyTexture(brushes->window);  // nothing selected: nothing happens
    EXPECT_EQ(a->faces[0].texture, original);

    map->SelectObject(a);
    map->SelectFace(&b->faces[2]);
    ApplyTexture(entities->window);
    EXPECT_EQ(a->faces[0].texture, original);
    EXPECT_EQ(b->faces[2].texture, original);

    ApplyTexture(brushes->window);
    for (int i = 0; i < a->faceCount; ++i) EXPECT_EQ(a->faces[i].texture, &picked);
    EXPECT_EQ(b->faces[2].texture, original);

    ApplyTexture(faces->window);
    EXPECT_EQ(b->faces[2].texture, &picked);
    EXPECT_EQ(b->faces[1].texture, original);

    // Nothing picked yet in the browser: faces get a default texture, never null.
    GlobalTextureWindow().selected = nullptr;
    ApplyTexture(faces->window);
    ASSERT_NE(b->faces[2].texture, nullptr);
    EXPECT_STREQ(b->faces[2].texture->name, kDefaultTextureName);
    map->ClearObjectSelection();
    map->ClearFaceSelection();
    map->DeleteAllObjects();  // before `picked` goes
}

TEST_F(EditCommandsTest, ApplyTextureGivesTheMapTheTextureItselfNotTheBrowsersThumbnail) {
    // The browser's records are thumbnails (64 x 64, upside down); the map's
    // textures hold the texture itself, under any case of its name.
    auto* full = new Texture;  // the library owns it from here on
    std::strcpy(full->name, "QA_APPLIED_WALL");
    full->width = full->height = full->sourceWidth = full->sourceHeight = 128;
    full->fromWad = 1;
    GlobalTextureLibrary().AddTexture(full);
    Texture thumbnail;
    std::strcpy(thumbnail.name, "qa_applied_wall");
    thumbnail.width = thumbnail.height = 64;
    thumbnail.sourceWidth = thumbnail.sourceHeight = 128;
    thumbnail.fromWad = 1;
    Texture elsewhere;  // a name neither the map's textures nor its WAD hold
    std::strcpy(elsewhere.name, "qa_only_in_the_browser");
    elsewhere.width = elsewhere.height = 64;
    elsewhere.fromWad = 1;

    MapView* brushes = OpenView(ViewKind::Top, Scope::Brushes);
    MapView* faces = OpenView(ViewKind::Top, Scope::Faces);
    MapObject* cube = AddCube({0, 0, 0});
    map->SelectObject(cube);
    GlobalTextureWindow().selected = &thumbnail;
    ApplyTexture(brushes->window);
    for (int i = 0; i < cube->faceCount; ++i) EXPECT_EQ(cube->faces[i].texture, full);

    map->SelectFace(&cube->faces[1]);
    GlobalTextureWindow().selected = &elsewhere;
    ApplyTexture(faces->window);
    EXPECT_EQ(cube->faces[1].texture, &elsewhere);  // still that name, as picked
    EXPECT_EQ(cube->faces[0].texture, full);

    // The browser's own default texture gives the map's default texture.
    GlobalTextureWindow().selected = GlobalTextureWindow().library.FindTexture(kDefaultTextureName);
    ApplyTexture(faces->window);
    EXPECT_EQ(cube->faces[1].texture, GlobalTextureLibrary().FindTexture(kDefaultTextureName));
    map->ClearObjectSelection();
    map->ClearFaceSelection();
    map->DeleteAllObjects();  // before the browser's records go
}

TEST_F(EditCommandsTest, ApplyTextureRedrawsOnceItHasSomethingToTexture) {
    MapView* brushes = OpenView(ViewKind::Top, Scope::Brushes);
    MapView* faces = OpenView(ViewKind::Top, Scope::Faces);
    MapObject* cube = AddCube({0, 0, 0});
    map->SelectFace(&cube->faces[0]);  // a face alone does not count in Brushes
    ArmRedraw(brushes);
    ApplyTexture(brushes->window);
    EXPECT_FALSE(Redrawn(brushes));
    ArmRedraw(faces);
    ApplyTexture(faces->window);
    EXPECT_TRUE(Redrawn(faces));

    map->ClearFaceSelection();
    map->SelectObject(cube);  // a solid alone does not count in Faces
    ArmRedraw(faces);
    ApplyTexture(faces->window);
    EXPECT_FALSE(Redrawn(faces));
    ArmRedraw(brushes);
    ApplyTexture(brushes->window);
    EXPECT_TRUE(Redrawn(brushes));
}

TEST_F(EditCommandsTest, NewPrimitiveLandsOnTheTargetTurnedLikeTheView) {
    struct Case {
        ViewKind kind;
        int32_t type;
        Vec3 corner0;  // vertex 0 relative to the target
    } cases[] = {
        {ViewKind::ThreeD, kPrimitiveCube, {-64, 64, 64}},
        {ViewKind::Front, kPrimitiveStraightRun, {-64, 64, 0}},
        {ViewKind::Top, kPrimitiveStraightRun, {-64, 0, 64}},
        {ViewKind::Side, kPrimitiveStraightRun, {0, 64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        MapView* view = OpenView(c.kind);
        view->moveCamera(32, 0, -16);
        const int32_t before = map->objectCount;
        NewPrimitive(view->window, c.type);
        ASSERT_EQ(map->objectCount, before + 1);
        MapObject* made = map->objects;
        EXPECT_EQ(made->selected, 0);
        EXPECT_EQ(made->primitiveType, c.type);
        if (c.type == kPrimitiveCube) ExpectCentre(made, view->target, 1e-3f);
        EXPECT_NEAR(made->vertices[0].x, view->target.x + c.corner0.x, 1e-3f);
        EXPECT_NEAR(made->vertices[0].y, view->target.y + c.corner0.y, 1e-3f);
        EXPECT_NEAR(made->vertices[0].z, view->target.z + c.corner0.z, 1e-3f);
    }
    // A cube in a 3D view at the start position sits 256 units in front of the camera.
    map->DeleteAllObjects();
    MapView* view = OpenView(ViewKind::ThreeD);
    NewPrimitive(view->window, kPrimitiveCube);
    ExpectCentre(map->objects, {0, 256, 0}, 1e-3f);
    // Curve and Ramp are not primitives this command makes.
    NewPrimitive(view->window, 2);
    EXPECT_EQ(map->objectCount, 1);
}

// ---- clipboard -----------------------------------------------------------

TEST_F(EditCommandsTest, PasteRelativeLandsOnTheTargetAndAbsoluteWhereItWas) {
    MapView* view = OpenView(ViewKind::Front);
    ASSERT_EQ(view->target.y, 256.0f);
    MapObject* original = AddCube({100, 0, 0});
    map->SelectObject(original);
    CopySelection(view->window);

    PasteRelative(view->window);
    MapObject* relative = map->objects;
    ASSERT_NE(relative, original);
    ExpectCentre(relative, {0, 256, 0});
    EXPECT_EQ(original->selected, 0);
    EXPECT_EQ(relative->selected, 1);
    EXPECT_EQ(map->objectSelectionCount, 1);

    PasteAbsolute(view->window);
    MapObject* absolute = map->objects;
    ExpectCentre(absolute, {100, 0, 0});
    EXPECT_EQ(relative->selected, 0);
    EXPECT_EQ(map->objectSelectionCount, 1);
    EXPECT_EQ(map->objectCount, 3);
    EXPECT_EQ(absolute->entity, nullptr);
    EXPECT_EQ(absolute->map, map);
}

TEST_F(EditCommandsTest, PasteRelativeMovesAGroupRigidly) {
    MapView* view = OpenView(ViewKind::Top, Scope::Entities);
    Entity* a = AddPointEntity("100 0 0");
    Entity* b = AddPointEntity("200 50 10");
    map->SelectEntity(a);
    map->SelectEntity(b);
    CopySelection(view->window);
    PasteRelative(view->window);
    // The mean origin (150, 25, 5) lands on the target; the offsets stay.
    ASSERT_EQ(map->entityCount, 4);
    Entity* first = map->entities;
    Entity* second = first->next;
    const Vec3 t = view->target;
    EXPECT_NEAR(first->origin.x + second->origin.x, 2 * t.x, 1e-3f);
    EXPECT_NEAR(first->origin.y + second->origin.y, 2 * t.y, 1e-3f);
    EXPECT_NEAR(first->origin.z + second->origin.z, 2 * t.z, 1e-3f);
    EXPECT_EQ(std::fabs(first->origin.x - second->origin.x), 100.0f);
    EXPECT_EQ(first->selected + second->selected, 2);
    EXPECT_EQ(a->selected + b->selected, 0);
    EXPECT_STREQ(first->classname, "light");
}

TEST_F(EditCommandsTest, TwoPastesAreIndependentCopies) {
    MapView* view = OpenView(ViewKind::Top);
    MapObject* original = AddCube({0, 0, 0});
    map->SelectObject(original);
    CopySelection(view->window);
    original->Move(1000, 0, 0);  // later edits do not reach the clipboard
    PasteAbsolute(view->window);
    MapObject* first = map->objects;
    PasteAbsolute(view->window);
    MapObject* second = map->objects;
    ASSERT_NE(first, second);
    EXPECT_NE(first->vertices, second->vertices);
    ExpectCentre(first, {0, 0, 0});
    first->Move(0, 50, 0);
    ExpectCentre(second, {0, 0, 0});
    ExpectCentre(GlobalClipboard().objects, {0, 0, 0});
    EXPECT_EQ(map->objectSelectionCount, 1);
    EXPECT_EQ(second->selected, 1);
}

TEST_F(EditCommandsTest, CopyInOneScopeLeavesTheOther) {
    MapView* brushes = OpenView(ViewKind::Top, Scope::Brushes);
    MapView* entities = OpenView(ViewKind::Top, Scope::Entities);
    MapView* faces = OpenView(ViewKind::Top, Scope::Faces);
    MapObject* cube = AddCube({10, 20, 30});
    Entity* light = AddPointEntity("1 2 3");
    map->SelectObject(cube);
    map->SelectEntity(light);
    CopySelection(brushes->window);
    map->DeselectObject(cube);
    CopySelection(entities->window);
    CopySelection(faces->window);  // changes nothing
    EXPECT_EQ(GlobalClipboard().objectCount, 1);
    EXPECT_EQ(GlobalClipboard().entityCount, 1);

    PasteAbsolute(brushes->window);
    ASSERT_EQ(map->objectCount, 2);
    ExpectCentre(map->objects, {10, 20, 30});
    EXPECT_EQ(map->entityCount, 1);  // pasting solids pastes no entities

    PasteAbsolute(faces->window);
    EXPECT_EQ(map->objectCount, 2);
    EXPECT_EQ(map->entityCount, 1);
}

TEST_F(EditCommandsTest, CopiesKeepTheirOrderAndNeverOwnedSolids) {
    MapView* brushes = OpenView(ViewKind::Top, Scope::Brushes);
    MapView* entities = OpenView(ViewKind::Top, Scope::Entities);
    auto* door = new Entity;
    door->AddPair("classname", "func_door");
    map->AddEntity(door);
    MapObject* owned = AddCube({0, 0, 0});
    owned->entity = door;
    door->AddBrush(owned);
    MapObject* world = AddCube({300, 0, 0});
    map->SelectObject(owned);
    map->SelectObject(world);
    map->SelectEntity(door);
    CopySelection(brushes->window);
    CopySelection(entities->window);
    PasteAbsolute(brushes->window);
    PasteAbsolute(entities->window);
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

TEST_F(EditCommandsTest, ClipboardSurvivesTheMapItCameFrom) {
    MapView* view = OpenView(ViewKind::Top);
    map->SelectObject(AddCube({5, 6, 7}));
    CopySelection(view->window);
    DestroyMap(map);
    map = new Map("other.vsp");
    current.Set(map);
    view = OpenView(ViewKind::Top);
    PasteAbsolute(view->window);
    ASSERT_EQ(map->objectCount, 1);
    ExpectCentre(map->objects, {5, 6, 7});
    EXPECT_EQ(map->objects->map, map);
}

TEST_F(EditCommandsTest, DeleteInEachScope) {
    MapView* brushes = OpenView(ViewKind::Top, Scope::Brushes);
    MapView* entities = OpenView(ViewKind::Top, Scope::Entities);
    MapView* faces = OpenView(ViewKind::Top, Scope::Faces);
    auto* door = new Entity;
    map->AddEntity(door);
    MapObject* owned = AddCube({0, 0, 0});
    MapObject* doorPanel = AddCube({0, 200, 0});
    owned->entity = door;
    doorPanel->entity = door;
    door->AddBrush(owned);
    door->AddBrush(doorPanel);
    MapObject* keep = AddCube({400, 0, 0});
    Entity* light = AddPointEntity("1 1 1");
    map->SelectObject(owned);
    map->SelectVertex(&keep->vertices[0], keep);
    map->SelectFace(&keep->faces[0]);
    map->SelectEntity(door);

    DeleteSelection(faces->window);  // deletes nothing
    EXPECT_EQ(map->objectCount, 3);
    EXPECT_EQ(map->entityCount, 2);
    EXPECT_EQ(keep->faces[0].selected, 1);

    DeleteSelection(brushes->window);
    EXPECT_EQ(map->objectCount, 2);
    EXPECT_EQ(map->objectSelection, nullptr);
    EXPECT_EQ(map->objectSelectionCount, 0);
    EXPECT_EQ(map->vertexSelection, nullptr);
    EXPECT_EQ(map->faceSelection, nullptr);
    EXPECT_EQ(keep->faces[0].selected, 0);
    ASSERT_EQ(door->brushCount, 1);
    EXPECT_EQ(door->brushes->object, doorPanel);
    EXPECT_EQ(door->selected, 1);

    DeleteSelection(entities->window);
    EXPECT_EQ(map->entityCount, 1);
    EXPECT_EQ(map->entities, light);
    EXPECT_EQ(map->entitySelection, nullptr);
    EXPECT_EQ(map->objectCount, 2);
    EXPECT_EQ(doorPanel->entity, nullptr);  // left as a world solid
}

// ---- no view, no map -----------------------------------------------------

TEST_F(EditCommandsTest, WindowsWithoutAViewChangeNothing) {
    MapView* view = OpenView(ViewKind::Top);
    MapObject* cube = AddCube({0, 0, 0});
    map->SelectObject(cube);
    CopySelection(view->window);
    const platform::WindowHandle stranger = view->window + 1000;
    for (const platform::WindowHandle window : {stranger, platform::WindowHandle(0)}) {
        MoveSelection(window, 1, 0, 0);
        RotateSelection(window, 90);
        ScaleSelection(window, 2);
        HideSelected(window);
        HideUnselected(window);
        PasteAbsolute(window);
        PasteRelative(window);
        NewPrimitive(window, kPrimitiveCube);
        ApplyTexture(window);
        DeleteSelection(window);
        CopySelection(window);
    }
    current.Set(nullptr);
    MoveSelection(view->window, 1, 0, 0);
    DeleteSelection(view->window);
    current.Set(map);
    EXPECT_EQ(map->objectCount, 1);
    EXPECT_EQ(cube->hidden, 0);
    EXPECT_EQ(cube->selected, 1);
    ExpectCentre(cube, {0, 0, 0});
    EXPECT_EQ(GlobalClipboard().objectCount, 1);
}

TEST_F(EditCommandsTest, RedrawRulesWithNothingSelected) {
    using Command = void (*)(platform::WindowHandle);
    struct Case {
        const char* name;
        Command command;
        bool brushes, entities, faces;  // whether each scope redraws
    } cases[] = {
        {"HideSelected", HideSelected, true, true, true},
        {"HideUnselected", HideUnselected, true, true, true},
        {"ShowAll", ShowAll, true, true, true},
        {"Move", [](platform::WindowHandle w) { MoveSelection(w, 1, 0, 0); }, false, false, false},
        {"Rotate", [](platform::WindowHandle w) { RotateSelection(w, 90); }, true, true, true},
        {"Scale", [](platform::WindowHandle w) { ScaleSelection(w, 1.25f); }, true, true, true},
        {"ApplyTexture", ApplyTexture, false, true, false},
        {"Copy", CopySelection, true, true, true},
        {"PasteAbsolute", PasteAbsolute, true, true, true},
        {"PasteRelative", PasteRelative, true, true, true},
        {"Delete", DeleteSelection, true, true, true},
        {"Cube", [](platform::WindowHandle w) { NewPrimitive(w, kPrimitiveCube); }, true, true, true},
    };
    MapView* views[3] = {OpenView(ViewKind::Front, Scope::Brushes), OpenView(ViewKind::Front, Scope::Entities),
                         OpenView(ViewKind::Front, Scope::Faces)};
    for (const Case& c : cases) {
        const bool expected[3] = {c.brushes, c.entities, c.faces};
        for (int scope = 0; scope < 3; ++scope) {
            map->ClearObjectSelection();  // a new cube is never selected, but keep it certain
            for (MapView* view : views) ArmRedraw(view);
            c.command(views[scope]->window);
            EXPECT_EQ(Redrawn(views[scope]), expected[scope]) << c.name << " in scope " << scope;
        }
    }
}
