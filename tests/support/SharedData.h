// The real Quake maps, WADs and palette beside the repository
// (../shared/data/quake): where a file of them is, and the skip of a test
// that needs one that is not there, naming the file it lacks.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

// The shared data folder, made absolute and without "..", as messages show it.
inline std::string SharedDataFolder() {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(VASP_SHARED_DATA_DIR, error);
    return (error ? std::filesystem::path(VASP_SHARED_DATA_DIR) : absolute).lexically_normal().string();
}

// A file or folder of the shared data, by its path inside it ("maps/e1m1.map").
inline std::string SharedDataPath(const std::string& relative) {
    return (std::filesystem::path(SharedDataFolder()) / relative).string();
}

// Why a test that needs that file or folder cannot run; empty when it can be
// read.
inline std::string MissingSharedData(const std::string& relative) {
    const std::string path = SharedDataPath(relative);
    if (::access(path.c_str(), R_OK) == 0) return {};
    return "needs the shared Quake data: " + path + " is absent or cannot be read";
}

}  // namespace testsupport

// Skips the current test, saying which file it lacks, when a file or folder
// of the shared data is not there. In a test body or a fixture's SetUp.
#define VASP_SKIP_WITHOUT_SHARED_DATA(relative)                                       \
    do {                                                                              \
        const std::string vaspMissingData = testsupport::MissingSharedData(relative); \
        if (!vaspMissingData.empty()) GTEST_SKIP() << vaspMissingData;                \
    } while (0)
