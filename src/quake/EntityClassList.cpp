// The entity class list "qentity.lst": class names and their marker colours,
// read for the duration of one Quake import.
#include <cstdio>
#include <utility>
#include <vector>

#include "document/Entity.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"
#include "quake/MapLineReader.h"
#include "quake/QuakeMap.h"

namespace {

// Class lines hold at most 126 characters.
constexpr int kClassLineBufferSize = 127;

}  // namespace

Result LoadQuakeEntityNames() {
    SetEntityClasses(nullptr, 0);
    const std::string path = FindStartDirectoryFile("qentity.lst");
    FILE* file = OpenRegularFile(path.c_str());  // a pipe must not stall the import
    Result result;
    if (!file) {
        // The import goes on without the class list's colours.
        result.Note("Couldn't find qentity.lst -- Load maps from the vasp directory (temporary, sorry)",
                    "LoadQuakeEntityNames()");
        return result;
    }
    char line[kClassLineBufferSize];
    int32_t count = 0;
    if (std::fgets(line, sizeof line, file)) {
        const char* p = line;
        if (!ScanInt(p, count)) count = 0;
    }
    // A list with fewer class lines than its count keeps the ones it has.
    std::vector<EntityClass> classes;
    for (int32_t i = 0; i < count && std::fgets(line, sizeof line, file); ++i) {
        EntityClass entry;
        const char* p = line;
        int32_t colour = 0;
        if (ScanInt(p, colour)) {
            entry.colour = static_cast<uint8_t>(colour & 0xFF);
            ScanWord(p, entry.name, kEntityFieldSize);
        }
        classes.push_back(entry);
    }
    std::fclose(file);
    SetEntityClasses(std::move(classes));
    return result;
}

void ReleaseQuakeEntityNames() { SetEntityClasses(nullptr, 0); }
