// Picking and rectangle selection: the pick tolerance, candidate order, which
// things are candidates, the reuse of the last frame's records, and the
// toggling and clearing rules of the rectangle.
#include <gtest/gtest.h>

#include <vector>

#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "view/MapView.h"

using platform::Point;

namespace {

// A window-less Top view of 402 x 300 pixels: with zoom 1 one world unit is
// one pixel, and world (x, y) shows at screen (201 + x, 150 - y).
class PickingTest : public ::testing::Test {
protected:
    PickingTest() : map("picking") {
        view.map = &map;
        view.setKind(ViewKind::Top);
        viewtest::SizeFrame(view, 402, 300, RenderMode::TwoD);
    }
    ~PickingTest() override { view.map = nullptr; }

    // A 128-unit cube centred on (x, y, z), linked at the head of the map's list.
    MapObject* AddCube(float x, float y, float z = 0.0f) {
        auto* object = new MapObject(kPrimitiveCube);
        object->Move(x, y, z);
        map.AddObject(object);
        return object;
    }
    Entity* AddEntity(const char* classname, const char* origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", classname);
        if (origin) entity->AddPair("origin", origin);
        map.AddEntity(entity);
        return entity;
    }
    static Point Screen(float x, float y) { return {201 + static_cast<int32_t>(x), 150 - static_cast<int32_t>(y)}; }
    // The centre record the view's latest frame kept for the solid at that
    // place in the map's list.
    ProjectedVertex& FrameCentre(int32_t position) { return view.records.solid(position).centre; }

    Map map;
    MapView view{0};
};

TEST_F(PickingTest, TopViewGeometryOfTheFixture) {
    ProjectedVertex record;
    ViewTransform(&view, Vec3{10, 20, 30}, record);
    EXPECT_EQ(record.outcode, 0);
    EXPECT_FLOAT_EQ(record.screenX, 211.0f);
    EXPECT_FLOAT_EQ(record.screenY, 130.0f);
}

// The tolerance is tested on records the last frame left, so that fractional
// screen positions can be placed exactly.
TEST_F(PickingTest, ToleranceIsTwoPixelsBothEndsIncluded) {
    struct Case {
        float dx, dy;
        uint8_t outcode;
        bool picked;
    };
    const Case cases[] = {
        {0, 0, 0, true},     {2, 2, 0, true},      {-2, -2, 0, true},     {2, -2, 0, true},    {2.5f, 0, 0, false},
        {0, 2.5f, 0, false}, {-2.5f, 0, 0, false}, {0, -2.01f, 0, false}, {0, 0, 0x01, false}, {1, 1, 0x08, false},
    };
    MapObject* object = AddCube(0, 0);
    drawFrame(&view);
    for (const Case& c : cases) {
        FrameCentre(0).screenX = 100.0f + c.dx;
        FrameCentre(0).screenY = 50.0f + c.dy;
        FrameCentre(0).outcode = c.outcode;
        EXPECT_EQ(pickObject(&view, {100, 50}) == object, c.picked) << c.dx << ", " << c.dy;
    }
}

TEST_F(PickingTest, EarlierObjectInTheListWinsAndSelectionDoesNotMatter) {
    MapObject* older = AddCube(1, 0);
    MapObject* newer = AddCube(-1, 1);  // at the head of the list
    map.SelectObject(older);
    EXPECT_EQ(pickObject(&view, Screen(0, 0)), newer);
    // Only the older one within reach of this point.
    EXPECT_EQ(pickObject(&view, Screen(3, 0)), older);
    newer->hidden = 1;
    EXPECT_EQ(pickObject(&view, Screen(0, 0)), older);
    older->hidden = 1;
    EXPECT_EQ(pickObject(&view, Screen(0, 0)), nullptr);
}

TEST_F(PickingTest, RecordsOfThisViewsLastFrameAreReusedOthersAreProjectedAgain) {
    MapObject* object = AddCube(0, 0);
    // The frame's record, moved elsewhere, is believed.
    drawFrame(&view);
    FrameCentre(0) = viewtest::ScreenCorner(20, 20);
    FrameCentre(0).outcode = 0;
    EXPECT_EQ(pickObject(&view, Screen(0, 0)), nullptr);
    EXPECT_EQ(pickObject(&view, {20, 20}), object);

    // A view that has drawn no frame projects the centre itself, and the
    // pick changes the records of neither view.
    MapView other(0);
    other.map = &map;
    other.setKind(ViewKind::Top);
    viewtest::SizeFrame(other, 402, 300, RenderMode::TwoD);
    EXPECT_EQ(pickObject(&other, Screen(0, 0)), object);
    EXPECT_EQ(other.records.solidCount(), 0);
    EXPECT_FLOAT_EQ(FrameCentre(0).screenX, 20.0f);
    other.map = nullptr;
}

// The frame's records are found by the solid's place in the map's list; a
// solid that came before it since, or any solid destroyed since (whose
// address a new solid could have taken), leaves them unused until the next
// frame.
TEST_F(PickingTest, RecordsAreNotReusedOnceSolidsCameOrWentSinceTheFrame) {
    MapObject* older = AddCube(0, 0);
    drawFrame(&view);
    FrameCentre(0) = viewtest::ScreenCorner(20, 20);
    FrameCentre(0).outcode = 0;
    MapObject* newer = AddCube(100, 0);  // at the head: the older one moves to place 1
    EXPECT_EQ(pickObject(&view, {20, 20}), nullptr);
    EXPECT_EQ(pickObject(&view, Screen(0, 0)), older);

    drawFrame(&view);
    FrameCentre(0) = viewtest::ScreenCorner(20, 20);  // the newer one's, at the head
    FrameCentre(0).outcode = 0;
    ASSERT_EQ(pickObject(&view, {20, 20}), newer);
    map.DeleteObject(older);  // behind it in the list: its place is unchanged
    EXPECT_EQ(pickObject(&view, {20, 20}), nullptr);
    EXPECT_EQ(pickObject(&view, Screen(100, 0)), newer);
}

// Vertices and face centres too are taken from the frame that drew them,
// while the solid still has as many of them as the frame saw.
TEST_F(PickingTest, VertexAndFaceCentreRecordsOfTheFrameAreReused) {
    MapObject* cube = AddCube(0, 0);
    map.SelectObject(cube);
    drawFrame(&view);
    FrameRecords::Solid& solid = view.records.solid(0);
    ASSERT_EQ(solid.vertexCount, cube->vertexCount);
    view.records.vertexRecords(solid)[1] = viewtest::ScreenCorner(20, 20);
    EXPECT_EQ(pickVertex(&view, {20, 20}).vertex, &cube->vertices[1]);
    EXPECT_EQ(pickVertex(&view, Screen(64, 64)).vertex, &cube->vertices[6]) << "corner 1 was moved away";

    view.scope = Scope::Faces;
    drawFrame(&view);
    FrameRecords::Solid& faces = view.records.solid(0);
    ASSERT_EQ(faces.faceCount, cube->faceCount);
    view.records.faceCentreRecords(faces)[4] = viewtest::ScreenCorner(30, 30);
    EXPECT_EQ(pickFace(&view, {30, 30}), &cube->faces[4]);
    // With fewer faces than the frame saw, the records are not the solid's.
    cube->faceCount = 5;
    EXPECT_EQ(pickFace(&view, {30, 30}), nullptr);
    cube->faceCount = 6;
}

TEST_F(PickingTest, PickInOneViewDoesNotSpoilTheRecordsOfAnother) {
    MapObject* object = AddCube(40, 0);
    drawFrame(&view);
    ASSERT_EQ(view.records.solidCount(), 1);
    MapView other(0);
    other.map = &map;
    other.setKind(ViewKind::Top);
    viewtest::SizeFrame(other, 802, 300, RenderMode::TwoD);  // another scale: x shows at 401 + 2x
    EXPECT_EQ(pickObject(&other, {481, 150}), object);
    // Back in the first view the centre is found where this view shows it.
    EXPECT_EQ(pickObject(&view, Screen(40, 0)), object);
    EXPECT_EQ(pickObject(&view, {481, 150}), nullptr);
    other.map = nullptr;
}

TEST_F(PickingTest, CentresAreProjectedAgainWhereFramesDoNotDrawThem) {
    // Solid frames draw no centre markers, so their records are not the frame's.
    MapObject* object = AddCube(0, 0);
    view.position = {0, 0, 200};  // looking down at the cube from above
    view.setRenderMode(RenderMode::Solid);
    drawFrame(&view);
    EXPECT_FALSE(view.records.solid(0).hasCentre);
    FrameCentre(0) = viewtest::ScreenCorner(20, 20);
    EXPECT_EQ(pickObject(&view, {20, 20}), nullptr);
    EXPECT_EQ(pickObject(&view, {201, 150}), object);
}

TEST_F(PickingTest, CentreOfAnObjectWithoutVerticesIsProjectedForThePick) {
    // Frames skip an object without vertices, centre marker included, so the
    // record it still holds from its construction is no frame's.
    auto* empty = new MapObject();
    map.AddObject(empty);
    drawFrame(&view);
    EXPECT_EQ(pickObject(&view, {1, 1}), nullptr);
    EXPECT_EQ(pickObject(&view, Screen(0, 0)), empty);
    // A rectangle around the window's corner holds no centre either.
    selectObjectsInRect(&view, 0, 0, 10, 10);
    EXPECT_EQ(empty->selected, 0);
}

TEST_F(PickingTest, CentreBehindAPerspectiveCameraIsNeverPicked) {
    MapView eye(0);
    eye.map = &map;
    eye.setKind(ViewKind::ThreeD);
    viewtest::SizeFrame(eye, 402, 300, RenderMode::Wireframe);
    MapObject* behind = AddCube(0, -300);
    EXPECT_EQ(pickObject(&eye, {201, 150}), nullptr);
    ProjectedVertex centre;
    ViewTransform(&eye, behind->centre, centre);
    EXPECT_EQ(centre.outcode & 0x10, 0x10);
    MapObject* ahead = AddCube(0, 300);
    EXPECT_EQ(pickObject(&eye, {201, 150}), ahead);
    eye.map = nullptr;
}

TEST_F(PickingTest, OnlyPointEntitiesArePickedOrSelected) {
    struct Case {
        int32_t hidden, noOrigin, brushEntity;
        bool candidate;
    };
    const Case cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {0, 0, 1, false}};
    for (const Case& c : cases) {
        Entity* entity = AddEntity("light", "10 20 0");
        entity->hidden = c.hidden;
        entity->noOrigin = c.noOrigin;
        entity->brushEntity = c.brushEntity;
        EXPECT_EQ(pickEntity(&view, Screen(10, 20)) == entity, c.candidate);
        selectEntitiesInRect(&view, 0, 0, 402, 300);
        EXPECT_EQ(entity->selected, c.candidate ? 1 : 0);
        map.ClearEntitySelection();
        map.DeleteEntity(entity);
    }
}

TEST_F(PickingTest, FacesArePickedInFaceOrder) {
    // Seen from above, the top and bottom face centres coincide; the top face comes first.
    MapObject* cube = AddCube(0, 0);
    EXPECT_EQ(pickFace(&view, Screen(0, 0)), &cube->faces[0]);
    EXPECT_EQ(pickFace(&view, Screen(0, -64)), &cube->faces[2]);  // the -y side
    EXPECT_EQ(pickFace(&view, Screen(30, 30)), nullptr);
    cube->hidden = 1;
    EXPECT_EQ(pickFace(&view, Screen(0, 0)), nullptr);
}

TEST_F(PickingTest, VerticesOnlyOfSelectedObjects) {
    MapObject* cube = AddCube(0, 0);
    // Corner 1 is (64, 64, 64).
    EXPECT_EQ(pickVertex(&view, Screen(64, 64)).vertex, nullptr);
    map.SelectObject(cube);
    VertexPick pick = pickVertex(&view, Screen(64, 64));
    EXPECT_EQ(pick.vertex, &cube->vertices[1]);
    EXPECT_FLOAT_EQ(pick.projected.screenX, 265.0f);
    EXPECT_EQ(pick.object, cube);
    cube->hidden = 1;
    EXPECT_EQ(pickVertex(&view, Screen(64, 64)).vertex, nullptr);
}

TEST_F(PickingTest, RectangleBelowFourPixelsBothWaysChangesNothing) {
    MapObject* inside = AddCube(0, 0);
    MapObject* selected = AddCube(100, 0);
    map.SelectObject(selected);
    const Point c = Screen(0, 0);
    selectObjectsInRect(&view, c.x - 1, c.y - 1, c.x + 2, c.y + 2);  // 3 x 3 around a centre
    EXPECT_EQ(inside->selected, 0);
    EXPECT_EQ(selected->selected, 1);
    selectObjectsInRect(&view, c.x + 2, c.y + 5, c.x - 1, c.y - 5);  // 3 x 10, corners swapped
    EXPECT_EQ(inside->selected, 1);
    EXPECT_EQ(selected->selected, 1);
}

TEST_F(PickingTest, RectangleTogglesWhatIsInside) {
    MapObject* a = AddCube(0, 0);
    MapObject* b = AddCube(50, 0);
    MapObject* outside = AddCube(150, 0);
    map.SelectObject(a);
    map.SelectObject(outside);
    const Point left = Screen(0, 0);
    const Point right = Screen(50, 0);
    // Ends included: the rectangle's edges pass through both centres.
    selectObjectsInRect(&view, left.x, left.y, right.x, right.y + 10);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(outside->selected, 1);
    EXPECT_EQ(map.objectSelectionCount, 2);
}

TEST_F(PickingTest, EmptyRectangleClearsTheSelectionOfItsKind) {
    MapObject* cube = AddCube(0, 0);
    map.SelectObject(cube);
    VertexPick pick = pickVertex(&view, Screen(64, 64));
    ASSERT_NE(pick.vertex, nullptr);
    map.SelectVertex(pick.vertex, cube);
    Entity* entity = AddEntity("light", "0 0 0");
    map.SelectEntity(entity);
    map.SelectFace(&cube->faces[3]);

    selectFacesInRect(&view, 300, 250, 320, 280);
    EXPECT_EQ(map.faceSelection, nullptr);
    EXPECT_EQ(cube->selected, 1);
    selectEntitiesInRect(&view, 300, 250, 320, 280);
    EXPECT_EQ(map.entitySelection, nullptr);
    EXPECT_EQ(cube->selected, 1);
    selectObjectsInRect(&view, 300, 250, 320, 280);
    EXPECT_EQ(map.objectSelection, nullptr);
    EXPECT_EQ(map.vertexSelection, nullptr);
    EXPECT_EQ(cube->vertices[1].selected, 0);
}

TEST_F(PickingTest, VertexRectangleTogglesCornersOfSelectedObjects) {
    MapObject* cube = AddCube(0, 0);
    MapObject* unselected = AddCube(0, 200);
    map.SelectObject(cube);
    map.SelectVertex(&cube->vertices[1], cube);
    // Around the +x+y corner column: corners 1 (top) and 6 (bottom) share the point.
    const Point corner = Screen(64, 64);
    selectVerticesInRect(&view, corner.x - 5, corner.y - 5, corner.x + 5, corner.y + 5);
    EXPECT_EQ(cube->vertices[1].selected, 0);
    EXPECT_EQ(cube->vertices[6].selected, 1);
    for (int32_t i = 0; i < unselected->vertexCount; ++i) EXPECT_EQ(unselected->vertices[i].selected, 0);
    ASSERT_NE(map.vertexSelection, nullptr);
    EXPECT_EQ(map.vertexSelection->vertex, &cube->vertices[6]);
}

TEST_F(PickingTest, FaceRectangleTogglesEveryCentreInside) {
    MapObject* cube = AddCube(0, 0);
    map.SelectFace(&cube->faces[0]);
    const Point c = Screen(0, 0);
    selectFacesInRect(&view, c.x - 3, c.y - 3, c.x + 3, c.y + 3);
    EXPECT_EQ(cube->faces[0].selected, 0);  // top, was selected
    EXPECT_EQ(cube->faces[1].selected, 1);  // bottom, same point
    for (int32_t i = 2; i < 6; ++i) EXPECT_EQ(cube->faces[i].selected, 0);
}

}  // namespace
