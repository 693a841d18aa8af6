// What the Quake interchange tests need from the rest of the editor: a start
// directory of their own for the entity class list, and the import and the
// conversion for tests that look at the map they give.
#pragma once

#include <string>
#include <vector>

#include "platform/Config.h"
#include "platform/Error.h"
#include "quake/QuakeMap.h"

namespace quaketest {

// ImportQuakeMap's map (null when the import fails); its messages go to
// `result` when given.
inline Map* Import(const std::string& path, std::vector<std::string>* diagnostics = nullptr, Result* result = nullptr) {
    Map* map = nullptr;
    Result imported = ImportQuakeMap(path.c_str(), map, diagnostics);
    if (result) *result = std::move(imported);
    return map;
}

// ConvertToMap's map; its messages go to `result` when given.
inline Map* Convert(QuakeMap& quakeMap, Result* result = nullptr) {
    Map* map = nullptr;
    Result converted = ConvertToMap(quakeMap, map);
    if (result) *result = std::move(converted);
    return map;
}

// Points the start directory somewhere else for one test.
class StartDirectory {
public:
    explicit StartDirectory(const std::string& directory) : previous_(GlobalConfig().startDirectory) {
        GlobalConfig().startDirectory = directory;
    }
    ~StartDirectory() { GlobalConfig().startDirectory = previous_; }
    StartDirectory(const StartDirectory&) = delete;
    StartDirectory& operator=(const StartDirectory&) = delete;

private:
    std::string previous_;
};

}  // namespace quaketest
