// The preview renderer on the board: its set-up messages, the scene's
// batches, texture slots, culling, clipping at the near plane, brightness
// and the highlight.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../texture/TextureFixtures.h"
#include "PreviewTestSupport.h"
#include "texture/MapWadLookup.h"

namespace {

namespace headless = platform::headless;
using previewtest::kBlue;
using previewtest::kRed;
using previewtest::kWhite;
using previewtest::PreviewTest;
using previewtest::SolidTexture;

class PreviewRenderer : public PreviewTest {
protected:
    // The board opened and the scene built as a preview start does, the
    // camera at the origin looking along +y.
    void OpenScene() {
        ASSERT_TRUE(InitGlide().ok());
        Renderer().aspect = kPreviewAspect;
        Renderer().brightness = kPreviewBrightness;
        BuildPreviewScene(*map, state());
        SetupPreviewTextures(state());
        UpdatePreviewAngles(state());
    }

    std::vector<uint32_t> DrawFrame() {
        ClearPreviewFrame();
        RenderPreviewScene(state());
        const uint32_t* back = PreviewBoard().BackBuffer();
        return std::vector<uint32_t>(back, back + board::kScreenWidth * board::kScreenHeight);
    }

    static int32_t CountNot(const std::vector<uint32_t>& frame, uint32_t colour) {
        int32_t count = 0;
        for (uint32_t pixel : frame) count += pixel != colour;
        return count;
    }

    SolidTexture white{"white", 64, 64, kWhite};
};

TEST_F(PreviewRenderer, InitGlideSaysWhyAndLeavesNoBoardOpenOnFailure) {
    struct Case {
        uint32_t failure;
        const char* message;  // null: opens
    };
    const Case cases[] = {
        {board::kFailNone, nullptr},
        {board::kFailQueryBoards, "Unable to init your 3DFX"},
        {board::kFailQueryHardware, "Unable to init your 3DFX"},
        {board::kFailOpen, "Unable to init 640x480"},
    };
    for (const Case& c : cases) {
        PreviewBoard().SetInjectedFailures(c.failure);
        const Result result = InitGlide();
        EXPECT_EQ(result.ok(), c.message == nullptr) << c.failure;
        EXPECT_EQ(PreviewBoard().isOpen(), c.message == nullptr) << c.failure;
        EXPECT_EQ(Renderer().glideActive, c.message ? 0 : 1) << c.failure;
        const testsupport::Messages expected =
            c.message ? testsupport::Messages{std::string("3DFX Init: ") + c.message} : testsupport::Messages{};
        EXPECT_EQ(testsupport::MessagesOf(result), expected) << c.failure;
        PreviewBoard().Shutdown();
        Renderer().glideActive = 0;
    }
}

TEST_F(PreviewRenderer, BatchesHoldWholeSolidsOfMoreThan260FacesAndHiddenSolidsAreLeftOut) {
    // 50 visible cubes (300 faces) and one hidden: 44 cubes make 264 faces,
    // the first count past 260; the last batch ends with the visible faces.
    for (int i = 0; i < 50; ++i) {
        AddCube(static_cast<float>(200 * i), 400.0f, 0.0f, &white.texture);
        if (i == 20) AddCube(0.0f, -400.0f, 0.0f, &white.texture)->hidden = 1;
    }
    BuildPreviewScene(*map, state());
    const PreviewState& scene = state();
    EXPECT_EQ(scene.faceCount, 300);
    EXPECT_EQ(scene.vertexCount, 400);
    ASSERT_EQ(scene.batchCount, 2);
    EXPECT_EQ(scene.batchFaceStart, (std::vector<int32_t>{0, 264, 300}));
    EXPECT_EQ(scene.batchVertexStart, (std::vector<int32_t>{0, 352, 400}));
    // The copies follow the list and point back at the solids' own faces.
    EXPECT_EQ(scene.sourceFaces[0], &map->objects->faces[0]);
    EXPECT_EQ(scene.faces[0].vertices, scene.vertices.data());
}

TEST_F(PreviewRenderer, ASingleSolidIsOneBatchAndAnEmptyMapNone) {
    BuildPreviewScene(*map, state());
    EXPECT_EQ(state().batchCount, 0);
    AddCube(0.0f, 300.0f, 0.0f, &white.texture);
    BuildPreviewScene(*map, state());
    EXPECT_EQ(state().batchCount, 1);
    EXPECT_EQ(state().batchFaceStart, (std::vector<int32_t>{0, 6}));
}

TEST_F(PreviewRenderer, FacesBehindTheNearPlaneAreSkippedAndBackFacesNeverDrawnEvenHighlighted) {
    AddCube(0.0f, -300.0f, 0.0f, &white.texture);  // behind the camera
    MapObject* ahead = AddCube(0.0f, 300.0f, 0.0f, &white.texture);
    OpenScene();
    for (int32_t f = 0; f < state().faceCount; ++f) state().faceMarks[f].highlight = 1;
    const std::vector<uint32_t> frame = DrawFrame();
    // Of the cube ahead only its -y side faces the camera.
    EXPECT_EQ(state().drawnFaceCount, 1);
    for (int32_t f = 0; f < state().faceCount; ++f) {
        const SceneFaceMarks& marks = state().faceMarks[f];
        const bool front = state().sourceFaces[f] == FaceFacing(ahead, {0.0f, -1.0f, 0.0f});
        EXPECT_EQ(marks.drawnLastFrame, front ? 1 : 0) << f;
        EXPECT_EQ(marks.highlight, front ? 0 : 1) << "only a drawn face uses up its highlight";
    }
    // The side seen is highlighted: white at full brightness, no fog.
    EXPECT_EQ(frame[240 * 640 + 320], 0xFFFFFFu);
}

TEST_F(PreviewRenderer, AFaceCrossingTheNearPlaneIsCutThereAndItsNewCornersProjected) {
    // Camera-space corners: two in front of z = 1, two behind it, none
    // beyond a side; s runs 0 to 10 from the near edge to the far one.
    const float corners[4][4] = {
        {-0.5f, -0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 3.0f, 10.0f}, {-0.5f, 0.5f, 3.0f, 10.0f}};
    ProjectedVertex projected[4];
    Face face;
    face.vertexCount = 4;
    face.indices = new int32_t[4]{0, 1, 2, 3};
    face.texCoords = new float[8];
    uint8_t any = 0;
    for (int k = 0; k < 4; ++k) {
        ProjectedVertex& p = projected[k];
        p.x = corners[k][0];
        p.y = corners[k][1];
        p.z = corners[k][2];
        p.outcode = PreviewOutcode(p.x, p.y, p.z);
        if (p.outcode == 0) ProjectPreviewVertex(p);
        else p.needsProjection = 1;
        any |= p.outcode;
        face.texCoords[2 * k] = corners[k][3];
        face.texCoords[2 * k + 1] = 0.0f;
    }
    ASSERT_EQ(any, kOutsideNear);
    DrawPreviewFace(face, 0, projected, any, false);
    // The polygon handed to the board: the far corners kept, two new ones
    // on z = 1 at a fifth of the way, with s = 2 and finite, snapped positions.
    const board::Vertex* list = Renderer().vertexList;
    int32_t onNearPlane = 0;
    for (int k = 0; k < 4; ++k) {
        const board::Vertex& v = list[k];
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << k;
        EXPECT_EQ(v.x * 16.0f, std::nearbyint(v.x * 16.0f)) << "snapped to 1/16 pixel";
        EXPECT_EQ(v.y * 16.0f, std::nearbyint(v.y * 16.0f)) << "snapped to 1/16 pixel";
        EXPECT_LE(v.oow, 1.0001f) << "nothing nearer than z = 1";
        if (std::fabs(v.oow - 1.0f) < 1e-5f) {
            ++onNearPlane;
            EXPECT_NEAR(v.sow, 2.0f, 1e-4f);
            EXPECT_NEAR(std::fabs(v.x - 320.0f), 0.5f * 319.5f, 0.07f) << "x = +-0.5 projected at z = 1";
        }
    }
    EXPECT_EQ(onNearPlane, 2);
}

TEST_F(PreviewRenderer, AFaceWithMoreCornersThanTheClipBuffersHoldIsSkipped) {
    ASSERT_TRUE(InitGlide().ok());
    ClearPreviewFrame();
    // 1100 corners on a circle in front of the camera, all inside the view.
    constexpr int32_t kCorners = 1100;
    std::vector<ProjectedVertex> projected(kCorners);
    Face face;
    face.vertexCount = kCorners;
    face.indices = new int32_t[kCorners];
    for (int32_t k = 0; k < kCorners; ++k) {
        face.indices[k] = k;
        const float angle = 6.2831853f * static_cast<float>(k) / kCorners;
        ProjectedVertex& p = projected[static_cast<size_t>(k)];
        p.x = 0.5f * std::cos(angle);
        p.y = 0.5f * std::sin(angle);
        p.z = 2.0f;
        ProjectPreviewVertex(p);
    }
    DrawPreviewFace(face, 0, projected.data(), 0, false);
    // Pushed beyond the near plane, so that it would be clipped, as well.
    for (ProjectedVertex& p : projected) p.outcode = PreviewOutcode(p.x, p.y, p.z = 0.5f);
    DrawPreviewFace(face, 0, projected.data(), kOutsideNear, false);
    EXPECT_EQ(PreviewBoard().BackBuffer()[240 * 640 + 320], 0u);
    EXPECT_EQ(PreviewBoard().fragmentCount(), 0);
}

TEST_F(PreviewRenderer, TexturesOfOneNameShareASlotWhicheverLibraryTheyComeFrom) {
    SolidTexture wall("WALL1", 64, 64, kRed), sameName("wall1", 64, 64, kBlue), floor("floor", 32, 64, kWhite);
    MapObject* a = AddCube(0.0f, 300.0f, 0.0f, &wall.texture);
    MapObject* b = AddCube(300.0f, 300.0f, 0.0f, &sameName.texture);
    b->faces[0].texture = &floor.texture;
    OpenScene();
    EXPECT_EQ(Renderer().slotCount, 3);  // the default texture, the wall, the floor
    uint8_t wallSlot = 0, floorSlot = 0;
    for (int32_t f = 0; f < state().faceCount; ++f) {
        const Face& face = state().faces[f];
        if (face.texture == &floor.texture) floorSlot = state().faceMarks[f].textureSlot;
        else if (state().sourceFaces[f] == &a->faces[0]) wallSlot = state().faceMarks[f].textureSlot;
    }
    EXPECT_NE(wallSlot, 0);
    EXPECT_NE(floorSlot, 0);
    EXPECT_NE(wallSlot, floorSlot);
    for (int32_t f = 0; f < state().faceCount; ++f) {
        if (state().faces[f].texture == &floor.texture) continue;
        EXPECT_EQ(state().faceMarks[f].textureSlot, wallSlot) << f;
    }
    // Packed one after another from the bottom of texture memory.
    const TextureSlot* slots = Renderer().slots;
    EXPECT_EQ(slots[0].startAddress, 0u);
    EXPECT_EQ(slots[1].startAddress, slots[0].size);
    EXPECT_EQ(slots[2].startAddress, slots[1].startAddress + slots[1].size);
}

TEST_F(PreviewRenderer, FacesWhoseTextureWasNotFoundShareTheDefaultTexturesSlot) {
    // Two names the map's WAD did not give: each keeps its name and shows the
    // default texture, downloaded once in slot 0.
    TextureLibrary& library = GlobalTextureLibrary();
    Texture* lost = library.PlaceholderTexture("preview_lost1");
    MapObject* cube = AddCube(0.0f, 300.0f, 0.0f, lost);
    cube->faces[1].texture = library.PlaceholderTexture("preview_lost2");
    cube->faces[2].texture = &white.texture;
    OpenScene();
    EXPECT_EQ(Renderer().slotCount, 2);  // the default texture and white
    EXPECT_STREQ(Renderer().slots[0].name, kDefaultTextureName);
    for (int32_t f = 0; f < state().faceCount; ++f) {
        const Face& face = state().faces[f];
        EXPECT_EQ(state().faceMarks[f].textureSlot, face.texture == &white.texture ? 1 : 0) << f;
    }
}

TEST_F(PreviewRenderer, SizesTheBoardCannotTakeBeepAndShowTheDefaultTexture) {
    struct Case {
        int32_t width, height;
        bool usable;
    };
    const Case cases[] = {
        {256, 16, false},  // 16 to 1
        {48, 48, false},  {512, 512, false}, {64, 0, false}, {256, 32, true}, {8, 64, true}, {1, 1, true},
    };
    ASSERT_TRUE(InitGlide().ok());
    PreviewState empty;  // the palette and the default texture alone
    SetupPreviewTextures(empty);
    for (const Case& c : cases) {
        SolidTexture texture("odd", c.width > 0 ? c.width : 1, c.height > 0 ? c.height : 1, kRed);
        texture.texture.width = c.width;
        texture.texture.height = c.height;
        const int32_t beeps = headless::BeepCount();
        const uint8_t slot = DownloadTexture(&texture.texture);
        EXPECT_EQ(slot != 0, c.usable) << c.width << "x" << c.height;
        EXPECT_EQ(headless::BeepCount() - beeps, c.usable ? 0 : 1) << c.width << "x" << c.height;
        // Each case has a texture of its own in a fresh table.
        SetupPreviewTextures(empty);
    }
}

TEST_F(PreviewRenderer, TexturesBeyondTextureMemoryShowTheDefaultAndAreCountedOnceOnStderr) {
    SolidTexture first("first", 64, 64, kRed), second("second", 64, 64, kBlue), third("third", 64, 64, kWhite);
    MapObject* cube = AddCube(0.0f, 300.0f, 0.0f, &first.texture);
    cube->faces[1].texture = cube->faces[2].texture = &second.texture;
    cube->faces[3].texture = &third.texture;
    ASSERT_TRUE(InitGlide().ok());
    BuildPreviewScene(*map, state());
    // Room for the default texture and one 64 x 64 texture.
    PreviewState empty;
    SetupPreviewTextures(empty);
    Renderer().textureMemoryBytes = Renderer().slots[0].size + 64 * 64;
    testing::internal::CaptureStderr();
    SetupPreviewTextures(state());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "Preview: 2 textures did not fit in texture memory; the default texture shows instead\n");
    EXPECT_EQ(Renderer().slotCount, 2);
    for (int32_t f = 0; f < state().faceCount; ++f) {
        const Face& face = state().faces[f];
        EXPECT_EQ(state().faceMarks[f].textureSlot, face.texture == &first.texture ? 1 : 0) << f;
    }
    EXPECT_EQ(PreviewBoard().refusedTextureCount(), 0) << "nothing was sent past the board's memory";
}

TEST_F(PreviewRenderer, BrightnessZeroMakesEveryFaceBlackButAHighlightedOne) {
    AddCube(0.0f, 300.0f, 0.0f, &white.texture);
    OpenScene();
    Renderer().brightness = 0.0f;
    EXPECT_EQ(CountNot(DrawFrame(), 0), 0);
    for (int32_t f = 0; f < state().faceCount; ++f) state().faceMarks[f].highlight = 1;
    const std::vector<uint32_t> frame = DrawFrame();
    EXPECT_EQ(frame[240 * 640 + 320], 0xFFFFFFu);
    EXPECT_GT(CountNot(frame, 0), 10000);
}

TEST_F(PreviewRenderer, AHighlightedFaceIsDrawnAtFullBrightnessWithoutFogAndTheFogComesBack) {
    // Far enough away for the fog to darken it.
    MapObject* cube = AddCube(0.0f, 2000.0f, 0.0f, &white.texture);
    OpenScene();
    const uint32_t plain = DrawFrame()[240 * 640 + 320];
    EXPECT_LT(plain & 0xFF, 200u) << "fogged below the vertex colour";
    EXPECT_GT(plain & 0xFF, 0u);
    for (int32_t f = 0; f < state().faceCount; ++f)
        if (state().sourceFaces[f] == FaceFacing(cube, {0.0f, -1.0f, 0.0f})) state().faceMarks[f].highlight = 1;
    EXPECT_EQ(DrawFrame()[240 * 640 + 320], 0xFFFFFFu);
    EXPECT_EQ(DrawFrame()[240 * 640 + 320], plain) << "the next frame is fogged again";
}

TEST_F(PreviewRenderer, TextureMemoryHoldsTheTexturesOfEveryWadOfTheMap) {
    // A map naming two WADs: faces textured from each, resolved as the
    // readers resolve them, are all downloaded, each to its own slot.
    using namespace texture_fixtures;
    ScopedWorkingDirectory dir;
    WriteBytes("first.wad", BuildWad({{"listwad_red", 0x44, MipTex("listwad_red", 64, 64, Bytes(64 * 64, kRed))}}));
    WriteBytes("second.wad", BuildWad({{"listwad_blue", 0x44, MipTex("listwad_blue", 64, 64, Bytes(64 * 64, kBlue))}}));
    std::snprintf(map->wadName, sizeof map->wadName, "%s", "first.wad;second.wad");
    const std::vector<std::string> wads = FindMapWads(map->wadName, map->name).paths;
    ASSERT_EQ(wads.size(), 2u);
    TextureLibrary& library = GlobalTextureLibrary();
    Texture* red = library.LoadWadTexture(wads, "listwad_red");
    Texture* blue = library.LoadWadTexture(wads, "listwad_blue");
    ASSERT_FALSE(red->placeholder);
    ASSERT_FALSE(blue->placeholder);
    AddCube(-100.0f, 300.0f, 0.0f, red);
    AddCube(100.0f, 300.0f, 0.0f, blue);
    OpenScene();
    ASSERT_EQ(Renderer().slotCount, 3);  // the default texture and one of each WAD
    const std::vector<std::string> names = {Renderer().slots[1].name, Renderer().slots[2].name};
    EXPECT_NE(std::find(names.begin(), names.end(), "listwad_red"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "listwad_blue"), names.end());
    const std::vector<uint32_t> frame = DrawFrame();
    int32_t reddish = 0, bluish = 0;
    for (uint32_t pixel : frame) {
        reddish += (pixel >> 16 & 0xFF) > 0 && (pixel & 0xFFFF) == 0;
        bluish += (pixel & 0xFF) > 0 && (pixel >> 8) == 0;
    }
    EXPECT_GT(reddish, 1000);
    EXPECT_GT(bluish, 1000);
}

}  // namespace
