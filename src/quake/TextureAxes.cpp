// Texture axes read from a plane line, kept as a face's own, and fitted to
// the editor's axis-plane projection for a plain plane line.
#include "quake/TextureAxes.h"

#include <cmath>

#include "geometry/FaceTextureAxes.h"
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

float FiniteScaleOrOne(float scale) { return scale == 0.0f || !std::isfinite(scale) ? 1.0f : scale; }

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

// The cosines of a turn leave a scale a few bits off the value the axes were
// scaled by (0.50000006 for 0.5): one that close to a save's 1/1600 steps is
// taken as that step.
float NearGridScale(float scale) {
    const float step = SnapScale(scale);
    return std::fabs(step - scale) <= 1e-5f * std::fabs(scale) ? step : scale;
}

float Component(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// A texture coordinate along `along` on the plane, as a u + b w + c in the
// coordinates the nearest axis plane keeps.
struct Row {
    float a = 0.0f, b = 0.0f, c = 0.0f;
};
struct PlaneRows {
    Row s, t;
};

// The rows of the alignment's s and t on the plane (s as the projection
// writes it, t with rows going down); false for a plane without a normal.
bool RowsOnPlane(const Vec3& sAxis, float sScale, float sOffset, const Vec3& tAxis, float tScale, float tOffset,
                 const Vec3& normal, float dist, PlaneRows& rows) {
    const int axis = TextureAxis(normal);
    if (axis == kNoAxis) return false;
    int u, w, k;
    ProjectedComponents(axis, u, w, k);
    const float nk = Component(normal, k);
    if (!(std::fabs(nk) > 0.0f)) return false;
    // On the plane, x[k] = (dist - n[u] x[u] - n[w] x[w]) / n[k].
    auto linear = [&](const Vec3& along, float scale, float offset, Row& row) {
        const float ak = Component(along, k);
        row.a = (Component(along, u) - ak * Component(normal, u) / nk) / scale;
        row.b = (Component(along, w) - ak * Component(normal, w) / nk) / scale;
        row.c = ak * dist / nk / scale + offset;
    };
    linear(sAxis, FiniteScaleOrOne(sScale), sOffset, rows.s);
    linear(tAxis, FiniteScaleOrOne(tScale), tOffset, rows.t);
    return true;
}

// Rows that give the plane a texture: finite, neither of them constant, and
// not both along one line.
bool UsableRows(const PlaneRows& rows) {
    const Row& s = rows.s;
    const Row& t = rows.t;
    if (!std::isfinite(s.a + s.b + s.c + t.a + t.b + t.c)) return false;
    const float det = s.a * t.b - s.b * t.a;
    const float size = (s.a * s.a + s.b * s.b) * (t.a * t.a + t.b * t.b);
    return size > 0.0f && std::isfinite(size) && det * det > 1e-12f * size;
}

// Axes that give a texture: finite, with finite offsets and turn, neither
// of them zero and not both along one line. Whether they give the face's own
// plane more than a streak is not asked: that plane moves by a hair when a
// save snaps the corners and the export writes planes through them, and
// axes that held on the plane read would be dropped on the plane written
// back, losing the face's numbers.
bool UsableAxes(const TextureAxes& axes) {
    const Vec3& s = axes.s;
    const Vec3& t = axes.t;
    if (!std::isfinite(s.x + s.y + s.z + t.x + t.y + t.z + axes.sOffset + axes.tOffset + axes.rotation)) return false;
    Vec3 across;
    Cross(s, t, across);
    const float size = Dot(s, s) * Dot(t, t);
    return size > 0.0f && std::isfinite(size) && Dot(across, across) > 1e-12f * size;
}

}  // namespace

bool ScanTextureAxes(const char*& p, TextureAxes& axes) {
    const char* q = p;
    TextureAxes read;
    if (!ScanBracket(q, read.s, read.sOffset) || !ScanBracket(q, read.t, read.tOffset) ||
        !ScanFloat(q, read.rotation) || !ScanFloat(q, read.sScale) || !ScanFloat(q, read.tScale))
        return false;
    axes = read;
    p = q;
    return true;
}

TextureAlignment AlignmentOfAxes(const TextureAxes& axes, const Vec3& normal) {
    if (TextureAxis(normal) == kNoAxis || !UsableAxes(axes)) return kIdentityAlignment;
    TextureAlignment out = kIdentityAlignment;
    out.hasAxes = 1;
    out.sAxis = axes.s;
    out.tAxis = axes.t;
    out.soffs = axes.sOffset;
    out.toffs = axes.tOffset;
    out.rot = axes.rotation;
    // As a plain line's scales are read: a zero counts as 1, any other
    // number stays as written.
    out.sscale = axes.sScale == 0.0f ? 1.0f : axes.sScale;
    out.tscale = axes.tScale == 0.0f ? 1.0f : axes.tScale;
    return out;
}

bool AxesTextureThePlane(const TextureAlignment& alignment, const Vec3& normal, float dist) {
    PlaneRows rows;
    return alignment.hasAxes &&
           RowsOnPlane(alignment.sAxis, alignment.sscale, alignment.soffs, alignment.tAxis, alignment.tscale,
                       alignment.toffs, normal, dist, rows) &&
           UsableRows(rows);
}

TextureAlignment NearestProjectedAlignment(const TextureAlignment& alignment, const Vec3& normal, float dist,
                                           bool* exact) {
    if (exact) *exact = true;
    if (!alignment.hasAxes) return alignment;
    if (exact) *exact = false;
    TextureAlignment out = kIdentityAlignment;
    PlaneRows rows;
    if (!RowsOnPlane(alignment.sAxis, alignment.sscale, alignment.soffs, alignment.tAxis, alignment.tscale,
                     alignment.toffs, normal, dist, rows) ||
        !std::isfinite(rows.s.a + rows.s.b + rows.s.c + rows.t.a + rows.t.b + rows.t.c) ||
        (rows.s.a == 0.0f && rows.s.b == 0.0f))
        return out;

    // The projection gives s = (u cos r + w sin r) / sscale + soffs and
    // t = (u sin r - w cos r) / tscale + toffs: the turn, in whole degrees,
    // then the scales that fit both rows best at that turn. The rotation the
    // axes were written with is taken when it fits them exactly (of the two
    // turns that fit a mirrored texture, the one its map gave); else the turn
    // of s's row.
    const float size = std::sqrt(rows.s.a * rows.s.a + rows.s.b * rows.s.b + rows.t.a * rows.t.a + rows.t.b * rows.t.b);
    auto fitAt = [&](float degrees, bool& fits) {
        TextureAlignment fit = kIdentityAlignment;
        const float r = degrees * kDegToRad;
        const float cosR = std::cos(r), sinR = std::sin(r);
        const float inverseS = rows.s.a * cosR + rows.s.b * sinR;
        const float inverseT = rows.t.a * sinR - rows.t.b * cosR;
        fit.rot = degrees;
        // A scale too large for a float (axes all but along the normal) is left at 1.
        fit.sscale = NearGridScale(FiniteScaleOrOne(1.0f / inverseS));
        fit.tscale = NearGridScale(FiniteScaleOrOne(1.0f / inverseT));
        fit.soffs = rows.s.c;
        fit.toffs = rows.t.c;
        // The same texture when the fit's rows are the axes' rows, to a part
        // in ten thousand of their size.
        fits = false;
        Vec3 s, t;
        ProjectionAxes(fit.rot, normal, s, t);
        PlaneRows fitted;
        if (RowsOnPlane(s, fit.sscale, fit.soffs, t, fit.tscale, fit.toffs, normal, dist, fitted)) {
            const float tolerance = 1e-4f * size;
            fits = std::fabs(fitted.s.a - rows.s.a) <= tolerance && std::fabs(fitted.s.b - rows.s.b) <= tolerance &&
                   std::fabs(fitted.t.a - rows.t.a) <= tolerance && std::fabs(fitted.t.b - rows.t.b) <= tolerance;
        }
        return fit;
    };
    bool fits = false;
    if (std::isfinite(alignment.rot) && alignment.rot == std::nearbyint(alignment.rot) &&
        std::fabs(alignment.rot) < 1e6f) {
        float written = std::fmod(alignment.rot, 360.0f);
        if (written < 0.0f) written += 360.0f;
        out = fitAt(written, fits);
        if (fits) out.rot = alignment.rot;  // as written: -45 stays -45
    }
    if (!fits) {
        float degrees = std::nearbyint(std::atan2(rows.s.b, rows.s.a) / kDegToRad);
        if (degrees < 0.0f) degrees += 360.0f;
        out = fitAt(static_cast<float>(static_cast<int32_t>(degrees) % 360), fits);
    }
    if (exact) *exact = fits;
    return out;
}
