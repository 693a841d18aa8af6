// The brush tools on single brushes: cutting a solid by a plane, clip,
// subtract, merge, hollow and the box brush, with the volumes, face counts
// and looks each must give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "geometry/BrushTools.h"
#include "geometry/MapObject.h"
#include "geometry/SolidCut.h"
#include "texture/TextureLibrary.h"

namespace {

Texture* NamedTexture(const char* name) {
    static std::vector<std::unique_ptr<Texture>> textures;
    for (auto& texture : textures)
        if (std::strcmp(texture->name, name) == 0) return texture.get();
    textures.push_back(std::make_unique<Texture>());
    std::strncpy(textures.back()->name, name, sizeof textures.back()->name - 1);
    textures.back()->width = textures.back()->sourceWidth = 64;
    textures.back()->height = textures.back()->sourceHeight = 64;
    return textures.back().get();
}

std::unique_ptr<MapObject> Box(Vec3 a, Vec3 b, const char* texture = "wall") {
    return MakeBoxBrush(a, b, NamedTexture(texture));
}

float Volume(const MapObject& object) { return SolidVolume(SolidFromObject(object)); }

float TotalVolume(const BrushPieces& pieces) {
    float sum = 0.0f;
    for (const auto& piece : pieces) sum += Volume(*piece);
    return sum;
}

// Every corner behind or on every face plane, every face with at least 3
// corners, at least 4 faces.
void ExpectConvex(const MapObject& object) {
    ASSERT_GE(object.faceCount, 4);
    for (int32_t j = 0; j < object.faceCount; ++j) {
        const Face& face = object.faces[j];
        ASSERT_GE(face.vertexCount, 3);
        for (int32_t i = 0; i < object.vertexCount; ++i) {
            const Vertex& v = object.vertices[i];
            EXPECT_LE(Dot(face.normal, {v.x, v.y, v.z}) - face.dist, 0.02f) << "face " << j << " vertex " << i;
        }
    }
}

// The volume two solids share: one cut by every face plane of the other.
float SharedVolume(const MapObject& a, const MapObject& b) {
    ConvexSolid rest = SolidFromObject(a);
    for (const SolidFace& face : SolidFromObject(b).faces) {
        ConvexSolid back;
        if (!CutSolid(rest, face.plane, {}, &back, nullptr).back) return 0.0f;
        rest = back;
    }
    return SolidVolume(rest);
}

const Face* FaceWithNormal(const MapObject& object, Vec3 normal) {
    for (int32_t j = 0; j < object.faceCount; ++j)
        if (Dot(object.faces[j].normal, normal) > 0.9999f) return &object.faces[j];
    return nullptr;
}

// ---- cutting a solid -----------------------------------------------------------

struct CutCase {
    const char* name;
    CutPlane plane;
    bool back, front;
    float backVolume, frontVolume;
    size_t backFaces, frontFaces;
};

TEST(SolidCut, PiecesOfAPlaneThroughACube) {
    const float s = 0.70710677f;
    const CutCase cases[] = {
        {"middle", {{1, 0, 0}, 0}, true, true, 1048576, 1048576, 6, 6},
        {"off centre", {{0, 0, 1}, 32}, true, true, 1572864, 524288, 6, 6},
        // Through two opposite edges: corners exactly on the plane.
        {"diagonal", {{s, s, 0}, 0}, true, true, 1048576, 1048576, 5, 5},
        // A corner cut off: a tetrahedron of 64 * 64 * 64 / 6.
        {"corner",
         {{0.57735026f, 0.57735026f, 0.57735026f}, 73.900833f},
         true,
         true,
         2097152 - 43690.67f,
         43690.67f,
         7,
         4},
        {"on a face", {{1, 0, 0}, 64}, true, false, 2097152, 0, 6, 0},
        {"within the tolerance", {{1, 0, 0}, 63.995f}, true, false, 2097152, 0, 6, 0},
        {"a sliver off", {{1, 0, 0}, 63.95f}, true, false, 2097152, 0, 6, 0},
        {"beyond", {{-1, 0, 0}, 100}, true, false, 2097152, 0, 6, 0},
        {"behind", {{1, 0, 0}, -100}, false, true, 0, 2097152, 0, 6},
    };
    const ConvexSolid cube = SolidFromObject(*Box({-64, -64, -64}, {64, 64, 64}));
    for (const CutCase& c : cases) {
        ConvexSolid back, front;
        const CutPieces pieces = CutSolid(cube, c.plane, {}, &back, &front);
        EXPECT_EQ(pieces.back, c.back) << c.name;
        EXPECT_EQ(pieces.front, c.front) << c.name;
        if (c.back) {
            EXPECT_NEAR(SolidVolume(back), c.backVolume, 2.0f) << c.name;
            EXPECT_EQ(back.faces.size(), c.backFaces) << c.name;
        }
        if (c.front) {
            EXPECT_NEAR(SolidVolume(front), c.frontVolume, 2.0f) << c.name;
            EXPECT_EQ(front.faces.size(), c.frontFaces) << c.name;
        }
    }
}

TEST(SolidCut, CrossingsOnAnAxisPlaneLieExactlyOnItAndAreShared) {
    // A sloped solid, so that the crossing is interpolated along sloped edges.
    std::unique_ptr<MapObject> box = Box({-64, -64, -64}, {64, 64, 64});
    BrushPieces corner;
    ASSERT_TRUE(ClipBrush(*box, {{0.6f, 0, 0.8f}, 40}, ClipSide::Back, nullptr, corner));
    ConvexSolid back;
    ASSERT_TRUE(CutSolid(SolidFromObject(*corner[0]), {{1, 0, 0}, 10.3f}, {}, &back, nullptr).back);
    std::unique_ptr<MapObject> rebuilt(ObjectFromSolid(back));
    ASSERT_TRUE(rebuilt);
    int onPlane = 0;
    for (int32_t i = 0; i < rebuilt->vertexCount; ++i) onPlane += rebuilt->vertices[i].x == 10.3f ? 1 : 0;
    // The cap's corners are the faces' corners: no vertex was made twice.
    EXPECT_EQ(onPlane, 4);
    EXPECT_EQ(rebuilt->faceCount, 7);
    ExpectConvex(*rebuilt);
}

// ---- box ---------------------------------------------------------------------------

TEST(BoxBrush, AnyCornerOrderAndRefusesFlatBoxes) {
    std::unique_ptr<MapObject> box = Box({64, 0, 32}, {-64, 128, -32}, "floor");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->faceCount, 6);
    EXPECT_EQ(box->vertexCount, 8);
    EXPECT_FLOAT_EQ(Volume(*box), 128.0f * 128.0f * 64.0f);
    for (int32_t j = 0; j < box->faceCount; ++j) {
        EXPECT_EQ(box->faces[j].texture, NamedTexture("floor"));
        EXPECT_EQ(box->faces[j].alignment.rot, 0.0f);
        EXPECT_EQ(box->faces[j].alignment.sscale, 1.0f);
    }
    EXPECT_FLOAT_EQ(box->faces[0].normal.z, 1.0f);  // the cube primitive's face order: +z first
    ExpectConvex(*box);
    EXPECT_FALSE(Box({0, 0, 0}, {64, 64, 0}));
    EXPECT_FALSE(Box({0, 0, 0}, {64, 0.05f, 64}));
}

// ---- clip --------------------------------------------------------------------------

TEST(ClipBrush, KeepsTheChosenSideAndTheFacesLooks) {
    std::unique_ptr<MapObject> box = Box({-64, -64, -64}, {64, 64, 64});
    Face& top = box->faces[0];
    top.alignment.soffs = 5;
    top.alignment.toffs = 7;
    top.alignment.sscale = 0.5f;
    top.alignment.tscale = 2;
    top.alignment.rot = 30;
    const CutPlane plane{{0.6f, 0, 0.8f}, 16};
    struct Case {
        ClipSide side;
        size_t pieces;
        float volume;
    } cases[] = {{ClipSide::Front, 1, 0}, {ClipSide::Back, 1, 0}, {ClipSide::Both, 2, 2097152}};
    float front = 0, back = 0;
    for (const Case& c : cases) {
        BrushPieces pieces;
        ASSERT_TRUE(ClipBrush(*box, plane, c.side, NamedTexture("cut"), pieces));
        ASSERT_EQ(pieces.size(), c.pieces);
        for (const auto& piece : pieces) {
            ExpectConvex(*piece);
            const Face* cap = FaceWithNormal(*piece, c.side == ClipSide::Back ? plane.normal : Vec3{-0.6f, 0, -0.8f});
            if (c.side == ClipSide::Both && !cap) {
                cap = FaceWithNormal(*piece, plane.normal);
            }
            ASSERT_TRUE(cap);
            EXPECT_EQ(cap->texture, NamedTexture("cut"));
            EXPECT_EQ(cap->alignment.rot, 0.0f);
            if (const Face* kept = FaceWithNormal(*piece, {0, 0, 1})) {
                EXPECT_EQ(kept->texture, NamedTexture("wall"));
                EXPECT_EQ(kept->alignment.soffs, 5.0f);
                EXPECT_EQ(kept->alignment.toffs, 7.0f);
                EXPECT_EQ(kept->alignment.sscale, 0.5f);
                EXPECT_EQ(kept->alignment.tscale, 2.0f);
                EXPECT_EQ(kept->alignment.rot, 30.0f);
            }
        }
        if (c.side == ClipSide::Front) front = Volume(*pieces[0]);
        if (c.side == ClipSide::Back) back = Volume(*pieces[0]);
        if (c.side == ClipSide::Both) {
            EXPECT_NEAR(TotalVolume(pieces), c.volume, 4.0f);
        }
    }
    EXPECT_NEAR(front + back, 2097152.0f, 4.0f);
    EXPECT_GT(front, 0.0f);
    EXPECT_GT(back, front);
}

TEST(ClipBrush, APlaneThatMissesOrGrazesCutsNothing) {
    std::unique_ptr<MapObject> box = Box({-64, -64, -64}, {64, 64, 64});
    for (const CutPlane& plane : {CutPlane{{1, 0, 0}, 64}, CutPlane{{1, 0, 0}, 200}, CutPlane{{0, 0, 1}, -63.99f}}) {
        BrushPieces pieces;
        EXPECT_FALSE(ClipBrush(*box, plane, ClipSide::Both, nullptr, pieces));
        EXPECT_TRUE(pieces.empty());
    }
}

TEST(CutPlaneThrough, NormalFollowsTheThreePointsAndRefusesALine) {
    CutPlane plane;
    ASSERT_TRUE(CutPlaneThrough({0, 0, 10}, {1, 0, 10}, {0, 1, 10}, plane));
    EXPECT_FLOAT_EQ(plane.normal.z, 1.0f);
    EXPECT_FLOAT_EQ(plane.dist, 10.0f);
    EXPECT_FALSE(CutPlaneThrough({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, plane));
    EXPECT_FALSE(CutPlaneThrough({0, 0, 0}, {0, 0, 0}, {2, 0, 0}, plane));
}

// ---- subtract ----------------------------------------------------------------------

struct SubtractCase {
    const char* name;
    Vec3 carverMin, carverMax;
    bool overlaps;
    size_t pieces;
    float overlap;
};

TEST(SubtractBrush, PiecesOutsideTheCarver) {
    const SubtractCase cases[] = {
        {"corner", {32, 32, 32}, {96, 96, 96}, true, 3, 32 * 32 * 32},
        {"bar through", {-16, -16, -100}, {16, 16, 100}, true, 4, 32 * 32 * 128},
        {"inside", {-16, -16, -16}, {16, 16, 16}, true, 6, 32 * 32 * 32},
        {"slab across", {-100, -100, -8}, {100, 100, 8}, true, 2, 128 * 128 * 16},
        {"swallows it", {-100, -100, -100}, {100, 100, 100}, true, 0, 2097152},
        {"touching", {64, -64, -64}, {128, 64, 64}, false, 0, 0},
        {"apart", {100, 100, 100}, {200, 200, 200}, false, 0, 0},
        {"within the tolerance", {63.995f, -64, -64}, {128, 64, 64}, false, 0, 0},
    };
    std::unique_ptr<MapObject> target = Box({-64, -64, -64}, {64, 64, 64});
    for (const SubtractCase& c : cases) {
        std::unique_ptr<MapObject> carver = Box(c.carverMin, c.carverMax, "carver");
        BrushPieces pieces;
        EXPECT_EQ(SubtractBrush(*target, *carver, pieces), c.overlaps) << c.name;
        EXPECT_EQ(pieces.size(), c.pieces) << c.name;
        if (!c.overlaps) continue;
        EXPECT_NEAR(TotalVolume(pieces), 2097152.0f - c.overlap, 2.0f) << c.name;
        for (size_t i = 0; i < pieces.size(); ++i) {
            ExpectConvex(*pieces[i]);
            EXPECT_NEAR(SharedVolume(*pieces[i], *carver), 0.0f, 1.0f) << c.name;
            for (size_t k = 0; k < i; ++k) EXPECT_NEAR(SharedVolume(*pieces[i], *pieces[k]), 0.0f, 1.0f) << c.name;
        }
    }
}

TEST(SubtractBrush, NewFacesTakeTheCarversFacesAndOldOnesKeepTheirs) {
    std::unique_ptr<MapObject> target = Box({-64, -64, -64}, {64, 64, 64}, "wall");
    std::unique_ptr<MapObject> carver = Box({-16, -16, 0}, {16, 16, 100}, "carver");
    carver->faces[1].alignment.rot = 45;  // the carver's bottom: the floor of the pit
    BrushPieces pieces;
    ASSERT_TRUE(SubtractBrush(*target, *carver, pieces));
    const ConvexSolid carverSolid = SolidFromObject(*carver);
    int pitFloors = 0;
    for (const auto& piece : pieces)
        for (int32_t j = 0; j < piece->faceCount; ++j) {
            const Face& face = piece->faces[j];
            bool onCarverPlane = false;
            for (const SolidFace& side : carverSolid.faces)
                onCarverPlane = onCarverPlane || (std::fabs(Dot(side.plane.normal, face.normal)) > 0.9999f &&
                                                  std::fabs(std::fabs(side.plane.dist) - std::fabs(face.dist)) < 0.01f);
            // Faces on the carver's planes (facing into it, or between the
            // pieces) take its faces; the others keep the target's.
            EXPECT_EQ(face.texture, NamedTexture(onCarverPlane ? "carver" : "wall"));
            if (face.normal.z > 0.999f && std::fabs(face.dist) < 0.01f) {
                ++pitFloors;
                EXPECT_EQ(face.alignment.rot, 45.0f);
            }
        }
    EXPECT_EQ(pitFloors, 1);
}

// ---- merge -------------------------------------------------------------------------

TEST(MergeBrushes, HullOfABoxAndASmallerBoxOnTop) {
    std::unique_ptr<MapObject> base = Box({0, 0, 0}, {64, 64, 64}, "base");
    std::unique_ptr<MapObject> top = Box({16, 16, 64}, {48, 48, 96}, "top");
    std::unique_ptr<MapObject> hull = MergeBrushes({base.get(), top.get()});
    ASSERT_TRUE(hull);
    ExpectConvex(*hull);
    EXPECT_EQ(hull->faceCount, 10);  // bottom, four sides, four slopes, top
    EXPECT_EQ(hull->vertexCount, 12);
    EXPECT_NEAR(Volume(*hull), 262144.0f + 32.0f / 3.0f * (4096.0f + 1024.0f + 2048.0f), 4.0f);
    EXPECT_EQ(FaceWithNormal(*hull, {0, 0, 1})->texture, NamedTexture("top"));
    EXPECT_EQ(FaceWithNormal(*hull, {0, 0, -1})->texture, NamedTexture("base"));
    EXPECT_EQ(FaceWithNormal(*hull, {1, 0, 0})->texture, NamedTexture("base"));
    // A slope faces most nearly the small box's side.
    const Face* slope = FaceWithNormal(*hull, {0.8944272f, 0, 0.4472136f});
    ASSERT_TRUE(slope);
    EXPECT_EQ(slope->texture, NamedTexture("base"));
}

TEST(MergeBrushes, SideBySideBoxesBecomeOneBoxTexturedFromTheLargerFace) {
    std::unique_ptr<MapObject> a = Box({0, 0, 0}, {64, 64, 64}, "a");
    std::unique_ptr<MapObject> b = Box({64, 0, 0}, {192, 64, 64}, "b");
    std::unique_ptr<MapObject> hull = MergeBrushes({a.get(), b.get()});
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->faceCount, 6);
    EXPECT_EQ(hull->vertexCount, 8);
    EXPECT_FLOAT_EQ(Volume(*hull), 192.0f * 64.0f * 64.0f);
    EXPECT_EQ(FaceWithNormal(*hull, {0, 0, 1})->texture, NamedTexture("b"));
    EXPECT_EQ(FaceWithNormal(*hull, {-1, 0, 0})->texture, NamedTexture("a"));
}

TEST(MergeBrushes, CornersOnOnePlaneSpanNoVolume) {
    std::unique_ptr<MapObject> box = Box({0, 0, 0}, {64, 64, 64});
    // Squash every corner onto z = 0: no hull.
    for (int32_t i = 0; i < box->vertexCount; ++i) box->vertices[i].z = 0;
    EXPECT_FALSE(MergeBrushes({box.get()}));
}

// ---- hollow ------------------------------------------------------------------------

TEST(HollowBrush, WallsFillTheOutlineLessTheRoomWithoutOverlapping) {
    std::unique_ptr<MapObject> room = Box({-64, -64, -64}, {64, 64, 64}, "wall");
    BrushPieces walls;
    ASSERT_TRUE(HollowBrush(*room, 16, walls));
    ASSERT_EQ(walls.size(), 6u);
    EXPECT_NEAR(TotalVolume(walls), 2097152.0f - 96.0f * 96.0f * 96.0f, 2.0f);
    std::unique_ptr<MapObject> inner = Box({-48, -48, -48}, {48, 48, 48});
    for (size_t i = 0; i < walls.size(); ++i) {
        ExpectConvex(*walls[i]);
        EXPECT_NEAR(SharedVolume(*walls[i], *inner), 0.0f, 1.0f);
        EXPECT_NEAR(SharedVolume(*walls[i], *room), Volume(*walls[i]), 1.0f);
        for (size_t k = 0; k < i; ++k) EXPECT_NEAR(SharedVolume(*walls[i], *walls[k]), 0.0f, 1.0f);
        for (int32_t j = 0; j < walls[i]->faceCount; ++j) EXPECT_EQ(walls[i]->faces[j].texture, NamedTexture("wall"));
    }
}

TEST(HollowBrush, SlopedBrushWallsStayInsideAndApart) {
    std::unique_ptr<MapObject> box = Box({-64, -64, -64}, {64, 64, 64});
    BrushPieces wedge;
    ASSERT_TRUE(ClipBrush(*box, {{0.6f, 0, 0.8f}, 16}, ClipSide::Back, nullptr, wedge));
    BrushPieces walls;
    ASSERT_TRUE(HollowBrush(*wedge[0], 8, walls));
    EXPECT_EQ(walls.size(), static_cast<size_t>(wedge[0]->faceCount));
    float sum = 0;
    for (size_t i = 0; i < walls.size(); ++i) {
        ExpectConvex(*walls[i]);
        sum += Volume(*walls[i]);
        for (size_t k = 0; k < i; ++k) EXPECT_NEAR(SharedVolume(*walls[i], *walls[k]), 0.0f, 2.0f);
    }
    EXPECT_LT(sum, Volume(*wedge[0]));
    EXPECT_GT(sum, 0.0f);
}

TEST(HollowBrush, RefusesNoThicknessAndBrushesTooThinForARoom) {
    std::unique_ptr<MapObject> box = Box({0, 0, 0}, {128, 128, 32});
    for (float thickness : {0.0f, -8.0f, 16.0f, 40.0f, NAN}) {
        BrushPieces walls;
        EXPECT_FALSE(HollowBrush(*box, thickness, walls)) << thickness;
        EXPECT_TRUE(walls.empty());
    }
    BrushPieces walls;
    EXPECT_TRUE(HollowBrush(*box, 15, walls));
}

}  // namespace
