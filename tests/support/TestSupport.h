// What any test may need, whatever it tests: a temporary folder that goes
// away with everything in it, a working directory for a while, whole files
// read and written, the names in a folder, the messages of a result, a fresh
// headless platform that records message boxes quietly, and a main window to
// own what tests open.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Error.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"

// An error as a failing expectation shows it.
inline void PrintTo(const Error& error, std::ostream* out) {
    *out << '"' << error.caption << ": " << error.message << '"';
    if (!error.detail.empty()) *out << " (" << error.detail << ")";
}

namespace testsupport {

// A new folder /tmp/vasp-<tag>-XXXXXX, removed with its contents when the
// object goes. A folder that cannot be made fails the test at once.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& tag = "test") {
        std::string pattern = "/tmp/vasp-" + tag + "-XXXXXX";
        if (::mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("cannot make a temporary folder " + pattern);
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes `path` the working directory while the object lives and then goes
// back. A directory that cannot be entered fails the test at once.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path) {
        char previous[4096];
        if (::getcwd(previous, sizeof previous) == nullptr) throw std::runtime_error("no working directory");
        previous_ = previous;
        if (::chdir(path.c_str()) != 0) throw std::runtime_error("cannot enter " + path);
    }
    ~WorkingDirectory() {
        if (::chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previous_;
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::string previous_;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Replaces the file with exactly these bytes.
inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The names in a folder, sorted; empty when it cannot be read.
inline std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The messages of a result as "caption: message", in order, so that one
// expectation checks their texts, captions, number and order.
inline std::vector<std::string> MessagesOf(const Result& result) {
    std::vector<std::string> messages;
    for (const Error& error : result.errors()) messages.push_back(error.caption + ": " + error.message);
    return messages;
}
using Messages = std::vector<std::string>;

// Success for an operation that succeeded with nothing to say; otherwise a
// failure that lists what it said.
inline ::testing::AssertionResult Quiet(const Result& result) {
    if (result.ok() && result.errors().empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << (result.ok() ? "succeeded" : "failed");
    for (const std::string& message : MessagesOf(result)) failure << "\n  " << message;
    return failure;
}

// A fresh headless platform whose message boxes are recorded without being
// echoed on stderr.
inline void ResetQuietHeadless() {
    platform::headless::Reset();
    platform::headless::SetEchoMessageBoxes(false);
}

// A test on a fresh, quiet headless platform, reset again afterwards.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { ResetQuietHeadless(); }
    void TearDown() override { platform::headless::Reset(); }
};

// A plain window with default handling, registered as the main window (the
// owner of message boxes, dialogs and the editor's other windows). Undo with
// SetMainWindow(0) before the platform is reset.
inline platform::WindowHandle OpenTestMainWindow(const platform::Rect& outer = {0, 0, 800, 600}) {
    platform::WindowDesc desc;
    desc.className = "Test Main Window";
    desc.title = "main";
    desc.outer = outer;
    desc.proc = platform::DefaultWindowProc;
    const platform::WindowHandle window = platform::CreateAppWindow(desc);
    SetMainWindow(window);
    return window;
}

}  // namespace testsupport
