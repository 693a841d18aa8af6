// The undo history on the map itself: steps found by comparing the map with
// what it was, undone and redone exactly (list order, owners, pairs,
// selection), saves in between, the unsaved-changes flag, gestures and
// nesting, and changes made outside any step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "BrushEntity.h"
#include "MapFingerprint.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/FaceAlignmentEdit.h"
#include "document/ItemState.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "geometry/ViewAxes.h"
#include "platform/IntrusiveList.h"

using testsupport::MapFingerprint;

namespace {

class MapHistoryTest : public ::testing::Test {
public:
    void SetUp() override { NewMap(); }

    // A fresh map: three cubes (the second and third owned by a door) and a light.
    void NewMap() {
        owner = std::make_unique<Map>("history.vsp");
        map = owner.get();
        a = AddCube(0, 0, 0);
        b = AddCube(256, 0, 0);
        c = AddCube(0, 256, 0);
        door = testsupport::AddBrushEntity(*map, "func_door", {b, c});
        door->AddPair("speed", "100");
        light = new Entity;
        light->AddPair("classname", "light");
        light->AddPair("origin", "16 32 48");
        map->AddEntity(light);
    }

    MapObject* AddCube(float x, float y, float z) {
        auto* cube = new MapObject(kPrimitiveCube);
        cube->Move(x, y, z);
        map->AddObject(cube);
        return cube;
    }
    std::string Save() {
        EXPECT_TRUE(SaveMap(map, path.c_str()).ok());
        return testsupport::ReadWholeFile(path);
    }

    testsupport::TemporaryFolder folder{"history"};
    std::string path = folder.File("history.vsp");
    std::unique_ptr<Map> owner;
    Map* map = nullptr;
    MapObject* a = nullptr;
    MapObject* b = nullptr;
    MapObject* c = nullptr;
    Entity* door = nullptr;
    Entity* light = nullptr;
};

TEST_F(MapHistoryTest, DeletingAnOwnerAndItsBrushComesBackWithOrderOwnersAndSelection) {
    map->SelectObject(c);
    map->SelectVertex(&a->vertices[2], a);
    map->SelectFace(&b->faces[4]);
    map->SelectEntity(light);
    map->SelectEntity(door);
    const std::string before = MapFingerprint(*map);
    {
        EditScope edit(*map);
        map->ClearObjectSelection();
        map->ClearFaceSelection();
        map->ClearEntitySelection();
        map->DeleteObject(c);     // leaves the door's brush list
        map->DeleteEntity(door);  // its other brush stays as a world solid
        map->AddObject(new MapObject(kPrimitiveStraightRun));
    }
    const std::string after = MapFingerprint(*map);
    ASSERT_NE(after, before);
    ASSERT_TRUE(CanUndo(*map));

    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), before);
    EXPECT_EQ(map->objectCount, 3);
    EXPECT_EQ(map->entityCount, 2);
    // The restored door owns both brushes again, and they know it.
    Entity* restored = map->entities->next;
    EXPECT_STREQ(restored->classname, "func_door");
    for (MapObject* object = map->objects; object; object = object->next) {
        if (object != map->objects->next->next) {
            EXPECT_EQ(object->entity, restored);
        }
    }
    EXPECT_FALSE(Undo(*map));

    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(MapFingerprint(*map), after);
    EXPECT_FALSE(Redo(*map));
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), before);
}

TEST_F(MapHistoryTest, EveryChangeOfTheSolidsDropsTheBSPTree) {
    // The tree refers to the faces it was built from: an edit, undo or redo
    // that changes a solid (deleting one frees its faces) leaves no tree
    // behind; a change of entities alone, or an edit that changes nothing,
    // keeps it.
    struct Case {
        const char* what;
        std::function<void(MapHistoryTest&)> act;
        bool keepsTree;
    };
    const Case cases[] = {
        {"delete a solid",
         [](MapHistoryTest& t) {
             EditScope edit(*t.map);
             t.map->DeleteObject(t.a);
         },
         false},
        {"move a solid",
         [](MapHistoryTest& t) {
             EditScope edit(*t.map);
             t.a->Move(8, 0, 0);
         },
         false},
        {"hide a solid",
         [](MapHistoryTest& t) {
             EditScope edit(*t.map);
             t.a->hidden = 1;
         },
         false},
        {"change outside a step",
         [](MapHistoryTest& t) {
             { EditScope edit(*t.map); }  // the history begins
             t.map->DeleteObject(t.a);
             HasUnsavedChanges(*t.map);
         },
         false},
        {"change a pair",
         [](MapHistoryTest& t) {
             EditScope edit(*t.map);
             t.light->AddPair("light", "300");
         },
         true},
        {"change nothing", [](MapHistoryTest& t) { EditScope edit(*t.map); }, true},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        NewMap();
        BuildBSP(*map);
        ASSERT_NE(map->bspTree, nullptr);
        step.act(*this);
        EXPECT_EQ(map->bspTree == nullptr, !step.keepsTree);
        if (!CanUndo(*map)) continue;
        BuildBSP(*map);
        ASSERT_TRUE(Undo(*map));
        EXPECT_EQ(map->bspTree == nullptr, !step.keepsTree) << "undo";
        BuildBSP(*map);
        ASSERT_TRUE(Redo(*map));
        EXPECT_EQ(map->bspTree == nullptr, !step.keepsTree) << "redo";
    }
}

TEST_F(MapHistoryTest, ItemsThatChangePlaceInTheirListGoBackToIt) {
    const std::string before = MapFingerprint(*map);
    {
        EditScope edit(*map);
        // b leaves the middle of the list and comes back at its head.
        Unlink(map->objects, b);
        LinkAtHead(map->objects, b);
        Unlink(map->entities, light);
        LinkAtHead(map->entities, light);
    }
    const std::string after = MapFingerprint(*map);
    ASSERT_NE(after, before);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), before);
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(MapFingerprint(*map), after);
}

TEST_F(MapHistoryTest, EveryKindOfChangeIsOneStepAndNothingIsNone) {
    struct Case {
        const char* name;
        void (*edit)(MapHistoryTest&);
    };
    const Case cases[] = {
        {"move", [](MapHistoryTest& t) { t.a->MoveInView(ViewKind::Top, 16, 0, 0); }},
        {"vertex", [](MapHistoryTest& t) { t.a->vertices[3].z = 0.25f; }},
        {"alignment", [](MapHistoryTest& t) { t.b->faces[1].alignment.rot = 22.5f; }},
        {"texture", [](MapHistoryTest& t) { t.c->faces[0].texture = nullptr; }},
        {"hide solid", [](MapHistoryTest& t) { t.a->hidden = 1; }},
        {"hide entity", [](MapHistoryTest& t) { t.light->hidden = 1; }},
        {"entity origin", [](MapHistoryTest& t) { t.light->Translate(1, 2, 3); }},
        {"pairs", [](MapHistoryTest& t) { t.light->AddPair("style", "2"); }},
        {"owner",
         [](MapHistoryTest& t) {
             t.door->RemoveBrush(t.b);
             t.b->entity = nullptr;
         }},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        NewMap();
        const std::string before = MapFingerprint(*map);
        { EditScope nothing(*map); }
        EXPECT_FALSE(CanUndo(*map));
        EXPECT_EQ(map->unsavedChanges, 0);
        {
            EditScope edit(*map);
            kind.edit(*this);
        }
        EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 1);
        EXPECT_EQ(map->unsavedChanges, 1);
        const std::string after = MapFingerprint(*map);
        ASSERT_TRUE(Undo(*map));
        EXPECT_EQ(MapFingerprint(*map), before);
        EXPECT_EQ(map->unsavedChanges, 0);
        ASSERT_TRUE(Redo(*map));
        EXPECT_EQ(MapFingerprint(*map), after);
    }
}

TEST_F(MapHistoryTest, StepsNestAndAGestureHoldsManyCommands) {
    BeginGesture(*map);
    for (int i = 0; i < 5; ++i) {
        EditScope outer(*map);
        {
            EditScope inner(*map);
            a->Move(1, 0, 0);
        }
        b->Move(0, 1, 0);
    }
    EXPECT_FALSE(CanUndo(*map));  // still open
    EndGesture(*map);
    EndGesture(*map);  // a second end changes nothing
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 1);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(a->centre.x, 0.0f);
    EXPECT_EQ(b->centre.y, 0.0f);

    // A new gesture ends the one before it.
    BeginGesture(*map);
    a->Move(8, 0, 0);
    BeginGesture(*map);
    a->Move(8, 0, 0);
    EndGesture(*map);
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 2);
}

TEST_F(MapHistoryTest, UndoDuringAGestureTakesWhatItDidSoFarAndTheGestureGoesOn) {
    BeginGesture(*map);
    a->Move(16, 0, 0);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(a->centre.x, 0.0f);
    a->Move(32, 0, 0);
    EndGesture(*map);
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 1);
    EXPECT_EQ(GetHistoryStatistics(*map).redoSteps, 0);  // the new moves dropped the redo
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(a->centre.x, 0.0f);
}

TEST_F(MapHistoryTest, ANewStepDropsTheRedoSteps) {
    for (float dx : {1.0f, 2.0f, 4.0f}) {
        EditScope edit(*map);
        a->Move(dx, 0, 0);
    }
    ASSERT_TRUE(Undo(*map));
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(a->centre.x, 1.0f);
    EXPECT_EQ(GetHistoryStatistics(*map).redoSteps, 2);
    {
        EditScope edit(*map);
        b->hidden = 1;
    }
    EXPECT_FALSE(CanRedo(*map));
    EXPECT_FALSE(Redo(*map));
    EXPECT_EQ(a->centre.x, 1.0f);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(b->hidden, 0);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(a->centre.x, 0.0f);
    EXPECT_FALSE(Undo(*map));
}

TEST_F(MapHistoryTest, UnsavedFlagFollowsUndoAndRedoAroundTheSave) {
    auto move = [this] {
        EditScope edit(*map);
        a->Move(16, 0, 0);
    };
    EXPECT_FALSE(HasUnsavedChanges(*map));
    move();
    EXPECT_TRUE(HasUnsavedChanges(*map));
    Save();
    EXPECT_FALSE(HasUnsavedChanges(*map));
    EXPECT_TRUE(CanUndo(*map));  // saving keeps the history
    move();
    EXPECT_TRUE(HasUnsavedChanges(*map));
    ASSERT_TRUE(Undo(*map));
    EXPECT_FALSE(HasUnsavedChanges(*map));  // back at the saved state
    ASSERT_TRUE(Undo(*map));
    EXPECT_TRUE(HasUnsavedChanges(*map));
    ASSERT_TRUE(Redo(*map));
    EXPECT_FALSE(HasUnsavedChanges(*map));
    ASSERT_TRUE(Redo(*map));
    EXPECT_TRUE(HasUnsavedChanges(*map));

    // Undo below the save, then a new edit: the saved state is gone for good.
    ASSERT_TRUE(Undo(*map));
    ASSERT_TRUE(Undo(*map));
    move();
    EXPECT_TRUE(HasUnsavedChanges(*map));
    ASSERT_TRUE(Undo(*map));
    EXPECT_TRUE(HasUnsavedChanges(*map));  // the first state was never saved either
    ASSERT_TRUE(Redo(*map));
    Save();
    EXPECT_FALSE(HasUnsavedChanges(*map));

    // A failed save leaves the flag set.
    move();
    EXPECT_FALSE(SaveMap(map, folder.File("no/such/folder.vsp").c_str()).ok());
    EXPECT_TRUE(HasUnsavedChanges(*map));
}

TEST_F(MapHistoryTest, AFileWrittenElsewhereMarksTheStateSavedWithoutChangingTheMap) {
    auto move = [this] {
        EditScope edit(*map);
        a->Move(16, 0, 0);
    };
    MarkSaved(*map);  // before any history
    EXPECT_FALSE(HasUnsavedChanges(*map));
    move();
    EXPECT_TRUE(HasUnsavedChanges(*map));
    // A change made outside a step is taken in first: it counts as written too.
    a->Move(8, 0, 0);
    const std::string written = MapFingerprint(*map);
    MarkSaved(*map);
    EXPECT_FALSE(HasUnsavedChanges(*map));
    EXPECT_EQ(MapFingerprint(*map), written) << "no snapping";
    ASSERT_TRUE(Undo(*map));
    EXPECT_TRUE(HasUnsavedChanges(*map));
    ASSERT_TRUE(Redo(*map));
    EXPECT_FALSE(HasUnsavedChanges(*map));
    move();
    EXPECT_TRUE(HasUnsavedChanges(*map));
}

TEST_F(MapHistoryTest, AMapMarkedUnsavedStaysSoThroughUndoAndRedoUntilSaved) {
    MarkUnsaved(*map);
    EXPECT_TRUE(HasUnsavedChanges(*map));
    EXPECT_FALSE(CanUndo(*map));
    {
        EditScope edit(*map);
        a->Move(16, 0, 0);
    }
    ASSERT_TRUE(Undo(*map));
    EXPECT_TRUE(HasUnsavedChanges(*map)) << "the state it came in with was never saved";
    ASSERT_TRUE(Redo(*map));
    Save();
    EXPECT_FALSE(HasUnsavedChanges(*map));
    ASSERT_TRUE(Undo(*map));
    EXPECT_TRUE(HasUnsavedChanges(*map));
}

TEST_F(MapHistoryTest, AnEditIsInProgressOnlyWhileAStepOrGestureIsOpen) {
    EXPECT_FALSE(EditInProgress(*map));
    BeginEdit(*map);
    EXPECT_TRUE(EditInProgress(*map));
    EndEdit(*map);
    EXPECT_FALSE(EditInProgress(*map));
    BeginGesture(*map);
    EXPECT_TRUE(EditInProgress(*map));
    { EditScope inner(*map); }
    EXPECT_TRUE(EditInProgress(*map));
    EndGesture(*map);
    EXPECT_FALSE(EditInProgress(*map));
    PreviewSessionStarted(*map);
    EXPECT_TRUE(EditInProgress(*map));
    PreviewSessionEnded(*map);
    EXPECT_FALSE(EditInProgress(*map));
}

TEST_F(MapHistoryTest, ASaveBetweenStepsIsTakenOffAndPutBackExactly) {
    // A rotation leaves fractional corners that the save snaps in memory,
    // and a move leaves the origin pair behind until the save rewrites it.
    const std::string original = MapFingerprint(*map);
    {
        EditScope edit(*map);
        a->RotateInView(ViewKind::Top, 30.0f);
        light->MoveInView(ViewKind::Top, 16, 0, 0);
    }
    const std::string edited = MapFingerprint(*map);
    const std::string savedBytes = Save();
    const std::string saved = MapFingerprint(*map);
    ASSERT_NE(saved, edited);
    {
        EditScope edit(*map);
        c->Move(0, 0, 8);
    }
    const std::string later = MapFingerprint(*map);

    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), saved);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), original);  // no snap, no rewritten origin left behind
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(MapFingerprint(*map), saved);
    EXPECT_FALSE(HasUnsavedChanges(*map));
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(MapFingerprint(*map), later);

    // A save below redo steps: those steps still apply to what they recorded.
    ASSERT_TRUE(Undo(*map));
    ASSERT_TRUE(Undo(*map));
    const std::string resaved = Save();
    EXPECT_FALSE(HasUnsavedChanges(*map));
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(MapFingerprint(*map), saved);  // the first save's state again
    EXPECT_EQ(Save(), savedBytes);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(testsupport::ReadWholeFile(path), savedBytes);
    EXPECT_EQ(Save(), resaved);
}

TEST_F(MapHistoryTest, ChangesMadeOutsideAStepBecomeOneWhenTheHistoryLooks) {
    { EditScope start(*map); }  // the history exists from here
    a->Move(4, 0, 0);
    light->hidden = 1;
    EXPECT_FALSE(CanUndo(*map));
    EXPECT_TRUE(HasUnsavedChanges(*map));
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 1);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(a->centre.x, 0.0f);
    EXPECT_EQ(light->hidden, 0);
}

TEST_F(MapHistoryTest, NothingIsUndoneWhileAPreviewRuns) {
    {
        EditScope edit(*map);
        a->Move(4, 0, 0);
    }
    SetPreviewDrawing(*map, true);
    EXPECT_FALSE(Undo(*map));
    EXPECT_EQ(a->centre.x, 4.0f);
    SetPreviewDrawing(*map, false);  // paused
    EXPECT_TRUE(Undo(*map));
    ASSERT_TRUE(Redo(*map));
    // A session that ends leaves the history free whatever it was told last.
    PreviewSessionStarted(*map);
    SetPreviewDrawing(*map, true);
    EXPECT_FALSE(Undo(*map));
    PreviewSessionEnded(*map);
    EXPECT_TRUE(Undo(*map));
}

TEST_F(MapHistoryTest, APreviewSessionIsOneStep) {
    const std::string before = MapFingerprint(*map);
    PreviewSessionStarted(*map);
    for (int i = 0; i < 10; ++i) {
        TextureAlignment shifted = a->faces[i % 6].alignment;
        shifted.soffs = shifted.soffs + 1.0f;
        ASSERT_TRUE(SetFaceAlignment(*map, a->faces[i % 6], shifted));
        TextureAlignment turned = b->faces[0].alignment;
        turned.rot = static_cast<float>(i);
        ASSERT_TRUE(SetFaceAlignment(*map, b->faces[0], turned));
    }
    PreviewSessionEnded(*map);
    PreviewSessionEnded(*map);
    EXPECT_EQ(GetHistoryStatistics(*map).undoSteps, 1);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(MapFingerprint(*map), before);
}

TEST_F(MapHistoryTest, AStepHoldsOnlyWhatChanged) {
    for (int i = 0; i < 47; ++i) AddCube(static_cast<float>(i) * 128, 512, 0);
    auto stepBytes = [this](const std::function<void()>& edit) {
        BeginEdit(*map);
        edit();
        EndEdit(*map);
        return GetHistoryStatistics(*map).lastStepBytes;
    };
    auto everyObject = [this](const std::function<void(MapObject&)>& edit) {
        for (MapObject* object = map->objects; object; object = object->next) edit(*object);
    };
    const size_t moveOne = stepBytes([this] { a->Move(16, 0, 0); });
    const size_t moveAll = stepBytes([&] { everyObject([](MapObject& o) { o.Move(0, 16, 0); }); });
    const size_t hideAll = stepBytes([&] { everyObject([](MapObject& o) { o.hidden = 1; }); });
    const size_t alignAll = stepBytes([&] { everyObject([](MapObject& o) { o.faces[0].alignment.soffs = 4; }); });
    EXPECT_LT(moveOne * 10, moveAll);  // one cube of fifty, and a step's fixed part
    EXPECT_LT(hideAll, moveAll);       // flags only, no vertices
    EXPECT_LT(moveAll, alignAll);      // faces weigh more than vertices
    EXPECT_EQ(GetHistoryStatistics(*map).stepBytes, moveOne + moveAll + hideAll + alignAll);
}

}  // namespace

TEST_F(MapHistoryTest, SolidsReadFromAFileTakeBackOtherCounts) {
    // Read from a file, a solid keeps its arrays in one block; putting back a
    // solid of other counts gives it arrays of its own first.
    Save();
    Map loaded(path.c_str());
    ASSERT_TRUE(LoadMap(&loaded).ok());
    MapObject* solid = loaded.objects;
    ASSERT_EQ(solid->pooledArrays, 1);
    MapObject run(kPrimitiveStraightRun);
    RestoreGeometry(*solid, CapturePositions(run).get(), CaptureFaces(run).get());
    ASSERT_EQ(solid->vertexCount, 4);
    ASSERT_EQ(solid->faceCount, 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(solid->vertices[i].x, run.vertices[i].x);
    EXPECT_EQ(solid->faces[0].vertexCount, 4);
    EXPECT_EQ(solid->faces[0].indices[3], run.faces[0].indices[3]);
    EXPECT_EQ(solid->faces[0].normal.z, run.faces[0].normal.z);
}
