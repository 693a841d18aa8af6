// The view camera: preset angles, both projections with their rounding and
// snapping, outcodes, the target point, camera moves and zoom, render mode
// switches with their buffers and colour tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ViewTestSupport.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "texture/TextureLibrary.h"
#include "view/MapView.h"

using viewtest::SizeFrame;

namespace {

// Checks the camera of a MapView without a window by comparing its state and projections with
// worked numbers. A typical test picks a kind, sizes a frame, sends a point through ViewTransform
// and reads the ProjectedVertex it fills. Both setKind and SizeFrame set the render mode, so
// SizeFrame comes second where a test needs a mode other than the preset. Exact comparisons are
// used where the same single-precision arithmetic must be repeated, and tolerances where sines and
// cosines of right angles leave small remainders. The later tests cover camera moves, mode
// switches, titles and how the preset angles turn a new primitive.
struct Presets {
    ViewKind kind;
    float pitch, yaw, roll;
    RenderMode mode;
    const char* title;
};

TEST(ViewCamera, SetKindAppliesThePresetsOfTheKind) {
    const Presets presets[] = {{ViewKind::Top, 90, 0, 0, RenderMode::TwoD, "Top - "},
                               {ViewKind::Front, 0, 0, 0, RenderMode::TwoD, "Front - "},
                               {ViewKind::Side, 0, 90, 0, RenderMode::TwoD, "Side - "},
                               {ViewKind::ThreeD, 0, 0, 0, RenderMode::Wireframe, "3D - "}};
    for (const Presets& p : presets) {
        MapView view(0);
        // Starts from angles that belong to no preset, so a setKind that left pitch or yaw alone
        // would be noticed.
        view.pitch = 10;
        view.yaw = 20;
        view.setKind(p.kind);
        EXPECT_EQ(view.kind, p.kind);
        EXPECT_EQ(view.pitch, p.pitch);
        EXPECT_EQ(view.yaw, p.yaw);
        EXPECT_EQ(view.roll, p.roll);
        EXPECT_EQ(view.renderMode, p.mode);
        EXPECT_STREQ(view.kindTitle, p.title);
        // The comparison is exact, so the cached values must come from the same float product. For
        // 90 degrees that product is not quite a right angle, and the cosine is a tiny number
        // instead of 0.
        EXPECT_EQ(view.cosPitch, std::cos(p.pitch * 0.017453292f));
        EXPECT_EQ(view.sinYaw, std::sin(p.yaw * 0.017453292f));
    }
}

TEST(ViewCamera, ConstructionStartsAsAThreeDWireframeViewOfBrushes) {
    MapView view(0);
    EXPECT_EQ(view.kind, ViewKind::ThreeD);
    EXPECT_EQ(view.renderMode, RenderMode::Wireframe);
    EXPECT_EQ(view.scope, Scope::Brushes);
    EXPECT_EQ(view.zoom, 1.0f);
    // The camera starts at the origin looking along +y, and the target lies 256 units ahead.
    EXPECT_EQ(view.target.y, 256.0f);
    ASSERT_NE(view.bitmapHeader, nullptr);
    // 40 bytes is the size of a standard Windows bitmap info header; the 256 colours behind it
    // take 4 bytes each, which gives the 1024 compared below.
    EXPECT_EQ(view.bitmapHeader->size, 40u);
    EXPECT_EQ(view.bitmapHeader->colorsUsed, 256u);
    EXPECT_EQ(std::memcmp(view.bitmapHeader->colours, EditorPalette(), 1024), 0);
    // The title stays empty until setKind is called, although the kind is already ThreeD.
    EXPECT_STREQ(view.kindTitle, "");
    EXPECT_EQ(view.frameBuffer, nullptr);  // no window, no client area
}

// The camera transform with the presets: (x, y, z) in terms of d = p - position.
TEST(ViewCamera, PresetKindsMapWorldAxesAsDocumented) {
    struct Case {
        ViewKind kind;
        Vec3 expected;  // for d = (3, 5, 7) and aspect 2
    };
    // View y is the upward axis negated and multiplied by the aspect, 200 / 100 = 2: Top shows
    // world y 5 as -10, the other kinds show world z 7 as -14. View z is the distance ahead. Top
    // looks down, so a point 7 above the camera gets -7, and Side looks towards -x, so 3 becomes
    // -3.
    const Case cases[] = {{ViewKind::Top, {3, -10, -7}},
                          {ViewKind::Front, {3, -14, 5}},
                          {ViewKind::Side, {5, -14, -3}},
                          {ViewKind::ThreeD, {3, -14, 5}}};
    for (const Case& c : cases) {
        MapView view(0);
        view.setKind(c.kind);
        // Has to follow setKind, which puts Top, Front and Side into TwoD, where y is not
        // stretched by the aspect.
        SizeFrame(view, 200, 100, RenderMode::Wireframe);
        view.position = {100, 200, 300};
        ProjectedVertex r;
        ViewTransform(&view, Vec3{103, 205, 307}, r);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5) << static_cast<int>(c.kind);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5) << static_cast<int>(c.kind);
        EXPECT_NEAR(r.z, c.expected.z, 1e-5) << static_cast<int>(c.kind);
    }
}

TEST(ViewCamera, WorldPointsAreRoundedToWholeUnitsTiesToEven) {
    MapView view(0);
    view.setKind(ViewKind::Front);
    SizeFrame(view, 100, 100, RenderMode::TwoD);
    // Halves go to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12, where rounding halves
    // up would give 11 and 12. With Front's zero angles and the camera at the origin, r.x is the
    // rounded input itself.
    const float inputs[] = {10.5f, 11.5f, -10.5f, 10.49f, 0.5f};
    const float shown[] = {10, 12, -10, 10, 0};
    for (int i = 0; i < 5; ++i) {
        ProjectedVertex r;
        ViewTransform(&view, Vertex{inputs[i], 0, 0, 0}, r);
        EXPECT_EQ(r.x, shown[i]) << inputs[i];
    }
}

TEST(ViewCamera, PerspectiveProjectionSnapsToSixteenthsOfAPixel) {
    MapView view(0);
    SizeFrame(view, 640, 480, RenderMode::Wireframe);
    view.position = {0, 0, 0};
    ProjectedVertex r;
    ViewTransform(&view, Vec3{37, 301, 11}, r);
    // A point with the near bit set keeps its old screen position, so the comparisons below would
    // mean nothing for it.
    ASSERT_EQ(r.outcode, 0);
    EXPECT_EQ(r.needsProjection, 0);
    EXPECT_EQ(r.inverseDepth, 1.0f / 301.0f);
    // The scale is the frame size less 2, the centre half the full size. The factors are
    // multiplied in this order because each float operation rounds, and another order could end in
    // a different last bit.
    const float rawX = 638.0f * (1.0f / 301.0f) * 37.0f * 0.5f + 320.0f;
    const float rawY = 478.0f * r.y * (1.0f / 301.0f) * 0.5f + 240.0f;
    // Worked for x: 638 / 301 * 37 * 0.5 + 320 is about 359.213; times 16 that is about 5747.4,
    // rounded to 5747, and divided by 16 it gives 359.1875.
    EXPECT_EQ(r.screenX, std::nearbyint(rawX * 16.0f) / 16.0f);
    EXPECT_EQ(r.screenY, std::nearbyint(rawY * 16.0f) / 16.0f);
    EXPECT_EQ(r.y, -11.0f * (640.0f / 480.0f));
}

TEST(ViewCamera, PerspectiveOutcodes) {
    struct Case {
        float x, y, z;
        uint8_t code;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 0},     {0, 0, 0.999f, 0x10},
        {0, 0, -0.0f, 0x10}, {0, 0, -5, 0x10 | 0},
        {3, 0, 2, 0x01},     {-3, 0, 2, 0x02},
        {0, 3, 2, 0x04},     {0, -3, 2, 0x08},
        {2, 2, 2, 0},        {2.001f, -2.001f, 2, 0x01 | 0x08},
    };
    for (const Case& c : cases) {
        uint8_t expected = c.code;
        if (c.z < 0) expected = PerspectiveOutcode(c.x, c.y, c.z);  // sides are meaningless behind
        EXPECT_EQ(PerspectiveOutcode(c.x, c.y, c.z), expected) << c.x << "," << c.y << "," << c.z;
        EXPECT_TRUE((PerspectiveOutcode(c.x, c.y, c.z) & 0x10) == (c.code & 0x10));
    }
    // Through ViewTransform: a point on the near plane is visible, one just
    // in front of it is not and keeps its screen position unprojected.
    MapView view(0);
    SizeFrame(view, 64, 64, RenderMode::Wireframe);
    view.position = {0, -1, 0};
    ProjectedVertex r;
    ViewTransform(&view, Vec3{0, 0, 0}, r);
    EXPECT_EQ(r.z, 1.0f);
    EXPECT_EQ(r.outcode, 0);
    view.position = {0, -0.999f, 0};
    r.screenX = 123.0f;
    ViewTransform(&view, Vec3{0, 0, 0}, r);
    EXPECT_EQ(r.outcode, 0x10);
    EXPECT_EQ(r.needsProjection, 1);
    EXPECT_EQ(r.screenX, 123.0f);
}

TEST(ViewCamera, TwoDProjectionUsesZoomAndTheWidthForBothAxes) {
    MapView view(0);
    view.setKind(ViewKind::Front);
    SizeFrame(view, 402, 202, RenderMode::TwoD);
    view.zoom = 2.0f;
    struct Case {
        Vec3 point;
        float sx, sy;
        uint8_t code;
    };
    // Screen x = 400 * 2 * x * 0.0025 + 201 = 2x + 201; screen y = -2z + 101.
    const Case cases[] = {{{10, 0, 20}, 221, 61, 0},     {{-100.5f, 0, 0}, 1, 101, 0},  {{-101, 0, 0}, -1, 101, 0x01},
                          {{100.5f, 0, 0}, 401, 101, 0}, {{101, 0, 0}, 403, 101, 0x02}, {{0, 0, 51}, 201, -1, 0x04},
                          {{0, 0, -50}, 201, 201, 0},    {{0, 0, -51}, 201, 203, 0x08}};
    for (const Case& c : cases) {
        ProjectedVertex r;
        r.inverseDepth = 42.0f;
        ViewTransform(&view, c.point, r);
        EXPECT_FLOAT_EQ(r.screenX, c.sx);
        EXPECT_FLOAT_EQ(r.screenY, c.sy);
        EXPECT_EQ(r.outcode, c.code);
        EXPECT_EQ(r.needsProjection, 0);
        EXPECT_EQ(r.inverseDepth, 42.0f);
    }
}

// A camera turned about all three axes, off whole units: every operation
// rounded to single precision in the documented order gives exactly these
// values (worked out independently, one rounding per operation).
TEST(ViewCamera, TurnedCameraProjectsExactlyInSinglePrecision) {
    struct Case {
        RenderMode mode;
        float x, y, z, screenX, screenY;
        uint8_t outcode;
    };
    // Both rows share x and z, but y differs by the aspect: 31.133 * 640 / 480 is about 41.511,
    // applied only in perspective. In the TwoD row screen x is about 783, beyond the width of 640,
    // which sets 0x02.
    const Case cases[] = {
        {RenderMode::Wireframe, 170.81369018554688f, 41.510643005371094f, 231.64810180664062f, 555.25f, 282.8125f, 0},
        {RenderMode::TwoD, 170.81369018554688f, 31.13298225402832f, 231.64810180664062f, 783.1613159179688f,
         324.4170837402344f, 0x02},
    };
    for (const Case& c : cases) {
        MapView view(0);
        SizeFrame(view, 640, 480, c.mode);
        view.zoom = 1.7f;
        view.position = {10.3f, -200.7f, 40.2f};
        // The cached values of pitch 20, yaw 30 and roll 5 degrees.
        view.cosPitch = 0.939692616f;
        // The cached sines and cosines are written directly, so the expected values do not depend
        // on the maths library's results. Calling setKind or turnCamera after this would replace
        // them.
        view.sinPitch = 0.342020124f;
        view.cosYaw = 0.866025388f;
        view.sinYaw = 0.5f;
        view.cosRoll = 0.99619472f;
        view.sinRoll = 0.087155737f;
        ProjectedVertex r;
        ViewTransform(&view, Vec3{64.5f, 63.5f, -64.0f}, r);  // shown at (64, 64, -64)
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.z, c.z);
        EXPECT_EQ(r.screenX, c.screenX);
        EXPECT_EQ(r.screenY, c.screenY);
        EXPECT_EQ(r.outcode, c.outcode);
        if (c.mode == RenderMode::Wireframe) {
            // Checked only in perspective, because TwoD does not write inverseDepth.
            EXPECT_EQ(r.inverseDepth, 1.0f / c.z);
        }
    }
}

TEST(ViewCamera, TargetPointLiesAlongTheLineOfSight) {
    struct Case {
        ViewKind kind;
        Vec3 offset;
    };
    const Case cases[] = {{ViewKind::Top, {0, 0, -256}},
                          {ViewKind::Front, {0, 256, 0}},
                          {ViewKind::Side, {-256, 0, 0}},
                          {ViewKind::ThreeD, {0, 256, 0}}};
    for (const Case& c : cases) {
        MapView view(0);
        view.position = {10, 20, 30};
        // The position is written directly beforehand, so the target calculated here starts from
        // (10, 20, 30).
        view.setKind(c.kind);
        EXPECT_NEAR(view.target.x, 10 + c.offset.x, 1e-3);
        EXPECT_NEAR(view.target.y, 20 + c.offset.y, 1e-3);
        EXPECT_NEAR(view.target.z, 30 + c.offset.z, 1e-3);
        // Moving the camera has to take the target along, so their distance in x stays what the
        // kind gave it.
        view.moveCamera(16, 0, 0);
        EXPECT_NEAR(view.target.x - view.position.x, c.offset.x, 1e-3);
    }
    MapView view(0);
    // A yaw of 90 degrees turns the view from +y to -x, the same direction as the Side preset.
    view.turnCamera(0, 90, 0);
    EXPECT_NEAR(view.target.x, -256.0f, 1e-3);
    EXPECT_NEAR(view.target.y, 0.0f, 1e-3);
}

// However the camera is turned, the target is seen straight ahead, 256 units
// away: new primitives and relative pastes land in front of the camera.
TEST(ViewCamera, TargetIsStraightAheadForAnyTurn) {
    // Covers negative angles, a yaw beyond 180, all three axes at once and a look straight down,
    // where yaw and roll would share an axis.
    const float turns[][3] = {{0, 90, 0}, {0, -135, 0}, {30, 45, 0}, {-60, 200, 0}, {20, 70, 35}, {90, 0, 0}};
    for (const auto& turn : turns) {
        MapView view(0);
        view.position = {100, -50, 20};
        view.turnCamera(turn[0], turn[1], turn[2]);
        ProjectedVertex r;
        ViewTransform(&view, view.target, r);
        // World points are snapped to whole units before the transform.
        EXPECT_NEAR(r.x, 0.0f, 1.0f) << turn[0] << " " << turn[1] << " " << turn[2];
        EXPECT_NEAR(r.y, 0.0f, 1.0f) << turn[0] << " " << turn[1] << " " << turn[2];
        // Rounding shifts each coordinate by at most 0.5, so the point moves by no more than about
        // 0.87 in all, and a tolerance of 1 is enough.
        EXPECT_NEAR(r.z, 256.0f, 1.0f) << turn[0] << " " << turn[1] << " " << turn[2];
    }
}

TEST(ViewCamera, MoveCameraMapsViewAxesOntoWorldAxesByKind) {
    struct Case {
        ViewKind kind;
        Vec3 expected;  // for (right, in, up) = (1, 2, 3)
    };
    // Top maps up to +y and in to -z, giving (1, 3, -2); Side maps right to +y and in to -x,
    // giving (-2, 1, 3). The values are compared exactly, so the axes must be swapped by kind and
    // not turned with sines and cosines.
    const Case cases[] = {{ViewKind::Top, {1, 3, -2}},
                          {ViewKind::Front, {1, 2, 3}},
                          {ViewKind::Side, {-2, 1, 3}},
                          {ViewKind::ThreeD, {1, 2, 3}}};
    for (const Case& c : cases) {
        MapView view(0);
        view.setKind(c.kind);
        view.moveCamera(1, 2, 3);
        EXPECT_EQ(view.position.x, c.expected.x);
        EXPECT_EQ(view.position.y, c.expected.y);
        EXPECT_EQ(view.position.z, c.expected.z);
    }
    // The 3D mapping ignores where the camera looks: in is always +y.
    MapView view(0);
    view.turnCamera(0, 90, 0);
    view.moveCamera(0, 16, 0);
    EXPECT_EQ(view.position.x, 0.0f);
    EXPECT_EQ(view.position.y, 16.0f);
}

TEST(ViewCamera, ZoomChangesOnlyInTwoDByOneFactorPerCall) {
    MapView view(0);
    view.setKind(ViewKind::Top);
    view.moveCamera(0, 16, 0);
    EXPECT_EQ(view.zoom, 1.0f * 1.1f);
    EXPECT_EQ(view.position.z, -16.0f);  // moved along the view axis too
    // Only the sign of the inward distance counts: 1000 units multiply the zoom by the same 1.1 as
    // 16 units do.
    view.moveCamera(0, 1000, 0);
    EXPECT_EQ(view.zoom, 1.0f * 1.1f * 1.1f);
    // Moving out multiplies by 0.9, which is not the inverse of 1.1: one step in and one out leave
    // 0.99 of the zoom.
    view.moveCamera(0, -16, 0);
    EXPECT_EQ(view.zoom, 1.0f * 1.1f * 1.1f * 0.9f);
    const float before = view.zoom;
    // Neither zero may zoom, so -0.0 must not be taken for a move outwards. The sideways 5 has no
    // effect on the zoom either.
    view.moveCamera(5, 0.0f, 0);
    view.moveCamera(5, -0.0f, 0);
    EXPECT_EQ(view.zoom, before);

    MapView perspective(0);
    // A perspective view gets closer by moving, so its zoom stays at 1.
    perspective.moveCamera(0, 16, 0);
    EXPECT_EQ(perspective.zoom, 1.0f);
}

TEST(ViewCamera, TurnCameraOnlyTurnsTheThreeDView) {
    MapView top(0);
    top.setKind(ViewKind::Top);
    top.turnCamera(5, 10, 15);
    EXPECT_EQ(top.pitch, 90.0f);
    EXPECT_EQ(top.yaw, 0.0f);
    MapView threeD(0);
    threeD.setKind(ViewKind::ThreeD);
    // Turned twice because the angles are added to the current ones: 5, 10 and 15 must end as 10,
    // 20 and 30, and the cached cosine has to follow.
    threeD.turnCamera(5, 10, 15);
    threeD.turnCamera(5, 10, 15);
    EXPECT_EQ(threeD.pitch, 10.0f);
    EXPECT_EQ(threeD.yaw, 20.0f);
    EXPECT_EQ(threeD.roll, 30.0f);
    EXPECT_EQ(threeD.cosRoll, std::cos(30.0f * 0.017453292f));
}

TEST(ViewCamera, RenderModeSwitchesManageTheDepthBufferAndColourTable) {
    MapView view(0);
    // The frame gets its size first, as the depth buffer made by the later switch has to fit it.
    SizeFrame(view, 40, 30, RenderMode::Wireframe);
    uint8_t brightened[1024] = {};
    // Builds the expected table from the library's palette and the configured gamma, so the check
    // holds whatever these are set to.
    BuildBrightenedColourTable(GlobalTextureLibrary().palette, GlobalConfig().Gamma, brightened);

    view.setRenderMode(RenderMode::Solid);
    EXPECT_EQ(view.renderMode, RenderMode::Solid);
    ASSERT_NE(view.depthBuffer, nullptr);
    EXPECT_EQ(std::memcmp(view.bitmapHeader->colours, brightened, 1024), 0);
    view.setRenderMode(RenderMode::Textured);
    EXPECT_NE(view.depthBuffer, nullptr);
    // Leaving the shaded modes must undo both changes: the depth buffer goes and the editor's own
    // colours return.
    view.setRenderMode(RenderMode::TwoD);
    EXPECT_EQ(view.depthBuffer, nullptr);
    EXPECT_EQ(std::memcmp(view.bitmapHeader->colours, EditorPalette(), 1024), 0);
    view.setRenderMode(RenderMode::Wireframe);
    EXPECT_EQ(view.depthBuffer, nullptr);
    EXPECT_EQ(view.renderMode, RenderMode::Wireframe);
}

TEST(ViewCamera, RenderClearsTheFrameAndWithoutDepthBufferDrawsNothing) {
    MapView view(0);
    SizeFrame(view, 8, 8, RenderMode::Wireframe);
    // Fills all 8 * 8 bytes with a value other than 0, so a cleared frame can be told from one
    // that was never touched.
    std::memset(view.frameBuffer, 7, 64);
    view.render();
    for (int i = 0; i < 64; ++i) ASSERT_EQ(view.frameBuffer[i], 0);
    // A Solid view that lost its depth buffer leaves the frame alone.
    view.renderMode = RenderMode::Solid;
    // The mode was assigned without setRenderMode, which would have made a depth buffer.
    std::memset(view.frameBuffer, 7, 64);
    view.render();
    EXPECT_EQ(view.frameBuffer[0], 7);
}

TEST(ViewCamera, ScopeAndHoverTitles) {
    MapView view(0);
    view.setKind(ViewKind::Side);
    view.setScope(Scope::Entities);
    // The titles are compared with their trailing space, which "Brushes" does not have.
    EXPECT_STREQ(view.scopeTitle, "Entities ");
    view.setScope(Scope::Brushes);
    EXPECT_STREQ(view.scopeTitle, "Brushes");
    view.setScope(Scope::Faces);
    EXPECT_STREQ(view.scopeTitle, "Faces ");
    // A value outside the enumeration must not break the title; set after Faces, it still reads
    // "Faces ".
    view.setScope(static_cast<Scope>(7));
    EXPECT_STREQ(view.scopeTitle, "Faces ");
    view.setHoverName("info_player_start");
    EXPECT_STREQ(view.hoverTitle, "- info_player_start");
    const std::string longName(200, 'x');
    view.setHoverName(longName.c_str());
    // Longer names are cut, not written past the end: 79 characters are the "- " and the first 77
    // of the name, followed by the terminator.
    EXPECT_EQ(std::strlen(view.hoverTitle), 79u);
}

struct PresetCase {
    ViewKind kind;
    Vec3 normal;       // of the straight run's face after the turn
    int constantAxis;  // the coordinate that is 0 at every corner
};

TEST(ViewCamera, PresetAnglesOrientANewStraightRun) {
    // Front keeps the run flat; Top stands it in a plane of constant y facing
    // -y; Side in a plane of constant x facing +x.
    const PresetCase cases[] = {
        {ViewKind::Front, {0, 0, 1}, 2},
        {ViewKind::ThreeD, {0, 0, 1}, 2},
        {ViewKind::Top, {0, -1, 0}, 1},
        {ViewKind::Side, {1, 0, 0}, 0},
    };
    // Reset here and again at the end, so that no headless platform state passes from one test to
    // another.
    platform::headless::Reset();
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        MapView view(0);
        view.setKind(c.kind);
        MapObject run(kPrimitiveStraightRun);
        // Uses the sines and cosines cached by setKind, so the run is turned by exactly the angles
        // the view looks with.
        run.Orient(view.cosPitch, view.sinPitch, view.cosYaw, view.sinYaw, view.cosRoll, view.sinRoll);
        const Face& face = run.faces[0];
        EXPECT_NEAR(face.normal.x, c.normal.x, 1e-5);
        EXPECT_NEAR(face.normal.y, c.normal.y, 1e-5);
        EXPECT_NEAR(face.normal.z, c.normal.z, 1e-5);
        for (int i = 0; i < run.vertexCount; ++i) {
            const float coordinates[3] = {run.vertices[i].x, run.vertices[i].y, run.vertices[i].z};
            // The tolerance is wider than for the normal because the small remainder of a right
            // angle's cosine is multiplied by the corner's distance from the origin.
            EXPECT_NEAR(coordinates[c.constantAxis], 0.0f, 1e-4) << i;
        }
    }
    platform::headless::Reset();
}

}  // namespace
