// Entity boxes in a view: eight corners through the view's projection, four
// of the box's faces as outlines (together they hold all twelve edges), and
// the rectangle around the corners on the screen.
#include "view/EntityBoxes.h"

#include <algorithm>

#include "view/MapView.h"
#include "view/RenderModes.h"

namespace {

// Four faces whose outlines hold every edge: the bottom, the top and the
// two ends along x.
constexpr int32_t kOutlines[4][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};

}  // namespace

void ProjectBoxCorners(const MapView* view, const Vec3& low, const Vec3& high, BoxCorners& corners) {
    for (int32_t i = 0; i < 8; ++i) {
        const Vec3 point{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
        ViewTransform(view, point, corners.corner[i]);
    }
}

void DrawBoxEdges(const RasterTarget& target, const BoxCorners& corners, uint8_t colour) {
    for (const auto& outline : kOutlines) {
        // The rasterizer may change the corners it is given.
        ProjectedVertex polygon[4];
        for (int32_t k = 0; k < 4; ++k) polygon[k] = corners.corner[outline[k]];
        drawPolygon(target, polygon, 4, colour, nullptr);
    }
}

bool BoxScreenRect(const MapView* view, const BoxCorners& corners, ScreenRect& rect) {
    const bool perspective = ProjectsInPerspective(view->renderMode);
    for (int32_t i = 0; i < 8; ++i) {
        ProjectedVertex corner = corners.corner[i];
        if (perspective && corner.needsProjection) {
            // Beyond a side of the frustum the corner still has a place on
            // the screen's plane; behind the camera it has none.
            if (!(corner.z >= 1.0f)) return false;
            ProjectPerspective(view->client.right, view->client.bottom, corner);
        }
        if (i == 0) {
            rect = {corner.screenX, corner.screenY, corner.screenX, corner.screenY};
            continue;
        }
        rect.left = std::min(rect.left, corner.screenX);
        rect.right = std::max(rect.right, corner.screenX);
        rect.top = std::min(rect.top, corner.screenY);
        rect.bottom = std::max(rect.bottom, corner.screenY);
    }
    return true;
}
