// Fuzz harness of the entity definition readers: the input read as an FGD
// file, as QuakeEd blocks and as the file it would be on disk, with the
// model's own rules checked on whatever classes come of it.
#include <string>
#include <vector>

#include "document/EntityDefinitionReader.h"
#include "document/EntityDefinitions.h"
#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzSupport.h"

namespace {

// What every class read must be, whatever the input: a name, spawnflags of
// single bits in increasing order equal to the spawnflags key's, keys of
// distinct names, flags keys whose default is the sum of their bits that
// are on, and a line in the file.
std::string CheckClass(const EntityClassDefinition& definition, size_t lines) {
    if (definition.name.empty()) return "a class without a name";
    const std::string of = " of class " + definition.name;
    if (definition.kind == EntityClassKind::Base) return "a base class among the classes" + of;
    if (definition.line < 1 || static_cast<size_t>(definition.line) > lines) return "a line outside the file" + of;
    if (definition.IsSolid() && definition.hasBox) return "a box" + of;
    const EntityKeyDefinition* spawnflags = definition.FindKey("spawnflags");
    const std::vector<EntitySpawnflag> none;
    const std::vector<EntitySpawnflag>& keyFlags = spawnflags ? spawnflags->flags : none;
    if (keyFlags.size() != definition.spawnflags.size()) return "spawnflags unlike the key's" + of;
    for (size_t i = 0; i < definition.keys.size(); ++i) {
        const EntityKeyDefinition& key = definition.keys[i];
        for (size_t j = 0; j < i; ++j)
            if (definition.keys[j].name == key.name) return "the key " + key.name + " twice" + of;
        uint32_t previous = 0, on = 0;
        for (const EntitySpawnflag& flag : key.flags) {
            if (flag.bit == 0 || (flag.bit & (flag.bit - 1)) != 0 || flag.bit <= previous)
                return "flags out of order or not single bits" + of;
            previous = flag.bit;
            if (flag.on) on |= flag.bit;
        }
        if (key.type == EntityKeyType::Flags && !key.flags.empty() &&
            key.defaultValue != (on ? std::to_string(on) : std::string()))
            return "a flags default unlike its bits" + of;
    }
    return {};
}

std::string Check(const EntityDefinitionSet& set, const std::string& name, size_t lines) {
    for (const std::string& problem : set.problems)
        if (problem.compare(0, name.size() + 1, name + ":") != 0) return "a problem that names no file: " + problem;
    for (const EntityClassDefinition& definition : set.classes) {
        const std::string failure = CheckClass(definition, lines);
        if (!failure.empty()) return failure;
    }
    // The table finds every class of the set under its own name.
    const EntityDefinitionTable table(set.classes);
    if (table.classes().size() != set.classes.size()) return "a class name twice in a set";
    for (const EntityClassDefinition& definition : set.classes)
        if (table.Find(definition.name) == nullptr) return "the table lost the class " + definition.name;
    return {};
}

// The classes and problems, for comparing two reads of one text.
std::string Outline(const EntityDefinitionSet& set) {
    std::string outline;
    for (const EntityClassDefinition& d : set.classes)
        outline += d.name + "/" + std::to_string(d.keys.size()) + "/" + std::to_string(d.spawnflags.size()) + " ";
    for (const std::string& problem : set.problems) outline += problem + "\n";
    return outline;
}

}  // namespace

std::string FuzzEntityDefinitions(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    for (const EntityDefinitionFormat format : {EntityDefinitionFormat::Fgd, EntityDefinitionFormat::QuakeEd}) {
        const std::string name = format == EntityDefinitionFormat::Fgd ? "fuzz.fgd" : "fuzz.def";
        EntityDefinitionReader reader;
        const bool whole = reader.ReadText(text, name, format);
        const EntityDefinitionSet set = reader.Take();
        if (whole != set.problems.empty()) return "read whole, yet with problems, or the other way round";
        const std::string failure = Check(set, name, lines);
        if (!failure.empty()) return failure;
        // The file on disk reads as the text does.
        const std::string path = WriteFuzzFile(name, data, size);
        const EntityDefinitionSet fromFile = ReadEntityDefinitionFiles({path});
        EntityDefinitionReader again;
        again.ReadText(text, path);
        if (Outline(fromFile) != Outline(again.Take())) return "the file and its text read differently";
    }
    return {};
}
