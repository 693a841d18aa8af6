// The contract between frame drawing and the rasterizer: the rasterizer puts
// polygons, lines and markers into a target, an 8-bit frame with its depth
// buffer and render mode, and knows nothing of views, maps or windows.
// Corners its frustum clips make are projected with the perspective
// projection of the target's size, as ViewTransform projects every point.
#pragma once

#include <cstdint>

#include "geometry/VectorMath.h"
#include "view/RenderModes.h"

struct Texture;
namespace raster {
class FillList;
}

// A frame of width x height palette indices, rows bottom-up: screen row y
// (0 at the top) is buffer row height - 1 - y. The filled modes also have a
// depth buffer of 1/z in the same layout, 0 being infinitely far.
struct RasterTarget {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* frame = nullptr;
    float* depth = nullptr;
    RenderMode mode = RenderMode::Wireframe;
    // When set (filled modes only), fills and markers are recorded here in
    // order and drawn when the list is (view/FillList.h); lines are always
    // drawn at once.
    raster::FillList* fills = nullptr;
};

// The perspective outcode of a camera-space point (0 = inside the frustum).
uint8_t PerspectiveOutcode(float x, float y, float z);
// Inverse depth and screen position in a width x height frame (90 degrees
// across) from the record's camera-space x, y, z, snapped to 1/16 pixel;
// clears needsProjection.
void ProjectPerspective(int32_t width, int32_t height, ProjectedVertex& record);

// By the target's mode: Wireframe edges as frustum-clipped lines, TwoD edges
// as window-clipped lines, Solid and Textured as a frustum-clipped fill (a
// missing texture draws nothing there, and `colour` is not used). The
// corners may be changed.
void drawPolygon(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, uint8_t colour,
                 const Texture* texture);
// Fill an already clipped and projected polygon: with the texture's first
// texel, or perspective-correct with the texture, against the depth buffer.
void fillSolid(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture);
void fillTextured(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture);
// In a finished filled frame: every pixel where the depth buffer holds the
// very depth a fill of the polygon gives it (the polygon is what shows
// there) becomes tint[pixel]. The polygon is clipped to the frustum first;
// the corners may be changed. Nothing in the line modes.
void tintPolygon(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const uint8_t* tint);
// A plus of five pixels at the record's screen position.
void drawMarker(const RasterTarget& target, const ProjectedVertex& record, uint8_t colour);
// An integer line; its end point is not set.
void drawLine(const RasterTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
