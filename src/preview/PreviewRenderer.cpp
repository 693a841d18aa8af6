// The preview renderer's board set-up and its frame: clear, transform and
// outcodes per batch, rejection and back-face test per face, clipping and
// projection, submission, and the swap that shows the frame.
#include "preview/PreviewRenderer.h"

#include <cmath>

namespace {

constexpr const char* kInitCaption = "3DFX Init";
constexpr float kNearPlane = 1.0f;
// Screen mapping of the 640 x 480 frame: pixel centres of the edge columns
// and rows land on -1 and +1.
constexpr float kHalfWidth = 319.5f, kCentreX = 320.0f;
constexpr float kHalfHeight = 239.5f, kCentreY = 240.0f;
constexpr uint16_t kFarDepth = 0xFFFF;

Result FailInit(const char* text, bool shutDown) {
    if (shutDown) {
        PreviewBoard().Shutdown();
        // The board is released again; nothing of it is active.
        Renderer().glideActive = 0;
    }
    return Result::Failure(text, kInitCaption);
}

}  // namespace

PreviewRenderer& Renderer() {
    static PreviewRenderer renderer;
    return renderer;
}

board::Board& PreviewBoard() { return board::SharedBoard(); }

Result InitGlide() {
    using namespace board;
    Board& b = PreviewBoard();
    PreviewRenderer& renderer = Renderer();
    HardwareConfig config;
    // The number of boards the query reports is not examined.
    if (!b.QueryBoards(config)) return FailInit("Unable to init your 3DFX", false);
    b.Init();
    if (!b.QueryHardware(config)) return FailInit("Unable to init your 3DFX", true);
    renderer.textureMemoryBytes = config.textureMemoryBytes > 0 ? static_cast<uint32_t>(config.textureMemoryBytes) : 0;
    renderer.glideActive = 1;
    b.SelectBoard(0);
    if (!b.Open(kResolution640x480, kRefresh60Hz, kColorFormatAbgr, kOriginUpperLeft, kSmoothingEnable, 2))
        return FailInit("Unable to init 640x480", true);
    b.SetColorCombine(kColorCombineTextureTimesIteratedRgb);
    b.SetDepthBufferMode(kDepthBufferWBuffer);
    b.SetDepthFunction(kCompareLess);
    b.SetDepthMask(true);
    b.SetTextureFilter(kTmu0, kTextureFilterBilinear, kTextureFilterBilinear);
    b.SetFogMode(kFogWithTable);
    b.SetFogColor(0);
    Board::GenerateFogTableExp(renderer.fogTable, kFogDensity);
    b.SetFogTable(renderer.fogTable);
    b.LfbWriteMode(kLfbWriteMode555);
    return {};
}

uint8_t PreviewOutcode(float x, float y, float z) {
    uint8_t code = 0;
    if (x > z) code |= kOutsideXPlus;
    else if (x < -z) code |= kOutsideXMinus;
    if (y > z) code |= kOutsideYPlus;
    else if (y < -z) code |= kOutsideYMinus;
    if (z < kNearPlane) code |= kOutsideNear;
    return code;
}

void ProjectPreviewVertex(ProjectedVertex& v) {
    v.inverseDepth = 1.0f / v.z;
    v.screenX = RoundToSixteenth(v.x * v.inverseDepth * kHalfWidth + kCentreX);
    v.screenY = RoundToSixteenth(v.y * v.inverseDepth * kHalfHeight + kCentreY);
    v.needsProjection = 0;
}

void UpdatePreviewAngles(PreviewState& state) {
    const float p = state.pitch * kDegToRad, y = state.yaw * kDegToRad, r = state.roll * kDegToRad;
    state.cosPitch = std::cos(p);
    state.sinPitch = std::sin(p);
    state.cosYaw = std::cos(y);
    state.sinYaw = std::sin(y);
    state.cosRoll = std::cos(r);
    state.sinRoll = std::sin(r);
}

void ClearPreviewFrame() { PreviewBoard().BufferClear(0, 0, kFarDepth); }

namespace {

// The camera rotation of the map views without their rounding of world
// points; at zero angles the camera looks along +y, +x right and +z up.
void TransformBatch(PreviewState& state, int32_t first, int32_t end) {
    const float aspect = Renderer().aspect;
    const Vec3 eye = state.cameraPosition;
    for (int32_t i = first; i < end; ++i) {
        const Vertex& v = state.vertices[static_cast<size_t>(i)];
        ProjectedVertex& out = state.projected[static_cast<size_t>(i)];
        const float dx = v.x - eye.x, dy = v.y - eye.y, dz = v.z - eye.z;
        const float a = dx * state.cosRoll + dz * state.sinRoll;
        const float b = dx * state.sinRoll - dz * state.cosRoll;
        out.x = a * state.cosYaw + dy * state.sinYaw;
        const float c = dy * state.cosYaw - a * state.sinYaw;
        out.y = (b * state.cosPitch - c * state.sinPitch) * aspect;
        out.z = b * state.sinPitch + c * state.cosPitch;
        out.outcode = PreviewOutcode(out.x, out.y, out.z);
        if (out.outcode == 0) ProjectPreviewVertex(out);
        else out.needsProjection = 1;
    }
}

}  // namespace

void RenderPreviewScene(PreviewState& state) {
    state.drawnFaceCount = 0;
    const ProjectedVertex* projected = state.projected.data();
    for (int32_t batch = 0; batch < state.batchCount; ++batch) {
        const size_t b = static_cast<size_t>(batch);
        TransformBatch(state, state.batchVertexStart[b], state.batchVertexStart[b + 1]);
        for (int32_t f = state.batchFaceStart[b]; f < state.batchFaceStart[b + 1]; ++f) {
            const Face& face = state.faces[static_cast<size_t>(f)];
            SceneFaceMarks& marks = state.faceMarks[static_cast<size_t>(f)];
            marks.drawnLastFrame = 0;
            uint8_t all = 0xFF, any = 0;
            for (int32_t k = 0; k < face.vertexCount; ++k) {
                const uint8_t code = projected[face.indices[k]].outcode;
                all &= code;
                any |= code;
            }
            // Every corner beyond one plane: nothing of the face can show.
            if (face.vertexCount <= 0 || all != 0) continue;
            // Seen from behind (or edge on): never drawn. -0.0 is not negative.
            const Vertex& p0 = state.vertices[static_cast<size_t>(face.indices[0])];
            const Vec3 toFace{p0.x - state.cameraPosition.x, p0.y - state.cameraPosition.y,
                              p0.z - state.cameraPosition.z};
            if (!(Dot(face.normal, toFace) < 0.0f)) continue;
            const bool highlighted = marks.highlight != 0;
            marks.highlight = 0;
            DrawPreviewFace(face, marks.textureSlot, projected, any, highlighted);
            marks.drawnLastFrame = 1;
            ++state.drawnFaceCount;
        }
    }
}

void DrawPreviewFace(const Face& face, uint8_t slot, const ProjectedVertex* projected, uint8_t outcodeOr,
                     bool highlighted) {
    PreviewRenderer& renderer = Renderer();
    // The clip buffers hold kClipCapacity corners; a larger face is skipped.
    if (face.vertexCount < 1 || face.vertexCount > kClipCapacity || !face.indices) return;
    ProjectedVertex* polygon = renderer.clip.corners[0];
    for (int32_t k = 0; k < face.vertexCount; ++k) {
        polygon[k] = projected[face.indices[k]];
        if (face.texCoords) {
            polygon[k].s = face.texCoords[2 * k];
            polygon[k].t = face.texCoords[2 * k + 1];
        }
    }
    int32_t count = face.vertexCount;
    ProjectedVertex* result = polygon;
    if (outcodeOr != 0) {
        // Nothing left (0), or more corners than a buffer holds (-1): not drawn.
        count = ClipPolygon(polygon, count, PreviewOutcode, renderer.clip, result);
        if (count <= 0) return;
        for (int32_t k = 0; k < count; ++k)
            if (result[k].needsProjection) ProjectPreviewVertex(result[k]);
    }
    DrawPreviewPolygon(result, count, slot, highlighted);
}

void DrawPreviewPolygon(const ProjectedVertex* polygon, int32_t count, uint8_t slot, bool highlighted) {
    using namespace board;
    PreviewRenderer& renderer = Renderer();
    if (count <= 0 || count > kMaxPolygonVertices) return;
    SelectTextureSlot(slot);
    const float colour = highlighted ? kHighlightBrightness : renderer.brightness;
    for (int32_t k = 0; k < count; ++k) {
        const ProjectedVertex& p = polygon[k];
        board::Vertex& v = renderer.vertexList[k];
        v.x = p.screenX;
        v.y = p.screenY;
        v.oow = p.inverseDepth;
        v.r = v.g = v.b = colour;
        v.sow = p.s * p.inverseDepth;
        v.tow = p.t * p.inverseDepth;
    }
    Board& b = PreviewBoard();
    if (!highlighted) {
        b.DrawPlanarPolygonVertexList(count, renderer.vertexList);
        return;
    }
    // Drawn over the face's own pixels of the previous pass depth, at full
    // brightness and without fog.
    b.SetDepthFunction(kCompareLessOrEqual);
    b.SetFogMode(kFogDisable);
    b.DrawPlanarPolygonVertexList(count, renderer.vertexList);
    b.SetDepthFunction(kCompareLess);
    b.SetFogMode(kFogWithTable);
}

void PresentPreviewFrame() {
    board::Board& b = PreviewBoard();
    while (b.BufferNumPending() != 0) {}
    PreviewRenderer& renderer = Renderer();
    b.BufferSwap(renderer.swapInterval);
    // The display shows the board's picture while passthru is on, the
    // desktop (here: the window as it stands) otherwise.
    if (renderer.displayWindow != 0 && b.passthru())
        platform::PresentScaledRgb(renderer.displayWindow, b.FrontBuffer(), board::kScreenWidth, board::kScreenHeight,
                                   board::kScreenWidth);
}
