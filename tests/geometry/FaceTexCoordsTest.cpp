// Texture coordinates of faces in texels and in the preview board's units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

// A cube whose faces all carry `texture`, recomputed.
struct TexturedCube {
    // The member cube is already built when this body runs, so only the texture needs replacing.
    // Each face keeps the address of the caller's texture, which must therefore live as long as
    // coordinates are computed. Update then redoes the coordinates with the new sizes.
    explicit TexturedCube(Texture& texture) {
        for (int j = 0; j < cube.faceCount; ++j) cube.faces[j].texture = &texture;
        cube.Update();
    }
    MapObject cube{kPrimitiveCube};
};

// The stored size and the source size are set separately, because their ratio scales the
// coordinates: 32 stored for 64 in the source gives a factor of 0.5.
void SetSize(Texture& texture, int32_t width, int32_t height, int32_t sourceWidth, int32_t sourceHeight) {
    texture.width = width;
    texture.height = height;
    texture.sourceWidth = sourceWidth;
    texture.sourceHeight = sourceHeight;
}

// (u, v) of a cube corner for the face's projection axis.
struct CornerCheck {
    int face;
    // Expected (s, t) as a function of the corner's world position.
    float (*s)(const Vertex&);
    float (*t)(const Vertex&);
};

// With equal stored and source sizes and the cube's neutral alignment the factors are 1, so
// coordinates equal world positions and can be compared exactly. Opposite faces share one
// projection; neither is mirrored.
TEST(FaceTexCoords, CubeFacesProjectOntoTheirAxisPlane) {
    Texture texture;
    SetSize(texture, 64, 64, 64, 64);
    TexturedCube textured(texture);
    const CornerCheck checks[] = {
        {0, [](const Vertex& v) { return v.x; }, [](const Vertex& v) { return -v.y; }},  // +z
        {1, [](const Vertex& v) { return v.x; }, [](const Vertex& v) { return -v.y; }},  // -z
        {2, [](const Vertex& v) { return v.x; }, [](const Vertex& v) { return -v.z; }},  // -y
        {3, [](const Vertex& v) { return v.x; }, [](const Vertex& v) { return -v.z; }},  // +y
        {4, [](const Vertex& v) { return v.y; }, [](const Vertex& v) { return -v.z; }},  // -x
        {5, [](const Vertex& v) { return v.y; }, [](const Vertex& v) { return -v.z; }},  // +x
    };
    const MapObject& cube = textured.cube;
    for (const CornerCheck& check : checks) {
        const Face& face = cube.faces[check.face];
        for (int k = 0; k < face.vertexCount; ++k) {
            // Corner k is looked up through the face's index list, while its coordinates sit at 2k
            // and 2k + 1 as an (s, t) pair.
            const Vertex& v = cube.vertices[face.indices[k]];
            EXPECT_EQ(face.texCoords[2 * k], check.s(v)) << check.face << ":" << k;
            EXPECT_EQ(face.texCoords[2 * k + 1], check.t(v)) << check.face << ":" << k;
        }
    }
}

struct AlignmentCase {
    const char* name;
    float soffs, toffs, sscale, tscale, rot;
    // Expected (s, t) at the +z face's corner 1, which lies at (64, 64).
    float s, t;
};

TEST(FaceTexCoords, OffsetsScalesAndRotation) {
    const AlignmentCase cases[] = {
        {"plain", 0, 0, 1, 1, 0, 64, -64},
        {"soffs raises s", 10, 0, 1, 1, 0, 74, -64},
        {"toffs raises t", 0, 10, 1, 1, 0, 64, -54},
        {"scales divide", 0, 0, 2, 4, 0, 32, -16},
        {"scale then offset", 8, 8, 2, 2, 0, 40, -24},
        // rot 90: S = v, T = -u, so s = 64 and t = 64.
        {"rot 90", 0, 0, 1, 1, 90, 64, 64},
        {"rot 180", 0, 0, 1, 1, 180, -64, 64},
    };
    Texture texture;
    SetSize(texture, 64, 64, 64, 64);
    for (const AlignmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        TexturedCube textured(texture);
        Face& face = textured.cube.faces[0];
        ASSERT_EQ(face.indices[1], 1);
        face.alignment.soffs = c.soffs;
        face.alignment.toffs = c.toffs;
        face.alignment.sscale = c.sscale;
        face.alignment.tscale = c.tscale;
        face.alignment.rot = c.rot;
        ComputeTexCoords(face);
        EXPECT_NEAR(face.texCoords[2], c.s, 1e-4);
        EXPECT_NEAR(face.texCoords[3], c.t, 1e-4);
    }
}

TEST(FaceTexCoords, ProjectionIgnoresPositionOnlyThroughTheAxis) {
    // Moving the object slides its faces over the texture.
    Texture texture;
    SetSize(texture, 64, 64, 64, 64);
    TexturedCube textured(texture);
    // Move refreshes the coordinates itself, so no Update follows. Corner 0 goes from (-64, 64) to
    // (-48, 56), which gives s = -48 and t = -56; the 100 along z leaves a +z face's coordinates
    // alone.
    textured.cube.Move(16, -8, 100);
    const Face& top = textured.cube.faces[0];
    EXPECT_EQ(top.texCoords[0], -64.0f + 16.0f);
    EXPECT_EQ(top.texCoords[1], -(64.0f - 8.0f));
}

struct FactorCase {
    const char* name;
    int32_t width, height, sourceWidth, sourceHeight;
    float texelS, texelT;  // factors in texels
    float boardS, boardT;  // factors in board units
};

TEST(FaceTexCoords, TextureSizeFactors) {
    const FactorCase cases[] = {
        {"square 64", 64, 64, 64, 64, 1, 1, 4, 4},
        {"64 x 32", 64, 32, 64, 32, 1, 1, 4, 4},
        {"32 x 64", 32, 64, 32, 64, 1, 1, 4, 4},
        {"resampled 320 x 200", 256, 256, 320, 200, 256.0f / 320.0f, 256.0f / 200.0f, 256.0f / 320.0f, 256.0f / 200.0f},
        {"halved", 32, 32, 64, 64, 0.5f, 0.5f, 4, 4},
    };
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Texture texture;
        SetSize(texture, c.width, c.height, c.sourceWidth, c.sourceHeight);
        TexturedCube textured(texture);
        Face& face = textured.cube.faces[0];  // corner 1 at (64, 64): S = 64, T = 64
        ComputeTexCoords(face);
        EXPECT_FLOAT_EQ(face.texCoords[2], 64.0f * c.texelS);
        EXPECT_FLOAT_EQ(face.texCoords[3], -64.0f * c.texelT);
        ComputeGlideTexCoords(face);
        EXPECT_FLOAT_EQ(face.texCoords[2], 64.0f * c.boardS);
        EXPECT_FLOAT_EQ(face.texCoords[3], -64.0f * c.boardT);
    }
}

// A copy's coordinates come from its own alignment; computing them touches
// no other face (the preview sets the map's face through the document), and
// the face it was copied from gives the same coordinates once it has the
// same alignment.
TEST(FaceTexCoords, ACopysCoordinatesFollowItsOwnAlignmentOnly) {
    Texture texture;
    SetSize(texture, 64, 64, 64, 64);
    TexturedCube textured(texture);
    Face& mapFace = textured.cube.faces[4];
    Face copy;
    CopyFace(copy, mapFace);
    copy.vertices = textured.cube.vertices;
    copy.alignment = {3.0f, -2.0f, 0.5f, 2.0f, 30.0f};
    ComputeTexCoords(copy);
    EXPECT_TRUE(SameAlignmentBits(mapFace.alignment, kIdentityAlignment));
    EXPECT_NE(mapFace.texCoords[0], copy.texCoords[0]);
    mapFace.alignment = copy.alignment;
    textured.cube.Update();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(mapFace.texCoords[k], copy.texCoords[k]) << k;
}

TEST(FaceTexCoords, ZeroScaleCountsAsOne) {
    Texture texture;
    SetSize(texture, 64, 64, 64, 64);
    TexturedCube textured(texture);
    Face& face = textured.cube.faces[0];
    face.alignment.sscale = 0.0f;
    face.alignment.tscale = 0.0f;
    ComputeTexCoords(face);
    EXPECT_EQ(face.texCoords[2], 64.0f);
    EXPECT_EQ(face.texCoords[3], -64.0f);
    ComputeGlideTexCoords(face);
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(std::isfinite(face.texCoords[k])) << k;
    EXPECT_EQ(face.alignment.sscale, 0.0f);  // the stored value is left as it is
}

TEST(FaceTexCoords, NoAxisNormalUsesFloorProjection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Texture texture;
    SetSize(texture, 64, 64, 64, 64);
    for (const Vec3 normal : {Vec3{0, 0, 0}, Vec3{nan, nan, nan}}) {
        TexturedCube textured(texture);
        Face& face = textured.cube.faces[5];  // +x wall, corner 0 is vertex 2 at (64, -64, 64)
        // The normal is replaced after the cube's update, and ComputeTexCoords uses it as stored
        // without deriving the plane again. The +x wall would give s = y = -64; the floor rule
        // gives s = x = 64 and t = -y = 64, so the two can be told apart.
        face.normal = normal;
        ComputeTexCoords(face);
        EXPECT_EQ(face.texCoords[0], 64.0f);
        EXPECT_EQ(face.texCoords[1], 64.0f);
        for (int k = 0; k < 8; ++k) EXPECT_TRUE(std::isfinite(face.texCoords[k]));
    }
}

TEST(FaceTexCoords, TextureWithUnknownSourceSizeStaysFinite) {
    Texture texture;
    SetSize(texture, 0, 0, 0, 0);
    // Building the cube already computes texel coordinates for all six faces with zero sizes. Face
    // 0 is then redone in board units, so the loop below covers both calculations.
    TexturedCube textured(texture);
    ComputeGlideTexCoords(textured.cube.faces[0]);
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 8; ++k) EXPECT_TRUE(std::isfinite(textured.cube.faces[j].texCoords[k]));
}

TEST(FaceTexCoords, FarFacesStartNearZeroByWholeRepeats) {
    // A cube moved far out: coordinates beyond 65536 are moved by whole
    // repeats of the texture (its width and height in texels, 256 units on
    // the board) to start near 0, every corner of a face by the same amount;
    // a cube moved less keeps its coordinates as computed.
    Texture texture;
    SetSize(texture, 64, 32, 64, 32);
    struct Case {
        float dx, dy, dz;
    } cases[] = {{60000, -60000, 8000}, {130000, 0, -130000}, {-131008, 131008, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.dz);
        TexturedCube near(texture), far(texture);
        far.cube.Move(c.dx, c.dy, c.dz);
        far.cube.Update();
        for (bool board : {false, true}) {
            SCOPED_TRACE(board ? "board units" : "texels");
            for (int j = 0; j < far.cube.faceCount; ++j) {
                Face& a = near.cube.faces[j];
                Face& b = far.cube.faces[j];
                if (board) {
                    ComputeGlideTexCoords(a);
                    ComputeGlideTexCoords(b);
                }
                // What the move adds before any wrapping: (u, -v) of the
                // face's projection, scaled (4 board units a texel here).
                const int projection = TextureAxis(b.normal);
                const float u = projection <= 3 ? c.dx : c.dy;
                const float v = projection <= 1 ? c.dy : c.dz;
                const float factor = board ? 4.0f : 1.0f;
                const float moved[2] = {u * factor, -v * factor};
                const float periods[2] = {board ? 256.0f : 64.0f, board ? 256.0f : 32.0f};
                for (int axis = 0; axis < 2; ++axis) {
                    const float shift = b.texCoords[axis] - a.texCoords[axis];
                    for (int k = 0; k < b.vertexCount; ++k)
                        EXPECT_EQ(b.texCoords[2 * k + axis] - a.texCoords[2 * k + axis], shift) << j << ":" << k;
                    const float wrap = shift - moved[axis];
                    EXPECT_EQ(std::fmod(wrap, periods[axis]), 0.0f) << j << " axis " << axis;
                    if (std::fabs(moved[axis]) > 70000.0f) {
                        EXPECT_LE(std::fabs(b.texCoords[axis]), periods[axis] / 2.0f) << j << " axis " << axis;
                    } else {
                        EXPECT_EQ(wrap, 0.0f) << j << " axis " << axis;
                    }
                }
            }
        }
    }
}

TEST(FaceTexCoords, FarFacesKeepTheirTexelsModuloTheTexture) {
    // The same corner far away and near gives the same texel, once each is
    // taken modulo the texture.
    Texture texture;
    SetSize(texture, 64, 64, 64, 64);
    TexturedCube near(texture), far(texture);
    far.cube.Move(131072.0f - 128.0f, 0.0f, 0.0f);
    far.cube.Update();
    for (int j = 0; j < near.cube.faceCount; ++j)
        for (int k = 0; k < 2 * near.cube.faces[j].vertexCount; ++k) {
            const float a = std::fmod(near.cube.faces[j].texCoords[k] + 65536.0f * 64.0f, 64.0f);
            const float b = std::fmod(far.cube.faces[j].texCoords[k] + 65536.0f * 64.0f, 64.0f);
            EXPECT_EQ(a, b) << j << ":" << k;
        }
}

}  // namespace
