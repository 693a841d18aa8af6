// Quake .MAP import: the text reader and the conversion into a Map.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/Map.h"
#include "platform/Error.h"

class Map;
class Entity;
class MapLineReader;
struct QuakeBrush;

// The caption of the import's messages, and its message for a file that
// cannot be opened or read.
constexpr const char* kQuakeLoadCaption = "QuakeMap::Load()";
constexpr const char* kQuakeOpenMessage = "Unable to open Quake Map file";

// Keys of parsed entities hold at most 63 characters, values at most 1,023
// (kEntityFieldSize, kEntityValueSize); a longer one leaves its pair out.
constexpr int kQuakeKeyLimit = 63;
constexpr int kQuakeValueLimit = 1023;

// One entity block of the file: its pairs in file order.
struct QuakeEntity {
    std::vector<std::string> keys;
    std::vector<std::string> values;
    int32_t hasBrushes = 0;
    Entity* entity = nullptr;  // set by the conversion; null for the world
    QuakeEntity* prev = nullptr;
    QuakeEntity* next = nullptr;
    // SetKeyValue's index of the keys: hash -> position, covering the first
    // `indexedKeys` keys (built once an entity has many pairs).
    std::unordered_multimap<size_t, size_t> keyIndex;
    size_t indexedKeys = 0;

    int32_t pairCount() const { return static_cast<int32_t>(keys.size()); }
};

// An empty value does nothing; a key the entity already has (same case) gets
// the new value; any other pair is appended.
void SetKeyValue(QuakeEntity& entity, const char* key, const char* value);

class QuakeMap {
public:
    explicit QuakeMap(const char* fileName);
    ~QuakeMap();
    QuakeMap(const QuakeMap&) = delete;
    QuakeMap& operator=(const QuakeMap&) = delete;

    // Reads the file; fails when it cannot be read ("Unable to open Quake Map
    // file") or parsed (ParseFailure), caption "QuakeMap::Load()".
    Result Load();
    // The same from text already in memory (Load reads the file and calls it);
    // messages number the text's first line `firstLine`.
    Result Parse(std::string text, int32_t firstLine = 1);
    // Releases every parsed brush and entity.
    void Clear();
    // Forgets the diagnostics.
    void ClearDiagnostics();
    // False when the path given did not fit fileName.
    bool NameFits() const { return nameFits_; }

    char fileName[kMapNameSize] = {};
    int32_t brushCount = 0;
    int32_t entityCount = 0;
    // Both lists run newest first, that is in reverse file order.
    QuakeBrush* brushes = nullptr;
    QuakeEntity* entities = nullptr;
    // What this import left out, in the order of the lines named: brushes
    // that could not be built ("Error encountered on line  N"), pairs, faces
    // and brushes refused. `diagnosticLines` holds the line of each.
    std::vector<std::string> diagnostics;
    std::vector<int32_t> diagnosticLines;
    // Adds a diagnostic about `line` after those of earlier lines and of the same line.
    void AddDiagnostic(int32_t line, std::string text);

private:
    // False when the path did not fit fileName: Load then opens nothing
    // rather than a file the cut path happens to name.
    bool nameFits_ = true;
};

// Why a parse failed: what, and on which line (0 for the file as a whole).
struct MapParseFailure {
    const char* what = "";
    int32_t line = 0;
};
// Reads one brush block whose "{" line has just been read, through its
// closing line; `owner` is the entity it stands in.
using BrushBlockReader = std::function<void(MapLineReader& reader, QuakeEntity* owner)>;
// The entity-level reading of .MAP text that QuakeMap::Parse and the import
// share: entity blocks, their pairs (SetKeyValue) and comments go into the
// map's entity list and count; each brush block goes to `readBrush`, after
// its entity's hasBrushes is set. False, with `failure` set, where the parse
// fails, which includes a file that ends inside a brush or an entity (cut
// short); the caller reports the failure (ParseFailure) and clears the map.
bool ParseMapText(MapLineReader& reader, QuakeMap& map, const BrushBlockReader& readBrush, MapParseFailure& failure);
// The failed result "Error in Quake Map file on line N: what" ("Error in
// Quake Map file: what" for line 0), caption "QuakeMap::Load()".
Result ParseFailure(const MapParseFailure& failure);

// Builds a new map (owned by the caller) from a loaded importer into `map`;
// the parsed brushes and entities are released. Never fails; its message is
// the entity class list's (LoadQuakeEntityNames).
Result ConvertToMap(QuakeMap& quakeMap, Map*& map);

// Reads "qentity.lst" from the start directory into the entity class list
// (SetEntityClasses). When it cannot be opened the list stays empty and the
// result holds a notice (caption "LoadQuakeEntityNames()"); it never fails.
Result LoadQuakeEntityNames();
// Empties the entity class list again.
void ReleaseQuakeEntityNames();

// The one-message summary of an import's brush diagnostics: the first few
// lines and how many there were in all. Empty when there were none.
std::string DiagnosticsSummary(const std::vector<std::string>& diagnostics);

// File > Import and the command line: load and convert. Gives the new map in
// `map` (the caller makes it current), or null when the file cannot be read
// or parsed (the result says why). The brush diagnostics go to `diagnostics`
// when given (for the command line, which prints them on stderr); otherwise
// the result's last message sums them up (DiagnosticsSummary, caption
// "QuakeMap::Load()"), after the failure's or the class list's.
Result ImportQuakeMap(const char* path, Map*& map, std::vector<std::string>* diagnostics = nullptr);
