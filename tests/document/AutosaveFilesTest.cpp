// Autosave files: keys and names, the note of their map, a write that keeps
// the newest ten and never the map's own file, folders that cannot be
// written, and reading one back whole or not at all.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MapFileFixture.h"
#include "MapFingerprint.h"
#include "TestSupport.h"
#include "document/AutosaveFiles.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"

namespace {

class AutosaveFilesTest : public testsupport::HeadlessTest {
protected:
    std::string Folder() const { return folder.File("state/vasp/autosave"); }
    // A map of one cube with a corner off the whole units, named in the folder.
    std::unique_ptr<Map> MakeMap(const std::string& name) {
        auto map = std::make_unique<Map>(folder.File(name).c_str());
        auto* cube = new MapObject(kPrimitiveCube);
        cube->Move(0.25f, 0, 0);
        map->AddObject(cube);
        return map;
    }
    std::vector<std::string> Autosaves() const {
        std::vector<std::string> names;
        for (const std::string& name : testsupport::FolderEntries(Folder()))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vsp") == 0) names.push_back(name);
        return names;
    }

    testsupport::TemporaryFolder folder{"autosave-files"};
};

TEST(AutosaveKey, NamesTheMapAndTellsFoldersApart) {
    const std::string key = AutosaveKey("/maps/e1m1.vsp");
    EXPECT_EQ(key.substr(0, 5), "e1m1-");
    EXPECT_EQ(key.size(), 5u + 16u);
    EXPECT_EQ(AutosaveKey("/maps/e1m1.vsp"), key) << "the same map, the same key";
    EXPECT_NE(AutosaveKey("/other/e1m1.vsp"), key);
    EXPECT_NE(AutosaveKey("/maps/e1m1.map"), key) << "the imported .map is another map";

    const struct {
        const char* name;
        const char* stem;
    } stems[] = {
        {"/maps/my map (v2).vsp", "my_map__v2_-"},
        {"/maps/.vsp", "_vsp-"},
        {"/maps/noextension", "noextension-"},
        {"/maps/a.b.c.vsp", "a_b_c-"},
        {"/maps/", "map-"},
        {"/maps/abcdefghijklmnopqrstuvwxyz0123456789.vsp", "abcdefghijklmnopqrstuvwxyz012345-"},
    };
    for (const auto& c : stems) {
        const std::string made = AutosaveKey(c.name);
        EXPECT_EQ(made.substr(0, std::string(c.stem).size()), c.stem) << c.name;
        EXPECT_EQ(made.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"),
                  std::string::npos)
            << c.name;
    }
    // A relative name is the same map as its absolute path.
    testsupport::TemporaryFolder here("key");
    testsupport::WorkingDirectory inside(here.path());
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(AutosaveKey("e1m1.vsp"), AutosaveKey(std::string(cwd) + "/e1m1.vsp"));
    // The copy names its map absolutely too, so that a start elsewhere finds it.
    Map map("e1m1.vsp");
    map.workingMapFile = "maps/e1m1.map";
    const AutosaveSnapshot snapshot = TakeAutosaveSnapshot(map);
    EXPECT_EQ(snapshot.mapName, std::string(cwd) + "/e1m1.vsp");
    EXPECT_EQ(snapshot.workingMapFile, std::string(cwd) + "/maps/e1m1.map");
    EXPECT_EQ(TakeAutosaveSnapshot(Map("e1m2.vsp")).workingMapFile, "") << "none stays none";
}

TEST(AutosaveFileName, CarriesTheMomentAndTheProcessBothWays) {
    const int64_t moment = 1714573921123;  // 2024-05-01 14:32:01.123 UTC
    const std::string name = AutosaveFileName("e1m1-0123456789abcdef", moment, 4242);
    EXPECT_EQ(name, "e1m1-0123456789abcdef.20240501-143201-123.4242.vsp");
    const std::optional<AutosaveFile> file = ParseAutosaveFileName("/state", name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, "/state/" + name);
    EXPECT_EQ(file->key, "e1m1-0123456789abcdef");
    EXPECT_EQ(file->time, moment);
    EXPECT_EQ(file->process, 4242);

    for (const char* other : {
             "e1m1-0123456789abcdef.info",
             "e1m1-0123456789abcdef.20240501-143201-123.4242.vsp.Ab12Cd",  // a write under way
             "e1m1-0123456789abcdef.20240501-143201-123.4242.map",
             "e1m1-0123456789abcdef.20240501-143201.4242.vsp",
             "e1m1-0123456789abcdeg.20240501-143201-123.4242.vsp",
             "e1m1.20240501-143201-123.4242.vsp",
             "e1m1-0123456789abcdef.20240501-143201-123..vsp",
             "e1m1-0123456789abcdef.2024O501-143201-123.4242.vsp",
             "e1m1-0123456789abcdef.02968177-143201-123.4242.vsp",  // before 1970
             "e1m1-0123456789abcdef.20241301-143201-123.4242.vsp",  // month 13
             "e1m1-0123456789abcdef.20240500-143201-123.4242.vsp",
             "e1m1-0123456789abcdef.20240501-246001-123.4242.vsp",
             "session-4242",
             "",
         })
        EXPECT_FALSE(ParseAutosaveFileName("/state", other)) << other;
}

TEST_F(AutosaveFilesTest, AWriteIsTheMapAsItIsWithANoteOfWhereItLives) {
    std::unique_ptr<Map> map = MakeMap("e1m1.vsp");
    map->workingMapFile = folder.File("e1m1.map");
    const std::string before = testsupport::MapFingerprint(*map);
    const AutosaveSnapshot snapshot = TakeAutosaveSnapshot(*map);
    EXPECT_EQ(testsupport::MapFingerprint(*map), before) << "the copy snaps nothing";
    EXPECT_EQ(snapshot.key, AutosaveKey(map->name));
    EXPECT_EQ(snapshot.bytes, MapFileImage(*map));

    const AutosaveWriteResult result = WriteAutosave(Folder(), snapshot, 1714573921123, 77);
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(result.path, Folder() + "/" + AutosaveFileName(snapshot.key, 1714573921123, 77));
    const std::string written = testsupport::ReadWholeFile(result.path);
    EXPECT_EQ(written, std::string(snapshot.bytes.begin(), snapshot.bytes.end()));
    struct stat info {};
    ASSERT_EQ(::stat(Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the user's alone";

    const std::optional<AutosaveOrigin> origin = ReadAutosaveOrigin(Folder(), snapshot.key);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->mapName, map->name);
    EXPECT_EQ(origin->workingMapFile, folder.File("e1m1.map"));
    EXPECT_FALSE(ReadAutosaveOrigin(Folder(), "none-0123456789abcdef"));

    // Read back, it is the map with its unsnapped corner, under its own name.
    std::string reason;
    std::unique_ptr<Map> back(LoadAutosave(result.path, map->name, reason));
    ASSERT_TRUE(back) << reason;
    EXPECT_EQ(std::string(back->name), std::string(map->name));
    ASSERT_EQ(back->objectCount, 1);
    EXPECT_EQ(back->objects->vertices[0].x, map->objects->vertices[0].x);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
}

TEST_F(AutosaveFilesTest, TheNewestTenOfAMapAreKeptAndNeverTheMapsOwnFile) {
    std::unique_ptr<Map> map = MakeMap("e1m1.vsp");
    std::unique_ptr<Map> other = MakeMap("e1m2.vsp");
    const AutosaveSnapshot snapshot = TakeAutosaveSnapshot(*map);
    ASSERT_TRUE(WriteAutosave(Folder(), TakeAutosaveSnapshot(*other), 1000, 1).ok);
    for (int64_t i = 0; i < 12; ++i) ASSERT_TRUE(WriteAutosave(Folder(), snapshot, 2000 + i * 1000, 1).ok);
    const std::vector<AutosaveFile> kept = ListAutosaves(Folder(), snapshot.key);
    ASSERT_EQ(kept.size(), static_cast<size_t>(kAutosavesKept));
    EXPECT_EQ(kept.front().time, 13000) << "newest first";
    EXPECT_EQ(kept.back().time, 4000);
    EXPECT_EQ(ListAutosaves(Folder(), AutosaveKey(other->name)).size(), 1u) << "other maps keep theirs";
    EXPECT_EQ(Autosaves().size(), static_cast<size_t>(kAutosavesKept) + 1);

    // A map opened from the folder itself (an old autosave) is never pruned away.
    const std::string own = kept.back().path;
    AutosaveSnapshot fromFolder = snapshot;
    fromFolder.mapName = own;
    ASSERT_TRUE(WriteAutosave(Folder(), fromFolder, 20000, 1).ok);
    EXPECT_EQ(testsupport::ReadWholeFile(own).empty(), false);
}

TEST_F(AutosaveFilesTest, AFolderThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    std::unique_ptr<Map> map = MakeMap("e1m1.vsp");
    const AutosaveSnapshot snapshot = TakeAutosaveSnapshot(*map);

    // A file where a folder should be.
    testsupport::WriteWholeFile(folder.File("blocked"), "not a folder");
    AutosaveWriteResult result = WriteAutosave(folder.File("blocked/autosave"), snapshot, 1000, 1);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "Not a directory");
    EXPECT_TRUE(result.path.empty());

    // A folder the user may not write (root may write anywhere).
    if (::geteuid() != 0) {
        ASSERT_TRUE(MakePrivateFolders(Folder()));
        ASSERT_EQ(::chmod(Folder().c_str(), 0500), 0);
        result = WriteAutosave(Folder(), snapshot, 1000, 1);
        ::chmod(Folder().c_str(), 0700);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, "Permission denied");
        EXPECT_TRUE(testsupport::FolderEntries(Folder()).empty());
    }
}

TEST_F(AutosaveFilesTest, AFullDiskLeavesTheOlderAutosavesAndNoPartOfTheNewOne) {
    // Many solids, so that the copy is larger than the child may write.
    std::unique_ptr<Map> map = MakeMap("big.vsp");
    for (int i = 0; i < 300; ++i) {
        auto* cube = new MapObject(kPrimitiveCube);
        cube->Move(64.0f * i, 0, 0);
        map->AddObject(cube);
    }
    const AutosaveSnapshot snapshot = TakeAutosaveSnapshot(*map);
    ASSERT_GT(snapshot.bytes.size(), 65536u);
    std::unique_ptr<Map> small = MakeMap("big.vsp");
    const AutosaveWriteResult first = WriteAutosave(Folder(), TakeAutosaveSnapshot(*small), 1000, 1);
    ASSERT_TRUE(first.ok);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 16384;
        setrlimit(RLIMIT_FSIZE, &limit);
        const AutosaveWriteResult result = WriteAutosave(Folder(), snapshot, 2000, 1);
        _exit(result.ok ? 2 : result.reason == "File too large" ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<AutosaveFile> kept = ListAutosaves(Folder(), snapshot.key);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, first.path);
    // The note and the one autosave: no temporary file left behind.
    EXPECT_EQ(testsupport::FolderEntries(Folder()).size(), 2u);
}

TEST_F(AutosaveFilesTest, ADamagedAutosaveIsReadNotAtAllAndSaysWhy) {
    std::unique_ptr<Map> map = MakeMap("e1m1.vsp");
    const AutosaveSnapshot snapshot = TakeAutosaveSnapshot(*map);
    const AutosaveWriteResult result = WriteAutosave(Folder(), snapshot, 1000, 1);
    ASSERT_TRUE(result.ok);
    const std::string whole = testsupport::ReadWholeFile(result.path);
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() - 10), "Map file is damaged or incomplete"},
        {"a byte too many", whole + "x", "Map file is damaged or incomplete"},
        {"empty", "", "Map file is damaged or incomplete"},
    };
    for (const auto& c : cases) {
        testsupport::WriteWholeFile(result.path, c.bytes);
        std::string reason;
        Map* loaded = LoadAutosave(result.path, map->name, reason);
        EXPECT_EQ(loaded, nullptr) << c.what;
        delete loaded;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    std::string reason;
    EXPECT_EQ(LoadAutosave(folder.File("gone.vsp"), map->name, reason), nullptr);
    EXPECT_EQ(reason, "Couldn't open map file");
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << "nothing shown: the caller says it";
}

}  // namespace
