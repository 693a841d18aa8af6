// Single-precision vectors, planes and rounding shared by every geometry user.
#pragma once

#include <cstdint>

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One point as seen from a camera (map views and the preview fill it).
struct ProjectedVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;  // camera space
    float screenX = 0.0f;                // pixels from the left edge
    float screenY = 0.0f;                // pixels from the top edge
    float inverseDepth = 0.0f;           // 1/z
    float s = 0.0f;
    float t = 0.0f;
    uint8_t outcode = 0;          // 0 = inside the view
    uint8_t needsProjection = 0;  // 1 while screen x/y and inverse depth are stale
};

enum class PlaneSide { Front, Back, On };

// Distance within which a point counts as on a plane.
constexpr float kOnPlaneEpsilon = 0.01f;
// The single-precision value of pi/180.
constexpr float kDegToRad = 0.017453292f;
// TextureAxis / MajorAxis result when no axis qualifies.
constexpr int kNoAxis = -1;

void Add(const Vec3& a, const Vec3& b, Vec3& out);
void Subtract(const Vec3& a, const Vec3& b, Vec3& out);
void Scale(const Vec3& v, float s, Vec3& out);
void AddScaled(const Vec3& a, float s, const Vec3& b, Vec3& out);
float Dot(const Vec3& a, const Vec3& b);
void Cross(const Vec3& a, const Vec3& b, Vec3& out);
void Normalize(Vec3& v);
// Normal of (p0 - p1) x (p2 - p1), normalised; dist = Dot(normal, p0).
void PlaneFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2, Vec3& normal, float& dist);
// Signed distance in `distance` (exactly 0 when on the plane).
PlaneSide ClassifyPoint(const Vec3& normal, float dist, const Vec3& p, float* distance = nullptr);
bool SamePoint(const Vec3& a, const Vec3& b);
int TextureAxis(const Vec3& normal);  // 0..5 or kNoAxis
int MajorAxis(const Vec3& normal);    // 0..2 or kNoAxis
float RoundToInteger(float v);
float RoundToSixteenth(float v);
// A texture scale as a save snaps it: to hundredths of the sixteenth grid
// (1/1600), multiplying by 100 and by the float nearest 0.01. Where that is
// not its own snap again (hundredfolds beyond 2^18, whose grid is coarser
// than sixteenths) the scale stays as it is, so that saving a saved map
// again never moves it.
float SnapScale(float scale);
// An offset or a rotation as a save snaps it: RoundToSixteenth, where that is
// its own snap again (far out, beyond 2^19, the float grid is coarser than
// sixteenths and the value stays as it is).
float SnapToSixteenth(float value);
float DegToRad(float degrees);

// Mean of the points of a list (items linked by `next`), summed in single
// precision in list order; 0 for an empty list. `pointOf(item)` gives an
// item's point, anything with x, y and z.
template <typename Item, typename PointOf>
Vec3 MeanPoint(const Item* head, PointOf pointOf) {
    Vec3 sum;
    int32_t count = 0;
    for (const Item* item = head; item; item = item->next) {
        const auto& p = pointOf(*item);
        sum.x = sum.x + p.x;
        sum.y = sum.y + p.y;
        sum.z = sum.z + p.z;
        ++count;
    }
    if (count == 0) return {};
    const float n = static_cast<float>(count);
    return {sum.x / n, sum.y / n, sum.z / n};
}
