// The editor's own binary map file (.vsp).
#pragma once

#include <cstdio>
#include <vector>

class Map;
class MapObject;
class Entity;

// Shown (caption "LoadMap") when a map file ends early or holds counts or
// corner indices that cannot be right.
constexpr const char* kMapFileDamagedMessage = "Map file is damaged or incomplete";

// 1 on success, 0 on failure (after a message box). Snaps the map in memory.
int SaveMap(Map* map, const char* path);
// Reads map->name into a freshly constructed, empty map.
int LoadMap(Map* map);
// The same from another file (a copy kept elsewhere): the map keeps its name,
// from which its WAD is looked up as if it had been read there.
int LoadMapFrom(Map* map, const char* path);
// The bytes SaveMap would write for the map as it is, without snapping or
// changing anything in it (a copy to write elsewhere, on another thread).
std::vector<unsigned char> MapFileImage(const Map& map);
// Reads one solid record from an open file into a new object whose map is set.
int LoadObject(MapObject* object, FILE* file);
// Reads one entity record from an open file into a default-constructed entity.
int ReadEntityRecord(Entity* entity, FILE* file);
