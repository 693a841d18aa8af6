// Texture axes: the projection's, a face's own, and their turns about the
// face's normal.
#include "geometry/FaceTextureAxes.h"

#include <cmath>
#include <cstdint>

namespace {

// The world axes an axis plane keeps as (u, w): (x, y) for floors and
// ceilings, (x, z) for walls facing y, (y, z) for walls facing x.
void PlaneAxes(int axis, Vec3& u, Vec3& w) {
    if (axis == kNoAxis || axis <= 1) {
        u = {1.0f, 0.0f, 0.0f};
        w = {0.0f, 1.0f, 0.0f};
    } else if (axis <= 3) {
        u = {1.0f, 0.0f, 0.0f};
        w = {0.0f, 0.0f, 1.0f};
    } else {
        u = {0.0f, 1.0f, 0.0f};
        w = {0.0f, 0.0f, 1.0f};
    }
}

// The direction about which the projection's rotation turns a texture
// counterclockwise: u turns towards w.
Vec3 TurnDirection(int axis) {
    if (axis <= 1) return {0.0f, 0.0f, 1.0f};
    if (axis <= 3) return {0.0f, -1.0f, 0.0f};
    return {1.0f, 0.0f, 0.0f};
}

// v turned about the unit vector n by the angle of cosine c and sine s.
Vec3 Turned(const Vec3& v, const Vec3& n, float c, float s) {
    Vec3 cross;
    Cross(n, v, cross);
    const float along = Dot(n, v) * (1.0f - c);
    return {v.x * c + cross.x * s + n.x * along, v.y * c + cross.y * s + n.y * along,
            v.z * c + cross.z * s + n.z * along};
}

// The cosine and sine of a turn in degrees; exact for a quarter turn's
// multiples, whose float sines and cosines would leave a component of
// -4.371139e-08 where the axis has none (written into exported maps and
// growing with each further turn).
void CosSin(float degrees, float& c, float& s) {
    const float quarters = degrees / 90.0f;
    if (std::isfinite(quarters) && quarters == std::nearbyint(quarters) && std::fabs(quarters) < 1e7f) {
        static constexpr float kCos[4] = {1.0f, 0.0f, -1.0f, 0.0f};
        static constexpr float kSin[4] = {0.0f, 1.0f, 0.0f, -1.0f};
        int32_t quarter = static_cast<int32_t>(std::fmod(quarters, 4.0f));
        if (quarter < 0) quarter += 4;
        c = kCos[quarter];
        s = kSin[quarter];
        return;
    }
    const float r = degrees * kDegToRad;
    c = std::cos(r);
    s = std::sin(r);
}

}  // namespace

void ProjectionAxes(float rot, const Vec3& normal, Vec3& s, Vec3& t) {
    Vec3 u, w;
    PlaneAxes(TextureAxis(normal), u, w);
    float c, n;
    CosSin(rot, c, n);
    // S = (u cos r + w sin r) / sscale + soffs, T = (w cos r - u sin r) /
    // tscale - toffs, and rows go down as T grows negative.
    s = {u.x * c + w.x * n, u.y * c + w.y * n, u.z * c + w.z * n};
    t = {u.x * n - w.x * c, u.y * n - w.y * c, u.z * n - w.z * c};
}

TextureAlignment WithOwnAxes(const TextureAlignment& alignment, const Vec3& normal) {
    if (alignment.hasAxes) return alignment;
    TextureAlignment own = alignment;
    own.hasAxes = 1;
    ProjectionAxes(alignment.rot, normal, own.sAxis, own.tAxis);
    return own;
}

void TexelOfPoint(const TextureAlignment& alignment, const Vec3& normal, const Vec3& p, float& s, float& t) {
    if (alignment.hasAxes) {
        s = Dot(p, alignment.sAxis) / UsableScale(alignment.sscale) + alignment.soffs;
        t = Dot(p, alignment.tAxis) / UsableScale(alignment.tscale) + alignment.toffs;
        return;
    }
    int axis = TextureAxis(normal);
    if (axis == kNoAxis) axis = 0;
    Vec3 u, w;
    PlaneAxes(axis, u, w);
    const float pu = Dot(p, u), pw = Dot(p, w);
    const float r = alignment.rot * kDegToRad;
    const float c = std::cos(r), n = std::sin(r);
    s = (pu * c + pw * n) / UsableScale(alignment.sscale) + alignment.soffs;
    t = -((pw * c - pu * n) / UsableScale(alignment.tscale) - alignment.toffs);
}

void TurnOwnAxes(TextureAlignment& alignment, const Vec3& normal, float degrees) {
    const int axis = TextureAxis(normal);
    if (!alignment.hasAxes || axis == kNoAxis) return;
    Vec3 n = normal;
    Normalize(n);
    const float sense = Dot(n, TurnDirection(axis)) >= 0.0f ? 1.0f : -1.0f;
    float c, s;
    CosSin(sense * degrees, c, s);
    alignment.sAxis = Turned(alignment.sAxis, n, c, s);
    alignment.tAxis = Turned(alignment.tAxis, n, c, s);
    alignment.rot += degrees;
}
