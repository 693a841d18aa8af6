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

// How many brushes that will not read back as they are, pairs left out and
// long texture names the export message names.
constexpr size_t kNotReadBackShown = 20;

// A brush that will not read back as it is, by its place in the file.
struct BrushNotReadBack {
    int32_t entity = 0;  // the world is 0
    int32_t brush = 0;   // in the entity
    bool fewerFaces = false;
    float deviation = 0.0f;  // how far a corner comes back from its place
};

// What an export had to change to write the map, and what will not read back.
struct ExportChanges {
    ExportPlaneCounts planes;
    int32_t replacedCharacters = 0;  // in keys, values and the WAD name
    int32_t replacedInTextureNames = 0;
    // The first brushes that will not read back as they are.
    std::vector<BrushNotReadBack> notReadBack;
    // Pairs left out: a key with a blank, which no pair line can hold. The
    // first few as "entity N: KEY".
    int32_t pairsLeftOut = 0;
    std::vector<std::string> pairsLeftOutNamed;
    // Faces whose texture name is longer than a WAD's 15 characters (written
    // whole all the same), and the first such names.
    int32_t longTextureNames = 0;
    std::vector<std::string> longTextureNamesNamed;
    // Faces with texture axes of their own written in the standard form,
    // whose nearest fit lost a shear or a turn by a fraction of a degree.
    int32_t facesLostShear = 0;
};

// How the plane lines give their texture alignment.
enum class ExportForm {
    AsMap,     // the map's own form (MapIsValve): each face as it was read, a new one in that form
    Standard,  // offsets, rotation and scales of the projection; own axes by the nearest fit
    Valve,     // texture axes, with "mapversion" "220" in the world; projected faces exactly
};
// Whether the map is written with texture axes when no form is asked for:
// it came with "mapversion" "220" among its world keys, or a face has axes
// of its own (pasted from such a map, say).
bool MapIsValve(const Map& map);
// "standard" or "valve", as `vasp export --format` takes them; false for
// anything else.
bool ParseExportForm(const std::string& text, ExportForm& form);

// A key as an exported pair line holds it. The reader takes a field to end at
// a double quote, so a double quote becomes ' and a control character '_'.
// `replaced` counts the characters changed. (A key with a blank is left out
// by the export: KeyHoldsBlank.)
std::string ExportKeyField(const char* key, int32_t& replaced);
// Whether the key holds a space or a tab: the map compilers end a key there.
bool KeyHoldsBlank(const char* key);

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
std::string ExportMapText(Map& map, ExportChanges& changes, const ExportPart* part,
                          ExportForm form = ExportForm::AsMap);

// What the export had to change and the brushes that will not read back
// as they are, as its message says them; empty when nothing.
std::string ExportChangesText(const ExportChanges& changes);
// False when the export left a pair out, or has brushes that will not read
// back as they are.
bool ExportIsWhole(const ExportChanges& changes);

// Writes the map's .MAP text to `path`. A failure says "Couldn't save map"
// (caption "ExportMap") and leaves the file there as it was; a map that had
// to be changed to be written is exported with a notice of what changed and
// of the brushes that will not read back as they are (same caption). Pairs
// left out and brushes that will not read back as they are make the result
// not whole (Result::whole); the file is written all the same.
Result ExportMap(Map* map, const char* path);
Result ExportMap(Map* map, const char* path, ExportForm form);
