// The three whole-number points the .MAP export writes for each face, chosen
// so that the planes read back bound the same solids.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/VectorMath.h"

class MapObject;

// One plane line: the face it stands for and its three points, whole
// numbers, in the order written ((p0 - p1) x (p2 - p1) points out of the
// solid).
struct ExportedPlane {
    int32_t face = 0;
    Vec3 points[3];
};

// The plane lines of one object, in face order. `written` is false for an
// object left with fewer than 4 faces that bound anything. `readsBackWhole`
// is false for a brush written whose planes the import builds into fewer
// faces than lines, or into none.
struct ExportedBrush {
    MapObject* object = nullptr;
    bool written = true;
    bool readsBackWhole = true;
    std::vector<ExportedPlane> planes;
};

struct ExportPlaneCounts {
    int32_t facesWithoutArea = 0;    // faces left out: their polygon bounds nothing
    int32_t brushesLeftOut = 0;      // objects with fewer than 4 faces left
    int32_t facesFitted = 0;         // faces no whole-number plane holds within 0.01: the best fit written
    int32_t brushesNotReadBack = 0;  // brushes written that will not read back whole
};

// A face whose rounded corners 0, 1 and 2 reproduce it (every corner within
// 0.01 of their plane, its normal the face's way out) is written through
// them. Any other face is written through three whole-number points of a
// plane that holds all its corners as closely as whole numbers allow: the
// plane it was read with, for a face that came from a .MAP file. Faces on one
// plane (touching brushes) share one written plane. Every brush written is
// then built from its planes as the import builds it (ExportReadBack.h).
// Runs Update on every object first; the objects are given in the order they
// are written.
std::vector<ExportedBrush> ChooseExportPlanes(const std::vector<MapObject*>& objects, ExportPlaneCounts& counts);
