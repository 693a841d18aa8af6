// What drawFrame, drawObject and drawEntity put in a frame: back faces and
// rejected faces, scopes, hidden items, the records a frame keeps for
// picking, and the objects and faces that cannot be drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"
#include "view/MapView.h"
#include "view/SelectionColours.h"

using viewtest::SetPixels;
using viewtest::SizeFrame;
using viewtest::TestTexture;

namespace {

std::set<uint8_t> Colours(const MapView& view) {
    std::set<uint8_t> out;
    for (const auto& p : SetPixels(view)) out.insert(p.colour);
    return out;
}

// A 3D view looking along +y at a cube 300 units ahead.
class OneCube : public ::testing::Test {
protected:
    OneCube() : map("one.vsp") {
        cube.Move(0, 300, 0);
        for (int32_t f = 0; f < cube.faceCount; ++f) cube.faces[f].texture = &texture.texture;
        cube.Update();
        map.objects = &cube;
        map.objectCount = 1;
        view.map = &map;
    }
    ~OneCube() override {
        map.objects = nullptr;
        map.objectCount = 0;
        map.entities = nullptr;
        map.entityCount = 0;
    }
    void frame(RenderMode mode) {
        SizeFrame(view, 64, 48, mode);
        viewtest::ClearFrame(view);
    }

    TestTexture texture{4, 4, 77};
    MapObject cube{kPrimitiveCube};
    Map map;
    MapView view{0};
};

TEST_F(OneCube, SolidFillsOnlyTheFaceTurnedTowardsTheCamera) {
    frame(RenderMode::Solid);
    drawFrame(&view);
    EXPECT_EQ(Colours(view), std::set<uint8_t>{77});
    ASSERT_EQ(view.records.solidCount(), 1);
    EXPECT_EQ(view.records.solid(0).object, &cube);
    EXPECT_EQ(view.records.solid(0).vertexCount, cube.vertexCount);
    // Only the near (-y) face at depth 236 is filled: columns 24..39 and
    // rows 16..31 after rounding its corners.
    EXPECT_EQ(SetPixels(view).size(), 256u);

    // Seen from inside every face turns away: nothing is filled.
    frame(RenderMode::Solid);
    view.position = {0, 300, 0};
    drawFrame(&view);
    EXPECT_TRUE(SetPixels(view).empty());
    // ... while the wireframe still draws every edge.
    frame(RenderMode::Wireframe);
    view.position = {0, 0, 0};
    drawFrame(&view);
    EXPECT_EQ(Colours(view), (std::set<uint8_t>{1, 6}));
}

TEST_F(OneCube, FacesWhollyBeyondOneFrustumSideAreNotFilled) {
    // The cube far to the right: every corner has x > z.
    cube.Move(2000, 0, 0);
    frame(RenderMode::Textured);
    drawFrame(&view);
    EXPECT_TRUE(SetPixels(view).empty());
    frame(RenderMode::Wireframe);
    drawFrame(&view);
    EXPECT_TRUE(SetPixels(view).empty());
}

TEST_F(OneCube, SelectionColoursDependOnScope) {
    ObjectSelectionNode node;
    node.object = &cube;
    cube.selected = 1;
    map.objectSelection = &node;
    frame(RenderMode::Wireframe);
    drawFrame(&view);
    EXPECT_EQ(Colours(view), (std::set<uint8_t>{kSelectionColour, 6}));
    // Faces and Entities scopes draw selected objects in their own colour.
    view.scope = Scope::Faces;
    frame(RenderMode::Wireframe);
    drawFrame(&view);
    EXPECT_EQ(Colours(view), (std::set<uint8_t>{1, 3}));
    view.scope = Scope::Entities;
    frame(RenderMode::Wireframe);
    drawFrame(&view);
    EXPECT_EQ(Colours(view), std::set<uint8_t>{1});
    map.objectSelection = nullptr;
    cube.selected = 0;
}

TEST_F(OneCube, HiddenObjectsAndEntitiesAreNotDrawn) {
    Entity shown, hidden, originless;
    shown.origin = hidden.origin = originless.origin = {0, 100, 0};
    shown.noOrigin = hidden.noOrigin = 0;
    hidden.hidden = 1;
    hidden.colour = 9;
    originless.colour = 10;
    shown.next = &hidden;
    hidden.next = &originless;
    map.entities = &shown;
    cube.hidden = 1;
    view.scope = Scope::Entities;
    for (RenderMode mode : {RenderMode::Wireframe, RenderMode::TwoD}) {
        frame(mode);
        drawFrame(&view);
        EXPECT_EQ(Colours(view), std::set<uint8_t>{255}) << static_cast<int>(mode);
        ASSERT_EQ(view.records.entityCount(), 3);
        EXPECT_TRUE(view.records.entity(0).hasOrigin);
        EXPECT_FALSE(view.records.entity(1).hasOrigin) << "hidden";
        EXPECT_FALSE(view.records.entity(2).hasOrigin) << "no origin";
        EXPECT_EQ(view.records.solid(0).vertexCount, -1) << "a hidden solid is not projected";
    }
    // The filled modes show the point entities too, in the colour of their
    // table nearest their own.
    for (RenderMode mode : {RenderMode::Solid, RenderMode::Textured}) {
        frame(mode);
        drawFrame(&view);
        EXPECT_EQ(Colours(view), std::set<uint8_t>{EditorColoursIn(view)[255]}) << static_cast<int>(mode);
        EXPECT_EQ(SetPixels(view).size(), 5u) << "one plus";
        EXPECT_TRUE(view.records.entity(0).hasOrigin);
        EXPECT_FALSE(view.records.entity(1).hasOrigin);
    }
    // Other scopes never show entities.
    view.scope = Scope::Brushes;
    frame(RenderMode::Wireframe);
    drawFrame(&view);
    EXPECT_TRUE(SetPixels(view).empty());
}

TEST_F(OneCube, SelectedVerticesShowOnlyInBrushesScope) {
    VertexSelectionNode node;
    node.vertex = &cube.vertices[3];
    node.object = &cube;
    map.vertexSelection = &node;
    cube.hidden = 1;  // only the vertex marker is left
    const struct {
        RenderMode mode;
        Scope scope;
        bool shown;
    } cases[] = {{RenderMode::Wireframe, Scope::Brushes, true}, {RenderMode::TwoD, Scope::Brushes, true},
                 {RenderMode::Solid, Scope::Brushes, true},     {RenderMode::Textured, Scope::Brushes, true},
                 {RenderMode::Wireframe, Scope::Faces, false},  {RenderMode::Wireframe, Scope::Entities, false},
                 {RenderMode::Solid, Scope::Faces, false}};
    for (const auto& c : cases) {
        view.scope = c.scope;
        frame(c.mode);
        view.zoom = 0.5f;
        drawFrame(&view);
        // Green, or the filled modes' colour nearest it.
        const uint8_t green = EditorColoursIn(view)[3];
        EXPECT_EQ(Colours(view), c.shown ? std::set<uint8_t>{green} : std::set<uint8_t>{}) << static_cast<int>(c.mode);
    }
    map.vertexSelection = nullptr;
}

TEST_F(OneCube, ObjectsAndFacesThatCannotBeDrawnAreSkipped) {
    MapObject empty;                   // no vertices, no faces
    MapObject broken(kPrimitiveCube);  // corners at NaN and infinity
    broken.vertices[0].x = NAN;
    broken.vertices[1].y = INFINITY;
    broken.vertices[2].z = -INFINITY;
    broken.vertices[5].x = 3e38f;
    broken.centre.x = NAN;
    empty.next = &broken;
    broken.next = &cube;
    map.objects = &empty;
    // A face with a corner index outside the object, one with more corners
    // than the scratch polygon holds.
    cube.faces[0].indices[2] = 99;
    Face& big = cube.faces[3];
    delete[] big.indices;
    delete[] big.texCoords;
    big.vertexCount = 1500;
    big.indices = new int32_t[1500]();
    big.texCoords = new float[3000]();
    for (RenderMode mode : {RenderMode::Wireframe, RenderMode::Solid, RenderMode::Textured, RenderMode::TwoD}) {
        for (Scope scope : {Scope::Brushes, Scope::Faces}) {
            view.scope = scope;
            frame(mode);
            drawFrame(&view);
        }
    }
    // Every solid has its place in the records; the one without vertices has none.
    ASSERT_EQ(view.records.solidCount(), 3);
    EXPECT_EQ(view.records.solid(0).vertexCount, -1);
    EXPECT_EQ(view.records.solid(1).vertexCount, broken.vertexCount);
    cube.faces[0].indices[2] = 2;
}

TEST_F(OneCube, TwoDViewOfTheFrontShowsTheCubeAsASquare) {
    view.setKind(ViewKind::Front);
    view.position = {0, 0, 0};
    frame(RenderMode::TwoD);
    view.zoom = 1.0f;
    drawFrame(&view);
    // Screen x = 62 * 0.0025 x + 32 (x = +-64 -> 22.08 .. 41.92); y likewise about 24.
    const auto pixels = SetPixels(view);
    int32_t minX = 1000, maxX = -1;
    for (const auto& p : pixels) {
        if (p.colour != 1) continue;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_EQ(minX, 22);
    EXPECT_EQ(maxX, 41);
}

}  // namespace

namespace {

// Kinds differ only in their presets: a kind shown in another kind's mode
// draws what the camera sees along its own direction.
TEST_F(OneCube, KindsShowEveryModeAlongTheirOwnDirection) {
    auto frameOf = [this](ViewKind kind, float pitch, float yaw, RenderMode mode, Vec3 position) {
        MapView other(0);
        other.map = &map;
        other.setKind(kind);
        other.turnCamera(pitch, yaw, 0);
        other.position = position;
        SizeFrame(other, 64, 48, mode);
        other.zoom = 0.5f;
        drawFrame(&other);
        return std::vector<uint8_t>(other.frameBuffer, other.frameBuffer + 64 * 48);
    };
    // The Top view in Wireframe looks straight down from its position,
    // exactly as a 3D view pitched by 90 degrees.
    const Vec3 above{0, 300, 500};
    const auto topWire = frameOf(ViewKind::Top, 0, 0, RenderMode::Wireframe, above);
    EXPECT_EQ(topWire, frameOf(ViewKind::ThreeD, 90, 0, RenderMode::Wireframe, above));
    EXPECT_NE(std::count(topWire.begin(), topWire.end(), 1), 0);
    // The 3D view turned by 90 degrees and switched to 2D is the Side view.
    const Vec3 beside{400, 300, 0};
    const auto sideFlat = frameOf(ViewKind::Side, 0, 0, RenderMode::TwoD, beside);
    EXPECT_EQ(frameOf(ViewKind::ThreeD, 0, 90, RenderMode::TwoD, beside), sideFlat);
    EXPECT_NE(std::count(sideFlat.begin(), sideFlat.end(), 1), 0);
}

}  // namespace

namespace {

// Objects wholly beyond one side draw nothing, yet picking still finds
// their records filled for this view.
TEST_F(OneCube, ObjectsBeyondOneSideStillGetTheirRecords) {
    cube.Move(-5000, 0, 0);
    for (RenderMode mode : {RenderMode::TwoD, RenderMode::Wireframe, RenderMode::Solid}) {
        for (Scope scope : {Scope::Brushes, Scope::Faces}) {
            view.setKind(mode == RenderMode::TwoD ? ViewKind::Front : ViewKind::ThreeD);
            view.scope = scope;
            frame(mode);
            drawFrame(&view);
            EXPECT_TRUE(SetPixels(view).empty());
            ASSERT_EQ(view.records.solidCount(), 1);
            const FrameRecords::Solid& solid = view.records.solid(0);
            ASSERT_EQ(solid.vertexCount, cube.vertexCount);
            ProjectedVertex expected;
            ViewTransform(&view, cube.vertices[5], expected);
            EXPECT_NE(expected.outcode, 0);
            EXPECT_EQ(view.records.vertexRecords(solid)[5].x, expected.x);
            EXPECT_EQ(view.records.vertexRecords(solid)[5].outcode, expected.outcode);
            if (scope == Scope::Faces) {
                ASSERT_EQ(solid.faceCount, cube.faceCount);
                ViewTransform(&view, cube.faces[2].centre, expected);
                EXPECT_EQ(view.records.faceCentreRecords(solid)[2].x, expected.x);
                EXPECT_EQ(view.records.faceCentreRecords(solid)[2].outcode, expected.outcode);
            } else {
                EXPECT_EQ(solid.faceCount, -1);
            }
        }
    }
}

}  // namespace

namespace {

// The filled modes show the selection over their finished fills: selected
// solids outlined, selected faces tinted where they show, point entities
// where nothing nearer covers them and selected ones through everything.
TEST_F(OneCube, FilledModesOutlineTheSelectedSolidOverItsShading) {
    for (RenderMode mode : {RenderMode::Solid, RenderMode::Textured}) {
        frame(mode);
        drawFrame(&view);
        const uint8_t selection = SelectionColour(view);
        EXPECT_EQ(Colours(view), std::set<uint8_t>{77}) << "nothing selected";
        map.SelectObject(&cube);
        frame(mode);
        drawFrame(&view);
        EXPECT_EQ(Colours(view), (std::set<uint8_t>{77, selection})) << static_cast<int>(mode);
        // The near face fills columns 24..39 of rows 16..31 and its outline
        // runs round it from (23, 15); inside, the shading stays but for the
        // far face's outline (columns 26 to 37), which shows through.
        EXPECT_EQ(viewtest::Pixel(view, 23, 15), selection);
        EXPECT_EQ(viewtest::Pixel(view, 26, 20), selection);
        EXPECT_EQ(viewtest::Pixel(view, 30, 25), 77);
        EXPECT_EQ(viewtest::Pixel(view, 24, 25), 77);
        int32_t outlined = 0;
        for (const auto& p : SetPixels(view)) outlined += p.colour == selection;
        EXPECT_GT(outlined, 60);
        map.ClearObjectSelection();
    }
}

TEST_F(OneCube, FilledModesTintTheSelectedFacesWhereTheyShow) {
    view.scope = Scope::Faces;
    frame(RenderMode::Solid);
    const uint8_t tinted = SelectionTint(view)[77];
    ASSERT_NE(tinted, 77);
    // The near face (-y) shows; the far one (+y) is turned away.
    map.SelectFace(&cube.faces[2]);
    drawFrame(&view);
    EXPECT_EQ(viewtest::Pixel(view, 30, 20), tinted);
    EXPECT_FALSE(Colours(view).count(77)) << "every pixel of the only face shown is tinted";
    EXPECT_TRUE(Colours(view).count(SelectionColour(view))) << "and outlined";
    map.ClearFaceSelection();

    map.SelectFace(&cube.faces[3]);
    frame(RenderMode::Solid);
    drawFrame(&view);
    EXPECT_FALSE(Colours(view).count(tinted)) << "a face that does not show is not tinted";
    EXPECT_EQ(viewtest::Pixel(view, 30, 20), 77);
    map.ClearFaceSelection();
}

TEST_F(OneCube, FilledModesShowEntitiesWhereNothingNearerCoversThem) {
    Entity before, behind, selectedBehind;
    before.origin = {-20, 100, 0};  // between the camera and the cube
    behind.origin = {0, 400, 0};    // behind the cube's near face
    selectedBehind.origin = {60, 400, 0};
    for (Entity* entity : {&before, &behind, &selectedBehind}) entity->noOrigin = 0;
    before.next = &behind;
    behind.next = &selectedBehind;
    map.entities = &before;
    view.scope = Scope::Entities;
    frame(RenderMode::Solid);
    map.SelectEntity(&selectedBehind);
    drawFrame(&view);
    auto markerAt = [&](const Vec3& origin) {
        ProjectedVertex record;
        ViewTransform(&view, origin, record);
        return viewtest::Pixel(view, static_cast<int32_t>(record.screenX), static_cast<int32_t>(record.screenY));
    };
    EXPECT_EQ(markerAt(before.origin), EditorColoursIn(view)[255]);
    EXPECT_EQ(markerAt(behind.origin), 77) << "covered by the cube";
    EXPECT_EQ(markerAt(selectedBehind.origin), SelectionColour(view)) << "the selection shows through";
    map.ClearEntitySelection();
}

TEST_F(OneCube, SelectedFaceOutlinesLieOverTheirNeighbours) {
    view.setKind(ViewKind::Front);
    view.position = {0, 0, 0};
    view.scope = Scope::Faces;
    frame(RenderMode::TwoD);
    cube.faces[0].selected = 1;  // the top, seen edge-on as the square's top side
    drawFrame(&view);
    // The square spans columns 22..41 and rows 14..33 (24 -+ 9.92).
    int32_t selected = 0, white = 0;
    for (int32_t x = 23; x < 41; ++x) {
        selected += viewtest::Pixel(view, x, 14) == kSelectionColour;
        white += viewtest::Pixel(view, x, 14) == 1;
    }
    EXPECT_EQ(white, 0);
    EXPECT_GT(selected, 10);
    // The bottom side belongs to unselected faces only.
    int32_t bottomSelected = 0;
    for (const auto& p : SetPixels(view))
        if (p.y > 30 && p.colour == kSelectionColour) ++bottomSelected;
    EXPECT_EQ(bottomSelected, 0);
    // Face centres: the six faces' green markers.
    EXPECT_TRUE(Colours(view).count(3));
    cube.faces[0].selected = 0;
}

}  // namespace

namespace {

// Selected solids are drawn over the rest in selection order, the head of
// the selection first, whatever their place in the map's list: where one's
// outline crosses another's centre marker, the one drawn later shows. The
// frame still keeps every solid's records in list order.
TEST(FrameRendererSelection, SelectedSolidsAreDrawnInSelectionOrderOverTheRest) {
    for (bool aDrawnFirst : {true, false}) {
        Map map("order.vsp");
        auto* a = new MapObject(kPrimitiveCube);
        map.AddObject(a);
        auto* b = new MapObject(kPrimitiveCube);
        b->Move(64, 0, 0);  // its -x side runs through a's centre
        map.AddObject(b);
        auto* other = new MapObject(kPrimitiveCube);
        other->Move(-200, 0, 0);
        map.AddObject(other);
        MapView view(0);
        view.map = &map;
        view.setKind(ViewKind::Top);
        SizeFrame(view, 402, 300, RenderMode::TwoD);  // world (x, y) at (201 + x, 150 - y)
        if (aDrawnFirst) {
            map.SelectObject(b);
            map.SelectObject(a);
        } else {
            map.SelectObject(a);
            map.SelectObject(b);
        }
        viewtest::ClearFrame(view);
        drawFrame(&view);
        EXPECT_EQ(viewtest::Pixel(view, 201, 150), aDrawnFirst ? kSelectionColour : 6) << aDrawnFirst;
        EXPECT_EQ(viewtest::Pixel(view, 200, 150), 6) << "the marker's arm off the outline";
        EXPECT_EQ(viewtest::Pixel(view, 65, 150), 1) << "the unselected solid's +x side, white";
        ASSERT_EQ(view.records.solidCount(), 3);
        EXPECT_EQ(view.records.solid(0).object, other);
        EXPECT_EQ(view.records.solid(2).object, a);
        EXPECT_TRUE(view.records.solid(2).hasCentre);
        view.map = nullptr;
    }
}

}  // namespace
