// Flattening of a brush into the preview's shared vertex and face arrays.
#include "geometry/MapObject.h"

bool MapObject::AppendToFlatList(Vertex* vertexBuffer, Face* faceBuffer, int32_t& vertexTotal, int32_t& faceTotal) {
    if (hidden) return false;
    Update();

    // Vertex i of this object lands at vertexBuffer[base + i]; the face indices
    // are shifted by the same base.
    const int32_t base = vertexTotal;
    for (int32_t i = 0; i < vertexCount; ++i) vertexBuffer[base + i] = vertices[i];
    vertexTotal = base + vertexCount;

    for (int32_t j = 0; j < faceCount; ++j) {
        Face& copy = faceBuffer[faceTotal + j];
        CopyFace(copy, faces[j]);
        for (int32_t k = 0; k < copy.vertexCount; ++k) copy.indices[k] = base + copy.indices[k];
        copy.vertices = vertexBuffer;
    }
    faceTotal = faceTotal + faceCount;
    return true;
}
