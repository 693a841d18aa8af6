// Screen axes to world axes for each view kind: Top looks down z, Front
// along +y, Side along -x.
#include "geometry/ViewAxes.h"

// A value outside the four kinds (only a damaged value can be one) moves
// and scales nothing.

Vec3 WorldOffset(ViewKind kind, float right, float in, float up) {
    switch (kind) {
        case ViewKind::Top: return {right, up, -in};
        case ViewKind::Front:
        case ViewKind::ThreeD: return {right, in, up};
        case ViewKind::Side: return {-in, right, up};
    }
    return {};
}

Vec3 ScaleFactors(ViewKind kind, float factor) {
    switch (kind) {
        case ViewKind::Top: return {factor, factor, 1.0f};
        case ViewKind::Front: return {factor, 1.0f, factor};
        case ViewKind::Side: return {1.0f, factor, factor};
        case ViewKind::ThreeD: return {factor, factor, factor};
    }
    return {1.0f, 1.0f, 1.0f};
}
