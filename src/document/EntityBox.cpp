// A point entity's box: its class definition's size around its origin.
#include "document/EntityBox.h"

#include <algorithm>

#include "document/Entity.h"
#include "document/EntityDefinitions.h"

bool EntityPickBox(const Entity& entity, Vec3& low, Vec3& high) {
    if (entity.noOrigin != 0 || entity.brushEntity != 0 || !entity.classname[0]) return false;
    if (EntityDefinitions().empty()) return false;
    const EntityClassDefinition* definition = FindEntityDefinition(entity.classname);
    if (!definition || !definition->IsPoint() || !definition->hasBox) return false;
    // A size written with its corners the other way round is the same box.
    float lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = std::min(definition->mins[axis], definition->maxs[axis]);
        hi[axis] = std::max(definition->mins[axis], definition->maxs[axis]);
    }
    const Vec3& o = entity.origin;
    low = {o.x + lo[0], o.y + lo[1], o.z + lo[2]};
    high = {o.x + hi[0], o.y + hi[1], o.z + hi[2]};
    return true;
}
