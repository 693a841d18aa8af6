// The box by which a click finds a point entity besides its marker: its
// class's size from the entity definitions, placed at its origin. The
// views that draw entity boxes draw this box, so that a click finds what
// the picture shows.
#pragma once

#include "geometry/VectorMath.h"

class Entity;

// The world box of a point entity whose class has a size; false (and the
// box untouched) for one without, which is found by its marker alone.
bool EntityPickBox(const Entity& entity, Vec3& mins, Vec3& maxs);
