// The pieces of the conversion from parsed Quake entities and brushes to a
// Map, shared by ConvertToMap and the import that builds brushes on many
// threads.
#pragma once

class Entity;
class Map;
class MapObject;
struct QuakeBrush;
class QuakeMap;

// Every parsed entity but the world becomes an Entity of the map (in list
// order, so that the map's list ends in file order); the world's "wad" and
// pairs, and the player start, go to the map.
void ConvertEntities(QuakeMap& quakeMap, Map* map);

// A new object of the brush's welded vertices and faces, its arrays in one
// block: positions, corner indices, plane points and alignment (zero scales
// read as 1). Its map, entity and textures are not set and Update has not
// run, so that this can run on any thread. Throws std::bad_alloc.
MapObject* NewObjectForBrush(const QuakeBrush& brush);

// Links a converted object into the map (at the head) and into its entity's
// brush list.
void AddImportedObject(Map* map, MapObject* object, Entity* entity);
