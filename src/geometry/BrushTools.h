// The brush tools on single brushes: clip, subtract, merge, hollow and the
// box brush. Each makes new objects (not in any map, not linked, Update
// run) and leaves its inputs as they are; the document replaces the
// brushes. Faces that survive keep their texture and alignment.
#pragma once

#include <memory>
#include <vector>

#include "geometry/ConvexSolid.h"

struct Texture;
class MapObject;

using BrushPieces = std::vector<std::unique_ptr<MapObject>>;

// Which part of a clipped brush is kept: the side the plane's normal points
// to, the other side, or both as two brushes.
enum class ClipSide { Front, Back, Both };

// The pieces of `brush` on the kept side of `plane`, the new face on the
// plane with `texture` and the default alignment. False (no pieces) when
// the plane does not cut the brush (it lies wholly on one side, or the cut
// would leave a piece thinner than kThinnestPiece).
bool ClipBrush(const MapObject& brush, const CutPlane& plane, ClipSide side, Texture* texture, BrushPieces& pieces);

// The convex pieces of `target` outside `carver`: the target is split by
// each face plane of the carver in turn, the piece in front of the plane
// kept and the rest split further. The pieces' faces on the carver's planes
// take the carver's face. False (no pieces) when the two do not overlap
// (touching is not overlapping); true with no pieces when the target lies
// wholly inside the carver.
bool SubtractBrush(const MapObject& target, const MapObject& carver, BrushPieces& pieces);
bool SubtractSolid(const ConvexSolid& target, const ConvexSolid& carver, std::vector<ConvexSolid>& pieces);

// The convex hull of the brushes' vertices. Each hull face takes the face of
// the originals it lies on (the largest one, if several), else the face
// whose normal is nearest its own. Null when the vertices span no volume.
std::unique_ptr<MapObject> MergeBrushes(const std::vector<const MapObject*>& brushes);

// Walls `thickness` thick inside the brush's outline, one for each face
// that still has one: the wall of face i is the part of the brush within
// `thickness` of face i and not within `thickness` of any face before it,
// so the walls meet without overlapping and fill the outline less the inner
// solid. A wall's faces inside the outline take the face it belongs to
// (face i for its inner face, face j for where it meets the wall of j).
// False (no pieces) for a thickness that is not positive or that leaves no
// inner solid.
bool HollowBrush(const MapObject& brush, float thickness, BrushPieces& pieces);

// The axis-aligned box between two corners (any order), every face with
// `texture` and the default alignment, its faces and corners ordered as the
// cube primitive's. Null when it is thinner than kThinnestPiece on an axis.
std::unique_ptr<MapObject> MakeBoxBrush(const Vec3& a, const Vec3& b, Texture* texture);
