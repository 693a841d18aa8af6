// The alignment that keeps a face's texture fixed to the face through a
// motion or a change of its corners: exact where the face's projection
// allows it, else the least-squares fit over its corners.
#include "geometry/TextureLock.h"

#include <cmath>

#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRadToDeg = 57.2957795f;

// The world coordinates a projection axis (TextureAxis) keeps as (u, v), and
// the one it drops.
struct AxisPlane {
    int u, v, dropped;
};
AxisPlane PlaneOfAxis(int axis) {
    if (axis <= 1) return {0, 1, 2};
    if (axis <= 3) return {0, 2, 1};
    return {1, 2, 0};
}

float Coordinate(const Vec3& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }

// The texel (S, T) a point projected to (u, v) shows, in texels of the
// texture as read: the texture coordinate before the size ratio.
void TexelAt(const TextureAlignment& a, float u, float v, float& S, float& T) {
    const float r = a.rot * kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    S = (u * c + v * s) / UsableScale(a.sscale) + a.soffs;
    T = (v * c - u * s) / UsableScale(a.tscale) - a.toffs;
}

// The offsets under which the point (u, v) shows the texel (S, T), the
// rotation and scales of `a` given.
void OffsetsThrough(TextureAlignment& a, float u, float v, float S, float T) {
    const float r = a.rot * kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    a.soffs = S - (u * c + v * s) / UsableScale(a.sscale);
    a.toffs = (v * c - u * s) / UsableScale(a.tscale) - T;
}

// The angle in (-pi, pi].
float WrapRadians(float angle) {
    while (angle > kPi) angle -= 2.0f * kPi;
    while (angle <= -kPi) angle += 2.0f * kPi;
    return angle;
}

// Degrees in [0, 360).
float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    if (wrapped >= 360.0f) wrapped -= 360.0f;
    return wrapped;
}

// Arithmetic leaves values a hair off the 1/16 steps a save keeps and the
// whole numbers a plane line writes (53.99998 would be written as 53): such
// a value is taken as the step it misses.
float SnapToSixteenth(float value) {
    constexpr float kTolerance = 1.0f / 1024.0f;
    const float step = std::nearbyint(value * 16.0f) / 16.0f;
    return std::fabs(value - step) <= kTolerance ? step : value;
}

// An offset that changed, brought into one repeat of the texture.
float IntoPeriod(float value, float previous, float period) {
    value = SnapToSixteenth(value);
    if (!(period > 0.0f) || value == previous) return value;
    float wrapped = std::fmod(value, period);
    if (wrapped < 0.0f) wrapped += period;
    if (wrapped >= period) wrapped -= period;
    return SnapToSixteenth(wrapped) + 0.0f;  // never -0
}

// The 2x2 part of the motion within the projection plane, when the motion
// maps that plane onto itself and the dropped axis onto itself.
bool PlanePart(const SolidMotion& motion, const AxisPlane& plane, float m[2][2]) {
    const int k = plane.dropped;
    for (int j = 0; j < 3; ++j) {
        if (j == k) continue;
        if (motion.linear[k][j] != 0.0f || motion.linear[j][k] != 0.0f) return false;
    }
    m[0][0] = motion.linear[plane.u][plane.u];
    m[0][1] = motion.linear[plane.u][plane.v];
    m[1][0] = motion.linear[plane.v][plane.u];
    m[1][1] = motion.linear[plane.v][plane.v];
    return true;
}

// The alignment under the exact cases of a motion that keeps the face's
// projection plane: a move, a turn within the plane, an even scale of it.
// False for any other plane part.
bool ExactAlignment(const TextureAlignment& a, const SolidMotion& motion, const AxisPlane& plane,
                    TextureAlignment& out) {
    float m[2][2];
    if (!PlanePart(motion, plane, m)) return false;
    const float ou = Coordinate(motion.offset, plane.u);
    const float ov = Coordinate(motion.offset, plane.v);
    if (m[0][0] == 1.0f && m[0][1] == 0.0f && m[1][0] == 0.0f && m[1][1] == 1.0f) {
        // A move: the texture slides back by the move, measured in texels.
        const float r = a.rot * kDegToRad;
        const float c = std::cos(r);
        const float s = std::sin(r);
        out = a;
        out.soffs = a.soffs - (ou * c + ov * s) / UsableScale(a.sscale);
        out.toffs = a.toffs + (ov * c - ou * s) / UsableScale(a.tscale);
        return true;
    }
    out = a;
    const bool turn = motion.turnDegrees != 0.0f && std::fabs(m[0][0] - m[1][1]) < 1e-5f &&
                      std::fabs(m[0][1] + m[1][0]) < 1e-5f &&
                      std::fabs(m[0][0] * m[0][0] + m[1][0] * m[1][0] - 1.0f) < 1e-4f;
    const bool evenScale = m[0][1] == 0.0f && m[1][0] == 0.0f && m[0][0] == m[1][1] && m[0][0] != 0.0f;
    if (turn) {
        // The plane part turns (u, v) by phi counterclockwise (its lower
        // left entry is sin phi); the texture's rotation follows by phi.
        const float sinTurn = std::sin(motion.turnDegrees * kDegToRad);
        const float phi = (m[1][0] < 0.0f) == (sinTurn < 0.0f) ? motion.turnDegrees : -motion.turnDegrees;
        out.rot = WrapDegrees(a.rot + phi);
    } else if (evenScale) {
        out.sscale = UsableScale(a.sscale) * m[0][0];
        out.tscale = UsableScale(a.tscale) * m[0][0];
    } else {
        return false;
    }
    // The pivot keeps its texel: it only moves by the motion's offset.
    const float pu = Coordinate(motion.pivot, plane.u);
    const float pv = Coordinate(motion.pivot, plane.v);
    float S = 0.0f, T = 0.0f;
    TexelAt(a, pu, pv, S, T);
    OffsetsThrough(out, pu + ou, pv + ov, S, T);
    return true;
}

// The rotation (degrees) and scales of D * R(rot), D = diag(1/sscale,
// 1/tscale), R the rotation of the texture formula, nearest the matrix
// [[p, q], [m, n]]: each row gives an angle (with a sign choice for its
// scale), the two angles are averaged by the rows' weights, and each scale
// is its row's length along that angle. Of the sign choices the determinant
// allows, the one keeping more of the old scales' signs wins, then the one
// with the rotation nearest the old. False when the matrix is degenerate.
bool NearestRotationAndScales(float p, float q, float m, float n, const TextureAlignment& old, TextureAlignment& out) {
    const float w1 = p * p + q * q;
    const float w2 = m * m + n * n;
    const float det = p * n - q * m;
    if (!(w1 > 0.0f) || !(w2 > 0.0f) || !(std::fabs(det) > 1e-6f * (w1 + w2)) || !std::isfinite(det)) return false;
    const float a1 = std::atan2(q, p);
    const float a2 = std::atan2(-m, n);
    const float signs[2][2] = {{1.0f, 1.0f}, {-1.0f, -1.0f}};
    const float mirrored[2][2] = {{-1.0f, 1.0f}, {1.0f, -1.0f}};
    const float(*choices)[2] = det > 0.0f ? signs : mirrored;
    bool found = false;
    int bestMatches = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < 2; ++i) {
        const float sigmaS = choices[i][0];
        const float sigmaT = choices[i][1];
        const float r1 = a1 + (sigmaS < 0.0f ? kPi : 0.0f);
        const float r2 = a2 + (sigmaT < 0.0f ? kPi : 0.0f);
        const float r = r1 + WrapRadians(r2 - r1) * (w2 / (w1 + w2));
        const float c = std::cos(r);
        const float s = std::sin(r);
        const float inverseS = p * c + q * s;
        const float inverseT = n * c - m * s;
        if (!(inverseS * sigmaS > 0.0f) || !(inverseT * sigmaT > 0.0f)) continue;
        const float degrees = WrapDegrees(r * kRadToDeg);
        const int matches = ((old.sscale < 0.0f) == (sigmaS < 0.0f)) + ((old.tscale < 0.0f) == (sigmaT < 0.0f));
        const float distance = std::fabs(WrapDegrees(degrees - old.rot + 180.0f) - 180.0f);
        if (found && (matches < bestMatches || (matches == bestMatches && distance >= bestDistance))) continue;
        found = true;
        bestMatches = matches;
        bestDistance = distance;
        out.rot = degrees;
        out.sscale = 1.0f / inverseS;
        out.tscale = 1.0f / inverseT;
    }
    if (!found) return false;
    out.rot = SnapToSixteenth(out.rot);
    if (out.rot >= 360.0f) out.rot -= 360.0f;
    return true;
}

// The least-squares fit over the corners: the affine map from the corners'
// new (u, v) to the texels they showed, brought to the nearest rotation and
// scales, with the offsets that fit best under those.
bool FittedAlignment(const TextureAlignment& a, const FacePlacement& before, int beforeAxis, const FacePlacement& after,
                     int afterAxis, TextureAlignment& out) {
    const AxisPlane was = PlaneOfAxis(beforeAxis);
    const AxisPlane is = PlaneOfAxis(afterAxis);
    const size_t count = after.corners.size();
    std::vector<float> u(count), v(count), S(count), T(count);
    float meanU = 0.0f, meanV = 0.0f, meanS = 0.0f, meanT = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        TexelAt(a, Coordinate(before.corners[i], was.u), Coordinate(before.corners[i], was.v), S[i], T[i]);
        u[i] = Coordinate(after.corners[i], is.u);
        v[i] = Coordinate(after.corners[i], is.v);
        meanU = meanU + u[i];
        meanV = meanV + v[i];
        meanS = meanS + S[i];
        meanT = meanT + T[i];
    }
    const float n = static_cast<float>(count);
    meanU = meanU / n;
    meanV = meanV / n;
    meanS = meanS / n;
    meanT = meanT / n;
    float uu = 0.0f, uv = 0.0f, vv = 0.0f, Su = 0.0f, Sv = 0.0f, Tu = 0.0f, Tv = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float du = u[i] - meanU;
        const float dv = v[i] - meanV;
        const float dS = S[i] - meanS;
        const float dT = T[i] - meanT;
        uu = uu + du * du;
        uv = uv + du * dv;
        vv = vv + dv * dv;
        Su = Su + dS * du;
        Sv = Sv + dS * dv;
        Tu = Tu + dT * du;
        Tv = Tv + dT * dv;
    }
    const float det = uu * vv - uv * uv;
    // Corners on one line in the projection plane fix no map.
    if (!(det > 1e-6f * (uu + vv) * (uu + vv))) return false;
    const float p = (Su * vv - Sv * uv) / det;
    const float q = (Sv * uu - Su * uv) / det;
    const float m = (Tu * vv - Tv * uv) / det;
    const float k = (Tv * uu - Tu * uv) / det;
    out = a;
    if (!NearestRotationAndScales(p, q, m, k, a, out)) return false;
    OffsetsThrough(out, meanU, meanV, meanS, meanT);
    return true;
}

bool SameCorners(const FacePlacement& a, const FacePlacement& b) {
    for (size_t i = 0; i < a.corners.size(); ++i)
        if (a.corners[i].x != b.corners[i].x || a.corners[i].y != b.corners[i].y || a.corners[i].z != b.corners[i].z)
            return false;
    return true;
}

// Faces projected onto an axis plane: every face today.
TextureAlignment LockedProjectedAlignment(const TextureAlignment& alignment, const FacePlacement& before,
                                          const FacePlacement& after, const SolidMotion* motion, float periodS,
                                          float periodT) {
    const int beforeAxis = TextureAxis(before.normal);
    const int afterAxis = TextureAxis(after.normal);
    if (beforeAxis == kNoAxis || afterAxis == kNoAxis) return alignment;
    if (before.corners.size() != after.corners.size() || after.corners.size() < 3) return alignment;
    if (beforeAxis == afterAxis && SameCorners(before, after)) return alignment;

    TextureAlignment locked = alignment;
    const bool samePlane = PlaneOfAxis(beforeAxis).dropped == PlaneOfAxis(afterAxis).dropped;
    const bool exact = motion && samePlane && ExactAlignment(alignment, *motion, PlaneOfAxis(afterAxis), locked);
    if (!exact && !FittedAlignment(alignment, before, beforeAxis, after, afterAxis, locked)) return alignment;
    locked.soffs = IntoPeriod(locked.soffs, alignment.soffs, periodS);
    locked.toffs = IntoPeriod(locked.toffs, alignment.toffs, periodT);
    return locked;
}

// The inverse transpose of the motion's linear part (rows), false when it
// has none. Texture axes are normals of the planes of equal texels, so they
// go by it where points go by the linear part.
bool InverseTranspose(const float m[3][3], float out[3][3]) {
    // The cofactors are the inverse's transpose times the determinant.
    float cof[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            cof[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    const float det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = cof[i][j] / det;
    return true;
}

Vec3 Times(const float m[3][3], const Vec3& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

float Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }

// The turn about the axis n x m that takes the unit normal n to m, applied to v.
Vec3 TurnedLike(const Vec3& v, const Vec3& n, const Vec3& m) {
    Vec3 axis;
    Cross(n, m, axis);
    const float s = Length(axis);
    const float c = Dot(n, m);
    if (!(s > 1e-7f)) return v;  // the same normal (or the opposite: no turn is chosen)
    Scale(axis, 1.0f / s, axis);
    Vec3 cross;
    Cross(axis, v, cross);
    const float along = Dot(axis, v) * (1.0f - c);
    return {v.x * c + cross.x * s + axis.x * along, v.y * c + cross.y * s + axis.y * along,
            v.z * c + cross.z * s + axis.z * along};
}

// The axes over their scales, and the offsets, under which the corners at
// `after` show the texels `alignment` showed at `before`, by least squares
// within the face's new plane: exact for a face moved, turned, stretched or
// sheared as a whole. Each axis keeps its length and its scale's sign, the
// scale taking the change. False for corners on one line.
bool FittedOwnAxes(const TextureAlignment& alignment, const FacePlacement& before, const FacePlacement& after,
                   TextureAlignment& out) {
    Vec3 normal = after.normal;
    Normalize(normal);
    if (!std::isfinite(normal.x + normal.y + normal.z) || !(Dot(normal, normal) > 0.5f)) return false;
    // Two unit directions in the plane.
    Vec3 e1, e2;
    const Vec3 seed = std::fabs(normal.x) < 0.9f ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 1.0f, 0.0f};
    Cross(normal, seed, e1);
    Normalize(e1);
    Cross(normal, e1, e2);
    const size_t count = after.corners.size();
    const float sscale = UsableScale(alignment.sscale);
    const float tscale = UsableScale(alignment.tscale);
    std::vector<float> x(count), y(count), S(count), T(count);
    float mx = 0.0f, my = 0.0f, mS = 0.0f, mT = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        x[i] = Dot(after.corners[i], e1);
        y[i] = Dot(after.corners[i], e2);
        S[i] = Dot(before.corners[i], alignment.sAxis) / sscale + alignment.soffs;
        T[i] = Dot(before.corners[i], alignment.tAxis) / tscale + alignment.toffs;
        mx = mx + x[i], my = my + y[i], mS = mS + S[i], mT = mT + T[i];
    }
    const float n = static_cast<float>(count);
    mx = mx / n, my = my / n, mS = mS / n, mT = mT / n;
    float xx = 0.0f, xy = 0.0f, yy = 0.0f, Sx = 0.0f, Sy = 0.0f, Tx = 0.0f, Ty = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float dx = x[i] - mx, dy = y[i] - my, dS = S[i] - mS, dT = T[i] - mT;
        xx = xx + dx * dx, xy = xy + dx * dy, yy = yy + dy * dy;
        Sx = Sx + dS * dx, Sy = Sy + dS * dy, Tx = Tx + dT * dx, Ty = Ty + dT * dy;
    }
    const float det = xx * yy - xy * xy;
    if (!(det > 1e-6f * (xx + yy) * (xx + yy))) return false;
    // The texel rows as vectors in the plane: S = p . rowS + offset.
    const float as = (Sx * yy - Sy * xy) / det, bs = (Sy * xx - Sx * xy) / det;
    const float at = (Tx * yy - Ty * xy) / det, bt = (Ty * xx - Tx * xy) / det;
    const Vec3 rowS = {as * e1.x + bs * e2.x, as * e1.y + bs * e2.y, as * e1.z + bs * e2.z};
    const Vec3 rowT = {at * e1.x + bt * e2.x, at * e1.y + bt * e2.y, at * e1.z + bt * e2.z};
    auto axisOf = [](const Vec3& row, const Vec3& axis, float scale, Vec3& outAxis, float& outScale) {
        const float length = std::sqrt(Dot(row, row));
        const float was = std::sqrt(Dot(axis, axis));
        if (!(length > 0.0f) || !(was > 0.0f)) return false;
        outScale = (scale < 0.0f ? -was : was) / length;
        Scale(row, outScale, outAxis);
        return std::isfinite(outScale);
    };
    out = alignment;
    if (!axisOf(rowS, alignment.sAxis, sscale, out.sAxis, out.sscale) ||
        !axisOf(rowT, alignment.tAxis, tscale, out.tAxis, out.tscale))
        return false;
    // The offsets through the mean corner.
    const Vec3 mean = {mx * e1.x + my * e2.x, mx * e1.y + my * e2.y, mx * e1.z + my * e2.z};
    out.soffs = mS - Dot(mean, rowS);
    out.toffs = mT - Dot(mean, rowT);
    return true;
}

// Faces with texture axes of their own: the axes go with the solid. Under
// a motion they are carried by it exactly (a turn turns them, a scale
// scales the texture with the face, a move moves the offsets); when the
// corners moved one by one, they are fitted in the face's plane to the
// texels the corners showed (or, for corners on a line, turned as the
// normal turned). Never the projection's fit: the face keeps its own axes.
TextureAlignment LockedOwnAxes(const TextureAlignment& alignment, const FacePlacement& before,
                               const FacePlacement& after, const SolidMotion* motion, float periodS, float periodT) {
    if (before.corners.size() != after.corners.size() || after.corners.empty()) return alignment;
    if (!motion && SameCorners(before, after)) return alignment;
    TextureAlignment locked = alignment;
    const float sscale = UsableScale(alignment.sscale);
    const float tscale = UsableScale(alignment.tscale);
    float inverse[3][3];
    if (motion && InverseTranspose(motion->linear, inverse)) {
        // Each axis over its scale goes by the inverse transpose; the axis
        // keeps its length and the scale takes the change.
        auto carry = [&inverse](const Vec3& axis, float scale, Vec3& outAxis, float& outScale) {
            const Vec3 moved = Times(inverse, axis);
            const float was = Length(axis), is = Length(moved);
            if (!(was > 0.0f) || !(is > 0.0f) || !std::isfinite(is)) {
                outAxis = axis;
                outScale = scale;
                return;
            }
            const float k = is / was;
            Scale(moved, 1.0f / k, outAxis);
            outScale = scale / k;
        };
        carry(alignment.sAxis, sscale, locked.sAxis, locked.sscale);
        carry(alignment.tAxis, tscale, locked.tAxis, locked.tscale);
        // The pivot keeps its texel; it moves by the motion's offset.
        Vec3 moved;
        Add(motion->pivot, motion->offset, moved);
        locked.soffs =
            alignment.soffs + Dot(motion->pivot, alignment.sAxis) / sscale - Dot(moved, locked.sAxis) / locked.sscale;
        locked.toffs =
            alignment.toffs + Dot(motion->pivot, alignment.tAxis) / tscale - Dot(moved, locked.tAxis) / locked.tscale;
    } else if (!FittedOwnAxes(alignment, before, after, locked)) {
        Vec3 was = before.normal, is = after.normal;
        Normalize(was);
        Normalize(is);
        if (std::isfinite(Dot(was, is))) {
            locked.sAxis = TurnedLike(alignment.sAxis, was, is);
            locked.tAxis = TurnedLike(alignment.tAxis, was, is);
        }
        // The offsets under which the corners' mean texel stays.
        float meanS = 0.0f, meanT = 0.0f, nowS = 0.0f, nowT = 0.0f;
        for (size_t i = 0; i < after.corners.size(); ++i) {
            meanS = meanS + Dot(before.corners[i], alignment.sAxis) / sscale;
            meanT = meanT + Dot(before.corners[i], alignment.tAxis) / tscale;
            nowS = nowS + Dot(after.corners[i], locked.sAxis) / sscale;
            nowT = nowT + Dot(after.corners[i], locked.tAxis) / tscale;
        }
        const float n = static_cast<float>(after.corners.size());
        locked.soffs = alignment.soffs + (meanS - nowS) / n;
        locked.toffs = alignment.toffs + (meanT - nowT) / n;
    }
    if (!std::isfinite(locked.soffs + locked.toffs + locked.sscale + locked.tscale)) return alignment;
    locked.soffs = IntoPeriod(locked.soffs, alignment.soffs, periodS);
    locked.toffs = IntoPeriod(locked.toffs, alignment.toffs, periodT);
    return locked;
}

float PeriodOf(int32_t sizeAsRead, int32_t size) {
    if (sizeAsRead > 0) return static_cast<float>(sizeAsRead);
    return size > 0 ? static_cast<float>(size) : 0.0f;
}

}  // namespace

SolidMotion TranslationMotion(const Vec3& offset) {
    SolidMotion motion;
    motion.offset = offset;
    return motion;
}

SolidMotion ScaleMotion(const Vec3& factors, const Vec3& pivot) {
    SolidMotion motion;
    motion.linear[0][0] = factors.x;
    motion.linear[1][1] = factors.y;
    motion.linear[2][2] = factors.z;
    motion.pivot = pivot;
    return motion;
}

Vec3 ApplyMotion(const SolidMotion& motion, const Vec3& p) {
    const float d[3] = {p.x - motion.pivot.x, p.y - motion.pivot.y, p.z - motion.pivot.z};
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = motion.linear[i][0] * d[0] + motion.linear[i][1] * d[1] + motion.linear[i][2] * d[2];
    return {motion.pivot.x + out[0] + motion.offset.x, motion.pivot.y + out[1] + motion.offset.y,
            motion.pivot.z + out[2] + motion.offset.z};
}

FacePlacement PlacementOf(const Face& face) {
    FacePlacement placement;
    placement.normal = face.normal;
    if (!face.indices || !face.vertices) return placement;
    placement.corners.reserve(static_cast<size_t>(face.vertexCount));
    for (int32_t k = 0; k < face.vertexCount; ++k) {
        const Vertex& v = face.vertices[face.indices[k]];
        placement.corners.push_back({v.x, v.y, v.z});
    }
    return placement;
}

TextureAlignment LockedAlignment(const TextureAlignment& alignment, const FacePlacement& before,
                                 const FacePlacement& after, const SolidMotion* motion, float periodS, float periodT) {
    if (alignment.hasAxes) return LockedOwnAxes(alignment, before, after, motion, periodS, periodT);
    return LockedProjectedAlignment(alignment, before, after, motion, periodS, periodT);
}

void LockFaceTexture(Face& face, const TextureAlignment& alignment, const FacePlacement& before,
                     const SolidMotion* motion) {
    float periodS = 0.0f, periodT = 0.0f;
    if (const Texture* texture = face.texture) {
        periodS = PeriodOf(texture->sourceWidth, texture->width);
        periodT = PeriodOf(texture->sourceHeight, texture->height);
    }
    face.alignment = LockedAlignment(alignment, before, PlacementOf(face), motion, periodS, periodT);
    ComputeTexCoords(face);
}
