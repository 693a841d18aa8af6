// The perspective projection of the map views: which side of the frustum
// planes a camera-space point lies on, and its place on the screen.
#include <cstring>

#include "geometry/PolygonClip.h"
#include "view/raster/RasterTarget.h"

namespace {

int32_t FloatBits(float v) {
    int32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

uint8_t PerspectiveOutcode(float x, float y, float z) {
    uint8_t code = 0;
    if (x > z) code |= kOutsideXPlus;
    if (x < -z) code |= kOutsideXMinus;
    if (y > z) code |= kOutsideYPlus;
    if (y < -z) code |= kOutsideYMinus;
    // Compared as integers so that every negative z, even -0, counts as behind.
    if (FloatBits(z) < FloatBits(1.0f)) code |= kOutsideNear;
    return code;
}

void ProjectPerspective(int32_t width, int32_t height, ProjectedVertex& record) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float inverseDepth = 1.0f / record.z;
    record.inverseDepth = inverseDepth;
    record.screenX = RoundToSixteenth((w - 2.0f) * inverseDepth * record.x * 0.5f + w * 0.5f);
    record.screenY = RoundToSixteenth((h - 2.0f) * record.y * inverseDepth * 0.5f + h * 0.5f);
    record.needsProjection = 0;
}
