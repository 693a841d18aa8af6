// Entity class definitions: what a class is (point or brush), its colour and
// box, its spawnflags and its keys with their types and defaults, and the
// process-wide table of them that entity placement and editing read.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

enum class EntityClassKind : uint8_t {
    Point,  // placed at an origin
    Solid,  // owns brushes
    Base,   // only lends its keys to the classes that name it (FGD @BaseClass)
};

// Types of unknown names read as String.
enum class EntityKeyType : uint8_t { String, Integer, Float, Choices, Flags };

struct EntityChoice {
    std::string value;  // as written: "1", "-1", "ogre"
    std::string label;
};

struct EntitySpawnflag {
    uint32_t bit = 0;  // a single bit: 1, 2, 4 ...
    std::string label;
    bool on = false;  // set in a new entity
    std::string description;
};

struct EntityKeyDefinition {
    std::string name;
    EntityKeyType type = EntityKeyType::String;
    std::string typeName;  // as written ("target_destination"); the type's own name for the known ones
    std::string label;     // what an editor shows instead of the key
    std::string defaultValue;
    std::string description;
    std::vector<EntityChoice> choices;   // Choices: in the order given
    std::vector<EntitySpawnflag> flags;  // Flags: by bit, lowest first; the default is the sum of those on
};

struct EntityClassDefinition {
    std::string name;
    EntityClassKind kind = EntityClassKind::Point;
    bool hasColour = false;
    uint8_t rgb[3] = {0, 0, 0};  // 0-255 each
    uint8_t markerColour = 255;  // the editor palette's entry nearest rgb (255 without a colour)
    bool hasBox = false;         // point classes with a size
    float mins[3] = {0, 0, 0};
    float maxs[3] = {0, 0, 0};
    std::string description;
    std::vector<EntitySpawnflag> spawnflags;  // those of the "spawnflags" key, by bit
    // Inherited keys first, base by base in the order named, then the class's
    // own; a later definition of a key replaces an earlier one in its place
    // (flags keys merge bit by bit).
    std::vector<EntityKeyDefinition> keys;
    std::vector<std::string> bases;  // as named by the class
    std::string file;                // where it was defined
    int32_t line = 0;

    bool IsPoint() const { return kind == EntityClassKind::Point; }
    bool IsSolid() const { return kind == EntityClassKind::Solid; }
    // The key of that name (compared byte for byte, as the game does); null without one.
    const EntityKeyDefinition* FindKey(const std::string& key) const;
};

// The classes of one or more definition files, each name once, looked up
// ignoring case.
class EntityDefinitionTable {
public:
    EntityDefinitionTable() = default;
    // Point and solid classes in the order given; of two of one name
    // (ignoring case) the later wins, in the earlier one's place.
    explicit EntityDefinitionTable(std::vector<EntityClassDefinition> classes);

    const std::vector<EntityClassDefinition>& classes() const { return classes_; }
    const EntityClassDefinition* Find(const std::string& name) const;
    bool empty() const { return classes_.empty(); }

private:
    std::vector<EntityClassDefinition> classes_;
    std::unordered_map<std::string, size_t> index_;  // folded name -> position
};

// The process-wide table: empty until LoadConfiguredEntityDefinitions or
// SetEntityDefinitions fills it.
const EntityDefinitionTable& EntityDefinitions();
void SetEntityDefinitions(EntityDefinitionTable table);
// The class of that name in the process-wide table, ignoring case; null when
// it has none.
const EntityClassDefinition* FindEntityDefinition(const std::string& name);
// The marker colour the process-wide definitions give the class; false
// (colour unchanged) when no definition of it gives a colour.
bool FindDefinitionColour(const char* name, uint8_t& colour);

// The entry of the editor palette (texture/TextureLibrary.h) nearest the
// colour, never the views' black background (entry 0) nor their selection
// colour (kSelectionColour).
uint8_t NearestMarkerColour(uint8_t red, uint8_t green, uint8_t blue);

// The files the EntityDefinitions setting names (paths separated by ";"),
// each found as the runtime files are (platform/RuntimeFiles.h) from the
// start directory; an absolute path stands as it is.
std::vector<std::string> ConfiguredEntityDefinitionFiles();
// Reads the configured files into the process-wide table, once at start.
// Returns the problems ("FILE:LINE: what"); the classes read stay in the table.
std::vector<std::string> LoadConfiguredEntityDefinitions();
