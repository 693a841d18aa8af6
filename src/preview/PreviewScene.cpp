// The preview scene: flat copies of the vertices and faces of the map's
// visible solids, in batches of whole solids with more than 260 faces each.
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "preview/PreviewRenderer.h"

void BuildPreviewScene(Map& map) {
    PreviewState& state = map.preview;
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
        if (!object->AppendToFlatList(state.vertices.data(), state.faces.get(), state.vertexCount, state.faceCount))
            continue;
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
