// What the brush tools show while they are used, in every view of the map:
// the box being drawn, the clip tool's points, plane and the parts it
// keeps. Each tool keeps its shape as world lines and markers; frames draw
// them over everything once their faces are finished.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/VectorMath.h"

class Map;
class MapView;
struct RasterTarget;

// Colours are entries of the editor palette (the filled modes show the
// nearest colour of theirs).
struct ToolLine {
    Vec3 a, b;
    uint8_t colour = 1;
};
struct ToolMarker {
    Vec3 point;
    uint8_t colour = 1;
};
struct ToolShape {
    std::vector<ToolLine> lines;
    std::vector<ToolMarker> markers;
    bool empty() const { return lines.empty() && markers.empty(); }
    void clear() {
        lines.clear();
        markers.clear();
    }
    // The twelve edges of the box between two corners.
    void addBox(const Vec3& low, const Vec3& high, uint8_t colour);
};

// Draws the shape into the view's finished frame: lines clipped as the
// view's edges are (to the frustum, or to the window in 2D), then markers.
void DrawToolShape(const MapView& view, const RasterTarget& target, const ToolShape& shape);
// Every tool's shape for the view's map.
void DrawToolShapes(const MapView& view, const RasterTarget& target);
