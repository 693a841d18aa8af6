// Every fuzz seed and every input that once failed, fed to its harness by the
// ordinary build: what the fuzzers found stays fixed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "fuzz/FuzzHarness.h"
#include "platform/Config.h"

// Test names and failures show a harness by its name.
void PrintTo(const FuzzHarness& harness, std::ostream* out) { *out << harness.name; }

namespace {

const std::string kFuzzDir = std::string(VASP_TEST_DIR) + "/../fuzz";

// The files of fuzz/<kind>/<harness>/, sorted; none when the folder is missing.
std::vector<std::string> InputsOf(const std::string& kind, const std::string& harness) {
    const std::string folder = kFuzzDir + "/" + kind + "/" + harness;
    std::vector<std::string> paths;
    for (const std::string& name : testsupport::FolderEntries(folder)) paths.push_back(folder + "/" + name);
    return paths;
}

class FuzzHarnessTest : public testsupport::HeadlessTest {
protected:
    // The harnesses point the settings at their own folder.
    void TearDown() override {
        SetGlobalConfig(saved_);
        testsupport::HeadlessTest::TearDown();
    }

private:
    Config saved_ = GlobalConfig();
};

class FuzzRegressionTest : public FuzzHarnessTest, public ::testing::WithParamInterface<FuzzHarness> {};

TEST_P(FuzzRegressionTest, SeedsAndRegressionsPass) {
    const FuzzHarness& harness = GetParam();
    const std::vector<std::string> seeds = InputsOf("corpus", harness.name);
    EXPECT_FALSE(seeds.empty()) << "no seeds in fuzz/corpus/" << harness.name;
    std::vector<std::string> inputs = seeds;
    for (const std::string& path : InputsOf("regressions", harness.name)) inputs.push_back(path);
    for (const std::string& path : inputs) {
        const std::string bytes = testsupport::ReadWholeFile(path);
        EXPECT_EQ(harness.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzRegressionTest, ::testing::ValuesIn(FuzzHarnesses()),
                         [](const ::testing::TestParamInfo<FuzzHarness>& harness) {
                             return std::string(harness.param.name);
                         });

// A seed or regression folder with a name no harness has would never run.
TEST(FuzzInputFolders, NameHarnesses) {
    for (const char* kind : {"corpus", "regressions"}) {
        for (const std::string& name : testsupport::FolderEntries(kFuzzDir + "/" + kind))
            EXPECT_NE(FindFuzzHarness(name), nullptr) << "fuzz/" << kind << "/" << name;
    }
}

// Empty input, and inputs of every byte value, are the corners every reader meets.
TEST_F(FuzzHarnessTest, CornerInputsPass) {
    const std::vector<std::string> inputs = {"", std::string(1, '\0'), std::string(300, '\xff'), "{\n}\n}\n"};
    for (const FuzzHarness& harness : FuzzHarnesses()) {
        for (const std::string& bytes : inputs)
            EXPECT_EQ(harness.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << harness.name;
    }
}

}  // namespace
