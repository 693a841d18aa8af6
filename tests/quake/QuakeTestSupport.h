// What the Quake interchange tests need from the rest of the editor, and
// whether it is there yet: recorded message boxes and the start directory.
#pragma once

#include <string>

#include "app/App.h"
#include "app/Config.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"

namespace quaketest {

// True when the headless backend records message boxes.
inline bool MessageBoxesRecorded() {
    platform::headless::ClearMessageBoxes();
    platform::ShowMessageBox(0, "probe", "probe");
    const bool recorded = !platform::headless::MessageBoxes().empty();
    platform::headless::ClearMessageBoxes();
    return recorded;
}

// True when files of the start directory are found through the configuration.
inline bool StartDirectoryFollowsConfig() {
    return PathInStartDirectory("x").rfind(GlobalConfig().startDirectory, 0) == 0 &&
           !GlobalConfig().startDirectory.empty();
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

#define QUAKETEST_REQUIRE_MESSAGE_BOXES()                                                       \
    do {                                                                                        \
        if (!quaketest::MessageBoxesRecorded()) GTEST_SKIP() << "message boxes not recorded yet"; \
    } while (0)
