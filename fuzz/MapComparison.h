// Two maps compared as a mapper sees them, for the round-trip harnesses:
// the solids, their corners, faces, texture names and alignment, and every
// entity with its pairs. Each comparison gives the first difference, or
// nothing when the maps agree.
#pragma once

#include <string>
#include <vector>

class Map;
class MapObject;

// The solids of a map in list order, and in the order an export writes them
// (the world's, then each entity's).
std::vector<const MapObject*> SolidsInListOrder(const Map& map);
std::vector<const MapObject*> SolidsInExportOrder(const Map& map);

// What may differ between two solids that should be the same.
struct SolidAllowance {
    float vertices = 0.0f;       // the largest distance of a corner from the other solid's
    bool moreFaces = false;      // `after` may have faces split into several (each showing as one of `before`'s)
    bool exportedNames = false;  // `before`'s texture names as an export writes them
    bool exactVertices = false;  // corner for corner, bit for bit, in the same order
};

// The solids given, pair by pair.
std::string CompareSolids(const std::vector<const MapObject*>& before, const std::vector<const MapObject*>& after,
                          const SolidAllowance& allowance);

// The WAD name, the world pairs and the entities with their pairs, classes,
// origins and brush counts, in list order (`reversed`: `after` lists the
// entities in the reverse order, as a .vsp load does). With `asExported`,
// `before`'s keys and values as an export writes them (pairs whose key holds
// a blank left out, quotes and control characters replaced), and two keys
// that the replacements make one may have merged.
// `brushes`: the entities own as many brushes on both sides.
std::string CompareEntities(const Map& before, const Map& after, bool reversed, bool asExported, bool brushes = true);
