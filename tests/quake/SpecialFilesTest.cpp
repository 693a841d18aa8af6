// A pipe where the import expects a file is refused at once: opening it
// would wait for a writer and freeze the editor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/Map.h"
#include "quake/QuakeMap.h"

namespace {

class SpecialFilesTest : public ::testing::Test {
protected:
    std::string Fifo(const std::string& name) {
        const std::string path = folder.File(name);
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = folder.File(name);
        testsupport::WriteWholeFile(path, text);
        return path;
    }
    testsupport::TemporaryFolder folder{"special"};
};

TEST_F(SpecialFilesTest, APipeNamedAsTheQuakeMapFailsToOpen) {
    const std::string path = Fifo("pipe.map");
    Result result;
    EXPECT_EQ(quaketest::Import(path, nullptr, &result), nullptr);
    EXPECT_EQ(testsupport::MessagesOf(result),
              testsupport::Messages{"QuakeMap::Load(): Unable to open Quake Map file"});
}

TEST_F(SpecialFilesTest, APipeNamedAsTheEntityClassListCountsAsMissing) {
    const std::string map = File("tiny.map", "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"light\"\n}\n");
    Fifo("qentity.lst");
    quaketest::StartDirectory start(folder.path());
    Result result;
    Map* imported = quaketest::Import(map, nullptr, &result);
    EXPECT_NE(imported, nullptr);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(testsupport::MessagesOf(result),
              testsupport::Messages{"LoadQuakeEntityNames(): Couldn't find qentity.lst -- Load maps from the vasp "
                                    "directory (temporary, sorry)"});
    delete imported;
}

}  // namespace
