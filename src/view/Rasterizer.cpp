// The rasterizer's entry for polygons: edges by render mode, or a frustum
// clip and a fill; and the five-pixel markers.
#include "view/RasterizerInternal.h"

namespace raster {
namespace {

// Two buffers used alternately as the output of successive clip planes,
// shared by all views (drawing runs on one thread).
ProjectedVertex gClipBuffers[2][kPolygonCapacity];

// One Sutherland-Hodgman pass against one plane; the new corners' outcodes
// are ORed into `running`. -1 when the output would not fit.
int32_t ClipAgainstPlane(uint8_t plane, const ProjectedVertex* in, int32_t count, ProjectedVertex* out,
                         uint8_t& running) {
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ProjectedVertex& a = in[i];
        const ProjectedVertex& b = in[i + 1 < count ? i + 1 : 0];
        const bool aInside = (a.outcode & plane) == 0;
        const bool bInside = (b.outcode & plane) == 0;
        if (aInside) {
            if (written >= kPolygonCapacity) return -1;
            out[written++] = a;
        }
        if (aInside != bInside) {
            if (written >= kPolygonCapacity) return -1;
            const float u = CrossingParameter(plane, a, b.x - a.x, b.y - a.y, b.z - a.z);
            ProjectedVertex& corner = out[written++];
            Interpolate(a, b, u, corner);
            running |= corner.outcode;
        }
    }
    return written;
}

}  // namespace

int32_t ClipPolygonToFrustum(const MapView* view, const ProjectedVertex* polygon, int32_t count,
                             ProjectedVertex*& out) {
    static const uint8_t kPlaneOrder[5] = {0x10, 0x08, 0x04, 0x02, 0x01};
    uint8_t running = 0;
    for (int32_t i = 0; i < count; ++i) running |= polygon[i].outcode;
    const ProjectedVertex* current = polygon;
    int32_t currentCount = count;
    int buffer = 0;
    for (uint8_t plane : kPlaneOrder) {
        if ((running & plane) == 0) continue;
        ProjectedVertex* target = gClipBuffers[buffer];
        const int32_t written = ClipAgainstPlane(plane, current, currentCount, target, running);
        if (written < 0) return -1;
        current = target;
        currentCount = written;
        buffer ^= 1;
    }
    // Only reached with at least one pass run, so `current` is a clip buffer.
    ProjectedVertex* result = const_cast<ProjectedVertex*>(current);
    for (int32_t i = 0; i < currentCount; ++i)
        if (result[i].needsProjection) ProjectPerspective(view, result[i]);
    out = result;
    return currentCount;
}

}  // namespace raster

void drawPolygon(MapView* view, ProjectedVertex* polygon, int32_t count, uint8_t colour, const Texture* texture) {
    if (!view || !polygon || count <= 0) return;
    switch (view->renderMode) {
        case RenderMode::Wireframe:
            for (int32_t i = 0; i < count; ++i)
                raster::DrawPerspectiveEdge(view, polygon[i], polygon[i + 1 < count ? i + 1 : 0], colour);
            return;
        case RenderMode::TwoD:
            for (int32_t i = 0; i < count; ++i)
                raster::DrawWindowEdge(view, polygon[i], polygon[i + 1 < count ? i + 1 : 0], colour);
            return;
        case RenderMode::Solid:
        case RenderMode::Textured:
            break;
        default:
            return;
    }
    if (!texture) return;
    uint8_t all = 0;
    for (int32_t i = 0; i < count; ++i) all |= polygon[i].outcode;
    ProjectedVertex* filled = polygon;
    int32_t filledCount = count;
    if (all != 0) {
        filledCount = raster::ClipPolygonToFrustum(view, polygon, count, filled);
        if (filledCount <= 0) return;
    }
    if (view->renderMode == RenderMode::Solid)
        fillSolid(view, filled, filledCount, texture);
    else
        fillTextured(view, filled, filledCount, texture);
}

void drawMarker(MapView* view, const ProjectedVertex& record, uint8_t colour) {
    if (!view || !view->frameBuffer || record.outcode != 0) return;
    const int32_t width = view->client.right;
    const int32_t height = view->client.bottom;
    const int32_t x = raster::TruncToInt(record.screenX);
    const int32_t y = raster::TruncToInt(record.screenY);
    if (x < 1 || x >= width - 1 || y < 1 || y >= height - 1) return;
    uint8_t* frame = view->frameBuffer;
    frame[raster::PixelIndex(width, height, x, y)] = colour;
    frame[raster::PixelIndex(width, height, x - 1, y)] = colour;
    frame[raster::PixelIndex(width, height, x + 1, y)] = colour;
    frame[raster::PixelIndex(width, height, x, y - 1)] = colour;
    frame[raster::PixelIndex(width, height, x, y + 1)] = colour;
}
