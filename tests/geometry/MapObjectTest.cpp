// Brush construction, deep copies, derived data and the preview flat list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

// The distance is that of the plane from the origin along the normal. It is 64 for each side of
// the cube, negative ones included, because the normals point outwards.
struct ExpectedFace {
    Vec3 normal;
    float dist;
    Vec3 centre;
};

TEST(MapObject, NewObjectAndFaceDefaults) {
    MapObject object;
    EXPECT_EQ(object.colour, 1);
    EXPECT_EQ(object.selected, 0);
    EXPECT_EQ(object.hidden, 0);
    EXPECT_EQ(object.primitiveType, 0);
    EXPECT_EQ(object.vertices, nullptr);
    EXPECT_EQ(object.faces, nullptr);
    EXPECT_EQ(object.map, nullptr);

    Face face;
    EXPECT_EQ(face.alignment.sscale, 1.0f);
    EXPECT_EQ(face.alignment.tscale, 1.0f);
    EXPECT_EQ(face.alignment.rot, 1.0f);
    EXPECT_EQ(face.alignment.soffs, 0.0f);
    EXPECT_EQ(face.alignment.toffs, 0.0f);
}

TEST(MapObject, CubePlanesAndCentres) {
    MapObject cube(kPrimitiveCube);
    ASSERT_EQ(cube.vertexCount, 8);
    ASSERT_EQ(cube.faceCount, 6);
    EXPECT_EQ(cube.primitiveType, kPrimitiveCube);
    EXPECT_EQ(cube.centre.x, 0.0f);
    EXPECT_EQ(cube.centre.y, 0.0f);
    EXPECT_EQ(cube.centre.z, 0.0f);

    const ExpectedFace expected[6] = {
        {{0, 0, 1}, 64, {0, 0, 64}}, {{0, 0, -1}, 64, {0, 0, -64}}, {{0, -1, 0}, 64, {0, -64, 0}},
        {{0, 1, 0}, 64, {0, 64, 0}}, {{-1, 0, 0}, 64, {-64, 0, 0}}, {{1, 0, 0}, 64, {64, 0, 0}},
    };
    Texture* defaultTexture = GlobalTextureLibrary().FindTexture(kDefaultTextureName);
    for (int j = 0; j < 6; ++j) {
        const Face& face = cube.faces[j];
        SCOPED_TRACE(j);
        EXPECT_EQ(face.normal.x, expected[j].normal.x);
        EXPECT_EQ(face.normal.y, expected[j].normal.y);
        EXPECT_EQ(face.normal.z, expected[j].normal.z);
        EXPECT_EQ(face.dist, expected[j].dist);
        EXPECT_EQ(face.centre.x, expected[j].centre.x);
        EXPECT_EQ(face.centre.y, expected[j].centre.y);
        EXPECT_EQ(face.centre.z, expected[j].centre.z);
        EXPECT_EQ(face.vertexCount, 4);
        EXPECT_EQ(face.vertices, cube.vertices);
        EXPECT_EQ(face.texture, defaultTexture);
        EXPECT_EQ(face.alignment.rot, 0.0f);
        EXPECT_EQ(face.alignment.sscale, 1.0f);
        // Plane points are the first three corners, copied whole.
        for (int k = 0; k < 3; ++k) {
            const Vertex& corner = cube.vertices[face.indices[k]];
            EXPECT_EQ(face.planePoints[k].x, corner.x);
            EXPECT_EQ(face.planePoints[k].y, corner.y);
            EXPECT_EQ(face.planePoints[k].z, corner.z);
        }
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cube.vertices[i].selected, 0);
}

TEST(MapObject, StraightRunIsOneFlatFaceWithRotOne) {
    MapObject run(kPrimitiveStraightRun);
    ASSERT_EQ(run.vertexCount, 4);
    ASSERT_EQ(run.faceCount, 1);
    EXPECT_EQ(run.primitiveType, kPrimitiveStraightRun);
    EXPECT_EQ(run.faces[0].normal.z, 1.0f);
    EXPECT_EQ(run.faces[0].dist, 0.0f);
    EXPECT_EQ(run.faces[0].alignment.rot, 1.0f);
    EXPECT_EQ(run.faces[0].alignment.sscale, 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run.vertices[i].z, 0.0f);
}

// The centre is the mean of the vertices, which for none would be 0 / 0. An empty object keeps its
// centre at the origin instead, and moving it does not shift that centre.
TEST(MapObject, UnknownPrimitiveIsEmptyWithCentreAtOrigin) {
    for (int32_t type : {0, 2, 4, -1}) {
        MapObject object(type);
        EXPECT_EQ(object.vertexCount, 0) << type;
        EXPECT_EQ(object.faceCount, 0) << type;
        object.Move(5, 6, 7);
        EXPECT_EQ(object.centre.x, 0.0f);
        EXPECT_EQ(object.centre.y, 0.0f);
        EXPECT_EQ(object.centre.z, 0.0f);
    }
}

TEST(MapObject, CopyHasItsOwnArrays) {
    MapObject source(kPrimitiveCube);
    source.selected = 1;
    source.hidden = 1;
    source.colour = 7;
    source.vertices[2].selected = 1;
    source.faces[3].alignment = {12.0f, -3.0f, 0.5f, 2.0f, 30.0f};
    source.faces[3].selected = 1;

    MapObject copy(source);
    EXPECT_EQ(copy.colour, 1);
    EXPECT_EQ(copy.selected, 0);
    EXPECT_EQ(copy.hidden, 0);
    EXPECT_EQ(copy.map, nullptr);
    EXPECT_EQ(copy.next, nullptr);
    EXPECT_EQ(copy.primitiveType, kPrimitiveCube);
    ASSERT_EQ(copy.vertexCount, 8);
    ASSERT_EQ(copy.faceCount, 6);
    EXPECT_NE(copy.vertices, source.vertices);
    EXPECT_EQ(copy.vertices[2].selected, 1);  // selected flags are copied
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(copy.faces[j].vertices, copy.vertices);
        EXPECT_NE(copy.faces[j].indices, source.faces[j].indices);
        EXPECT_NE(copy.faces[j].texCoords, source.faces[j].texCoords);
    }
    EXPECT_TRUE(SameAlignmentBits(copy.faces[3].alignment, source.faces[3].alignment));
    EXPECT_EQ(copy.faces[3].selected, 0);

    copy.Move(100, 0, 0);
    copy.faces[0].indices[0] = 3;
    EXPECT_EQ(source.vertices[0].x, -64.0f);
    EXPECT_EQ(source.centre.x, 0.0f);
    EXPECT_EQ(source.faces[5].dist, 64.0f);
    EXPECT_EQ(source.faces[0].indices[0], 0);
    EXPECT_EQ(copy.centre.x, 100.0f);
    EXPECT_EQ(copy.faces[5].dist, 164.0f);
}

// Without vertices or faces the copy keeps null pointers rather than zero-length arrays.
TEST(MapObject, CopyOfEmptyObjectIsEmpty) {
    MapObject empty;
    MapObject copy(empty);
    EXPECT_EQ(copy.vertexCount, 0);
    EXPECT_EQ(copy.faceCount, 0);
    EXPECT_EQ(copy.vertices, nullptr);
    EXPECT_EQ(copy.faces, nullptr);
}

TEST(MapObject, CopyFaceLeavesVerticesToCaller) {
    MapObject cube(kPrimitiveCube);
    cube.faces[2].alignment.rot = 15.0f;
    Face copy;
    CopyFace(copy, cube.faces[2]);
    EXPECT_EQ(copy.vertices, nullptr);
    EXPECT_EQ(copy.alignment.rot, 15.0f);
    EXPECT_EQ(copy.vertexCount, 4);
    EXPECT_EQ(copy.texture, cube.faces[2].texture);
    EXPECT_EQ(copy.normal.y, -1.0f);
    EXPECT_EQ(copy.dist, 64.0f);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(copy.indices[k], cube.faces[2].indices[k]);
        EXPECT_EQ(copy.texCoords[2 * k], cube.faces[2].texCoords[2 * k]);
        EXPECT_EQ(copy.texCoords[2 * k + 1], cube.faces[2].texCoords[2 * k + 1]);
    }
    // Copying into a face that already holds arrays replaces them.
    CopyFace(copy, cube.faces[0]);
    EXPECT_EQ(copy.alignment.rot, 0.0f);
    EXPECT_EQ(copy.indices[0], 0);
}

TEST(MapObject, CollinearCornersGiveNaNPlaneButFiniteTexCoords) {
    MapObject object;
    object.vertexCount = 4;
    object.vertices = new Vertex[4];
    const float xs[4] = {0, 32, 64, 16};
    for (int i = 0; i < 4; ++i) {
        object.vertices[i].x = xs[i];
        object.vertices[i].y = xs[i];
        object.vertices[i].z = 8;
    }
    object.faceCount = 1;
    object.faces = new Face[1];
    Face& face = object.faces[0];
    face.vertexCount = 4;
    face.indices = new int32_t[4]{0, 1, 2, 3};
    face.texCoords = new float[8];
    face.vertices = object.vertices;
    Texture texture;
    texture.width = texture.sourceWidth = 64;
    texture.height = texture.sourceHeight = 64;
    face.texture = &texture;
    face.alignment.rot = 0.0f;
    object.Update();

    EXPECT_TRUE(std::isnan(face.normal.x));
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(std::isfinite(face.texCoords[k])) << k;
    // Projected like a floor: s follows x, t follows -y.
    EXPECT_EQ(face.texCoords[2], 32.0f);
    EXPECT_EQ(face.texCoords[3], -32.0f);
    EXPECT_EQ(object.centre.x, 28.0f);
}

// A plane needs three points, so with two corners the normal stays zero and only the centre is
// worked out: (1 + 5) / 2 = 3 for x and (3 + 7) / 2 = 5 for z.
TEST(MapObject, FaceWithFewerThanThreeCornersIsSafe) {
    Vertex vertices[2] = {{1, 2, 3, 0}, {5, 6, 7, 0}};
    Face face;
    face.vertexCount = 2;
    face.indices = new int32_t[2]{0, 1};
    face.texCoords = new float[4];
    face.vertices = vertices;
    // The plane comes first because the texture projection picks its axis from the normal.
    ComputePlane(face);
    ComputeTexCoords(face);
    EXPECT_EQ(face.normal.x, 0.0f);
    EXPECT_EQ(face.normal.z, 0.0f);
    EXPECT_EQ(face.centre.x, 3.0f);
    EXPECT_EQ(face.centre.z, 5.0f);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(face.texCoords[k]));
}

TEST(MapObject, AppendToFlatListCopiesVisibleObjects) {
    MapObject cube(kPrimitiveCube);
    MapObject run(kPrimitiveStraightRun);
    run.Move(0, 0, 200);
    std::vector<Vertex> vertexBuffer(12);
    std::unique_ptr<Face[]> faceBuffer(new Face[7]);
    int32_t vertexTotal = 0, faceTotal = 0;

    ASSERT_TRUE(cube.AppendToFlatList(vertexBuffer.data(), faceBuffer.get(), vertexTotal, faceTotal));
    ASSERT_TRUE(run.AppendToFlatList(vertexBuffer.data(), faceBuffer.get(), vertexTotal, faceTotal));
    EXPECT_EQ(vertexTotal, 12);
    EXPECT_EQ(faceTotal, 7);

    const Face& runCopy = faceBuffer[6];
    EXPECT_EQ(runCopy.texture, run.faces[0].texture);
    EXPECT_EQ(runCopy.vertices, vertexBuffer.data());
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(runCopy.indices[k], 8 + run.faces[0].indices[k]);
        EXPECT_EQ(vertexBuffer[runCopy.indices[k]].z, 200.0f);
    }
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(faceBuffer[j].normal.z, cube.faces[j].normal.z);
        for (int k = 0; k < 4; ++k) {
            const Vertex& flat = vertexBuffer[faceBuffer[j].indices[k]];
            const Vertex& own = cube.vertices[cube.faces[j].indices[k]];
            EXPECT_EQ(flat.x, own.x);
            EXPECT_EQ(flat.y, own.y);
            EXPECT_EQ(flat.z, own.z);
        }
    }

    // A copy is a face of its own: its alignment and coordinates change alone.
    faceBuffer[6].alignment.soffs = 9.0f;
    faceBuffer[6].alignment.rot = 45.0f;
    ComputeGlideTexCoords(faceBuffer[6]);
    EXPECT_EQ(run.faces[0].alignment.soffs, 0.0f);
    EXPECT_EQ(run.faces[0].alignment.rot, 1.0f);
}

TEST(MapObject, AppendToFlatListSkipsHiddenObject) {
    MapObject cube(kPrimitiveCube);
    cube.hidden = 1;
    Vertex vertexBuffer[8];
    Face faceBuffer[6];
    // Totals other than zero show that a hidden object neither resets nor advances them, so the
    // next object appended continues at the same place.
    int32_t vertexTotal = 3, faceTotal = 2;
    EXPECT_FALSE(cube.AppendToFlatList(vertexBuffer, faceBuffer, vertexTotal, faceTotal));
    EXPECT_EQ(vertexTotal, 3);
    EXPECT_EQ(faceTotal, 2);
    EXPECT_EQ(faceBuffer[0].indices, nullptr);
}

}  // namespace
