// The preview's renderer on the 3D board: opening the board, the preview
// scene, texture slots, and one frame of transform, cull, clip, project and
// submit. Each board call stands for the matching call of the board's
// interface, with the same arguments and constants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/Board.h"
#include "geometry/PolygonClip.h"
#include "platform/Error.h"
#include "platform/Platform.h"
#include "preview/PreviewState.h"

class Map;
struct Texture;

constexpr int32_t kBatchFaceLimit = 260;  // a batch closes after more faces than this
constexpr float kPreviewAspect = 4.0f / 3.0f;
constexpr float kPreviewBrightness = 200.0f;  // vertex colour at the start of a preview
constexpr float kHighlightBrightness = 255.0f;
constexpr float kFogDensity = 0.001f;
constexpr int32_t kTextureSlotCount = 256;
constexpr int32_t kTextureNameSize = 64;

// One texture resident in texture memory.
struct TextureSlot {
    board::TextureInfo info;
    uint32_t startAddress = 0;
    uint32_t size = 0;
    char name[kTextureNameSize] = {};
};

// The renderer-wide values: one set for the process.
struct PreviewRenderer {
    int32_t glideActive = 0;
    float aspect = kPreviewAspect;
    float brightness = kPreviewBrightness;
    uint8_t fogTable[board::kFogTableSize] = {};
    ClipBuffers clip;
    board::Vertex vertexList[board::kMaxPolygonVertices];
    TextureSlot slots[kTextureSlotCount];
    int32_t slotCount = 0;
    int32_t boundSlot = -1;  // none
    // What the board reported at start-up: the end of texture memory.
    uint32_t textureMemoryBytes = 0;
    // Names of the textures shown with the default texture because they did
    // not fit in texture memory (or in the slot table), each counted once.
    std::vector<std::string> texturesNotFitting;
    // The retrace interval of each swap: 1 in the editor, 0 for a timed run.
    int32_t swapInterval = 1;
    // Where the board's video output appears: the window that shows the
    // front buffer after each swap while the board's passthru is on (0: none).
    platform::WindowHandle displayWindow = 0;
};
PreviewRenderer& Renderer();
// The board the preview draws on (the process-wide one).
board::Board& PreviewBoard();

// Opens and configures the board; a failure ("Unable to init your 3DFX",
// "Unable to init 640x480", caption "3DFX Init") leaves no board open.
Result InitGlide();
// Fills vertices, faces, their links to the map's faces and batches of the
// preview state from the map's objects.
void BuildPreviewScene(Map& map, PreviewState& state);
// Downloads the palette and every face copy's texture, gives each copy its
// slot and its texture coordinates in board units.
void SetupPreviewTextures(PreviewState& state);
uint8_t DownloadTexture(const Texture* texture);
void SelectTextureSlot(uint8_t slot);

void ClearPreviewFrame();
void RenderPreviewScene(PreviewState& state);
// One face copy, its texture in `slot`.
void DrawPreviewFace(const Face& face, uint8_t slot, const ProjectedVertex* projected, uint8_t outcodeOr,
                     bool highlighted);
void DrawPreviewPolygon(const ProjectedVertex* polygon, int32_t count, uint8_t slot, bool highlighted);
// Waits for no pending swap, swaps, and shows the new front buffer.
void PresentPreviewFrame();

// The outcode of a camera-space point: bits 1/2 beyond x = z / x = -z, 4/8
// beyond y = z / y = -z, 16 in front of z = 1.
uint8_t PreviewOutcode(float x, float y, float z);
// Screen position and inverse depth of a camera-space point, snapped to 1/16 pixel.
void ProjectPreviewVertex(ProjectedVertex& vertex);
// Refreshes the six cosines and sines from the state's angles.
void UpdatePreviewAngles(PreviewState& state);
