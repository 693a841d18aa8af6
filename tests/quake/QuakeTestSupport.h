// What the Quake interchange tests need from the rest of the editor: a start
// directory of their own for the entity class list.
#pragma once

#include <string>

#include "platform/Config.h"

namespace quaketest {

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
