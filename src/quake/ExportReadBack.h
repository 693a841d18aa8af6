// What the import will make of a brush the export writes: its plane lines
// as the reader parses them, built into polygons by the import's own
// builder, and the corners built compared with the solid's.
#pragma once

#include <cmath>

#include "quake/ExportPlanes.h"

// Truncation toward zero, as "%d" of a converted float prints it; values an
// int cannot hold clamp instead of being undefined.
inline int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

// The nine whole numbers a plane line of whole points gives its three points.
void PlaneLineNumbers(const ExportedPlane& line, int numbers[9]);
// The point `k` of the line as the reader reads it back: the float of each
// whole number written, or the float itself for a line written otherwise.
Vec3 ReadBackPoint(const ExportedPlane& line, int k);

// Builds the brush from its plane lines as the import would and sets
// `readsBackWhole` (a face for every plane line; false when the planes bound
// fewer faces, or no solid at all), `deviation` (the farthest a corner built
// lies from the nearest corner of the solid, or a corner of the solid from
// the nearest one built) and `withinTolerance` (deviation within the
// ReadBackTolerance of the brush's history). A brush not written passes.
void CheckReadBack(ExportedBrush& brush);
