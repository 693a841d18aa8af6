// Carving one brush out of another, face plane by face plane.
#include <cmath>

#include "geometry/BrushTools.h"
#include "geometry/MapObject.h"
#include "geometry/SolidCut.h"

namespace {

// The boxes overlap by more than the on-plane tolerance on every axis.
bool BoundsOverlap(const Vec3& minA, const Vec3& maxA, const Vec3& minB, const Vec3& maxB) {
    return minA.x < maxB.x - kOnPlaneEpsilon && minB.x < maxA.x - kOnPlaneEpsilon &&
           minA.y < maxB.y - kOnPlaneEpsilon && minB.y < maxA.y - kOnPlaneEpsilon &&
           minA.z < maxB.z - kOnPlaneEpsilon && minB.z < maxA.z - kOnPlaneEpsilon;
}

void ObjectBounds(const MapObject& object, Vec3& min, Vec3& max) {
    min = {INFINITY, INFINITY, INFINITY};
    max = {-INFINITY, -INFINITY, -INFINITY};
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        const Vertex& v = object.vertices[i];
        min = {std::fmin(min.x, v.x), std::fmin(min.y, v.y), std::fmin(min.z, v.z)};
        max = {std::fmax(max.x, v.x), std::fmax(max.y, v.y), std::fmax(max.z, v.z)};
    }
}

}  // namespace

bool SubtractSolid(const ConvexSolid& target, const ConvexSolid& carver, std::vector<ConvexSolid>& pieces) {
    std::vector<ConvexSolid> outside;
    ConvexSolid rest = target;
    for (const SolidFace& face : carver.faces) {
        ConvexSolid back;
        ConvexSolid front;
        const CutPieces cut = CutSolid(rest, face.plane, face.look, &back, &front);
        // Wholly in front of one of the carver's planes: no overlap at all.
        if (!cut.back) return false;
        if (cut.front && IsSolid(front)) outside.push_back(std::move(front));
        rest = std::move(back);
    }
    // What is left lies inside the carver; a sliver of it is no overlap.
    if (!IsSolid(rest)) return false;
    for (ConvexSolid& piece : outside) pieces.push_back(std::move(piece));
    return true;
}

bool SubtractBrush(const MapObject& target, const MapObject& carver, BrushPieces& pieces) {
    Vec3 targetMin, targetMax, carverMin, carverMax;
    ObjectBounds(target, targetMin, targetMax);
    ObjectBounds(carver, carverMin, carverMax);
    if (!BoundsOverlap(targetMin, targetMax, carverMin, carverMax)) return false;
    std::vector<ConvexSolid> solids;
    if (!SubtractSolid(SolidFromObject(target), SolidFromObject(carver), solids)) return false;
    BrushPieces made;
    for (const ConvexSolid& solid : solids) {
        MapObject* object = ObjectFromSolid(solid);
        // A piece that cannot be built would lose part of the target.
        if (!object) return false;
        made.emplace_back(object);
    }
    for (auto& piece : made) pieces.push_back(std::move(piece));
    return true;
}
