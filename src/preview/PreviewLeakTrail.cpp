// The leak trail in the preview: each segment moved into camera space as the
// scene's vertices are, cut to the view, projected, and drawn as a quad a
// couple of pixels wide whose depth runs from one end's to the other's.
#include "preview/PreviewLeakTrail.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/PointFile.h"
#include "preview/PreviewRenderer.h"
#include "preview/PreviewState.h"
#include "texture/TextureLibrary.h"

namespace {

constexpr float kNearPlane = 1.0f;
// A segment shorter than this on the screen (seen end on) is drawn as a
// square around its nearer end.
constexpr float kShortestSegment = 0.01f;

// The scene's camera transform (PreviewRenderer.cpp), for one point.
ProjectedVertex CameraPoint(const PreviewState& state, const Vec3& point) {
    const float aspect = Renderer().aspect;
    const Vec3& eye = state.cameraPosition;
    const float dx = point.x - eye.x, dy = point.y - eye.y, dz = point.z - eye.z;
    const float a = dx * state.cosRoll + dz * state.sinRoll;
    const float b = dx * state.sinRoll - dz * state.cosRoll;
    ProjectedVertex out;
    out.x = a * state.cosYaw + dy * state.sinYaw;
    const float c = dy * state.cosYaw - a * state.sinYaw;
    out.y = (b * state.cosPitch - c * state.sinPitch) * aspect;
    out.z = b * state.sinPitch + c * state.cosPitch;
    return out;
}

// The sides of the view the band keeps inside: a couple of pixels within
// the frame's edges, where the faces, cut at the edges themselves, may
// leave the outermost pixels undrawn and a band hidden behind them would
// show there.
constexpr float kSideX = 1.0f - 2.0f / 319.5f, kSideY = 1.0f - 2.0f / 239.5f;

// Cuts the segment to the part inside the view's five planes (in front of
// the near plane, within its sides); false when nothing is left.
bool ClipSegment(ProjectedVertex& from, ProjectedVertex& to) {
    float enter = 0.0f, leave = 1.0f;
    auto inside = [](const ProjectedVertex& p, int32_t plane) {
        switch (plane) {
            case 0: return p.z - kNearPlane;
            case 1: return p.z * kSideX - p.x;
            case 2: return p.z * kSideX + p.x;
            case 3: return p.z * kSideY - p.y;
            default: return p.z * kSideY + p.y;
        }
    };
    for (int32_t plane = 0; plane < 5; ++plane) {
        const float a = inside(from, plane), b = inside(to, plane);
        if (a < 0.0f && b < 0.0f) return false;
        if (a < 0.0f) enter = std::fmax(enter, a / (a - b));
        else if (b < 0.0f) leave = std::fmin(leave, a / (a - b));
    }
    if (enter > leave) return false;
    const ProjectedVertex start = from, end = to;
    auto at = [&](float t) {
        ProjectedVertex p;
        p.x = start.x + t * (end.x - start.x);
        p.y = start.y + t * (end.y - start.y);
        p.z = start.z + t * (end.z - start.z);
        // The cut ends are on the near plane or beyond it, never before.
        if (p.z < kNearPlane) p.z = kNearPlane;
        return p;
    };
    from = at(enter);
    to = at(leave);
    return true;
}

board::Vertex BandCorner(float x, float y, float inverseDepth) {
    board::Vertex v;
    v.x = x;
    v.y = y;
    v.oow = inverseDepth;
    v.r = kPreviewTrailRed;
    v.g = kPreviewTrailGreen;
    v.b = kPreviewTrailBlue;
    return v;
}

void DrawBand(const ProjectedVertex& from, const ProjectedVertex& to) {
    const float dx = to.screenX - from.screenX, dy = to.screenY - from.screenY;
    const float length = std::sqrt(dx * dx + dy * dy);
    board::Vertex corners[4];
    if (!(length >= kShortestSegment)) {
        // End on: a square around the nearer end.
        const ProjectedVertex& p = from.inverseDepth >= to.inverseDepth ? from : to;
        const float h = kPreviewTrailHalfWidth;
        corners[0] = BandCorner(p.screenX - h, p.screenY - h, p.inverseDepth);
        corners[1] = BandCorner(p.screenX + h, p.screenY - h, p.inverseDepth);
        corners[2] = BandCorner(p.screenX + h, p.screenY + h, p.inverseDepth);
        corners[3] = BandCorner(p.screenX - h, p.screenY + h, p.inverseDepth);
    } else {
        // Across the segment on the screen; the depth of each end along its
        // side, so the quad is planar in screen position and 1/w.
        const float nx = -dy / length * kPreviewTrailHalfWidth, ny = dx / length * kPreviewTrailHalfWidth;
        corners[0] = BandCorner(from.screenX + nx, from.screenY + ny, from.inverseDepth);
        corners[1] = BandCorner(to.screenX + nx, to.screenY + ny, to.inverseDepth);
        corners[2] = BandCorner(to.screenX - nx, to.screenY - ny, to.inverseDepth);
        corners[3] = BandCorner(from.screenX - nx, from.screenY - ny, from.inverseDepth);
    }
    PreviewBoard().DrawPlanarPolygonVertexList(4, corners);
}

// The one-texel texture of the palette's whitest colour, so that the band
// shows the iterated colour nearly as it is; downloaded after the scene's
// textures, the first time a session draws a trail.
uint8_t TrailTextureSlot() {
    static Texture texel;
    if (texel.pixels == nullptr) {
        texel.width = texel.height = texel.sourceWidth = texel.sourceHeight = 1;
        texel.pixels = new uint8_t[1];
        std::snprintf(texel.name, sizeof texel.name, "%s", kPreviewTrailTextureName);
    }
    const uint8_t* palette = GlobalTextureLibrary().palette;
    int32_t best = 0, bestValue = -1;
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* rgb = palette + 3 * i;
        const int32_t value = std::min(rgb[0], std::min(rgb[1], rgb[2]));
        if (value > bestValue) best = i, bestValue = value;
    }
    texel.pixels[0] = static_cast<uint8_t>(best);
    return DownloadTexture(&texel);
}

}  // namespace

void DrawPreviewLeakTrail(const PreviewState& state, const LeakTrail& trail) {
    const std::vector<Vec3>& points = trail.points;
    if (points.size() < 2) return;
    board::Board& b = PreviewBoard();
    SelectTextureSlot(TrailTextureSlot());
    b.SetFogMode(board::kFogDisable);
    ProjectedVertex previous = CameraPoint(state, points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        const ProjectedVertex next = CameraPoint(state, points[i]);
        ProjectedVertex from = previous, to = next;
        previous = next;
        if (!ClipSegment(from, to)) continue;
        ProjectPreviewVertex(from);
        ProjectPreviewVertex(to);
        DrawBand(from, to);
    }
    b.SetFogMode(board::kFogWithTable);
}
