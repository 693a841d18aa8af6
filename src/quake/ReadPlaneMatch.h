// Which faces of a solid still lie on the plane lines the solid was read
// with (geometry/ReadPlanes.h), where the solid has been moved since by whole
// units: the export writes those faces through their own three points.
#pragma once

#include <cstdint>
#include <vector>

#include "quake/LatticePlane.h"

class MapObject;

struct ReadPlaneMatch {
    // Whole units the solid moved since it was read (the read points move with it).
    IntPoint shift;
    // Per face: 1 when the face lies on its read plane, moved by `shift`,
    // and faces the same way out.
    std::vector<uint8_t> holds;
    int32_t held = 0;
    // Every face holds, and the solid has the faces it was read with: it has
    // not been changed since (but moved by whole units, perhaps).
    bool unchanged = false;
};

// The match of the solid's faces with its read planes: none held for a solid
// without them. A corner counts as on its plane within 0.01 (more far out,
// where floats are coarser); the shift is found from the faces' offsets
// from their planes and kept when it lets more faces hold than none does.
ReadPlaneMatch MatchReadPlanes(const MapObject& object);

// The three points of face `face`'s read plane, moved by the match's shift.
void ShiftedReadPoints(const MapObject& object, const ReadPlaneMatch& match, int32_t face, Vec3 points[3]);
