// Moves, turns and scales of a brush in the axes of each view kind, and the
// rounding before a save.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/MapObject.h"
#include "geometry/ViewAxes.h"

namespace {

// A one-vertex object is enough to follow a transform exactly.
void SetSingleVertex(MapObject& object, float x, float y, float z) {
    object.vertexCount = 1;
    object.vertices = new Vertex[1];
    object.vertices[0] = {x, y, z, 0};
    object.Update();
}

struct MoveCase {
    ViewKind kind;
    Vec3 delta;
};

TEST(Transforms, MoveInViewUsesTheViewAxes) {
    const MoveCase cases[] = {
        {ViewKind::Top, {1, 3, -2}},
        {ViewKind::Front, {1, 2, 3}},
        {ViewKind::Side, {-2, 1, 3}},
        {ViewKind::ThreeD, {1, 2, 3}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        MapObject cube(kPrimitiveCube);
        cube.vertices[0].selected = 1;
        cube.MoveInView(c.kind, 1, 2, 3);
        EXPECT_EQ(cube.vertices[0].x, -64.0f + c.delta.x);
        EXPECT_EQ(cube.vertices[0].y, 64.0f + c.delta.y);
        EXPECT_EQ(cube.vertices[0].z, 64.0f + c.delta.z);
        EXPECT_EQ(cube.vertices[0].selected, 1);
        // Derived data follows: centre and the +z face plane.
        EXPECT_EQ(cube.centre.x, c.delta.x);
        EXPECT_EQ(cube.centre.y, c.delta.y);
        EXPECT_EQ(cube.centre.z, c.delta.z);
        EXPECT_EQ(cube.faces[0].dist, 64.0f + c.delta.z);
    }
}

struct TurnCase {
    ViewKind kind;
    Vec3 start;  // relative to the pivot
    Vec3 end;
};

TEST(Transforms, RotateInViewTurnsAboutTheLineOfSight) {
    // Positive 90 degrees: Top x'=y, y'=-x; Front/3D x'=z, z'=-x; Side y'=-z, z'=y.
    const TurnCase cases[] = {
        {ViewKind::Top, {10, 0, 5}, {0, -10, 5}},   {ViewKind::Top, {0, 10, 5}, {10, 0, 5}},
        {ViewKind::Front, {10, 7, 0}, {0, 7, -10}}, {ViewKind::ThreeD, {0, 7, 10}, {10, 7, 0}},
        {ViewKind::Side, {3, 10, 0}, {3, 0, 10}},   {ViewKind::Side, {3, 0, 10}, {3, -10, 0}},
    };
    const Vec3 pivot{100, 200, 300};
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        MapObject object;
        SetSingleVertex(object, pivot.x + c.start.x, pivot.y + c.start.y, pivot.z + c.start.z);
        object.RotateInView(c.kind, 90.0f, &pivot);
        // cos 90 in single precision is a few 1e-8, not 0.
        EXPECT_NEAR(object.vertices[0].x, pivot.x + c.end.x, 1e-4);
        EXPECT_NEAR(object.vertices[0].y, pivot.y + c.end.y, 1e-4);
        EXPECT_NEAR(object.vertices[0].z, pivot.z + c.end.z, 1e-4);
    }
}

TEST(Transforms, RotateInViewWithoutPivotTurnsAboutTheCentre) {
    MapObject cube(kPrimitiveCube);
    cube.Move(50, 20, 0);
    cube.RotateInView(ViewKind::Top, 90.0f);
    EXPECT_NEAR(cube.centre.x, 50.0f, 1e-4);
    EXPECT_NEAR(cube.centre.y, 20.0f, 1e-4);
    // Vertex 0 at (-64, 64) from the centre goes to (64, 64).
    EXPECT_NEAR(cube.vertices[0].x, 50.0f + 64.0f, 1e-4);
    EXPECT_NEAR(cube.vertices[0].y, 20.0f + 64.0f, 1e-4);
    // The turned cube is still a cube: face 0 still faces +z.
    EXPECT_NEAR(cube.faces[0].normal.z, 1.0f, 1e-6);
    EXPECT_NEAR(cube.faces[0].dist, 64.0f, 1e-4);
}

TEST(Transforms, OrientAsTopViewStandsTheStraightRunUp) {
    // Top view preset angles: (x, y, z) becomes (x, -z, y).
    const float c = std::cos(DegToRad(90.0f));
    const float s = std::sin(DegToRad(90.0f));
    MapObject object;
    SetSingleVertex(object, 0, 0, 0);
    object.vertices[0] = {3, 5, 7, 1};  // centre stays at the origin for the call
    object.Orient(c, s, 1, 0, 1, 0);
    EXPECT_NEAR(object.vertices[0].x, 3.0f, 1e-5);
    EXPECT_NEAR(object.vertices[0].y, -7.0f, 1e-5);
    EXPECT_NEAR(object.vertices[0].z, 5.0f, 1e-5);
    EXPECT_EQ(object.vertices[0].selected, 1);

    // Identity pairs change nothing beyond the rounding of v - c + c.
    MapObject cube(kPrimitiveCube);
    cube.Move(0.3f, -1.7f, 9.1f);
    MapObject before(cube);
    cube.Orient(1, 0, 1, 0, 1, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(cube.vertices[i].x, before.vertices[i].x);
        EXPECT_FLOAT_EQ(cube.vertices[i].y, before.vertices[i].y);
        EXPECT_FLOAT_EQ(cube.vertices[i].z, before.vertices[i].z);
    }
}

struct ScaleCase {
    ViewKind kind;
    Vec3 factors;
};

TEST(Transforms, ScaleInViewScalesTheScreenPlane) {
    const ScaleCase cases[] = {
        {ViewKind::Top, {2, 2, 1}},
        {ViewKind::Front, {2, 1, 2}},
        {ViewKind::Side, {1, 2, 2}},
        {ViewKind::ThreeD, {2, 2, 2}},
    };
    const Vec3 pivot{10, 20, 30};
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        MapObject object;
        SetSingleVertex(object, 13, 25, 37);
        object.ScaleInView(c.kind, 2.0f, &pivot);
        EXPECT_EQ(object.vertices[0].x, 10.0f + 3.0f * c.factors.x);
        EXPECT_EQ(object.vertices[0].y, 20.0f + 5.0f * c.factors.y);
        EXPECT_EQ(object.vertices[0].z, 30.0f + 7.0f * c.factors.z);
    }

    // Without a pivot the centre stays where it was.
    MapObject cube(kPrimitiveCube);
    cube.Move(8, 8, 8);
    cube.ScaleInView(ViewKind::Side, 0.5f);
    EXPECT_EQ(cube.centre.x, 8.0f);
    EXPECT_EQ(cube.centre.y, 8.0f);
    EXPECT_EQ(cube.vertices[0].x, -56.0f);
    EXPECT_EQ(cube.vertices[0].y, 40.0f);
    EXPECT_EQ(cube.vertices[0].z, 40.0f);
    EXPECT_EQ(cube.faces[0].dist, 40.0f);
}

TEST(Transforms, SnapRoundsVerticesAndAlignment) {
    MapObject cube(kPrimitiveCube);
    const float before = cube.faces[0].dist;
    cube.vertices[0] = {2.5f, 3.5f, -2.5f, 1};
    cube.vertices[1] = {-0.4f, 63.6f, 1e-6f, 0};
    Face& face = cube.faces[0];
    face.alignment.soffs = 0.03f;
    face.alignment.toffs = -0.05f;
    face.alignment.sscale = 1.0f;
    face.alignment.tscale = 0.33333f;
    face.alignment.rot = 12.53f;
    cube.Snap();

    EXPECT_EQ(cube.vertices[0].x, 2.0f);
    EXPECT_EQ(cube.vertices[0].y, 4.0f);
    EXPECT_EQ(cube.vertices[0].z, -2.0f);
    EXPECT_EQ(cube.vertices[0].selected, 1);
    EXPECT_EQ(cube.vertices[1].x, 0.0f);
    EXPECT_EQ(cube.vertices[1].y, 64.0f);
    EXPECT_EQ(cube.vertices[1].z, 0.0f);
    EXPECT_EQ(face.alignment.soffs, 0.0f);
    EXPECT_EQ(face.alignment.toffs, -0.0625f);
    EXPECT_EQ(face.alignment.sscale, 1.0f);
    EXPECT_EQ(face.alignment.tscale, 33.3125f * 0.01f);
    EXPECT_EQ(face.alignment.rot, 12.5f);
    // Snap leaves the derived data for the next Update.
    EXPECT_EQ(cube.faces[0].dist, before);
}

}  // namespace
