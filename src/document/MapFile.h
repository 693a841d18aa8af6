// The editor's own binary map file (.vsp).
#pragma once

#include <cstdio>

class Map;
class MapObject;

// 1 on success, 0 on failure (after a message box).
int SaveMap(Map* map, const char* path);
// Reads map->name into a freshly constructed, empty map.
int LoadMap(Map* map);
// Reads one solid record from an open file into a new object whose map is set.
int LoadObject(MapObject* object, FILE* file);
