// What the import will make of a brush the export writes: its plane lines
// as the reader parses them, built into polygons by the import's own builder.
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

// The nine whole numbers a plane line gives its three points.
void PlaneLineNumbers(const ExportedPlane& line, int numbers[9]);

// True when the import builds a face for every plane line of the brush; false
// when the planes written bound fewer faces (a plane that no longer touches
// the solid, two lines on one plane) or no solid at all.
bool ReadsBackWhole(const ExportedBrush& brush);
