// Entity authoring as map edits: placing a point entity, making a brush
// entity of selected solids and giving solids back to the world, and the
// key/value pairs of an entity or of the world. Every edit is one undo step
// (document/MapHistory.h); a refused edit changes nothing and says why in
// one line, which the windows show in a box and `vasp edit` prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/VectorMath.h"

class Map;
class Entity;

struct KeyValue {
    std::string key;
    std::string value;
    bool operator==(const KeyValue& other) const { return key == other.key && value == other.value; }
};

// The pairs as the editor lists them: an entity's in stored order; the
// world's (entity null) with its "wad" pair first when the map names WADs,
// then the others in order. The world's classname is never listed.
std::vector<KeyValue> ListPairs(const Map& map, const Entity* entity);

// The longest value a key takes: the world's "wad" is the map's WAD list
// (a 128-byte field), every other value an entity value.
int32_t MaxValueLength(const Entity* entity, const std::string& key);

// Why a key or a value cannot be stored as given; "" when it can. Keys are
// 1 to 63 characters without blanks, double quotes or control characters
// (a Quake map ends a key at a blank); values stay within MaxValueLength and
// hold no double quotes or control characters; a classname is not empty
// and an origin is three numbers.
std::string KeyProblem(const std::string& key);
std::string ValueProblem(const Entity* entity, const std::string& key, const std::string& value);

// Edits of one list of pairs, the entity's or the world's (entity null);
// `index` counts as ListPairs does. Each returns "" when done, else why it
// was refused. A change of "classname" gives the entity that class and its
// colour, a change of "origin" moves it, a change of the world's "wad" gives
// every face what the new list holds for its texture's name (its undo gives
// back the old textures). An entity keeps its classname pair
// and a point entity its origin pair; the world takes no classname and one
// "wad" pair at most. An edit that leaves the pairs as they were is done
// without an undo step.
std::string SetPairValue(Map& map, Entity* entity, int32_t index, const std::string& value);
std::string RenamePairKey(Map& map, Entity* entity, int32_t index, const std::string& key);
std::string DeletePair(Map& map, Entity* entity, int32_t index);
// The first pair with the key gets the value; without one a pair is appended.
std::string SetKeyValue(Map& map, Entity* entity, const std::string& key, const std::string& value);
// Removes every pair with the key; refused when there is none.
std::string UnsetKey(Map& map, Entity* entity, const std::string& key);

// The same over every entity of the entity selection, as one step: refused
// for all when refused for one (or when no entity is selected).
std::string SetKeyOnSelectedEntities(Map& map, const std::string& key, const std::string& value);
std::string UnsetKeyOnSelectedEntities(Map& map, const std::string& key);

// The value of the first "spawnflags" pair as a whole number (0 without one,
// or for a value that is no number), and that bit set or cleared in it.
uint32_t EntitySpawnflags(const Entity& entity);
std::string SetSpawnflag(Map& map, Entity& entity, uint32_t bit, bool on);

// The marker colour of a class: the entity class list's (qentity.lst) when it
// lists the class, else its definition's, else the default 255.
uint8_t ClassMarkerColour(const char* className);

// A new point entity of the class at `origin` (used as given), with its
// "classname" and "origin" pairs and the keys its definition gives a
// default; it becomes the whole selection. Null, with the reason, for a
// class name no key could hold, a brush entity class, or an origin beyond
// the map's room (+-131072 units).
Entity* PlacePointEntity(Map& map, const std::string& className, const Vec3& origin, std::string& error);

// The selected solids become the brushes of a new entity of the class (its
// "classname" pair alone); solids that belonged to another
// entity leave it, and an entity left with no brushes goes. The new entity
// is the entity selection, and its solids stay selected. Null, with the
// reason, without a selected solid or for a point entity class.
Entity* TieSelectionToEntity(Map& map, const std::string& className, std::string& error);

// The selected solids, and the brushes of the selected entities, go back to
// the world; entities left with no brushes go. How many solids moved (0:
// nothing was changed).
int32_t MoveSelectionToWorld(Map& map);

// The origin pair's text for a point: whole numbers as integers, others in
// the shortest form that reads back as the same float.
std::string OriginText(const Vec3& origin);
