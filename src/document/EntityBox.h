// The box a point entity occupies in the world: its class's size placed at
// its origin. The views draw it and a click inside it picks the entity.
#pragma once

#include "geometry/VectorMath.h"

class Entity;

// The entity's box in world units, when it is drawn as a point (an origin,
// no brushes of its own) and the process-wide definitions give its class a
// size; false otherwise (the entity shows as its marker alone).
bool EntityPickBox(const Entity& entity, Vec3& low, Vec3& high);
