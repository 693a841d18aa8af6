// Quake .MAP export.
#pragma once

class Map;

// 1 on success, 0 on failure (after a message box).
int ExportMap(Map* map, const char* path);
