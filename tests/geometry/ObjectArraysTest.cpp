// Objects whose arrays live in one block: the same solid as one built array by
// array, freed from any thread, and turned into one with arrays of its own
// that code may replace one by one.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "geometry/MapObject.h"
#include "geometry/ObjectArrays.h"

namespace {

// The cube primitive rebuilt in one block, with the primitive's texture and
// alignment, and updated.
std::unique_ptr<MapObject> PooledCube(const MapObject& cube) {
    auto object = std::make_unique<MapObject>();
    std::vector<int32_t> corners;
    for (int32_t j = 0; j < cube.faceCount; ++j) corners.push_back(cube.faces[j].vertexCount);
    EXPECT_TRUE(AllocateObjectArrays(*object, cube.vertexCount, cube.faceCount, corners.data()));
    for (int32_t i = 0; i < cube.vertexCount; ++i) object->vertices[i] = cube.vertices[i];
    for (int32_t j = 0; j < cube.faceCount; ++j) {
        Face& face = object->faces[j];
        std::memcpy(face.indices, cube.faces[j].indices, sizeof(int32_t) * face.vertexCount);
        face.texture = cube.faces[j].texture;
        face.alignment = cube.faces[j].alignment;
    }
    object->Update();
    return object;
}

void ExpectSameSolid(const MapObject& a, const MapObject& b) {
    ASSERT_EQ(a.vertexCount, b.vertexCount);
    ASSERT_EQ(a.faceCount, b.faceCount);
    EXPECT_EQ(0, std::memcmp(&a.centre, &b.centre, sizeof a.centre));
    for (int32_t i = 0; i < a.vertexCount; ++i)
        EXPECT_EQ(0, std::memcmp(&a.vertices[i], &b.vertices[i], sizeof(Vertex)));
    for (int32_t j = 0; j < a.faceCount; ++j) {
        const Face& f = a.faces[j];
        const Face& g = b.faces[j];
        ASSERT_EQ(f.vertexCount, g.vertexCount);
        EXPECT_EQ(f.texture, g.texture);
        EXPECT_TRUE(SameAlignmentBits(f.alignment, g.alignment));
        EXPECT_EQ(0, std::memcmp(&f.normal, &g.normal, sizeof f.normal));
        EXPECT_EQ(f.dist, g.dist);
        EXPECT_EQ(0, std::memcmp(f.planePoints, g.planePoints, sizeof f.planePoints));
        EXPECT_EQ(0, std::memcmp(&f.centre, &g.centre, sizeof f.centre));
        EXPECT_EQ(0, std::memcmp(f.indices, g.indices, sizeof(int32_t) * f.vertexCount));
        EXPECT_EQ(0, std::memcmp(f.texCoords, g.texCoords, 2 * sizeof(float) * f.vertexCount));
        EXPECT_EQ(f.vertices, a.vertices);
    }
}

TEST(ObjectArrays, OneBlockHoldsTheSameSolid) {
    const MapObject cube(kPrimitiveCube);
    std::unique_ptr<MapObject> pooled = PooledCube(cube);
    EXPECT_EQ(pooled->pooledArrays, 1);
    ExpectSameSolid(*pooled, cube);
    // A face given arrays of its own by CopyFace frees them itself.
    CopyFace(pooled->faces[1], cube.faces[2]);
    EXPECT_EQ(pooled->faces[1].pooledArrays, 0);
    EXPECT_EQ(pooled->faces[1].indices[0], cube.faces[2].indices[0]);
}

TEST(ObjectArrays, ObjectsBuiltOnAnotherThreadOutliveIt) {
    const MapObject cube(kPrimitiveCube);
    std::vector<std::unique_ptr<MapObject>> built;
    // Enough to need several slabs, on a thread that ends before they go.
    std::thread([&] {
        for (int i = 0; i < 3000; ++i) built.push_back(PooledCube(cube));
    }).join();
    for (size_t i = 0; i < built.size(); i += 2) built[i].reset();
    for (const auto& object : built)
        if (object) ExpectSameSolid(*object, cube);
}

TEST(ObjectArrays, UnpooledObjectsKeepEverythingAndOwnTheirArrays) {
    const MapObject cube(kPrimitiveCube);
    std::unique_ptr<MapObject> object = PooledCube(cube);
    object->faces[3].selected = 1;
    UnpoolObjectArrays(*object);
    EXPECT_EQ(object->pooledArrays, 0);
    ExpectSameSolid(*object, cube);
    EXPECT_EQ(object->faces[3].selected, 1);
    for (int32_t j = 0; j < object->faceCount; ++j) EXPECT_EQ(object->faces[j].pooledArrays, 0);
    // Each array may now be replaced on its own, as the undo history does.
    delete[] object->vertices;
    object->vertices = new Vertex[4];
    object->vertexCount = 4;
    delete[] object->faces;
    object->faces = nullptr;
    object->faceCount = 0;
    UnpoolObjectArrays(*object);  // nothing to do
    EXPECT_EQ(object->vertexCount, 4);
}

}  // namespace
