// The view-volume clip: crossing parameters, new corners and the passes of
// the polygon clip, plane by plane in their fixed order.
#include "geometry/PolygonClip.h"

float CrossingParameter(uint8_t plane, const ProjectedVertex& a, float dx, float dy, float dz) {
    switch (plane) {
        case kOutsideXPlus: return (a.z - a.x) / (dx - dz);
        case kOutsideXMinus: return (a.z + a.x) / -(dz + dx);
        case kOutsideYPlus: return (a.z - a.y) / (dy - dz);
        case kOutsideYMinus: return (a.y + a.z) / -(dy + dz);
        default: return (1.0f - a.z) / dz;
    }
}

void InterpolateCorner(const ProjectedVertex& a, const ProjectedVertex& b, float u, OutcodeRule rule,
                       ProjectedVertex& out) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float ds = b.s - a.s, dt = b.t - a.t;
    out.x = a.x + u * dx;
    out.y = a.y + u * dy;
    out.z = a.z + u * dz;
    out.s = a.s + u * ds;
    out.t = a.t + u * dt;
    out.screenX = 0.0f;
    out.screenY = 0.0f;
    out.inverseDepth = 0.0f;
    // The outcode comes from the new position, so later passes test this corner just as they test
    // an original one.
    out.outcode = rule(out.x, out.y, out.z);
    out.needsProjection = 1;
}

namespace {

// One pass against one plane; the new corners' outcodes are ORed into
// `running`. -1 when the output would not fit.
int32_t ClipAgainstPlane(uint8_t plane, const ProjectedVertex* in, int32_t count, OutcodeRule rule,
                         ProjectedVertex* out, uint8_t& running) {
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ProjectedVertex& a = in[i];
        // The last corner pairs with the first, which closes the polygon.
        const ProjectedVertex& b = in[i + 1 < count ? i + 1 : 0];
        const bool aInside = (a.outcode & plane) == 0;
        const bool bInside = (b.outcode & plane) == 0;
        if (aInside) {
            if (written >= kClipCapacity) return -1;
            out[written++] = a;
        }
        // Exactly one end is outside. Writing the kept corner first and the crossing after it
        // preserves the winding: a triangle with only its third corner outside becomes first,
        // second and two crossings, four corners in all.
        if (aInside != bInside) {
            if (written >= kClipCapacity) return -1;
            const float u = CrossingParameter(plane, a, b.x - a.x, b.y - a.y, b.z - a.z);
            ProjectedVertex& corner = out[written++];
            InterpolateCorner(a, b, u, rule, corner);
            running |= corner.outcode;
        }
    }
    return written;
}

}  // namespace

int32_t ClipPolygon(ProjectedVertex* polygon, int32_t count, OutcodeRule rule, ClipBuffers& buffers,
                    ProjectedVertex*& out) {
    static const uint8_t kPlaneOrder[5] = {kOutsideNear, kOutsideYMinus, kOutsideYPlus, kOutsideXMinus, kOutsideXPlus};
    uint8_t running = 0;
    for (int32_t i = 0; i < count; ++i) running |= polygon[i].outcode;
    ProjectedVertex* current = polygon;
    int32_t currentCount = count;
    int buffer = polygon == buffers.corners[0] ? 1 : 0;
    for (uint8_t plane : kPlaneOrder) {
        if ((running & plane) == 0) continue;
        ProjectedVertex* target = buffers.corners[buffer];
        const int32_t written = ClipAgainstPlane(plane, current, currentCount, rule, target, running);
        if (written < 0) return -1;
        current = target;
        currentCount = written;
        buffer ^= 1;
        if (written == 0) break;
    }
    out = current;
    return currentCount;
}
