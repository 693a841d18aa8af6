// Clipping a brush by a plane, keeping one side or both.
#include "geometry/BrushTools.h"
#include "geometry/MapObject.h"
#include "geometry/SolidCut.h"

namespace {

bool AddPiece(const ConvexSolid& solid, BrushPieces& pieces) {
    if (!IsSolid(solid)) return false;
    MapObject* object = ObjectFromSolid(solid);
    if (object) pieces.emplace_back(object);
    return object != nullptr;
}

}  // namespace

bool ClipBrush(const MapObject& brush, const CutPlane& plane, ClipSide side, Texture* texture, BrushPieces& pieces) {
    const ConvexSolid solid = SolidFromObject(brush);
    ConvexSolid back;
    ConvexSolid front;
    const CutPieces cut = CutSolid(solid, plane, FaceLook{nullptr, texture}, &back, &front);
    if (!cut.back || !cut.front) return false;
    // A kept part that cannot be built leaves the brush as it is.
    BrushPieces made;
    if (side != ClipSide::Back && !AddPiece(front, made)) return false;
    if (side != ClipSide::Front && !AddPiece(back, made)) return false;
    for (auto& piece : made) pieces.push_back(std::move(piece));
    return true;
}
