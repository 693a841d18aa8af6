// Cutting a convex solid by a plane into the part behind it and the part in
// front of it, the one step every brush tool is built from.
#pragma once

#include "geometry/ConvexSolid.h"

// Which pieces a cut left.
struct CutPieces {
    bool back = false;
    bool front = false;
};

// Splits `solid` by `plane`: `back` gets the part behind it (the side
// opposite the normal), `front` the part in front; either may be null when
// not wanted. Corners within kOnPlaneEpsilon of the plane count as on it. A
// solid that lies on one side, or whose other part would be thinner than
// kThinnestPiece, goes whole to that side. Faces that are cut keep their
// plane and look; the new face on the plane (its normal `plane.normal` on
// the back piece, the reverse on the front piece) gets `capLook`. A corner
// made where an edge crosses the plane is computed from the edge's ends in
// one fixed order, so the two faces that share the edge share the corner
// exactly; on an axis-aligned plane it lies exactly on the plane.
CutPieces CutSolid(const ConvexSolid& solid, const CutPlane& plane, const FaceLook& capLook, ConvexSolid* back,
                   ConvexSolid* front);
