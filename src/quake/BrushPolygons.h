// Brush planes to polygons: the working records of one brush block, the
// clipping of a huge square in each plane by all the others, and the welding
// of the polygon corners into one shared vertex list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/ReadPlanes.h"
#include "geometry/TextureAlignment.h"
#include "geometry/VectorMath.h"

struct QuakeEntity;

// A stored point: x, y, z and one word that nothing uses.
struct BrushPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// A polygon is a fixed record; a clip that would need more corners degenerates.
constexpr int kMaxPolygonPoints = 64;
// Texture names of plane lines hold at most 63 characters, as the .vsp
// file's name field does; a WAD holds names of at most 15.
constexpr int kBrushTextureNameSize = 64;
constexpr int kWadTextureNameLimit = 15;
// A plane line whose points lie further out than this on any axis (where
// floats no longer hold every whole number), or are no finite numbers, names
// no plane a brush of the editor can have: its face is left out, with a
// message, rather than dropped as a plane that misses the brush.
constexpr float kPlanePointLimit = 16777216.0f;  // 2^24
// Half the side of the square every plane's polygon starts from.
constexpr float kBasePolygonExtent = 8192.0f;
// Brush corners may lie this far from the origin on every axis. A brush that
// reaches beyond the start squares is built again from far larger ones.
constexpr float kBrushCoordinateLimit = 131072.0f;

// One plane line while its brush is read and its polygon built.
struct BrushPlane {
    uint8_t discard = 0;
    int32_t pointCount = 0;
    BrushPoint planePoints[3];
    BrushPoint points[kMaxPolygonPoints];
    Vec3 normal;
    float dist = 0.0f;
    char textureName[kBrushTextureNameSize] = {};
    TextureAlignment alignment = kIdentityAlignment;
    // Why the reader leaves the line out (kPlaneKept when it does not).
    uint8_t refused = 0;
    // The plane line the record was read from: its place in the brush block.
    int32_t source = 0;
};

constexpr uint8_t kPlaneKept = 0;
constexpr uint8_t kPlaneFarPoint = 1;  // a point beyond kPlanePointLimit
constexpr uint8_t kPlaneLongName = 2;  // a texture name longer than 63 characters

// One plane that kept a polygon: its plane data and its corners as indices
// into the brush's welded vertices, in polygon order (indexCount entries of
// the brush's index array from firstIndex on).
struct BrushFace {
    Vec3 normal;
    BrushPoint planePoints[3];
    char textureName[kBrushTextureNameSize] = {};
    int32_t firstIndex = 0;
    int32_t indexCount = 0;
    TextureAlignment alignment = kIdentityAlignment;
    int32_t source = 0;  // the plane line's place in the brush block
};

// One brush block of the file, with its faces and welded vertices once built.
struct QuakeBrush {
    std::vector<BrushFace> faces;
    std::vector<BrushPoint> vertices;
    std::vector<int32_t> indices;  // the corners of all faces, face after face
    // The plane lines of the faces, for the solid made of the brush (set by
    // the reader; null for a brush built otherwise).
    SharedReadPlanes readPlanes;
    QuakeEntity* owner = nullptr;
    QuakeBrush* next = nullptr;
    QuakeBrush* prev = nullptr;

    const int32_t* FaceIndices(const BrushFace& face) const { return indices.data() + face.firstIndex; }
};

enum class ClipOutcome { OnPlane, Degenerate, AllFront, AllBack, Split };

// The unit vectors along the sides of a plane's start square: `up` the world
// z axis (x for a plane facing along z) made perpendicular to the normal,
// `right` = up x normal. False when the normal selects no axis.
bool SquareAxes(const Vec3& normal, Vec3& up, Vec3& right);

// Sets the plane's polygon to the square of side 2 * 8192 around the point of
// the plane nearest the origin, with the plane's orientation. False (after
// "Could not find major axis" on standard output) when the normal selects no
// axis.
bool BasePolygon(BrushPlane& plane);

// Clips `polygon` by the plane (normal, dist). `front` receives the part in
// front (or P itself when all of it is); `back`, when not null, the part
// behind. Outputs receive the polygon's plane data with their points.
ClipOutcome ClipPolygon(const BrushPlane& polygon, const Vec3& normal, float dist, BrushPlane& front, BrushPlane* back);

// Builds every plane's polygon inside the brush; drops the planes left
// without one. False when fewer than 4 remain or a plane has no axis.
bool BuildPolygons(std::vector<BrushPlane>& planes);
// The same without writing to standard output: a plane without an axis sets
// `noAxis` instead, for the caller to report "Could not find major axis"
// where BuildPolygons would have (threads building brushes side by side
// leave the reporting to the one that puts their results in order).
bool BuildPolygonsQuietly(std::vector<BrushPlane>& planes, bool& noAxis);
// What BuildPolygons writes for a plane without an axis.
void ReportNoMajorAxis();
// BuildPolygonsQuietly over `count` records in place: the kept planes are
// moved to the front in order; returns how many there are (0 when a plane
// has no axis).
size_t BuildPolygonsIn(BrushPlane* planes, size_t count, bool& noAxis);
// BuildPolygonsIn's two halves: every plane's polygon and discard flag (false
// when a plane has no axis), then the kept planes moved to the front.
bool ClipEveryPlane(BrushPlane* planes, size_t count, bool& noAxis);
size_t CompactPlanes(BrushPlane* planes, size_t count);
// Whether the start squares held the whole brush, after ClipEveryPlane: no
// corner of a kept polygon lies within a unit of the edge of any plane's
// square. The corners of a closed brush lie inside every square then, so no
// polygon was cut short and no plane lost its face to a square too small.
bool InsideStartSquares(const BrushPlane* planes, size_t count);
// BuildPolygonsIn for the reader: a brush the start squares hold gives
// exactly what BuildPolygonsIn gives; one that reaches beyond them is built
// again in double precision from squares large enough for any brush within
// kBrushCoordinateLimit. A brush whose corners lie beyond that limit sets
// `beyondLimit` and gives 0; a brush open on a side keeps the faces the
// start squares bound. The plane points must be set (the large build takes
// its planes from them).
size_t BuildBrushPolygonsIn(BrushPlane* planes, size_t count, bool& noAxis, bool& beyondLimit);
// WeldBrush over `count` records, which it leaves as they are.
bool WeldPlanes(const BrushPlane* planes, size_t count, QuakeBrush& brush);
// Gives the record the values of a new one, except its polygon points, so
// that records can be reused without clearing room for 64 points each time.
void ResetPlaneRecord(BrushPlane& plane);

// Welds the polygon corners into the brush's vertices (within 0.1 on every
// axis) and gives it one face per plane; empties the plane array.
bool WeldBrush(std::vector<BrushPlane>& planes, QuakeBrush& brush);
