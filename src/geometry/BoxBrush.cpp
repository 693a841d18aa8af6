// The box brush between two corners.
#include <cmath>

#include "geometry/BrushTools.h"
#include "geometry/MapObject.h"

std::unique_ptr<MapObject> MakeBoxBrush(const Vec3& a, const Vec3& b, Texture* texture) {
    if (!(std::fabs(a.x - b.x) >= kThinnestPiece && std::fabs(a.y - b.y) >= kThinnestPiece &&
          std::fabs(a.z - b.z) >= kThinnestPiece))
        return nullptr;
    std::unique_ptr<MapObject> box(ObjectFromSolid(BoxSolid(a, b, FaceLook{nullptr, texture})));
    // Built like the cube primitive, it is not one: a box of any size.
    if (box) box->primitiveType = 0;
    return box;
}
