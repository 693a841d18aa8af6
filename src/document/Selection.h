// Changing what is selected: the toggles of a click on a marker, the end of
// a rubber band, and the selections by class, owner and box that scripts
// use. Selection changes alone are no undo steps (document/MapHistory.h).
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/VectorMath.h"

class Map;
class MapObject;
class Entity;
struct Vertex;
struct Face;

// A click's toggle: the item leaves its set when it is in it, else joins it.
void ToggleObject(Map& map, MapObject* object);
void ToggleVertex(Map& map, Vertex* vertex, MapObject* owner);
void ToggleEntity(Map& map, Entity* entity);
void ToggleFace(Map& map, Face* face);

// A vertex a rubber band found, with the solid it belongs to.
struct VertexInBand {
    Vertex* vertex = nullptr;
    MapObject* owner = nullptr;
};
// The end of a rubber band: each item it enclosed is toggled, in the order
// given; a band that enclosed nothing empties the set instead (the solids'
// band the vertex selection too).
void ToggleObjectsInBand(Map& map, const std::vector<MapObject*>& objects);
void ToggleVerticesInBand(Map& map, const std::vector<VertexInBand>& vertices);
void ToggleEntitiesInBand(Map& map, const std::vector<Entity*>& entities);
void ToggleFacesInBand(Map& map, const std::vector<Face*>& faces);

// Empties all four selection sets.
void ClearSelection(Map& map);
// A plain click's choice: the selection becomes this one solid, face or
// entity alone (all four sets are emptied first); null empties them.
void SelectOnly(Map& map, MapObject* object);
void SelectOnly(Map& map, Face* face);
void SelectOnly(Map& map, Entity* entity);
// How many items the four sets hold together.
int32_t SelectionSize(const Map& map);

// Each of these replaces the whole selection and returns how many items it
// selected. Hidden items are never selected, and of the entities only
// point entities (an origin, no brushes of their own).
// Every solid and every point entity.
int32_t SelectAll(Map& map);
// The point entities whose class is `className` (ignoring case).
int32_t SelectEntitiesOfClass(Map& map, const char* className);
// The solids owned by entities whose class is `className` (ignoring case);
// "worldspawn" names the world's solids.
int32_t SelectBrushesOf(Map& map, const char* className);
// The solids with every vertex, and the point entities with their origin,
// inside the box of the two corners (in any order, faces included).
int32_t SelectInBox(Map& map, const Vec3& corner1, const Vec3& corner2);
