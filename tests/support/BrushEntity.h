// A brush entity for tests of document and above: an entity of the class,
// flagged as owning brushes, that owns the given solids of the map (each
// solid refers back to it), linked into the map.
#pragma once

#include <initializer_list>

#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"

namespace testsupport {

inline Entity* AddBrushEntity(Map& map, const char* classname, std::initializer_list<MapObject*> brushes) {
    auto* entity = new Entity;
    entity->AddPair("classname", classname);
    entity->brushEntity = 1;
    map.AddEntity(entity);
    for (MapObject* brush : brushes) {
        brush->entity = entity;
        entity->AddBrush(brush);
    }
    return entity;
}

}  // namespace testsupport
