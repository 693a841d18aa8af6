// Moving some vertices of a brush (a vertex, the ends of an edge, the
// corners of a face) only as far as the brush stays a valid convex solid.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/VectorMath.h"

class MapObject;

enum class VertexMoveResult {
    Moved,
    NotConvex,    // a corner would lie outside a face, or a face would bend inward
    Flat,         // no volume left
    TooFewFaces,  // fewer than 4 faces left
};

// What a move would make of the brush. Corners that the move brings
// together (within 0.01 on every axis) become one vertex, faces left with
// fewer than 3 corners or no area go, and a face whose corners no longer lie
// in one plane is split into a fan of triangles, from the first corner whose
// fan keeps the brush convex.
struct VertexMovePlan {
    struct PlannedFace {
        std::vector<int32_t> corners;  // indices into positions
        int32_t source = 0;            // the face of the brush it comes from
    };
    std::vector<Vec3> positions;
    std::vector<int32_t> vertexMap;  // each old vertex's new index
    std::vector<PlannedFace> faces;
    std::vector<int32_t> faceMap;  // each old face's first new face, -1 when it goes
    // No corners joined, no face gone or split: the move changes positions only.
    bool samePattern = true;
};

// Plans moving the vertices `moved` (indices into the brush's vertices,
// repeats and indices out of range ignored) by `delta`; anything but Moved
// means the move is refused and the plan is not to be applied.
VertexMoveResult PlanVertexMove(const MapObject& brush, const std::vector<int32_t>& moved, const Vec3& delta,
                                VertexMovePlan& plan);
// The same for vertices that each go to a place of their own: moved[k] to
// to[k] (a turn or a scale of some corners). Indices out of range, and
// repeats after the first, are ignored.
VertexMoveResult PlanVertexPlacement(const MapObject& brush, const std::vector<int32_t>& moved,
                                     const std::vector<Vec3>& to, VertexMovePlan& plan);

// Makes the brush what the plan says and runs Update. With the same pattern
// the vertices move in place (pointers to them stay good, selected flags
// kept); otherwise the brush gets new vertex and face arrays, nothing in
// them selected, and whatever pointed into the old ones (selections) must
// have let go first. Faces keep their texture and alignment.
void ApplyVertexMove(MapObject& brush, const VertexMovePlan& plan);
