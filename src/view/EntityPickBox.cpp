// A point entity's box: its class's size around its origin.
#include "view/EntityPickBox.h"

#include "document/Entity.h"
#include "document/EntityDefinitions.h"

bool EntityPickBox(const Entity& entity, Vec3& mins, Vec3& maxs) {
    if (!entity.IsPoint()) return false;
    const EntityClassDefinition* definition = FindEntityDefinition(entity.classname);
    if (!definition || !definition->IsPoint() || !definition->hasBox) return false;
    mins = {entity.origin.x + definition->mins[0], entity.origin.y + definition->mins[1],
            entity.origin.z + definition->mins[2]};
    maxs = {entity.origin.x + definition->maxs[0], entity.origin.y + definition->maxs[1],
            entity.origin.z + definition->maxs[2]};
    return true;
}
