// The in-place transforms of a brush used by the editing commands, and the
// rounding that precedes every save.
#include "geometry/MapObject.h"

#include <cmath>

#include "geometry/ViewAxes.h"

namespace {

// Turns every vertex about `pivot` by three angle pairs: the y-z plane, then
// x-z, then x-y; the pair (1, 0) leaves its plane unturned.
void TurnAbout(MapObject& object, const Vertex& pivot, float cosP, float sinP, float cosY, float sinY, float cosR,
               float sinR) {
    for (int32_t i = 0; i < object.vertexCount; ++i) {
        Vertex& v = object.vertices[i];
        const float dx = v.x - pivot.x;
        const float dy = v.y - pivot.y;
        const float dz = v.z - pivot.z;
        const float A = dy * sinP + dz * cosP;
        const float C = dy * cosP - dz * sinP;
        const float B = dx * cosY + A * sinY;
        const float D = A * cosY - dx * sinY;
        v.x = pivot.x + B * cosR + C * sinR;
        v.y = pivot.y + C * cosR - B * sinR;
        v.z = pivot.z + D;
    }
}

Vertex PivotOr(const Vec3* pivot, const Vertex& centre) {
    if (!pivot) return centre;
    Vertex p;
    p.x = pivot->x;
    p.y = pivot->y;
    p.z = pivot->z;
    return p;
}

}  // namespace

// Update runs once, after the last vertex has moved, as in the other transforms here; Snap alone
// does not call it.
void MapObject::Move(float dx, float dy, float dz) {
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].x = vertices[i].x + dx;
        vertices[i].y = vertices[i].y + dy;
        vertices[i].z = vertices[i].z + dz;
    }
    Update();
}

// In a Top view, right 8 and up 16 become the world step (8, 16, 0), while a step in lowers z.
void MapObject::MoveInView(ViewKind kind, float right, float in, float up) {
    const Vec3 d = WorldOffset(kind, right, in, up);
    Move(d.x, d.y, d.z);
}

void MapObject::Orient(float cosP, float sinP, float cosY, float sinY, float cosR, float sinR) {
    const Vertex pivot = centre;
    TurnAbout(*this, pivot, cosP, sinP, cosY, sinY, cosR, sinR);
    Update();
}

// The angle is in degrees, and a null pivot means the object's own centre. Only one pair is set,
// so the turn stays in a single world plane: in a Top view 90 degrees takes +x to -y.
void MapObject::RotateInView(ViewKind kind, float angle, const Vec3* pivot) {
    const Vertex about = PivotOr(pivot, centre);
    const float theta = DegToRad(angle);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    float cosP = 1.0f, sinP = 0.0f, cosY = 1.0f, sinY = 0.0f, cosR = 1.0f, sinR = 0.0f;
    // A value that is none of the kinds leaves all three pairs at (1, 0), so nothing is turned.
    switch (kind) {
        case ViewKind::Side:
            cosP = c;
            sinP = s;
            break;
        case ViewKind::Front:
        case ViewKind::ThreeD:
            cosY = c;
            sinY = s;
            break;
        case ViewKind::Top:
            cosR = c;
            sinR = s;
            break;
    }
    TurnAbout(*this, about, cosP, sinP, cosY, sinY, cosR, sinR);
    Update();
}

// The pivot keeps its place and distances from it grow by the factor: with the pivot at x = 64 and
// a factor of 2 in a Top view, x = 96 goes to 64 + 32 * 2 = 128, and z keeps its factor of 1.
void MapObject::ScaleInView(ViewKind kind, float factor, const Vec3* pivot) {
    const Vertex about = PivotOr(pivot, centre);
    const Vec3 f = ScaleFactors(kind, factor);
    for (int32_t i = 0; i < vertexCount; ++i) {
        Vertex& v = vertices[i];
        v.x = about.x + (v.x - about.x) * f.x;
        v.y = about.y + (v.y - about.y) * f.y;
        v.z = about.z + (v.z - about.z) * f.z;
    }
    Update();
}

void MapObject::Snap() {
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].x = RoundToInteger(vertices[i].x);
        vertices[i].y = RoundToInteger(vertices[i].y);
        vertices[i].z = RoundToInteger(vertices[i].z);
    }
    for (int32_t j = 0; j < faceCount; ++j) {
        TextureAlignment& a = faces[j].alignment;
        a.sscale = SnapScale(a.sscale);
        a.tscale = SnapScale(a.tscale);
        a.soffs = SnapToSixteenth(a.soffs);
        a.toffs = SnapToSixteenth(a.toffs);
        a.rot = SnapToSixteenth(a.rot);
    }
}
