// Checked vertex, edge and face moves: which moves keep a brush a valid
// convex solid, which are refused and why, and what an accepted move makes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/ConvexSolid.h"
#include "geometry/MapObject.h"
#include "geometry/VertexMove.h"

namespace {

// The cube primitive's vertex at a corner.
int32_t VertexAt(const MapObject& object, Vec3 p) {
    for (int32_t i = 0; i < object.vertexCount; ++i)
        if (object.vertices[i].x == p.x && object.vertices[i].y == p.y && object.vertices[i].z == p.z) return i;
    return -1;
}

struct MoveCase {
    const char* name;
    std::vector<Vec3> corners;  // of the 128-unit cube
    Vec3 delta;
    VertexMoveResult result;
    int32_t faces;  // after an accepted move
    bool samePattern;
};

TEST(VertexMove, AcceptsMovesThatKeepTheCubeConvexAndRefusesTheOthers) {
    const MoveCase cases[] = {
        {"top face up",
         {{-64, 64, 64}, {64, 64, 64}, {64, -64, 64}, {-64, -64, 64}},
         {0, 0, 32},
         VertexMoveResult::Moved,
         6,
         true},
        {"corner up: the top splits", {{64, 64, 64}}, {0, 0, 32}, VertexMoveResult::Moved, 7, false},
        {"corner down: a chamfer", {{64, 64, 64}}, {0, 0, -32}, VertexMoveResult::Moved, 7, false},
        {"corner in a little", {{64, 64, 64}}, {-16, -16, -16}, VertexMoveResult::Moved, 9, false},
        {"corner along its top face", {{64, 64, 64}}, {16, 0, 0}, VertexMoveResult::Moved, 7, false},
        {"corner past its neighbours' plane", {{64, 64, 64}}, {-64, -64, -64}, VertexMoveResult::NotConvex, 0, false},
        {"corner out along the diagonal", {{64, 64, 64}}, {16, 16, 16}, VertexMoveResult::Moved, 9, false},
        {"top edge onto the other: a wedge",
         {{-64, 64, 64}, {64, 64, 64}},
         {0, -128, 0},
         VertexMoveResult::Moved,
         5,
         false},
        {"top edge past the other: turned inside out",
         {{-64, 64, 64}, {64, 64, 64}},
         {0, -160, 0},
         VertexMoveResult::NotConvex,
         0,
         false},
        {"top face onto the bottom",
         {{-64, 64, 64}, {64, 64, 64}, {64, -64, 64}, {-64, -64, 64}},
         {0, 0, -128},
         VertexMoveResult::TooFewFaces,
         0,
         false},
        {"top face through the bottom",
         {{-64, 64, 64}, {64, 64, 64}, {64, -64, 64}, {-64, -64, 64}},
         {0, 0, -200},
         VertexMoveResult::NotConvex,
         0,
         false},
        {"top face sideways: a slanted box",
         {{-64, 64, 64}, {64, 64, 64}, {64, -64, 64}, {-64, -64, 64}},
         {32, 0, 0},
         VertexMoveResult::Moved,
         6,
         true},
        {"face corner joins within the tolerance",
         {{-64, 64, 64}, {64, 64, 64}},
         {0, -127.995f, 0},
         VertexMoveResult::Moved,
         5,
         false},
    };
    for (const MoveCase& c : cases) {
        MapObject cube(kPrimitiveCube);
        std::vector<int32_t> moved;
        for (const Vec3& p : c.corners) moved.push_back(VertexAt(cube, p));
        VertexMovePlan plan;
        EXPECT_EQ(PlanVertexMove(cube, moved, c.delta, plan), c.result) << c.name;
        if (c.result != VertexMoveResult::Moved) continue;
        EXPECT_EQ(plan.samePattern, c.samePattern) << c.name;
        ApplyVertexMove(cube, plan);
        EXPECT_EQ(cube.faceCount, c.faces) << c.name;
        // Every face flat and every corner behind every face.
        for (int32_t j = 0; j < cube.faceCount; ++j) {
            const Face& face = cube.faces[j];
            ASSERT_GE(face.vertexCount, 3) << c.name;
            EXPECT_NEAR(std::sqrt(Dot(face.normal, face.normal)), 1.0f, 1e-4f) << c.name << " face " << j;
            for (int32_t k = 0; k < face.vertexCount; ++k) {
                const Vertex& v = cube.vertices[face.indices[k]];
                EXPECT_NEAR(Dot(face.normal, {v.x, v.y, v.z}), face.dist, 0.02f) << c.name << " face " << j;
            }
            for (int32_t i = 0; i < cube.vertexCount; ++i) {
                const Vertex& v = cube.vertices[i];
                EXPECT_LE(Dot(face.normal, {v.x, v.y, v.z}) - face.dist, 0.02f) << c.name << " face " << j;
            }
        }
        EXPECT_GT(SolidVolume(SolidFromObject(cube)), 0.0f) << c.name;
    }
}

TEST(VertexMove, AFlattenedTetrahedronIsFlat) {
    // The cube's corner cut off, then its apex moved into its base.
    MapObject cube(kPrimitiveCube);
    VertexMovePlan plan;
    const int32_t apex = VertexAt(cube, {64, 64, 64});
    ASSERT_EQ(PlanVertexMove(cube, {apex}, {-64, -64, -64}, plan), VertexMoveResult::NotConvex);

    MapObject tetrahedron;
    tetrahedron.vertexCount = 4;
    tetrahedron.vertices = new Vertex[4]{{0, 0, 0, 0}, {64, 0, 0, 0}, {0, 64, 0, 0}, {0, 0, 64, 0}};
    const int32_t corners[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    tetrahedron.faceCount = 4;
    tetrahedron.faces = new Face[4];
    for (int j = 0; j < 4; ++j) {
        tetrahedron.faces[j].vertexCount = 3;
        tetrahedron.faces[j].indices = new int32_t[3]{corners[j][0], corners[j][1], corners[j][2]};
        tetrahedron.faces[j].texCoords = new float[6]();
        tetrahedron.faces[j].vertices = tetrahedron.vertices;
    }
    tetrahedron.Update();
    ASSERT_GT(SolidVolume(SolidFromObject(tetrahedron)), 0.0f);
    EXPECT_EQ(PlanVertexMove(tetrahedron, {3}, {16, 16, -64}, plan), VertexMoveResult::Flat);
    EXPECT_EQ(PlanVertexMove(tetrahedron, {3}, {16, 16, -32}, plan), VertexMoveResult::Moved);
}

TEST(VertexMove, AcceptedSplitKeepsTexturesAndMapsOldFacesAndVertices) {
    MapObject cube(kPrimitiveCube);
    cube.faces[0].alignment.rot = 15;
    cube.faces[0].alignment.soffs = 3;
    const int32_t corner = VertexAt(cube, {64, 64, 64});
    VertexMovePlan plan;
    ASSERT_EQ(PlanVertexMove(cube, {corner, corner, -1, 99}, {0, 0, 32}, plan), VertexMoveResult::Moved);
    ApplyVertexMove(cube, plan);
    ASSERT_EQ(plan.vertexMap.size(), 8u);
    const Vertex& moved = cube.vertices[plan.vertexMap[static_cast<size_t>(corner)]];
    EXPECT_EQ(moved.z, 96.0f);
    // The top became two triangles with the top's alignment.
    int triangles = 0;
    for (int32_t j = 0; j < cube.faceCount; ++j)
        if (cube.faces[j].vertexCount == 3) {
            ++triangles;
            EXPECT_EQ(cube.faces[j].alignment.rot, 15.0f);
            EXPECT_EQ(cube.faces[j].alignment.soffs, 3.0f);
        }
    EXPECT_EQ(triangles, 2);
    EXPECT_EQ(cube.faces[plan.faceMap[0]].alignment.rot, 15.0f);
}

TEST(VertexMove, MovingNothingOrOutOfRangeChangesNothing) {
    MapObject cube(kPrimitiveCube);
    VertexMovePlan plan;
    EXPECT_EQ(PlanVertexMove(cube, {-1, 8, 1000}, {0, 0, 500}, plan), VertexMoveResult::Moved);
    EXPECT_TRUE(plan.samePattern);
    ApplyVertexMove(cube, plan);
    EXPECT_EQ(cube.vertices[0].z, 64.0f);
}

}  // namespace
