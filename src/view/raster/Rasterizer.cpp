// The rasterizer's entry for polygons: edges by render mode, or a frustum
// clip and a fill; and the five-pixel markers.
#include "view/raster/FillList.h"
#include "view/raster/RasterizerInternal.h"

namespace raster {
namespace {

// Shared by all views: drawing runs on one thread.
ClipBuffers gClipBuffers;

}  // namespace

int32_t ClipPolygonToFrustum(const RasterTarget& target, ProjectedVertex* polygon, int32_t count,
                             ProjectedVertex*& out) {
    const int32_t clipped = ClipPolygon(polygon, count, PerspectiveOutcode, gClipBuffers, out);
    // Only the corners a pass made wait for their screen position.
    if (clipped > 0 && out != polygon)
        for (int32_t i = 0; i < clipped; ++i)
            if (out[i].needsProjection) ProjectPerspective(target.width, target.height, out[i]);
    return clipped;
}

}  // namespace raster

void drawPolygon(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, uint8_t colour,
                 const Texture* texture) {
    const RenderModeInfo* mode = FindRenderMode(target.mode);
    if (!polygon || count <= 0 || !mode) return;
    switch (mode->faces) {
        case FaceDrawing::PerspectiveLines:
            for (int32_t i = 0; i < count; ++i)
                raster::DrawPerspectiveEdge(target, polygon[i], polygon[i + 1 < count ? i + 1 : 0], colour);
            return;
        case FaceDrawing::WindowLines:
            for (int32_t i = 0; i < count; ++i)
                raster::DrawWindowEdge(target, polygon[i], polygon[i + 1 < count ? i + 1 : 0], colour);
            return;
        case FaceDrawing::FlatFill:
        case FaceDrawing::TextureFill: break;
    }
    if (!texture) return;
    ProjectedVertex* filled = polygon;
    const int32_t filledCount = raster::ClipPolygonToFrustum(target, polygon, count, filled);
    if (filledCount <= 0) return;
    if (target.fills) target.fills->addPolygon(filled, filledCount, texture, mode->faces == FaceDrawing::TextureFill);
    else if (mode->faces == FaceDrawing::FlatFill) fillSolid(target, filled, filledCount, texture);
    else fillTextured(target, filled, filledCount, texture);
}

void drawMarker(const RasterTarget& target, const ProjectedVertex& record, uint8_t colour) {
    if (!target.frame || record.outcode != 0) return;
    const int32_t width = target.width;
    const int32_t height = target.height;
    const int32_t x = raster::TruncToInt(record.screenX);
    const int32_t y = raster::TruncToInt(record.screenY);
    if (x < 1 || x >= width - 1 || y < 1 || y >= height - 1) return;
    if (target.fills) {
        target.fills->addMarker(x, y, colour);
        return;
    }
    uint8_t* frame = target.frame;
    frame[raster::PixelIndex(width, height, x, y)] = colour;
    frame[raster::PixelIndex(width, height, x - 1, y)] = colour;
    frame[raster::PixelIndex(width, height, x + 1, y)] = colour;
    frame[raster::PixelIndex(width, height, x, y - 1)] = colour;
    frame[raster::PixelIndex(width, height, x, y + 1)] = colour;
}
