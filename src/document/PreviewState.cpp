// The preview scene's storage: allocated for a map's preview, registered
// against dangling face links, freed when the preview stops or the map goes.
#include "document/PreviewState.h"

#include "geometry/FaceCopyLinks.h"

PreviewState::~PreviewState() { FreeScene(); }

void PreviewState::AllocateScene(int32_t vertexRoom, int32_t faceRoomWanted) {
    FreeScene();
    const int32_t vertexSlots = vertexRoom > 0 ? vertexRoom : 0;
    faceRoom = faceRoomWanted > 0 ? faceRoomWanted : 0;
    vertices.assign(static_cast<size_t>(vertexSlots), Vertex{});
    projected.assign(static_cast<size_t>(vertexSlots), ProjectedVertex{});
    faces.reset(new Face[static_cast<size_t>(faceRoom)]);
    RegisterFaceCopies(faces.get(), faceRoom);
}

void PreviewState::FreeScene() {
    if (faces) UnregisterFaceCopies(faces.get());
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
