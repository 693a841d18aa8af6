// The three whole-number points the .MAP export writes for each face, chosen
// so that the planes read back bound the same solids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/VectorMath.h"

class MapObject;

// One plane line: the face it stands for and its three points, in the order
// written ((p0 - p1) x (p2 - p1) points out of the solid). Points the export
// chose are whole numbers; a face written through the plane line it was read
// with has that line's points, written as the line gave them (`text`, its
// nine numbers separated by blanks) when they are not plain whole numbers,
// else as whole numbers, or (moved with their solid) as the shortest text of
// each float.
struct ExportedPlane {
    int32_t face = 0;
    Vec3 points[3];
    bool whole = true;
    const std::string* text = nullptr;
};

// What became of a solid since it was read, which sets how closely the
// export must give it back: a solid as read (or moved by whole units) within
// 0.05 units, one whose corners a save snapped to whole units within 1, any
// other the editor changed or made within 0.5.
enum class SolidHistory { AsRead, Snapped, Edited };
float ReadBackTolerance(SolidHistory history);

// The plane lines of one object, in face order. `written` is false for an
// object left with fewer than 4 faces that bound anything. `readsBackWhole`
// is false for a brush written whose planes the import builds into fewer
// faces than lines, or into none; `deviation` is how far a corner the import
// builds lies from the nearest corner of the solid, or a corner of the solid
// from the nearest one built, and `withinTolerance` whether that is within
// ReadBackTolerance of the solid's history.
struct ExportedBrush {
    MapObject* object = nullptr;
    bool written = true;
    bool readsBackWhole = true;
    bool withinTolerance = true;
    SolidHistory history = SolidHistory::Edited;
    float deviation = 0.0f;
    std::vector<ExportedPlane> planes;
};

struct ExportPlaneCounts {
    int32_t facesWithoutArea = 0;    // faces left out: their polygon bounds nothing
    int32_t brushesLeftOut = 0;      // objects with fewer than 4 faces left
    int32_t facesFitted = 0;         // faces no whole-number plane holds within 0.01: the best fit written
    int32_t facesAsRead = 0;         // faces written through the plane line they were read with
    int32_t facesSplit = 0;          // faces a save's snap bent, written as triangles through their corners
    int32_t brushesNotReadBack = 0;  // brushes written that will not read back whole, or not within tolerance
};

// A face that still lies on the plane line it was read with (its solid moved
// by whole units, perhaps, ReadPlaneMatch.h) is written through that line's
// own points. A face whose rounded corners 0, 1 and 2 reproduce it (every
// corner within 0.01 of their plane, its normal the face's way out) is
// written through them. Any other face is written through three whole-number
// points of a plane that holds all its corners as closely as whole numbers
// allow. Faces on one plane (touching brushes) share one written plane.
// Every brush written is then built from its planes as the import builds it
// and its corners compared with the solid's (ExportReadBack.h). Runs Update
// on every object first; the objects are given in the order they are
// written.
std::vector<ExportedBrush> ChooseExportPlanes(const std::vector<MapObject*>& objects, ExportPlaneCounts& counts);
