// Hollowing a brush into walls that meet without overlapping.
#include "geometry/BrushTools.h"
#include "geometry/MapObject.h"
#include "geometry/SolidCut.h"

namespace {

// Face i's plane moved `thickness` into the brush.
CutPlane Inward(const SolidFace& face, float thickness) { return {face.plane.normal, face.plane.dist - thickness}; }

}  // namespace

bool HollowBrush(const MapObject& brush, float thickness, BrushPieces& pieces) {
    if (!(thickness > 0.0f)) return false;
    const ConvexSolid solid = SolidFromObject(brush);

    // The room inside: behind every plane moved inward. Without one there
    // is nothing to hollow.
    ConvexSolid inner = solid;
    for (const SolidFace& face : solid.faces) {
        ConvexSolid back;
        if (!CutSolid(inner, Inward(face, thickness), face.look, &back, nullptr).back) return false;
        inner = std::move(back);
    }
    if (!IsSolid(inner)) return false;

    BrushPieces walls;
    for (size_t i = 0; i < solid.faces.size(); ++i) {
        // Within `thickness` of face i: in front of its inward plane.
        ConvexSolid wall;
        if (!CutSolid(solid, Inward(solid.faces[i], thickness), solid.faces[i].look, nullptr, &wall).front) continue;
        // Not within `thickness` of an earlier face: that part is its wall's.
        bool empty = false;
        for (size_t j = 0; j < i && !empty; ++j) {
            ConvexSolid back;
            if (!CutSolid(wall, Inward(solid.faces[j], thickness), solid.faces[j].look, &back, nullptr).back) {
                empty = true;
            } else {
                wall = std::move(back);
            }
        }
        if (empty || !IsSolid(wall)) continue;
        MapObject* object = ObjectFromSolid(wall);
        if (!object) return false;
        walls.emplace_back(object);
    }
    for (auto& wall : walls) pieces.push_back(std::move(wall));
    return true;
}
