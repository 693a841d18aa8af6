// The primitive constructor: the cube and the straight run, built around the
// origin with the default texture.
#include "geometry/MapObject.h"

#include "texture/TextureLibrary.h"

namespace {

struct PrimitiveShape {
    int32_t vertexCount;
    const float (*positions)[3];
    int32_t faceCount;
    const int32_t (*corners)[4];
};

const float kCubePositions[8][3] = {
    {-64, 64, 64},   {64, 64, 64},   {64, -64, 64}, {-64, -64, 64},
    {-64, -64, -64}, {64, -64, -64}, {64, 64, -64}, {-64, 64, -64},
};
// Corners run clockwise seen from outside: +z, -z, -y, +y, -x, +x.
const int32_t kCubeCorners[6][4] = {
    {0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 5, 4}, {1, 0, 7, 6}, {0, 3, 4, 7}, {2, 1, 6, 5},
};

// A flat square facing +z; a single polygon, not a closed solid.
const float kStraightRunPositions[4][3] = {{-64, 64, 0}, {64, 64, 0}, {64, -64, 0}, {-64, -64, 0}};
const int32_t kStraightRunCorners[1][4] = {{0, 1, 2, 3}};

bool ShapeOf(int32_t type, PrimitiveShape& shape) {
    if (type == kPrimitiveCube) {
        shape = {8, kCubePositions, 6, kCubeCorners};
        return true;
    }
    if (type == kPrimitiveStraightRun) {
        shape = {4, kStraightRunPositions, 1, kStraightRunCorners};
        return true;
    }
    return false;
}

}  // namespace

MapObject::MapObject(int32_t type) : primitiveType(type) {
    PrimitiveShape shape{};
    if (!ShapeOf(type, shape)) {
        Update();
        return;
    }

    vertexCount = shape.vertexCount;
    vertices = new Vertex[vertexCount];
    faceCount = shape.faceCount;
    faces = new Face[faceCount];

    Texture* texture = GlobalTextureLibrary().FindTexture(kDefaultTextureName);
    for (int32_t j = 0; j < faceCount; ++j) {
        Face& face = faces[j];
        face.vertexCount = 4;
        face.indices = new int32_t[4];
        face.texture = texture;
        face.texCoords = new float[8]();
        face.vertices = vertices;
        if (type == kPrimitiveCube) {
            // The straight run keeps a new face's rot of 1.
            face.alignment = kIdentityAlignment;
        }
    }

    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].x = shape.positions[i][0];
        vertices[i].y = shape.positions[i][1];
        vertices[i].z = shape.positions[i][2];
        vertices[i].selected = 0;
    }
    for (int32_t j = 0; j < faceCount; ++j)
        for (int k = 0; k < 4; ++k) faces[j].indices[k] = shape.corners[j][k];

    Update();
}
