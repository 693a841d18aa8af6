// The two kinds of map file the editor reads and writes, its own .vsp files
// and Quake .MAP text, as one table: the File menu's choosers and the
// command line take the extension, the filter, the reader and the writer
// from here.
#pragma once

#include <string>
#include <vector>

#include "platform/Error.h"

class Map;

struct MapFileKind {
    const char* extension;    // without the dot; compared without regard to case
    const char* filterLabel;  // the choosers' filter
    const char* pattern;
    // Reads the file at `path` into a new map named by the path, in `map`,
    // with the reader's messages. When it cannot be read, a .vsp file still
    // gives the (empty) map, a Quake map gives none. Diagnostics of the
    // Quake brush builder go to `diagnostics` when one is given.
    Result (*load)(const std::string& path, Map*& map, std::vector<std::string>* diagnostics);
    // Writes the map to `path`, with the writer's messages.
    Result (*save)(Map* map, const char* path);
};

const MapFileKind& VspFiles();
const MapFileKind& QuakeMapFiles();
// True when the path's extension is the kind's, ignoring case.
bool IsOfKind(const std::string& path, const MapFileKind& kind);
