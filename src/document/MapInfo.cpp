// Map Information: the map's counts and name, formatted as the dialog shows them.
#include <array>
#include <cstdio>
#include <string>

#include "document/Map.h"

// Builds the text in drawing order: objects, vertices, faces, name. Each label takes 13
// characters, so the 32 spare bytes hold it beside the name, and snprintf cuts a longer line
// instead of overrunning the buffer.
std::array<std::string, 4> MapInfoLines(const Map& map) {
    char line[kMapNameSize + 32];
    std::array<std::string, 4> lines;
    std::snprintf(line, sizeof(line), "NumObjects : %d", map.objectCount);
    lines[0] = line;
    std::snprintf(line, sizeof(line), "NumVertices: %d", map.CountVertices());
    lines[1] = line;
    std::snprintf(line, sizeof(line), "NumFaces   : %d", map.CountFaces());
    lines[2] = line;
    std::snprintf(line, sizeof(line), "Map Name   : %s", map.name);
    lines[3] = line;
    return lines;
}
