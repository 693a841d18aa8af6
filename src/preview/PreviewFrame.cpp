// One frame of the preview: keys and mouse, the camera's motion, the scene,
// face editing on the face under the centre of the screen, the overlay and
// the swap. Also the pick of that face.
#include <cmath>

#include "document/FaceAlignmentEdit.h"
#include "document/Map.h"
#include "document/PointFile.h"
#include "geometry/FaceTextureAxes.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
#include "preview/Overlay.h"
#include "preview/Preview.h"
#include "preview/PreviewInput.h"
#include "preview/PreviewLeakTrail.h"
#include "preview/PreviewRenderer.h"

namespace {

constexpr float kGammaStep = 10.0f;
constexpr float kMaxBrightness = 255.0f;
constexpr float kMouseDegreesPerPixel = 0.1f;
constexpr float kMoveSpeed = 4.0f;  // units per sixtieth of a second
constexpr float kTurnSpeed = 2.0f;  // degrees per sixtieth of a second
constexpr float kPitchLimit = 90.0f;
constexpr float kFramesPerSecondBasis = 60.0f;
constexpr float kOffsetStep = 1.0f;
constexpr float kRotationStep = 15.0f;
constexpr float kScaleStep = 0.05f;
constexpr float kSmallestScale = 0.05f;
// A pick nearer than this is the camera's own surroundings, not a target.
constexpr float kNearestPick = 4.0f;
constexpr float kFarthestPick = 999999.0f;
constexpr int32_t kMouseLeft = 1, kMouseRight = 2;

void ApplyFilterKeys() {
    board::Board& b = PreviewBoard();
    if (KeyDown('B')) b.SetTextureFilter(board::kTmu0, board::kTextureFilterBilinear, board::kTextureFilterBilinear);
    if (KeyDown('P'))
        b.SetTextureFilter(board::kTmu0, board::kTextureFilterPointSampled, board::kTextureFilterPointSampled);
}

void ApplyGammaKeys(const KeyMap& keys) {
    float& brightness = Renderer().brightness;
    if (KeyPressed(keys.gamma_inc)) {
        brightness += kGammaStep;
        if (brightness > kMaxBrightness) brightness = kMaxBrightness;
    }
    if (KeyPressed(keys.gamma_dec)) {
        brightness -= kGammaStep;
        if (brightness <= 0.0f) brightness = 0.0f;
    }
}

void ToggleFaceEditing(PreviewState& state, const KeyMap& keys) {
    if (!KeyPressed(keys.face_edit)) return;
    state.faceEditMode = !state.faceEditMode;
    // Alignment keys pressed while toggling do not count in the next frame.
    const int32_t alignmentKeys[] = {keys.scale_inc,  keys.scale_dec,  keys.sscale_inc, keys.sscale_dec,
                                     keys.tscale_inc, keys.tscale_dec, keys.soffs_inc,  keys.soffs_dec,
                                     keys.toffs_inc,  keys.toffs_dec,  keys.rot_inc,    keys.rot_dec};
    for (int32_t key : alignmentKeys) WaitForKeyRelease(key);
}

// The camera's motion for this frame, from the mouse offset and the keys.
void MoveCamera(PreviewState& state, const Config& config) {
    const KeyMap& keys = config.keys;
    const platform::Point cursor = platform::GetCursorPosition();
    platform::SetCursorPosition({state.cursorAnchorX, state.cursorAnchorY});
    float yawDelta = static_cast<float>(state.cursorAnchorX - cursor.x) * kMouseDegreesPerPixel;
    float pitchDelta = static_cast<float>(state.cursorAnchorY - cursor.y) * kMouseDegreesPerPixel;
    if (config.XInvertMlook) yawDelta = -yawDelta;
    if (config.YInvertMlook) pitchDelta = -pitchDelta;

    float turn = 0.0f, rise = 0.0f, forward = 0.0f;
    if (KeyDown(kMouseRight)) forward = -kMoveSpeed;
    if (KeyDown(kMouseLeft)) forward = kMoveSpeed;  // wins over the right button
    if (KeyDown(keys.move_forward)) forward -= kMoveSpeed;
    if (KeyDown(keys.move_backward)) forward += kMoveSpeed;
    if (KeyDown(keys.look_left)) turn = kTurnSpeed;
    if (KeyDown(keys.look_right)) turn -= kTurnSpeed;
    if (KeyDown(keys.move_up)) rise = kMoveSpeed;
    if (KeyDown(keys.move_down)) rise -= kMoveSpeed;
    if (KeyDown(platform::vk::Shift)) {
        turn *= 2.0f;
        rise *= 2.0f;
        forward *= 2.0f;
    }
    // Per sixtieth of a second rather than per frame; the first frame has
    // no rate yet and moves by the unscaled amounts.
    if (state.framesPerSecond != 0.0f) {
        const float scale = kFramesPerSecondBasis / state.framesPerSecond;
        yawDelta *= scale;
        pitchDelta *= scale;
        turn *= scale;
        rise *= scale;
        forward *= scale;
    }

    state.pitch -= pitchDelta;
    if (state.pitch < -kPitchLimit) state.pitch = -kPitchLimit;
    if (state.pitch > kPitchLimit) state.pitch = kPitchLimit;
    state.yaw += turn + yawDelta;
    // Forward motion climbs with the pitch; its horizontal part is not shortened by it.
    const float yaw = state.yaw * kDegToRad, pitch = state.pitch * kDegToRad;
    state.cameraPosition.x += std::sin(yaw) * forward;
    state.cameraPosition.y -= std::cos(yaw) * forward;
    state.cameraPosition.z += std::sin(pitch) * forward + rise;
    UpdatePreviewAngles(state);
}

// The frame rate from the platform clock's real tick rate. A clock that
// has not moved keeps the previous rate.
void TimeFrame(PreviewState& state) {
    state.timestamp = platform::ReadTimeStamp();
    const int64_t elapsed = static_cast<int64_t>(state.timestamp - state.lastTimestamp);
    if (elapsed > 0)
        state.framesPerSecond = static_cast<float>(platform::TimeStampFrequency()) / static_cast<float>(elapsed);
    state.lastTimestamp = state.timestamp;
    ++state.frameCount;
}

// The scale keys step a scale's magnitude and keep its sign: a negative
// scale (a mirrored texture, which texture lock gives a mirrored face) stays
// mirrored, and neither key takes a scale through zero.
void IncreaseScale(float& scale) {
    const float magnitude = std::fabs(scale) + kScaleStep;
    scale = std::signbit(scale) ? -magnitude : magnitude;
}

void DecreaseScale(float& scale) {
    float magnitude = std::fabs(scale) - kScaleStep;
    if (magnitude <= 0.0f) magnitude = kSmallestScale;
    scale = std::signbit(scale) ? -magnitude : magnitude;
}

// The alignment keys pressed since they were last read, applied to the
// alignment of a face of `normal` in the order of the key table; true when
// any counted. On a face with texture axes of its own the offsets and scales
// act along those axes, as the texture coordinates take them, and a turn
// turns the axes about the face's normal.
bool ApplyAlignmentKeys(TextureAlignment& alignment, const Vec3& normal, const KeyMap& keys) {
    bool changed = false;
    auto pressed = [&changed](int32_t key) {
        const bool counted = KeyPressed(key);
        changed = changed || counted;
        return counted;
    };
    if (pressed(keys.soffs_inc)) alignment.soffs += kOffsetStep;
    if (pressed(keys.soffs_dec)) alignment.soffs -= kOffsetStep;
    if (pressed(keys.toffs_inc)) alignment.toffs += kOffsetStep;
    if (pressed(keys.toffs_dec)) alignment.toffs -= kOffsetStep;
    auto turn = [&alignment, &normal](float degrees) {
        if (alignment.hasAxes) TurnOwnAxes(alignment, normal, degrees);
        else alignment.rot += degrees;
    };
    if (pressed(keys.rot_inc)) turn(kRotationStep);
    if (pressed(keys.rot_dec)) turn(-kRotationStep);
    if (pressed(keys.scale_inc)) {
        IncreaseScale(alignment.sscale);
        IncreaseScale(alignment.tscale);
    }
    if (pressed(keys.scale_dec)) {
        DecreaseScale(alignment.sscale);
        DecreaseScale(alignment.tscale);
    }
    if (pressed(keys.sscale_inc)) IncreaseScale(alignment.sscale);
    if (pressed(keys.sscale_dec)) DecreaseScale(alignment.sscale);
    if (pressed(keys.tscale_inc)) IncreaseScale(alignment.tscale);
    if (pressed(keys.tscale_dec)) DecreaseScale(alignment.tscale);
    return changed;
}

// The picked face copy takes the keys' alignment, and so does the map's face
// it was made from, through the document (one edit of the session's step),
// while that face is there.
void EditPickedFace(Map& map, PreviewState& state, const KeyMap& keys) {
    if (Face* face = PickFace(state)) {
        const size_t index = static_cast<size_t>(SceneFaceIndex(state, face));
        state.faceMarks[index].highlight = 1;  // drawn highlighted in the next frame
        TextureAlignment alignment = face->alignment;
        if (ApplyAlignmentKeys(alignment, face->normal, keys)) {
            face->alignment = alignment;
            ComputeGlideTexCoords(*face);
            if (Face* source = state.sourceFaces[index]) SetFaceAlignment(map, *source, alignment);
            ++state.alignmentChangeCount;
        }
        DrawFaceValues(*face);
    }
    DrawCentreMarker();
}

}  // namespace

int PreviewFrame(Map& map) {
    PreviewState& state = SessionState();
    const Config& config = GlobalConfig();
    // Held now, or tapped since the last frame: a press shorter than a frame
    // (a quick tap, a slow frame) ends the preview all the same.
    const platform::KeyState escape = platform::GetAsyncKey(platform::vk::Escape);
    if (escape.held || escape.pressedSinceLastCheck) return 0;
    ApplyFilterKeys();
    ApplyGammaKeys(config.keys);
    ToggleFaceEditing(state, config.keys);
    MoveCamera(state, config);
    ClearPreviewFrame();
    RenderPreviewScene(state);
    DrawPreviewLeakTrail(state, CurrentLeakTrail());
    TimeFrame(state);
    if (state.faceEditMode) EditPickedFace(map, state, config.keys);
    DrawPreviewStats(state.drawnFaceCount, state.framesPerSecond);
    PresentPreviewFrame();
    DiscardPendingKeys();
    return 1;
}

Face* PickFace(PreviewState& state) {
    // The viewing direction: the world direction that the scene's transform
    // takes to the middle of the picture. +y at zero angles, turned by yaw
    // about z and raised by -pitch; roll (which the transform applies before
    // the yaw) tilts it further. Without roll it comes down to
    // (sin c cos a, cos a cos c, sin a), value for value.
    const float a = -state.pitch * kDegToRad, b = state.roll * kDegToRad, c = -state.yaw * kDegToRad;
    const float sinA = std::sin(a), cosA = std::cos(a), sinB = std::sin(b), cosB = std::cos(b);
    const float sinC = std::sin(c), cosC = std::cos(c);
    const Vec3 direction{sinC * cosA * cosB - sinA * sinB, cosA * cosC, sinA * cosB + sinC * cosA * sinB};
    const Vec3& eye = state.cameraPosition;

    Face* best = nullptr;
    float bestDistance = kFarthestPick;
    for (int32_t f = 0; f < state.faceCount; ++f) {
        Face& face = state.faces[static_cast<size_t>(f)];
        if (!state.faceMarks[static_cast<size_t>(f)].drawnLastFrame || face.vertexCount <= 0) continue;
        const float t = -(Dot(face.normal, eye) - face.dist) / Dot(face.normal, direction);
        Vec3 hit;
        AddScaled(eye, t, direction, hit);
        bool inside = true;
        for (int32_t k = 0; k < face.vertexCount && inside; ++k) {
            const Vertex& pk = face.vertices[face.indices[k]];
            const Vertex& next = face.vertices[face.indices[k + 1 < face.vertexCount ? k + 1 : 0]];
            const Vec3 edge{pk.x - next.x, pk.y - next.y, pk.z - next.z};
            Vec3 outward;
            Cross(edge, face.normal, outward);
            const Vec3 toHit{hit.x - pk.x, hit.y - pk.y, hit.z - pk.z};
            inside = !(Dot(outward, toHit) > 0.0f);
        }
        if (inside && t > kNearestPick && t < bestDistance) {
            bestDistance = t;
            best = &face;
        }
    }
    return best;
}
