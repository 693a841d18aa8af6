// Quake .MAP export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "quake/ExportPlanes.h"

class Entity;
class Map;
class MapObject;

// How many brushes that will not read back whole the export message names.
constexpr size_t kNotReadBackShown = 5;

// What an export had to change to write the map, and what will not read back.
struct ExportChanges {
    ExportPlaneCounts planes;
    int32_t replacedCharacters = 0;  // in keys, values and the WAD name
    int32_t replacedInTextureNames = 0;
    // The first brushes that will not read back whole, by their place in the
    // file: (entity number, the world being 0; brush number in the entity).
    std::vector<std::pair<int32_t, int32_t>> notReadBack;
};

// A key as an exported pair line holds it. The reader takes a key to end at
// the first blank and a field at a double quote, so a blank or a control
// character becomes '_' and a double quote ' (a value keeps its blanks).
// `replaced` counts the characters changed.
std::string ExportKeyField(const char* key, int32_t& replaced);

// The whole .MAP text of the map, as ExportMap writes it; the plane points
// written are stored back into the faces.
std::string ExportMapText(Map& map, ExportChanges& changes);

// Some of the map's solids and entities, as a copy to the clipboard takes them.
struct ExportPart {
    std::unordered_set<const MapObject*> solids;
    std::unordered_set<const Entity*> entities;
};
// The .MAP text of a part of the map (the whole map when `part` is null),
// written as ExportMapText writes it, in the map's order: the world's block
// when the part holds a world solid (its "classname" and "wad" only, with
// those solids), and an entity's block when the part holds the entity (with
// all its solids) or solids of it (with those). Empty for an empty part.
std::string ExportMapText(Map& map, ExportChanges& changes, const ExportPart* part);

// What the export had to change and the brushes that will not read back
// whole, as its message says them; empty when nothing.
std::string ExportChangesText(const ExportChanges& changes);

// Writes the map's .MAP text to `path`. A failure says "Couldn't save map"
// (caption "ExportMap") and leaves the file there as it was; a map that had
// to be changed to be written is exported with a notice of what changed and
// of the brushes that will not read back whole (same caption).
Result ExportMap(Map* map, const char* path);
