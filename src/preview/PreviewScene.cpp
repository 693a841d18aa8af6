// The preview scene: flat copies of the vertices and faces of the map's
// visible solids, each face copy linked to the map's face it came from, in
// batches of whole solids with more than 260 faces each.
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "preview/PreviewRenderer.h"

void BuildPreviewScene(Map& map, PreviewState& state) {
    // Room for every solid, hidden ones included; each face copy starts fresh.
    const int32_t faceRoom = map.CountFaces();
    state.AllocateScene(map.CountVertices(), faceRoom);
    // A batch holds whole solids with at least 261 faces, so there are at
    // most faceRoom / 261 + 1 batches and one more boundary than batches.
    state.batchVertexStart.reserve(static_cast<size_t>(faceRoom / kBatchFaceLimit) + 2);
    state.batchFaceStart.reserve(static_cast<size_t>(faceRoom / kBatchFaceLimit) + 2);
    state.batchVertexStart.push_back(0);
    state.batchFaceStart.push_back(0);

    const int32_t visibleFaces = map.CountVisibleFaces();
    for (MapObject* object = map.objects; object; object = object->next) {
        const int32_t firstFace = state.faceCount;
        if (!object->AppendToFlatList(state.vertices.data(), state.faces.get(), state.vertexCount, state.faceCount))
            continue;
        for (int32_t j = 0; j < object->faceCount; ++j)
            state.sourceFaces[static_cast<size_t>(firstFace + j)] = &object->faces[j];
        const int32_t sinceBoundary = state.faceCount - state.batchFaceStart.back();
        // A boundary with no faces since the last one would only make an
        // empty batch (solids without faces at the end of the list).
        if (sinceBoundary == 0) continue;
        if (sinceBoundary > kBatchFaceLimit || state.faceCount == visibleFaces) {
            state.batchVertexStart.push_back(state.vertexCount);
            state.batchFaceStart.push_back(state.faceCount);
            ++state.batchCount;
        }
    }
}
