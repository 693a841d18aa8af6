// Placeholder definitions until entities land.
#include "document/Entity.h"

Entity::Entity() {}
Entity::Entity(const char* const*, const char* const*, int32_t, int32_t) {}
Entity::Entity(const Entity&) {}
Entity::~Entity() {}
void Entity::AddPair(const char*, const char*) {}
void Entity::AddBrush(MapObject*) {}
void Entity::RemoveBrush(MapObject*) {}
void Entity::ClearBrushes() {}
void Entity::UpdateOriginValue() {}
void Entity::Translate(float, float, float) {}
void Entity::MoveInView(const MapView*, float, float, float) {}
const EntityClass* EntityClasses(int32_t& count) {
    count = 0;
    return nullptr;
}
void SetEntityClasses(const EntityClass*, int32_t) {}
