// The state of a preview of a map: the camera, the flat copy of the visible
// geometry (the preview scene) with its batches, what the renderer keeps for
// each face copy, the frame clock and the preview window. The preview keeps
// it; the map knows nothing of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/MapObject.h"
#include "geometry/VectorMath.h"
#include "platform/Platform.h"

// What the renderer keeps for one face copy of the scene.
struct SceneFaceMarks {
    uint8_t textureSlot = 0;     // its texture's slot in texture memory (0 to 255)
    uint8_t drawnLastFrame = 0;  // the latest frame submitted it
    uint8_t highlight = 0;       // the next frame that draws it draws it highlighted
};

struct PreviewState {
    PreviewState() = default;
    ~PreviewState();
    PreviewState(const PreviewState&) = delete;
    PreviewState& operator=(const PreviewState&) = delete;

    // Room for a scene of that many vertices and faces (all counts 0, every
    // face fresh, one projected point per vertex, no face linked to a map
    // face); the links are registered so that a destroyed face clears its
    // own (FaceReferences.h).
    void AllocateScene(int32_t vertexRoom, int32_t faceRoom);
    // Frees the face copies (with their own arrays), the vertices and the
    // projected points, and empties the batches.
    void FreeScene();

    float cosPitch = 1.0f, sinPitch = 0.0f, cosYaw = 1.0f, sinYaw = 0.0f, cosRoll = 1.0f, sinRoll = 0.0f;
    int32_t vertexCount = 0;
    std::vector<Vertex> vertices;            // copies of the visible objects' vertices
    std::vector<ProjectedVertex> projected;  // one per vertex, rewritten every frame
    Vec3 cameraPosition;
    // Batch b covers vertices [batchVertexStart[b], batchVertexStart[b + 1])
    // and faces [batchFaceStart[b], batchFaceStart[b + 1]).
    std::vector<int32_t> batchVertexStart;
    std::vector<int32_t> batchFaceStart;
    int32_t batchCount = 0;
    int32_t cursorAnchorX = 0, cursorAnchorY = 0;
    float pitch = 0.0f, roll = 0.0f, yaw = 0.0f;  // degrees
    int32_t faceCount = 0;
    std::unique_ptr<Face[]> faces;          // copies of the visible objects' faces
    std::vector<SceneFaceMarks> faceMarks;  // one per face copy
    // One per face copy: the map's face it was made from, through which an
    // alignment edited on the copy reaches the map (FaceAlignmentEdit.h); null
    // once that face is gone (its solid deleted, or its faces replaced by
    // an undo while the preview was paused).
    std::vector<Face*> sourceFaces;
    int32_t faceRoom = 0;
    // The platform clock at the previous and the current frame.
    uint64_t lastTimestamp = 0, timestamp = 0;
    float framesPerSecond = 0.0f;
    int32_t drawnFaceCount = 0;
    int32_t frameCount = 0;
    int32_t faceEditMode = 0;
    platform::WindowHandle previewWindow = 0;
    int32_t previewActive = 0;
    // Alignment changes made on the scene's faces since the preview started.
    int32_t alignmentChangeCount = 0;
};

// The index of a face copy of the scene; -1 for a face that is not one.
int32_t SceneFaceIndex(const PreviewState& state, const Face* face);
