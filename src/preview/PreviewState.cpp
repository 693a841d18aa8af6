// The preview scene's storage: allocated for a preview, its links to the
// map's faces registered against dangling, freed when the preview stops.
#include "preview/PreviewState.h"

#include <functional>

#include "geometry/FaceReferences.h"

PreviewState::~PreviewState() { FreeScene(); }

void PreviewState::AllocateScene(int32_t vertexRoom, int32_t faceRoomWanted) {
    FreeScene();
    const int32_t vertexSlots = vertexRoom > 0 ? vertexRoom : 0;
    faceRoom = faceRoomWanted > 0 ? faceRoomWanted : 0;
    vertices.assign(static_cast<size_t>(vertexSlots), Vertex{});
    projected.assign(static_cast<size_t>(vertexSlots), ProjectedVertex{});
    faces.reset(new Face[static_cast<size_t>(faceRoom)]);
    faceMarks.assign(static_cast<size_t>(faceRoom), SceneFaceMarks{});
    sourceFaces.assign(static_cast<size_t>(faceRoom), nullptr);
    RegisterFaceReferences(sourceFaces.data(), faceRoom);
}

void PreviewState::FreeScene() {
    if (!sourceFaces.empty()) UnregisterFaceReferences(sourceFaces.data());
    std::vector<Face*>().swap(sourceFaces);
    std::vector<SceneFaceMarks>().swap(faceMarks);
    faces.reset();
    faceRoom = 0;
    faceCount = 0;
    vertexCount = 0;
    std::vector<Vertex>().swap(vertices);
    std::vector<ProjectedVertex>().swap(projected);
    batchVertexStart.clear();
    batchFaceStart.clear();
    batchCount = 0;
}

int32_t SceneFaceIndex(const PreviewState& state, const Face* face) {
    const Face* first = state.faces.get();
    const std::less<const Face*> before;
    if (!face || !first || before(face, first) || !before(face, first + state.faceCount)) return -1;
    return static_cast<int32_t>(face - first);
}
