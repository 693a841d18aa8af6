// Drawing the brush tools' shapes into a frame, as the leak trail is drawn.
#include "view/ToolShapes.h"

#include "view/BoxDrag.h"
#include "view/ClipTool.h"
#include "view/MapView.h"
#include "view/SelectionColours.h"
#include "view/raster/RasterizerInternal.h"

void ToolShape::addBox(const Vec3& low, const Vec3& high, uint8_t colour) {
    auto corner = [&](int32_t i) {
        return Vec3{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
    };
    // Each corner to the corners that differ from it along one axis.
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t bit : {1, 2, 4})
            if (!(i & bit)) lines.push_back({corner(i), corner(i | bit), colour});
}

void DrawToolShape(const MapView& view, const RasterTarget& target, const ToolShape& shape) {
    if (!target.frame || shape.empty()) return;
    const RenderModeInfo* mode = FindRenderMode(target.mode);
    if (!mode) return;
    // Drawn at once, never recorded with a filled frame's fills.
    RasterTarget now = target;
    now.fills = nullptr;
    const uint8_t* colours = EditorColoursIn(view);
    ProjectedVertex from, to;
    for (const ToolLine& line : shape.lines) {
        ViewTransform(&view, line.a, from);
        ViewTransform(&view, line.b, to);
        if (mode->faces == FaceDrawing::WindowLines) raster::DrawWindowEdge(now, from, to, colours[line.colour]);
        else raster::DrawPerspectiveEdge(now, from, to, colours[line.colour]);
    }
    for (const ToolMarker& marker : shape.markers) {
        ProjectedVertex record;
        ViewTransform(&view, marker.point, record);
        if (record.outcode == 0) drawMarker(now, record, colours[marker.colour]);
    }
}

void DrawToolShapes(const MapView& view, const RasterTarget& target) {
    if (!view.map) return;
    if (const ToolShape* box = BoxDragShape(*view.map)) DrawToolShape(view, target, *box);
    if (const ToolShape* clip = ClipToolShape(*view.map)) DrawToolShape(view, target, *clip);
}
