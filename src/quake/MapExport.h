// Quake .MAP export.
#pragma once

#include <cstdint>
#include <string>

#include "quake/ExportPlanes.h"

class Map;

// What an export had to change to write the map.
struct ExportChanges {
    ExportPlaneCounts planes;
    int32_t replacedCharacters = 0;  // in keys, values and the WAD name
    int32_t replacedInTextureNames = 0;
};

// The whole .MAP text of the map, as ExportMap writes it; the plane points
// written are stored back into the faces.
std::string ExportMapText(Map& map, ExportChanges& changes);

// 1 on success, 0 on failure (after a message box).
int ExportMap(Map* map, const char* path);
