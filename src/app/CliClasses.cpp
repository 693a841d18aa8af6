// `vasp classes [FILE...]`: one line per entity class of definition files,
// so that a definition file can be checked without the editor.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "document/EntityDefinitionReader.h"
#include "document/EntityDefinitions.h"
#include "platform/Config.h"

namespace {

// The shortest text that reads back as the same float, without an exponent:
// "-16", "24", "0.5".
std::string PlainNumber(float value) {
    if (value == 0.0f) return "0";  // also -0
    char digits[64];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    return std::string(digits, end.ptr);
}

// One word of the line: blanks and control characters become "_", so that
// the words of a line can be split at blanks again.
std::string Word(const std::string& text) {
    if (text.empty()) return "\"\"";
    std::string word(text);
    for (char& c : word)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') c = '_';
    return word;
}

}  // namespace

std::string EntityClassLine(const EntityClassDefinition& definition) {
    std::string line = Word(definition.name);
    if (definition.IsSolid()) {
        line += " solid ?";
    } else if (definition.hasBox) {
        line += " point";
        for (const float* corner : {definition.mins, definition.maxs})
            for (int k = 0; k < 3; ++k) line += " " + PlainNumber(corner[k]);
    } else {
        line += " point -";
    }
    for (const EntitySpawnflag& flag : definition.spawnflags) line += " " + Word(flag.label);
    return line;
}

int RunClassesCommand(const std::vector<std::string>& args) {
    std::vector<std::string> files = args;
    if (files.empty()) files = ConfiguredEntityDefinitionFiles();
    // A file read whole that gives no definition at all is not a definition
    // file (a WAD, a map, a text): said, as a damage would be.
    EntityDefinitionReader reader;
    for (const std::string& file : files)
        if (reader.ReadFile(file) && reader.DefinitionsInLastFile() == 0)
            reader.AddProblem(file + ": holds no entity definitions");
    const EntityDefinitionSet set = reader.Take();
    for (const EntityClassDefinition& definition : set.classes)
        std::printf("%s\n", EntityClassLine(definition).c_str());
    for (const std::string& problem : set.problems) std::fprintf(stderr, "vasp classes: %s\n", problem.c_str());
    return set.problems.empty() ? 0 : 1;
}
