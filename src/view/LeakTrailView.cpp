// Drawing the leak trail into a view's frame, and placing a camera on it.
#include "view/LeakTrailView.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "document/PointFile.h"
#include "view/MapView.h"
#include "view/raster/RasterizerInternal.h"

namespace {

// The editor palette's cyan (index 7), and the colour sought in others.
constexpr uint8_t kEditorCyan = 7;
constexpr int32_t kCyan[3] = {0, 255, 255};

constexpr float kRadToDeg = 57.29578f;

}  // namespace

uint8_t LeakTrailColour(const MapView& view) {
    if (!FillsFaces(view.renderMode) || view.bitmapHeader == nullptr) return kEditorCyan;
    // The colour table is blue, green, red per entry.
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = view.bitmapHeader->colours[i];
        const int32_t red = entry[2] - kCyan[0], green = entry[1] - kCyan[1], blue = entry[0] - kCyan[2];
        const int32_t distance = red * red + green * green + blue * blue;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

void DrawLeakTrail(const MapView& view, const RasterTarget& target, const LeakTrail& trail) {
    if (!target.frame || trail.points.size() < 2) return;
    const RenderModeInfo* mode = FindRenderMode(target.mode);
    if (!mode) return;
    const uint8_t colour = LeakTrailColour(view);
    ProjectedVertex from, to;
    ViewTransform(&view, trail.points[0], from);
    for (size_t i = 1; i < trail.points.size(); ++i) {
        ViewTransform(&view, trail.points[i], to);
        if (mode->faces == FaceDrawing::WindowLines) raster::DrawWindowEdge(target, from, to, colour);
        else raster::DrawPerspectiveEdge(target, from, to, colour);
        from = to;
    }
}

bool LeakCameraAt(const LeakTrail& trail, size_t index, LeakCamera& camera) {
    const std::vector<Vec3>& points = trail.points;
    if (index >= points.size()) return false;
    const Vec3& here = points[index];
    auto differs = [&](const Vec3& point) { return point.x != here.x || point.y != here.y || point.z != here.z; };
    Vec3 along;
    bool found = false;
    for (size_t j = index + 1; j < points.size() && !found; ++j)
        if (differs(points[j])) {
            Subtract(points[j], here, along);
            found = true;
        }
    for (size_t j = index; j-- > 0 && !found;)
        if (differs(points[j])) {
            Subtract(here, points[j], along);
            found = true;
        }
    camera = LeakCamera{};
    camera.position = here;
    if (!found) return true;
    // The view looks along (-sin yaw cos pitch, cos yaw cos pitch, -sin pitch)
    // when its roll is 0 (MapView::updateTarget).
    const float length = std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z);
    float down = -along.z / length;
    if (down > 1.0f) down = 1.0f;
    if (down < -1.0f) down = -1.0f;
    camera.pitch = std::asin(down) * kRadToDeg;
    camera.yaw = (along.x == 0.0f && along.y == 0.0f) ? 0.0f : std::atan2(-along.x, along.y) * kRadToDeg;
    return true;
}
