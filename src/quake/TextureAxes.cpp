// Texture axes read from a plane line and turned into the editor's axis-plane
// alignment.
#include "quake/TextureAxes.h"

#include <cmath>

#include "quake/MapLineReader.h"

namespace {

bool Expect(const char*& p, char c) {
    const char* q = SkipBlanks(p);
    if (*q != c) return false;
    p = q + 1;
    return true;
}

bool ScanBracket(const char*& p, Vec3& axis, float& offset) {
    return Expect(p, '[') && ScanFloat(p, axis.x) && ScanFloat(p, axis.y) && ScanFloat(p, axis.z) &&
           ScanFloat(p, offset) && Expect(p, ']');
}

float UsableScale(float scale) { return scale == 0.0f || !std::isfinite(scale) ? 1.0f : scale; }

// The world coordinates the projection keeps for an axis plane: (x, y) for
// floors and ceilings, (x, z) for walls facing y, (y, z) for walls facing x;
// `kept` is the dropped one.
void ProjectedComponents(int axis, int& u, int& w, int& kept) {
    if (axis <= 1) {
        u = 0, w = 1, kept = 2;
    } else if (axis <= 3) {
        u = 0, w = 2, kept = 1;
    } else {
        u = 1, w = 2, kept = 0;
    }
}

float Component(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

}  // namespace

bool ScanTextureAxes(const char*& p, TextureAxes& axes) {
    const char* q = p;
    TextureAxes read;
    float rotation = 0.0f;
    if (!ScanBracket(q, read.s, read.sOffset) || !ScanBracket(q, read.t, read.tOffset) || !ScanFloat(q, rotation) ||
        !ScanFloat(q, read.sScale) || !ScanFloat(q, read.tScale))
        return false;
    axes = read;
    p = q;
    return true;
}

TextureAlignment AlignmentFromAxes(const TextureAxes& axes, const Vec3& normal, float dist) {
    TextureAlignment out = kIdentityAlignment;
    const int axis = TextureAxis(normal);
    if (axis == kNoAxis) return out;
    int u, w, k;
    ProjectedComponents(axis, u, w, k);
    const float nk = Component(normal, k);
    if (!(std::fabs(nk) > 0.0f)) return out;
    // On the plane, x[k] = (dist - n[u] x[u] - n[w] x[w]) / n[k], so each
    // texture coordinate is a u + b w + c in the kept coordinates.
    auto linear = [&](const Vec3& along, float scale, float offset, float& a, float& b, float& c) {
        const float ak = Component(along, k);
        a = (Component(along, u) - ak * Component(normal, u) / nk) / scale;
        b = (Component(along, w) - ak * Component(normal, w) / nk) / scale;
        c = ak * dist / nk / scale + offset;
    };
    float as, bs, cs, at, bt, ct;
    linear(axes.s, UsableScale(axes.sScale), axes.sOffset, as, bs, cs);
    linear(axes.t, UsableScale(axes.tScale), axes.tOffset, at, bt, ct);
    if (!std::isfinite(as + bs + cs + at + bt + ct) || (as == 0.0f && bs == 0.0f)) return out;

    // The projection gives s = (u cos r + w sin r) / sscale + soffs and
    // t = (u sin r - w cos r) / tscale + toffs: the turn from s's row, in
    // whole degrees, then the scales that fit both rows best at that turn.
    float degrees = std::nearbyint(std::atan2(bs, as) / kDegToRad);
    if (degrees < 0.0f) degrees += 360.0f;
    const float r = degrees * kDegToRad;
    const float cosR = std::cos(r), sinR = std::sin(r);
    const float inverseS = as * cosR + bs * sinR;
    const float inverseT = at * sinR - bt * cosR;
    out.rot = static_cast<float>(static_cast<int32_t>(degrees) % 360);
    // A scale too large for a float (axes all but along the normal) is left at 1.
    out.sscale = UsableScale(1.0f / inverseS);
    out.tscale = UsableScale(1.0f / inverseT);
    // Offsets are numbers, as a plane line now gives them: kept, fractions and all.
    out.soffs = cs;
    out.toffs = ct;
    return out;
}
