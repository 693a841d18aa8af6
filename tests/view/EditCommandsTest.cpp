// The map window's editing commands, driven through real map windows of the
// current map on the headless backend: how a window turns BMoveStep, its
// view's kind, scope and target and the texture window's pick into the
// document's commands, and when it redraws. What the commands do to the map
// is tested on the document alone (tests/document/EditCommandsTest.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "texture/TextureWindow.h"
#include "view/EditCommands.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace {

// Fill byte for a frame buffer about to be watched. A buffer that still holds it everywhere after
// a command has not been drawn to.
constexpr uint8_t kSentinel = 0xAB;

class WindowEditCommandsTest : public ::testing::Test {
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

    // Copies the whole configuration and changes one field, so the 90 degree angle step from SetUp
    // stays in force.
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
        // The cube reaches 64 units from its centre along each axis. Centred at (100, 0, 0), for
        // example, its vertex 1 is at (164, 64, 64). Tests do not delete the cube: it goes with
        // the map or with DeleteAllObjects.
        auto* cube = new MapObject(kPrimitiveCube);
        map->AddObject(cube);
        cube->Move(c.x, c.y, c.z);
        return cube;
    }

    // Takes the origin as text, such as "8 8 8", the way a key and value pair holds it. Tests then
    // read the numbers back from entity->origin.
    Entity* AddPointEntity(const char* origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", "light");
        entity->AddPair("origin", origin);
        map->AddEntity(entity);
        return entity;
    }

    // Marks the view's frame so that the next render shows.
    static void ArmRedraw(MapView* view) {
        // A failed ASSERT leaves only this helper, not the test that called it, but it does keep
        // the memset below from writing through a null buffer.
        ASSERT_NE(view->frameBuffer, nullptr);
        std::memset(view->frameBuffer, kSentinel, static_cast<size_t>(view->width()) * view->height());
    }
    // One byte that differs from the sentinel is enough to count as a redraw, so false means that
    // the whole buffer was left alone.
    static bool Redrawn(const MapView* view) {
        const size_t size = static_cast<size_t>(view->width()) * view->height();
        for (size_t i = 0; i < size; ++i) {
            if (view->frameBuffer[i] != kSentinel) return true;
        }
        return false;
    }

    // Decides which map the commands work on. It has to be set again whenever a test replaces the
    // map, and Set(nullptr) leaves no current map at all.
    viewtest::CurrentMapScope current;
    Config savedConfig;
    Map* map = nullptr;
};

// With the default tolerance of 0 the centre must match exactly, which suits moves by whole units.
// Rotations pass a small tolerance because their sines and cosines are rounded.
void ExpectCentre(const MapObject* object, Vec3 expected, float tolerance = 0.0f) {
    EXPECT_NEAR(object->centre.x, expected.x, tolerance);
    EXPECT_NEAR(object->centre.y, expected.y, tolerance);
    EXPECT_NEAR(object->centre.z, expected.z, tolerance);
}

}  // namespace

// ---- moving --------------------------------------------------------------

TEST_F(WindowEditCommandsTest, MoveStepsFollowTheKindTableInEveryScope) {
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
        MoveSelection(*brushes, c.keys.x, c.keys.y, c.keys.z);
        ExpectCentre(cube, {100 + c.expected.x, 200 + c.expected.y, 300 + c.expected.z});
        ExpectCentre(other, {0, 0, 0});

        Entity* light = AddPointEntity("8 8 8");
        Entity* fixed = new Entity;  // no origin: never moves
        map->AddEntity(fixed);
        map->SelectEntity(light);
        map->SelectEntity(fixed);
        MoveSelection(*entities, c.keys.x, c.keys.y, c.keys.z);
        EXPECT_EQ(light->origin.x, 8 + c.expected.x);
        EXPECT_EQ(light->origin.y, 8 + c.expected.y);
        EXPECT_EQ(light->origin.z, 8 + c.expected.z);
        EXPECT_EQ(fixed->origin.x, 0.0f);

        // Faces scope moves nothing.
        MoveSelection(*faces, c.keys.x, c.keys.y, c.keys.z);
        ExpectCentre(cube, {100 + c.expected.x, 200 + c.expected.y, 300 + c.expected.z});
        EXPECT_EQ(light->origin.x, 8 + c.expected.x);

        DestroyMap(map);
        map = new Map("edit.vsp");
        current.Set(map);
    }
}

TEST_F(WindowEditCommandsTest, MoveRedrawsOnlyWhenSomethingWasSelected) {
    MapView* view = OpenView(ViewKind::Front);
    AddCube({0, 0, 0});
    ArmRedraw(view);
    MoveSelection(*view, 1, 0, 0);
    EXPECT_FALSE(Redrawn(view));
    map->SelectObject(map->objects);
    MoveSelection(*view, 1, 0, 0);
    EXPECT_TRUE(Redrawn(view));
}

TEST_F(WindowEditCommandsTest, MoveRedrawsWhenTheSetItWalkedHeldSomething) {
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
        MoveSelection(*view, 1, 0, 0);
        EXPECT_EQ(Redrawn(view), c.redraws);

        DestroyMap(map);
        map = new Map("edit.vsp");
        current.Set(map);
    }
}

// ---- rotating and scaling ------------------------------------------------

TEST_F(WindowEditCommandsTest, RotateAndScaleOnlyRedrawOutsideBrushes) {
    MapView* view = OpenView(ViewKind::Top, Scope::Entities);
    MapObject* cube = AddCube({100, 0, 0});
    map->SelectObject(cube);
    ArmRedraw(view);
    RotateSelection(*view, 90.0f);
    ScaleSelection(*view, 1.25f);
    ExpectCentre(cube, {100, 0, 0});
    EXPECT_EQ(cube->vertices[1].x, 164.0f);
    EXPECT_TRUE(Redrawn(view));
}

// ---- textures and primitives ---------------------------------------------

TEST_F(WindowEditCommandsTest, ApplyTextureGivesTheMapTheTextureItselfNotTheBrowsersThumbnail) {
    // The browser's records are thumbnails (64 x 64, upside down); the map's
    // textures hold the texture itself, under any case of its name; the face
    // keeps the browser's spelling, with the map's pixels.
    auto* full = new Texture;  // the library owns it from here on
    std::strcpy(full->name, "QA_APPLIED_WALL");
    full->width = full->height = full->sourceWidth = full->sourceHeight = 128;
    full->pixels = new uint8_t[128 * 128]();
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
    ApplyTexture(*brushes);
    Texture* applied = cube->faces[0].texture;
    ASSERT_NE(applied, nullptr);
    EXPECT_STREQ(applied->name, "qa_applied_wall");
    EXPECT_EQ(applied->pixels, full->pixels);
    EXPECT_EQ(applied->width, 128);
    EXPECT_EQ(applied->fromWad, 1);
    for (int i = 0; i < cube->faceCount; ++i) EXPECT_EQ(cube->faces[i].texture, applied);
    // The map's own spelling, picked again, is the record it already had.
    std::strcpy(thumbnail.name, "QA_APPLIED_WALL");
    map->SelectFace(&cube->faces[3]);
    ApplyTexture(*faces);
    EXPECT_EQ(cube->faces[3].texture, full);
    map->ClearFaceSelection();
    std::strcpy(thumbnail.name, "qa_applied_wall");

    map->SelectFace(&cube->faces[1]);
    GlobalTextureWindow().selected = &elsewhere;
    ApplyTexture(*faces);
    EXPECT_EQ(cube->faces[1].texture, &elsewhere);  // still that name, as picked
    EXPECT_EQ(cube->faces[0].texture, applied);

    // The browser's own default texture gives the map's default texture.
    GlobalTextureWindow().selected = GlobalTextureWindow().library.FindTexture(kDefaultTextureName);
    ApplyTexture(*faces);
    EXPECT_EQ(cube->faces[1].texture, GlobalTextureLibrary().FindTexture(kDefaultTextureName));

    // Nothing picked yet in the browser: faces get a default texture, never null.
    map->SelectFace(&cube->faces[2]);
    GlobalTextureWindow().selected = nullptr;
    ApplyTexture(*faces);
    ASSERT_NE(cube->faces[2].texture, nullptr);
    EXPECT_STREQ(cube->faces[2].texture->name, kDefaultTextureName);
    map->ClearObjectSelection();
    map->ClearFaceSelection();
    map->DeleteAllObjects();  // before the browser's records go
}

TEST_F(WindowEditCommandsTest, ApplyTextureRedrawsOnceItHasSomethingToTexture) {
    MapView* brushes = OpenView(ViewKind::Top, Scope::Brushes);
    MapView* faces = OpenView(ViewKind::Top, Scope::Faces);
    MapObject* cube = AddCube({0, 0, 0});
    map->SelectFace(&cube->faces[0]);  // a face alone does not count in Brushes
    ArmRedraw(brushes);
    ApplyTexture(*brushes);
    EXPECT_FALSE(Redrawn(brushes));
    ArmRedraw(faces);
    ApplyTexture(*faces);
    EXPECT_TRUE(Redrawn(faces));

    map->ClearFaceSelection();
    map->SelectObject(cube);  // a solid alone does not count in Faces
    ArmRedraw(faces);
    ApplyTexture(*faces);
    EXPECT_FALSE(Redrawn(faces));
    ArmRedraw(brushes);
    ApplyTexture(*brushes);
    EXPECT_TRUE(Redrawn(brushes));
}

TEST_F(WindowEditCommandsTest, NewPrimitiveLandsOnTheTargetTurnedLikeTheView) {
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
        NewPrimitive(*view, c.type);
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
    NewPrimitive(*view, kPrimitiveCube);
    ExpectCentre(map->objects, {0, 256, 0}, 1e-3f);
    // Curve and Ramp are not primitives this command makes.
    NewPrimitive(*view, 2);
    EXPECT_EQ(map->objectCount, 1);
}

// ---- clipboard -----------------------------------------------------------

TEST_F(WindowEditCommandsTest, PasteRelativeLandsOnTheTargetAndAbsoluteWhereItWas) {
    MapView* view = OpenView(ViewKind::Front);
    ASSERT_EQ(view->target.y, 256.0f);
    MapObject* original = AddCube({100, 0, 0});
    map->SelectObject(original);
    CopySelection(*view);

    PasteRelative(*view);
    MapObject* relative = map->objects;
    ASSERT_NE(relative, original);
    ExpectCentre(relative, {0, 256, 0});
    EXPECT_EQ(original->selected, 0);
    EXPECT_EQ(relative->selected, 1);
    EXPECT_EQ(map->objectSelectionCount, 1);

    PasteAbsolute(*view);
    MapObject* absolute = map->objects;
    ExpectCentre(absolute, {100, 0, 0});
    EXPECT_EQ(relative->selected, 0);
    EXPECT_EQ(map->objectSelectionCount, 1);
    EXPECT_EQ(map->objectCount, 3);
    EXPECT_EQ(absolute->entity, nullptr);
    EXPECT_EQ(absolute->map, map);
}

// ---- no view, no map -----------------------------------------------------

TEST_F(WindowEditCommandsTest, WindowsWithoutAViewChangeNothing) {
    MapView* view = OpenView(ViewKind::Top);
    MapObject* cube = AddCube({0, 0, 0});
    map->SelectObject(cube);
    CopySelection(*view);
    const int32_t commands[] = {CmdCube,    CmdStraightRun,  CmdHideSelected,  CmdHideUnselected,
                                CmdShowAll, CmdCopy,         CmdPasteAbsolute, CmdPasteRelative,
                                CmdDelete,  CmdApplyTexture, CmdUndo,          CmdRedo};
    auto sendAll = [&](platform::WindowHandle window) {
        for (int32_t id : commands) MapWindowProc(window, {window, platform::MessageType::Command, id});
        for (int32_t key : {int32_t(platform::vk::Left), int32_t(platform::vk::Up)})
            MapWindowProc(window, {window, platform::MessageType::KeyDown, key});
    };
    // A window that is no view of the current map, no window, and no current map.
    sendAll(view->window + 1000);
    sendAll(0);
    current.Set(nullptr);
    sendAll(view->window);
    current.Set(map);
    EXPECT_EQ(map->objectCount, 1);
    EXPECT_EQ(cube->hidden, 0);
    EXPECT_EQ(cube->selected, 1);
    ExpectCentre(cube, {0, 0, 0});
    EXPECT_EQ(GlobalClipboard().objectCount, 1);
    EXPECT_FALSE(CanUndo(*map));
}

TEST_F(WindowEditCommandsTest, RedrawRulesWithNothingSelected) {
    using Command = void (*)(MapView&);
    struct Case {
        const char* name;
        Command command;
        bool brushes, entities, faces;  // whether each scope redraws
    } cases[] = {
        {"HideSelected", HideSelected, true, true, true},
        {"HideUnselected", HideUnselected, true, true, true},
        {"ShowAll", ShowAll, true, true, true},
        {"Move", [](MapView& w) { MoveSelection(w, 1, 0, 0); }, false, false, false},
        {"Rotate", [](MapView& w) { RotateSelection(w, 90); }, true, true, true},
        {"Scale", [](MapView& w) { ScaleSelection(w, 1.25f); }, true, true, true},
        {"ApplyTexture", ApplyTexture, false, true, false},
        {"Copy", CopySelection, true, true, true},
        {"PasteAbsolute", PasteAbsolute, true, true, true},
        {"PasteRelative", PasteRelative, true, true, true},
        {"Delete", DeleteSelection, true, true, true},
        {"Cube", [](MapView& w) { NewPrimitive(w, kPrimitiveCube); }, true, true, true},
    };
    MapView* views[3] = {OpenView(ViewKind::Front, Scope::Brushes), OpenView(ViewKind::Front, Scope::Entities),
                         OpenView(ViewKind::Front, Scope::Faces)};
    for (const Case& c : cases) {
        const bool expected[3] = {c.brushes, c.entities, c.faces};
        for (int scope = 0; scope < 3; ++scope) {
            map->ClearObjectSelection();  // a new cube is never selected, but keep it certain
            for (MapView* view : views) ArmRedraw(view);
            c.command(*views[scope]);
            EXPECT_EQ(Redrawn(views[scope]), expected[scope]) << c.name << " in scope " << scope;
        }
    }
}
