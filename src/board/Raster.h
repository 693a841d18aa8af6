// The rasterizer's inner records: a polygon prepared for drawing (its edges
// in 1/16 pixel, its attribute planes and the state it was drawn with) and
// the span routines that fill one row of it.
//
// Pixel (i, j) is sampled at its centre (i + 0.5, j + 0.5). A row of a
// polygon holds the pixels whose centres lie inside it, a centre exactly on a
// left or top edge counting as inside and one on a right or bottom edge as
// outside, so polygons sharing an edge cover every pixel along it once.
//
// Along a span, 1/w and the depth test are exact per pixel; texture
// coordinates and iterated colour are divided by 1/w at the span's start, at
// every 16th pixel from it and at its last pixel, and interpolated in fixed
// point between those points (SegmentStep). Texture coordinates are 16.16
// texels; point sampling takes the texel a coordinate falls in, bilinear the
// four around it (texel centres at +1/2) weighted in 1/64 texel steps. The
// colour of a pixel is texel x iterated colour, then fog (PixelMath.h).
#pragma once

#include <cstdint>
#include <vector>

#include "board/BoardTypes.h"
#include "board/Fog.h"
#include "board/TextureMemory.h"

namespace board {

constexpr int32_t kSegmentPixels = 16;
// Vertices beyond this many pixels from the origin are refused: it keeps
// every 1/16-pixel quantity exact in a float and every edge product in 64 bits.
constexpr float kMaxCoordinate = 262144.0f;

// Colours arrive as 0xAABBGGRR and are kept as 0x00RRGGBB.
inline uint32_t ColourFromAbgr(uint32_t abgr) {
    return ((abgr & 0xFF) << 16) | (abgr & 0xFF00) | ((abgr >> 16) & 0xFF);
}

struct Targets {
    uint32_t* colour = nullptr;  // kScreenWidth x kScreenHeight, 0x00RRGGBB
    float* depth = nullptr;      // 1/w of the nearest pixel drawn
    uint16_t* lfb = nullptr;     // the linear frame buffer view, kLfbStridePixels per row
};

// One edge, top end first, in 1/16 pixel. Active in rows rowBegin..rowEnd-1.
struct alignas(16) EdgeRecord {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t rowBegin = 0, rowEnd = 0;
    bool left = false;
};

// A linear function of the screen position relative to the polygon's
// origin vertex: value = (base + dy * (py - originY)) + dx * (px - originX).
struct AttributePlane {
    float base = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
};

struct PolygonRecord;
using SpanFunction = void (*)(const PolygonRecord& polygon, const Targets& targets, int32_t row, int32_t xBegin,
                              int32_t xEnd);

// Depth handling of a polygon: no test and no write, or a test on 1/w.
enum class DepthTest : uint8_t { Off, Less, LessOrEqual };

struct alignas(16) PolygonRecord {
    bool isClear = false;    // a buffer clear instead of a polygon
    bool mergesLfb = false;  // the linear frame buffer's written pixels into the colour buffer instead
    uint32_t clearColour = 0;
    float clearDepth = 0.0f;

    int32_t rowBegin = 0, rowEnd = 0;
    int32_t columnBegin = 0, columnEnd = kScreenWidth;  // bounds of the pixels it may touch
    int32_t firstEdge = 0, edgeCount = 0;
    float originX = 0.0f, originY = 0.0f;
    AttributePlane oow, s, t;         // s and t in 16.16 texels over w
    AttributePlane red, green, blue;  // iterated colour over w
    bool colourIterated = false;
    // A constant colour in 8.8 fixed point per channel (r, g, b).
    int32_t constantColour[3] = {0, 0, 0};

    BoundTexture texture;
    bool bilinear = false;
    bool fog = false;
    DepthTest depthTest = DepthTest::Off;
    bool depthWrite = false;
    const uint16_t* fogBlend = nullptr;   // kFogPositions blend factors
    const FogShade* fogShades = nullptr;  // for fogged grey polygons: kFogPositions shades
    uint32_t fogColour = 0;
    SpanFunction span = nullptr;
};

// The drawing state a polygon takes from the board when it is submitted.
struct RenderState {
    BoundTexture texture;
    bool bilinear = true;
    bool fog = false;
    DepthTest depthTest = DepthTest::Off;
    bool depthWrite = true;
    const uint16_t* fogBlend = nullptr;
    uint32_t fogColour = 0;
};

// Validates and prepares one polygon into a freshly reset record; false
// when it draws nothing (too few or too many vertices, NaN or infinite or
// out-of-range values, a 1/w not above 0, no area, nothing on screen). Its edges go to `edges`, which has
// room for kMaxPolygonVertices; record.edgeCount says how many.
bool PreparePolygon(int32_t count, const Vertex* vertices, const RenderState& state, PolygonRecord& record,
                    EdgeRecord* edges);

// The optimised span routine for the record's state, and whether it is a
// grey one (one colour factor for all three channels: fogShades needed).
SpanFunction SelectFastSpan(const PolygonRecord& record);
bool IsGrey(const PolygonRecord& record);
// The plain per-pixel routine every fast routine must match.
void ReferenceSpan(const PolygonRecord& polygon, const Targets& targets, int32_t row, int32_t xBegin, int32_t xEnd);

// An edge's first pixel at or right of its crossing, row by row: exact
// integer stepping of ceil(crossing - 1/2) (see Coverage.cpp).
struct EdgeStepper {
    int64_t quotient = 0, remainder = 0;
    int64_t quotientStep = 0, remainderStep = 0, divisor = 1;
    int32_t rowBegin = 0, rowEnd = 0;
    bool left = false;
};

// Scratch space of one drawing thread, reused from frame to frame; a cache
// line of its own, so that threads never write to a line another reads.
struct alignas(64) RowScratch {
    std::vector<EdgeStepper> steppers;
    int64_t fragments = 0;
};

// Copies the pixels of the visible columns of the linear frame buffer view
// that hold anything but kLfbUntouched into the colour buffer, rows
// rowBegin..rowEnd-1, and marks them untouched again.
void MergeLfbRows(const Targets& targets, int32_t rowBegin, int32_t rowEnd);

// Draws the rows rowBegin..rowEnd-1 of a record (a polygon, a clear or a merge). The
// reference form finds each row's span by direct division and fills it with
// ReferenceSpan; both forms give the same pixels.
void DrawRecordRows(const PolygonRecord& record, const EdgeRecord* edges, int32_t rowBegin, int32_t rowEnd,
                    const Targets& targets, bool reference, RowScratch& scratch);

}  // namespace board
