// The search for the whole-number plane of one face, for the .MAP export:
// the face's measured shape, the solid it belongs to, and the two searches
// (for a face as read or edited, and for a face whose corners a save moved
// to whole units).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/VectorMath.h"
#include "quake/ExportPlanes.h"
#include "quake/LatticePlane.h"

class MapObject;
struct Face;

// What the reader counts as on a plane.
constexpr float kOnPlane = kOnPlaneEpsilon;
// How far the corners of an imported face lie from the plane it was read
// with: float clipping of planes given by points up to a few thousand units
// from the origin (measured on id's maps: at most 0.0011).
constexpr float kCornerNoise = 0.002f;
// Far from the origin the spacing of floats takes over: a corner there lies
// within half a float step of its place on every axis, which puts it this
// many times its largest coordinate from its plane at most (sqrt(3) / 2^24).
constexpr float kCornerSpacing = 1.0f / 8388608.0f;  // 2^-23
// Deviations are measured with coordinates in units of 1/65536.
constexpr int64_t kFixedScale = 65536;

struct FaceShape {
    int32_t object = 0;  // index of the solid in the export
    int32_t face = 0;
    Vec3 centroid;
    Vec3 outNormal;         // unit, out of the solid (the corners run clockwise seen from outside)
    float residual = 0.0f;  // largest distance of a corner from the centroid's plane with outNormal
    float radius = 0.0f;    // largest distance of a corner from the centroid
    // How far the float corners may lie from the face's plane: kCornerNoise,
    // or more for a face far enough out for the float spacing to exceed it.
    float noise = kCornerNoise;
    bool hasArea = false;
    bool snapped = false;  // not planar, every corner whole: moved to whole units by a save
};

// One solid while its planes are chosen.
struct SolidWork {
    MapObject* object = nullptr;
    bool searchable = false;                        // every vertex finite and within the search's coordinate limit
    std::vector<IntPoint> fixed;                    // the vertices in fixed point
    std::vector<int8_t> state;                      // per face: kPending, kChosen or kWithoutArea
    std::vector<ExportedPlane> lines;               // per face
    std::vector<ExportedPlane> splitLines;          // more lines of faces written as several planes
    std::vector<uint8_t> throughCorners;            // per face: written through its rounded corners 0, 1, 2
    std::vector<LatticePlane> planes;               // per face, the plane written, once known
    std::vector<uint8_t> hasPlane;                  // per face
    std::vector<std::vector<int32_t>> vertexFaces;  // per vertex, the faces that use it (built when needed)
    // Boxes around the fixed vertices, for the largest Dot along a normal
    // without visiting every vertex (IndexVertices; empty for few vertices).
    struct VertexBox {
        int64_t lo[3];
        int64_t hi[3];
        // The largest m . v of the box's vertices along each of the 13
        // directions m of whole numbers -1, 0, 1 (the first not -1) and
        // their opposites ([m][1]): tighter bounds than the box's corners
        // for a slanted normal.
        int64_t extreme[13][2];
        uint32_t first = 0, count = 0;  // in boxOrder, for a leaf
        int32_t left = -1, right = -1;  // children; -1 for a leaf
    };
    std::vector<VertexBox> boxes;
    std::vector<uint32_t> boxOrder;
    std::vector<IntPoint> boxPoints;  // fixed[boxOrder[k]] for every k, for the walks to read in order
};

// Lists the faces of every vertex (vertexFaces), once.
void IndexVertexFaces(SolidWork& work);
// Builds the boxes of a solid with many vertices, once `fixed` is set.
void IndexVertices(SolidWork& work);
// The largest Dot(v, normal) over the solid's fixed vertices and
// `atLeast`, exactly (vertices that cannot pass `atLeast` are not visited),
// for a normal within NormalWithinLimit; or, once it passes `stopAbove`,
// any value above `stopAbove`.
int64_t LargestAlong(const SolidWork& work, const int64_t normal[3], int64_t atLeast = INT64_MIN,
                     int64_t stopAbove = INT64_MAX);

constexpr int8_t kPending = 0;
constexpr int8_t kChosen = 1;
constexpr int8_t kWithoutArea = 2;

struct PlaneCandidate {
    LatticePlane plane;
    float deviation = INFINITY;
};

Vec3 Corner(const Face& face, int32_t i);
bool NormalWithinLimit(const LatticePlane& plane);
LatticePlane Flipped(const LatticePlane& plane);

// The largest distance of a corner of the face from the plane, or of a
// vertex of the solid in front of it (outside the solid it would bound),
// computed exactly from the fixed-point coordinates.
float PlaneDeviation(const LatticePlane& plane, const SolidWork& work, const Face& face);

// The simplest whole-number plane that holds the face's corners within their
// noise, or, when none does, the simplest nearly as good as the best found.
PlaneCandidate SearchPlane(const FaceShape& shape, const SolidWork& work);

// For a snapped face, up to `limit` whole-number planes, simplest first,
// that pass through the cube around every corner (half-side `halfSide` in
// fixed point; 1/2 and a little is where the corner was before the save), keep every vertex of the solid within its
// cube behind them, and meet every pair of planes already chosen for neighbouring faces inside the cube of the corner
// they share.
// With `pins` (a flag per vertex of the solid), only planes through every
// pinned whole corner of the face, so that all the planes there meet in that
// one point.
std::vector<LatticePlane> SnappedCandidates(const FaceShape& shape, SolidWork& work, size_t limit, int64_t halfSide,
                                            const std::vector<uint8_t>* pins = nullptr);

// Whether the plane meets the chosen neighbour planes inside the cubes of
// the shared corners, counting only pairs with a face marked in `fresh`.
bool MeetsChosenNeighbours(const FaceShape& shape, const LatticePlane& plane, SolidWork& work,
                           const std::vector<uint8_t>& fresh, int64_t halfSide);
