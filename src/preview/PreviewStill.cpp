// Preview frames without the preview window: the still frame of the command
// line and the timed fly-through.
#include "preview/PreviewStill.h"

#include <chrono>
#include <cmath>

#include "document/Map.h"
#include "document/PointFile.h"
#include "geometry/MapObject.h"
#include "preview/Overlay.h"
#include "preview/Preview.h"
#include "preview/PreviewLeakTrail.h"
#include "preview/PreviewRenderer.h"

namespace {

constexpr float kFullTurn = 360.0f;
constexpr float kPathStep = 4.0f;  // units per frame once the turn is done

// The face editing overlay of one frame: the pick, its values, the marker.
void DrawFaceEditing(PreviewState& state) {
    if (Face* face = PickFace(state)) {
        state.faceMarks[static_cast<size_t>(SceneFaceIndex(state, face))].highlight = 1;
        DrawFaceValues(*face);
    }
    DrawCentreMarker();
}

}  // namespace

// Pitch and roll keep their defaults of 0, so the view starts level.
PreviewCamera StartCamera(const Map& map) {
    PreviewCamera camera;
    camera.position = map.startPosition;
    camera.yaw = map.startYaw;
    return camera;
}

Result OpenPreviewScene(Map& map, PreviewState& state) {
    if (Result opened = InitGlide(); !opened.ok()) return opened;
    PreviewRenderer& renderer = Renderer();
    renderer.aspect = kPreviewAspect;
    renderer.brightness = kPreviewBrightness;
    renderer.displayWindow = 0;
    BuildPreviewScene(map, state);
    SetupPreviewTextures(state);
    state.framesPerSecond = 0.0f;
    state.frameCount = 0;
    return {};
}

void ClosePreviewScene(PreviewState& state) {
    PreviewRenderer& renderer = Renderer();
    if (renderer.glideActive) PreviewBoard().Shutdown();
    renderer.glideActive = 0;
    renderer.swapInterval = 1;
    state.FreeScene();
}

void PlacePreviewCamera(PreviewState& state, const PreviewCamera& camera) {
    state.cameraPosition = camera.position;
    state.pitch = camera.pitch;
    state.yaw = camera.yaw;
    state.roll = camera.roll;
    UpdatePreviewAngles(state);
}

Result RenderPreviewStill(Map& map, const PreviewStillOptions& options, std::vector<uint32_t>& frame) {
    frame.clear();
    PreviewState state;
    if (Result opened = OpenPreviewScene(map, state); !opened.ok()) return opened;
    PreviewRenderer& renderer = Renderer();
    renderer.brightness = options.brightness;
    renderer.swapInterval = 0;
    const int32_t filter = options.bilinear ? board::kTextureFilterBilinear : board::kTextureFilterPointSampled;
    PreviewBoard().SetTextureFilter(board::kTmu0, filter, filter);
    PlacePreviewCamera(state, options.camera);
    // A face is drawn highlighted in the frame after the one that picked
    // it, so face editing takes a first frame to pick.
    if (options.faceEdit) {
        ClearPreviewFrame();
        RenderPreviewScene(state);
        DrawFaceEditing(state);
    }
    ClearPreviewFrame();
    RenderPreviewScene(state);
    DrawPreviewLeakTrail(state, CurrentLeakTrail());
    if (options.faceEdit) DrawFaceEditing(state);
    DrawPreviewStats(state.drawnFaceCount, state.framesPerSecond);
    PresentPreviewFrame();
    const uint32_t* front = PreviewBoard().FrontBuffer();
    frame.assign(front, front + board::kScreenWidth * board::kScreenHeight);
    ClosePreviewScene(state);
    return {};
}

// With 100 frames, frame 25 has turned 180 degrees, frame 50 is back at the start, and frame 99 is
// 4 * 49 = 196 units ahead. With one frame turnFrames is 0, and the division by it is never
// reached.
PreviewCamera TimedemoCamera(const PreviewCamera& start, int32_t frame, int32_t frames) {
    PreviewCamera camera = start;
    const int32_t turnFrames = frames / 2;
    if (frame < turnFrames) {
        camera.yaw = start.yaw + kFullTurn * static_cast<float>(frame) / static_cast<float>(turnFrames);
        return camera;
    }
    // Straight ahead along the start direction (+y turned by the yaw).
    const float distance = kPathStep * static_cast<float>(frame - turnFrames);
    const float yaw = start.yaw * kDegToRad;
    // At a yaw of 90 degrees this moves toward -x, the way TransformBatch makes the camera look.
    camera.position.x = start.position.x - std::sin(yaw) * distance;
    camera.position.y = start.position.y + std::cos(yaw) * distance;
    return camera;
}

Result RunTimedemo(Map& map, int32_t frames, TimedemoResult& result) {
    result = TimedemoResult();
    PreviewState state;
    if (Result opened = OpenPreviewScene(map, state); !opened.ok()) return opened;
    Renderer().swapInterval = 0;
    const PreviewCamera start = StartCamera(map);
    int64_t faces = 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    Clock::time_point last = begin;
    for (int32_t frame = 0; frame < frames; ++frame) {
        PlacePreviewCamera(state, TimedemoCamera(start, frame, frames));
        ClearPreviewFrame();
        RenderPreviewScene(state);
        const Clock::time_point now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        if (frame > 0 && elapsed > 0.0) state.framesPerSecond = static_cast<float>(1.0 / elapsed);
        last = now;
        DrawPreviewStats(state.drawnFaceCount, state.framesPerSecond);
        PresentPreviewFrame();
        faces += state.drawnFaceCount;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    result.frames = frames;
    result.meanFacesDrawn = frames > 0 ? static_cast<double>(faces) / frames : 0.0;
    ClosePreviewScene(state);
    return {};
}
