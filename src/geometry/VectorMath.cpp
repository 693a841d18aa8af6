// Single-precision vector, plane and rounding operations.
#include "geometry/VectorMath.h"

#include <cmath>
#include <cstring>

// Each component is read before it is written, so `out` may be `a` or `b` here and in Subtract,
// Scale and AddScaled.
void Add(const Vec3& a, const Vec3& b, Vec3& out) {
    out.x = a.x + b.x;
    out.y = a.y + b.y;
    out.z = a.z + b.z;
}

void Subtract(const Vec3& a, const Vec3& b, Vec3& out) {
    out.x = a.x - b.x;
    out.y = a.y - b.y;
    out.z = a.z - b.z;
}

void Scale(const Vec3& v, float s, Vec3& out) {
    out.x = v.x * s;
    out.y = v.y * s;
    out.z = v.z * s;
}

void AddScaled(const Vec3& a, float s, const Vec3& b, Vec3& out) {
    out.x = a.x + s * b.x;
    out.y = a.y + s * b.y;
    out.z = a.z + s * b.z;
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Cross(const Vec3& a, const Vec3& b, Vec3& out) {
    // Computed into temporaries so that out may alias a or b.
    const float x = a.y * b.z - a.z * b.y;
    const float y = a.z * b.x - a.x * b.z;
    const float z = a.x * b.y - a.y * b.x;
    out.x = x;
    out.y = y;
    out.z = z;
}

void Normalize(Vec3& v) {
    const float length = std::sqrt(Dot(v, v));
    // A zero vector is left as it is, which avoids dividing by zero; callers cannot count on unit
    // length afterwards.
    if (length == 0.0f) return;
    v.x = v.x / length;
    v.y = v.y / length;
    v.z = v.z / length;
}

// p1 is the corner both edges start from. For (-64, 64, 64), (64, 64, 64), (64, -64, 64) the edges
// are (-128, 0, 0) and (0, -128, 0), giving the normal (0, 0, 1) and dist 64, so points that run
// clockwise as seen by the viewer give a normal towards the viewer. `normal` must not be the same
// object as p0, which is read again for `dist`.
void PlaneFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2, Vec3& normal, float& dist) {
    Vec3 a, b;
    Subtract(p0, p1, a);
    Subtract(p2, p1, b);
    Cross(a, b, normal);
    // Deliberately unguarded: collinear points give a NaN normal, which the
    // callers detect (brush import) or tolerate (degenerate faces).
    const float length = std::sqrt(Dot(normal, normal));
    normal.x = normal.x / length;
    normal.y = normal.y / length;
    normal.z = normal.z / length;
    dist = Dot(normal, p0);
}

PlaneSide ClassifyPoint(const Vec3& normal, float dist, const Vec3& p, float* distance) {
    const float s = Dot(normal, p) - dist;
    PlaneSide side = PlaneSide::On;
    if (s > kOnPlaneEpsilon) side = PlaneSide::Front;
    else if (s < -kOnPlaneEpsilon) side = PlaneSide::Back;
    if (distance) *distance = side == PlaneSide::On ? 0.0f : s;
    return side;
}

// Each axis is compared separately. Matching does not carry over: x values 0, 0.06 and 0.12 match
// their neighbours, but the first and last do not match.
bool SamePoint(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f && std::fabs(a.z - b.z) < 0.1f;
}

int TextureAxis(const Vec3& normal) {
    static const Vec3 kAxes[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    float best = 0.0f;
    int axis = kNoAxis;
    for (int i = 0; i < 6; ++i) {
        const float d = Dot(kAxes[i], normal);
        // The strict comparison gives ties to the earlier entry, so a normal halfway between +z
        // and +x yields 0. A zero normal never exceeds the starting 0 and yields kNoAxis.
        if (d > best) {
            best = d;
            axis = i;
        }
    }
    return axis;
}

int MajorAxis(const Vec3& normal) {
    const float components[3] = {normal.x, normal.y, normal.z};
    // Starting below every magnitude means a zero vector yields axis 0, unlike in TextureAxis. The
    // sign is ignored: (-0.8, 0.6, 0) yields 0.
    float best = -99999.0f;
    int axis = kNoAxis;
    for (int i = 0; i < 3; ++i) {
        const float magnitude = std::fabs(components[i]);
        if (magnitude > best) {
            best = magnitude;
            axis = i;
        }
    }
    return axis;
}

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
float RoundToInteger(float v) { return std::nearbyint(v); }

// From 2^19 up to 2^20 neighbouring floats are 1/16 apart, so 0.04 becomes 0.0625. A small
// negative value puts the sum just below 2^19, where the step is 1/32.
float RoundToSixteenth(float v) {
    // Storing the sum in a float rounds it to the float grid near 2^19.
    volatile float sum = v + 524288.0f;
    return sum - 524288.0f;
}

namespace {

float ScaleOnGrid(float scale) {
    const float hundredfold = scale * 100.0f;
    return RoundToSixteenth(hundredfold) * 0.01f;
}

}  // namespace

float SnapScale(float scale) {
    const float snapped = ScaleOnGrid(scale);
    // Bit for bit: a NaN is its own snap, and keeps its bits.
    const float again = ScaleOnGrid(snapped);
    return std::memcmp(&again, &snapped, sizeof again) == 0 ? snapped : scale;
}

float SnapToSixteenth(float value) {
    const float snapped = RoundToSixteenth(value);
    const float again = RoundToSixteenth(snapped);
    return std::memcmp(&again, &snapped, sizeof again) == 0 ? snapped : value;
}

float DegToRad(float degrees) { return degrees * kDegToRad; }
