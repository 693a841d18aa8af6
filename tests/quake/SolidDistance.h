// How far a solid moved through a round trip: the largest distance from a
// vertex of either solid to the nearest vertex of the other.
#pragma once

#include <algorithm>
#include <cmath>

#include "geometry/MapObject.h"

namespace quaketest {

inline float FarthestVertex(const MapObject& from, const MapObject& to) {
    float farthest = 0.0f;
    for (int32_t i = 0; i < from.vertexCount; ++i) {
        float nearest = INFINITY;
        for (int32_t j = 0; j < to.vertexCount; ++j) {
            const float dx = from.vertices[i].x - to.vertices[j].x;
            const float dy = from.vertices[i].y - to.vertices[j].y;
            const float dz = from.vertices[i].z - to.vertices[j].z;
            nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

inline float VertexDistance(const MapObject& a, const MapObject& b) {
    return std::max(FarthestVertex(a, b), FarthestVertex(b, a));
}

}  // namespace quaketest
