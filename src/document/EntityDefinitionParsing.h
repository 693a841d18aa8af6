// What the two definition readers share: the reader's state that collects
// classes and resolves their base classes, the damage a reader stops at,
// and the number and name helpers.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/EntityDefinitionReader.h"
#include "document/EntityDefinitions.h"

// Thrown by a reader at damage it cannot read past: the file's classes read
// before it stay.
struct DefinitionDamage {
    int32_t line;
    std::string what;
};

struct EntityDefinitionReader::State {
    // Every class read, base classes included, each name once.
    std::vector<EntityClassDefinition> classes;
    std::unordered_map<std::string, size_t> index;  // folded name -> position in classes
    std::vector<std::string> problems;
    size_t inheritedItems = 0;
    std::unordered_map<uint32_t, uint8_t> markerColours;  // rgb -> NearestMarkerColour, as classes share colours

    // The file being read, its problems with their lines and the base
    // classes it named that were not defined yet.
    struct Note {
        int32_t line;
        std::string what;
    };
    struct Reference {
        std::string base;
        std::string user;  // the class that named it
        int32_t line;
    };
    std::string file;
    size_t fileDefinitions = 0;  // definitions the file gave, base classes included
    std::vector<Note> notes;
    std::vector<Reference> unresolved;

    // Resolves the class's bases (its keys are its own until then) and
    // keeps it, in the place of an earlier class of its name. Throws
    // DefinitionDamage when the inherited keys pass the budget.
    void Add(EntityClassDefinition definition);
    // A problem that does not stop the file.
    void Report(int32_t line, std::string what) { notes.push_back({line, std::move(what)}); }
    // Starts and ends a file: the notes become "FILE:LINE: what" problems
    // in line order, with the base classes still unknown.
    void BeginFile(const std::string& name);
    void EndFile();
};

void ReadQuakeEdText(const std::string& text, EntityDefinitionReader::State& state);
void ReadFgdText(const std::string& text, EntityDefinitionReader::State& state);

// ASCII letters in lower case, every other byte as it is.
std::string FoldDefinitionName(const std::string& name);
// A whole word that reads as a finite 32-bit float ("-16", ".5", "+2", "1e3");
// independent of the locale.
bool ParseDefinitionNumber(const char* begin, const char* end, float& value);
// Puts a class's keys together: a key of a name already there replaces it
// in its place, a flags key over a flags key merges their flags bit by bit.
// Names are found by a scan while they are few, through an index after.
class DefinitionKeyMerger {
public:
    explicit DefinitionKeyMerger(std::vector<EntityKeyDefinition>& keys) : keys_(keys) {}
    void Merge(const EntityKeyDefinition& key);

private:
    static constexpr size_t kScanned = 16;
    EntityKeyDefinition* Find(const std::string& name);

    std::vector<EntityKeyDefinition>& keys_;
    std::unordered_map<std::string, size_t> index_;  // once keys_ holds more than kScanned
};
// Puts a flag into a list kept in bit order: one of the same bit is replaced.
void PutDefinitionFlag(std::vector<EntitySpawnflag>& flags, EntitySpawnflag flag);
// The default value of a flags key: the sum of the bits that are on, empty
// when none is.
std::string FlagsDefaultValue(const std::vector<EntitySpawnflag>& flags);
// A colour component given as 0-255, clamped and rounded to the nearest.
uint8_t DefinitionColourByte(float component);
