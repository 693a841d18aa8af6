// The editor's own binary map file (.vsp).
#pragma once

#include <cstdio>
#include <vector>

#include "platform/Error.h"

class Map;
class MapObject;
class Entity;

// Said (caption "LoadMap") when a map file ends early or holds counts or
// corner indices that cannot be right.
constexpr const char* kMapFileDamagedMessage = "Map file is damaged or incomplete";

// Writes the map to `path`; a failure says "Couldn't save map" (caption
// "SaveMap") and leaves the file there as it was. With `snap` (the
// SnapOnSave setting when not given) the save snaps the map in memory and
// writes it snapped: corners to whole units, alignment to the save's steps,
// origins as whole numbers; without, everything is written as it is.
Result SaveMap(Map* map, const char* path);
Result SaveMap(Map* map, const char* path, bool snap);
// Reads map->name into a freshly constructed, empty map. A failure ("Couldn't
// open map file", the damaged file's message, or running out of memory)
// leaves the map empty.
Result LoadMap(Map* map);
// The same from another file (a copy kept elsewhere): the map keeps its name,
// from which its WAD is looked up as if it had been read there.
Result LoadMapFrom(Map* map, const char* path);
// The bytes SaveMap would write for the map as it is, without snapping or
// changing anything in it (a copy to write elsewhere, on another thread).
std::vector<unsigned char> MapFileImage(const Map& map);
// Reads one solid record from an open file into a new object whose map is set.
Result LoadObject(MapObject* object, FILE* file);
// Reads one entity record from an open file into a default-constructed entity.
Result ReadEntityRecord(Entity* entity, FILE* file);
