// A brush as the brush tools work on it: convex polygons with their outward
// planes, each remembering the face whose texture and alignment it carries.
// Solids are made from objects, cut, and turned back into objects.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/VectorMath.h"

struct Face;
struct Texture;
class MapObject;

// A plane: unit normal and distance (Dot(normal, p) == dist on it).
struct CutPlane {
    Vec3 normal;
    float dist = 0.0f;
};

// How a face of a solid gets its texture: from an existing face (its texture
// and alignment), else the given texture with the default alignment.
struct FaceLook {
    const Face* face = nullptr;
    Texture* texture = nullptr;
};

struct SolidFace {
    CutPlane plane;            // points out of the solid
    std::vector<Vec3> points;  // clockwise seen from outside
    FaceLook look;
};

struct ConvexSolid {
    std::vector<SolidFace> faces;
};

// Pieces thinner than this are not made: a cut that would leave one leaves
// the solid whole. The import welds corners closer than 0.1 into one, so a
// thinner piece would not read back as a solid.
constexpr float kThinnestPiece = 0.1f;
// Solids with less volume than this count as flat.
constexpr float kSmallestVolume = 0.01f;

// The plane through three points with normal (p2 - p1) x (p3 - p1); false
// when the points are (nearly) on one line.
bool CutPlaneThrough(const Vec3& p1, const Vec3& p2, const Vec3& p3, CutPlane& plane);

// The object's faces as polygons, each with the object's face as its look.
// The planes are those Update gives (corners 0, 1 and 2).
ConvexSolid SolidFromObject(const MapObject& object);
// The axis-aligned box between two corners (any order), every face with `look`.
ConvexSolid BoxSolid(const Vec3& a, const Vec3& b, const FaceLook& look);

// A new object (not in any map) with the solid's faces: corners that
// coincide become shared vertices, each face starts at the corner whose
// triangle spans its plane best, and takes its look's texture and
// alignment. Null when fewer than 4 faces are left.
MapObject* ObjectFromSolid(const ConvexSolid& solid);

float SolidVolume(const ConvexSolid& solid);
void SolidBounds(const ConvexSolid& solid, Vec3& min, Vec3& max);
// At least 4 faces and more than the smallest volume.
bool IsSolid(const ConvexSolid& solid);
