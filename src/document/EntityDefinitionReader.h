// Reading entity definition files: FGD files (@BaseClass, @PointClass,
// @SolidClass) and QuakeEd comment blocks (/*QUAKED ... */ in .def and .qc
// files). Errors come back as values; nothing is shown.
//
// Safety rules: input is any bytes. Every string ends on its line, every
// bracket is matched by an explicit stack (never by recursion), the file is
// read in one pass, and the keys that inheritance copies are counted against
// a fixed budget, so no input can crash the reader, make it loop or make it
// take time or memory beyond a small multiple of its size.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "document/EntityDefinitions.h"

enum class EntityDefinitionFormat { Detect, Fgd, QuakeEd };

// The keys base classes may copy into the classes that name them, in all,
// per reader: far beyond any real file, small enough that a file of
// classes each naming the one before cannot exhaust memory.
constexpr size_t kInheritedItemBudget = size_t{1} << 20;
// Files larger than this are refused unread.
constexpr size_t kDefinitionFileLimit = size_t{256} << 20;

struct EntityDefinitionSet {
    // Point and solid classes in the order read, each name once: a class
    // defined again replaces the earlier definition in its place.
    std::vector<EntityClassDefinition> classes;
    // "FILE:LINE: what" (or "FILE: what" for a file that cannot be read),
    // one for each damage, in the order of the files and their lines.
    std::vector<std::string> problems;
};

// Reads several files as one set: a class may name a base class of an
// earlier file. A damaged file keeps the classes before the damage, and
// reading goes on with the next file.
class EntityDefinitionReader {
public:
    EntityDefinitionReader();
    ~EntityDefinitionReader();
    EntityDefinitionReader(const EntityDefinitionReader&) = delete;
    EntityDefinitionReader& operator=(const EntityDefinitionReader&) = delete;

    // Reads a file; its name in the messages is `path`. The format follows
    // the name (".fgd") or the text (an FGD file begins with "@").
    // True when the file was read whole, without a problem.
    bool ReadFile(const std::string& path, EntityDefinitionFormat format = EntityDefinitionFormat::Detect);
    // The same for text already in memory, named `fileName` in the messages.
    bool ReadText(const std::string& text, const std::string& fileName,
                  EntityDefinitionFormat format = EntityDefinitionFormat::Detect);
    // The definitions (base classes included) the last file or text gave:
    // 0 for a file of something else (a WAD, a text without QuakeEd blocks).
    size_t DefinitionsInLastFile() const;
    // A problem of the caller's, after those of the files read so far.
    void AddProblem(std::string problem);
    // The set read so far; the reader is empty afterwards.
    EntityDefinitionSet Take();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The format of a file: FGD for a name ending in ".fgd" (any case) or text
// whose first character that is not a blank or in a // comment is "@";
// QuakeEd blocks otherwise.
EntityDefinitionFormat DetectEntityDefinitionFormat(const std::string& fileName, const std::string& text);

// Reads the files in order with one reader.
EntityDefinitionSet ReadEntityDefinitionFiles(const std::vector<std::string>& paths);
