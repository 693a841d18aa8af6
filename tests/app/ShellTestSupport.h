// A shell on the headless backend for the tests of its everyday commands: a
// temporary folder as the start directory and as the user's settings and
// state folders (so nothing of the developer's own is read or written), a
// main window, no current map, and commands sent as the menu sends them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "TestSupport.h"
#include "app/App.h"
#include "app/RecentMaps.h"
#include "document/Map.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "texture/TextureWindow.h"
#include "view/MapWindow.h"

namespace shelltest {

// Sets an environment variable while it lives, and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = std::string(old);
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        savedConfig = GlobalConfig();
        SetGlobalConfig(Config(folder.path()));
        App() = AppState{};
        TextureWindowHandle() = 0;
        ResetRecentMaps();
        SetMainWindow(CreateMainWindow());
    }
    void TearDown() override {
        DestroyMap(App().currentMap);
        App() = AppState{};
        SetMainWindow(0);
        ResetRecentMaps();
        SetGlobalConfig(savedConfig);
        platform::headless::Reset();
    }

    std::string Path(const std::string& name) const { return folder.File(name); }
    void Command(int32_t id) const {
        platform::Message message;
        message.window = MainWindow();
        message.type = platform::MessageType::Command;
        message.param = id;
        platform::SendAppMessage(message);
    }
    // The small Quake map of the tests, copied into the folder.
    std::string CopySmallMap(const std::string& name) const {
        testsupport::WriteWholeFile(
            Path(name), testsupport::ReadWholeFile(std::string(VASP_TEST_DIR) + "/quake/fixtures/small.map"));
        return Path(name);
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : platform::headless::MessageBoxes()) texts.push_back(box.caption + ": " + box.text);
        return texts;
    }

    testsupport::TemporaryFolder folder{"shell-everyday"};
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", folder.File("config")};
    ScopedEnvironment stateHome{"XDG_STATE_HOME", folder.File("state")};
    Config savedConfig;
};

}  // namespace shelltest
