// The plane lines a solid was read with from a Quake map, kept with the
// solid so that an export writes each face through its own three points for
// as long as the face still lies on them (quake/ExportPlanes.h decides).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/VectorMath.h"

struct ReadPlanes {
    struct Plane {
        Vec3 points[3];     // as read, in the order of the line
        int32_t text = -1;  // index into texts; -1 when the nine numbers are plain whole numbers
    };
    // One per face of the solid as it was read, in face order.
    std::vector<Plane> planes;
    // The nine numbers of a line as the file gave them ("704.5 -16 0.25 ..."),
    // separated by single blanks, for the lines whose numbers are not plain
    // whole numbers: writing their floats again would not give the same text.
    std::vector<std::string> texts;
};

// Shared by the copies of a solid (the clipboard's, the undo history's):
// the record never changes once read.
using SharedReadPlanes = std::shared_ptr<const ReadPlanes>;
