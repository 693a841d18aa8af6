// A Quake map's preview scene submitted to the 3D board the way the hardware
// preview does it: one-level textures in packed slots, the camera transform,
// back-face culling, outcode rejection, clipping to the view volume,
// projection to 640 x 480 snapped to 1/16 pixel, brightness 200. Used by
// the board benchmark and the board's real-map tests until the preview
// renderer itself exists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/Board.h"
#include "geometry/MapObject.h"
#include "geometry/VectorMath.h"

class Map;

class BoardScene {
public:
    // Imports dataDir/mapFile with the working directory at dataDir (where
    // the map's WAD path resolves); null when the file is not there or does
    // not import.
    static std::unique_ptr<BoardScene> Load(const std::string& dataDir, const std::string& mapFile);
    ~BoardScene();
    BoardScene(const BoardScene&) = delete;
    BoardScene& operator=(const BoardScene&) = delete;

    // Queries, opens and configures the board and downloads the palette and
    // every face's texture; false when the board does not open.
    bool Open(board::Board& board);
    // One frame into the back buffer (clear and faces, no swap); the number
    // of faces submitted.
    int32_t Draw(board::Board& board);

    // The camera starts at the map's player start, looking along its angle.
    Vec3 position;
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    int32_t faceCount() const { return faceCount_; }
    int32_t slotCount() const { return static_cast<int32_t>(slots_.size()); }

private:
    BoardScene() = default;
    uint8_t DownloadTexture(board::Board& board, const Texture* texture);
    void SelectSlot(board::Board& board, uint8_t slot);
    void DrawFace(board::Board& board, const Face& face, uint8_t outcodeOr);
    void Submit(board::Board& board, const ProjectedVertex* polygon, int32_t count, uint8_t slot);

    struct Slot {
        board::TextureInfo info;
        uint32_t start = 0;
        uint32_t size = 0;
        std::string name;
    };

    Map* map_ = nullptr;
    std::vector<Vertex> vertices_;
    std::unique_ptr<Face[]> faces_;
    int32_t vertexCount_ = 0;
    int32_t faceCount_ = 0;
    std::vector<ProjectedVertex> projected_;
    std::vector<Slot> slots_;
    int32_t boundSlot_ = -1;
    uint32_t palette_[256] = {};
    float cosPitch_ = 1, sinPitch_ = 0, cosYaw_ = 1, sinYaw_ = 0, cosRoll_ = 1, sinRoll_ = 0;
    ProjectedVertex clip_[2][board::kMaxPolygonVertices];
    board::Vertex list_[board::kMaxPolygonVertices];
};
