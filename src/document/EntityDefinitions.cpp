// The process-wide table of entity class definitions, the marker colour a
// definition's colour gives, and the reading of the configured files.
#include "document/EntityDefinitions.h"

#include <utility>

#include "document/EntityDefinitionParsing.h"
#include "document/EntityDefinitionReader.h"
#include "platform/Config.h"
#include "platform/Services.h"
#include "texture/TextureLibrary.h"

namespace {

EntityDefinitionTable& Table() {
    static EntityDefinitionTable table;
    return table;
}

}  // namespace

EntityDefinitionTable::EntityDefinitionTable(std::vector<EntityClassDefinition> classes) {
    classes_.reserve(classes.size());
    index_.reserve(classes.size());
    for (EntityClassDefinition& definition : classes) {
        if (definition.kind == EntityClassKind::Base) continue;
        const auto placed = index_.emplace(FoldDefinitionName(definition.name), classes_.size());
        if (placed.second) classes_.push_back(std::move(definition));
        else classes_[placed.first->second] = std::move(definition);
    }
}

const EntityClassDefinition* EntityDefinitionTable::Find(const std::string& name) const {
    const auto found = index_.find(FoldDefinitionName(name));
    return found == index_.end() ? nullptr : &classes_[found->second];
}

const EntityDefinitionTable& EntityDefinitions() { return Table(); }

void SetEntityDefinitions(EntityDefinitionTable table) { Table() = std::move(table); }

const EntityClassDefinition* FindEntityDefinition(const std::string& name) { return Table().Find(name); }

bool FindDefinitionColour(const char* name, uint8_t& colour) {
    if (name == nullptr || Table().empty()) return false;
    const EntityClassDefinition* definition = Table().Find(name);
    if (definition == nullptr || !definition->hasColour) return false;
    colour = definition->markerColour;
    return true;
}

uint8_t NearestMarkerColour(uint8_t red, uint8_t green, uint8_t blue) {
    // Entry 0 is the views' background: a marker of that colour would not
    // show. The selection's colour is no class's, so that a selected entity
    // always looks selected, and neither are the grid's greys.
    const uint8_t* palette = EditorPalette();  // blue, green, red, reserved
    uint8_t best = 1;
    int32_t bestDistance = INT32_MAX;
    for (int i = 1; i < 256; ++i) {
        if (IsViewMarkColour(i)) continue;
        const int32_t db = palette[i * 4 + 0] - blue;
        const int32_t dg = palette[i * 4 + 1] - green;
        const int32_t dr = palette[i * 4 + 2] - red;
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<uint8_t>(i);
        }
    }
    return best;
}

std::vector<std::string> ConfiguredEntityDefinitionFiles() {
    const std::string& setting = GlobalConfig().EntityDefinitions;
    std::vector<std::string> files;
    size_t begin = 0;
    while (begin <= setting.size()) {
        size_t end = setting.find(';', begin);
        if (end == std::string::npos) end = setting.size();
        const std::string path = setting.substr(begin, end - begin);
        if (!path.empty()) files.push_back(path[0] == '/' ? path : FindStartDirectoryFile(path));
        begin = end + 1;
    }
    return files;
}

std::vector<std::string> LoadConfiguredEntityDefinitions() {
    EntityDefinitionSet set = ReadEntityDefinitionFiles(ConfiguredEntityDefinitionFiles());
    SetEntityDefinitions(EntityDefinitionTable(std::move(set.classes)));
    return std::move(set.problems);
}
