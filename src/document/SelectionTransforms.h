// The selected solids and point entities changed together along the world's
// axes, as scripts change them: their bounds, a turn about an axis and a
// scale about a point. The vertex and face selections play no part.
#pragma once

#include <cstdint>

#include "geometry/VectorMath.h"

class Map;

enum class Axis : int32_t { X = 0, Y = 1, Z = 2 };

// The box around every vertex of the selected solids and the origin of every
// selected point entity; false when there is none.
bool SelectionBounds(const Map& map, Vec3& low, Vec3& high);
// The middle of that box; (0, 0, 0) when there is none.
Vec3 SelectionBoundsCentre(const Map& map);

// Turns them by `degrees` about the line through `pivot` along the axis,
// right-handed: +90 about z takes +x to +y, about x +y to +z, about y +z
// to +x. Whole quarter turns are exact. One undo step.
void TurnSelection(Map& map, Axis axis, float degrees, const Vec3& pivot);
// Scales their distances from `pivot` by `factor` along all three axes. One
// undo step.
void ScaleSelectionAbout(Map& map, float factor, const Vec3& pivot);
