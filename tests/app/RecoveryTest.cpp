// Autosave in the shell: the loop's timer writes the current map, a folder
// that cannot be written is said once a session, and a start after a session
// that did not end cleanly (its marker left behind, its process gone) offers
// the newest autosave of each map, naming a damaged one with its reason and
// never opening one half.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "app/ShellAutosave.h"
#include "document/AutosaveFiles.h"
#include "document/AutosaveSession.h"
#include "document/Autosaver.h"
#include "document/MapFile.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"

namespace headless = platform::headless;
using platform::BoxAnswer;

namespace {

constexpr int64_t kMinute = 60 * 1000;

int32_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<int32_t>(child);
}

class RecoveryTest : public shelltest::ShellFixture {
protected:
    void TearDown() override {
        EndShellAutosave();
        ShellFixture::TearDown();
    }
    std::string Folder() const { return DefaultAutosaveFolder(); }

    // What a session killed while editing leaves: autosaves of a map (a cube
    // moved by 16 units per autosave, oldest first) and its marker.
    struct Left {
        int32_t process = 0;
        std::string key;
        std::vector<std::string> autosaves;  // oldest first
    };
    Left KilledSession(const std::string& mapName, int count, const std::string& working = {}) {
        Left left;
        left.process = EndedProcess();
        Map map(mapName.c_str());
        map.workingMapFile = working;
        map.AddObject(new MapObject(kPrimitiveCube));
        const int64_t start = UnixMillisNow() + kMinute;  // after the map's own file was written
        for (int i = 0; i < count; ++i) {
            map.objects->Move(16, 0, 0);
            const AutosaveWriteResult result =
                WriteAutosave(Folder(), TakeAutosaveSnapshot(map), start + i * kMinute, left.process);
            EXPECT_TRUE(result.ok) << result.reason;
            left.autosaves.push_back(result.path);
        }
        left.key = AutosaveKey(mapName);
        const SessionIdentity who{left.process, ThisProcessSession().boot, 1};
        std::ofstream(Folder() + "/" + SessionMarkerName(left.process))
            << "vasp autosave session\nboot " << who.boot << "\nstart 1\nmap " << left.key << "\n";
        return left;
    }
    static float CubeX(const Map& map) { return map.objects ? map.objects->centre.x : -1.0f; }
};

TEST_F(RecoveryTest, TheTimerWritesTheCurrentMapAndAFailingFolderIsSaidOnce) {
    NewMap(Path("e1m1.vsp"));
    Map* map = App().currentMap;
    map->AddObject(new MapObject(kPrimitiveCube));
    StartShellAutosave(Folder(), 5, 0);
    ASSERT_NE(ShellAutosaver(), nullptr);
    EXPECT_EQ(AutosaveWaitMillis(0), 5 * kMinute);
    {
        EditScope edit(*map);
        map->objects->Move(0.5f, 0, 0);
    }
    RunAutosaveTurn(5 * kMinute);
    ShellAutosaver()->Wait();
    const std::vector<AutosaveFile> written = ListAutosaves(Folder(), AutosaveKey(map->name));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(map->objects->vertices[0].x - std::floor(map->objects->vertices[0].x), 0.5f) << "not snapped";
    EXPECT_NE(::access(map->name, F_OK), 0) << "the map's own file is never written";

    // The folder goes: every turn fails, one box says so.
    EndShellAutosave();
    testsupport::WriteWholeFile(Path("blocked"), "");
    headless::ClearMessageBoxes();
    StartShellAutosave(Path("blocked/autosave"), 1, 0);
    for (int turn = 1; turn <= 3; ++turn) {
        {
            EditScope edit(*map);
            map->objects->Move(1, 0, 0);
        }
        RunAutosaveTurn(turn * kMinute);
        ShellAutosaver()->Wait();
        RunAutosaveTurn(turn * kMinute + 1);
    }
    ASSERT_EQ(headless::MessageBoxes().size(), 1u) << "one message a session";
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Autosave");
    EXPECT_NE(headless::MessageBoxes()[0].text.find("Not a directory"), std::string::npos);
    EXPECT_EQ(App().currentMap, map);
    EXPECT_TRUE(HasUnsavedChanges(*map));

    // Off: no autosaver, no timer.
    EndShellAutosave();
    StartShellAutosave(Folder(), 0, 0);
    EXPECT_EQ(ShellAutosaver(), nullptr);
    EXPECT_EQ(AutosaveWaitMillis(0), -1);
}

TEST_F(RecoveryTest, AKilledSessionsNewestAutosaveIsOfferedAndOpensUnsaved) {
    const Left left = KilledSession(Path("e1m1.vsp"), 3, Path("e1m1.map"));
    const std::vector<EndedSession> ended = FindEndedSessions(Folder());
    ASSERT_EQ(ended.size(), 1u);
    headless::QueueQuestionAnswer(BoxAnswer::Yes);
    EXPECT_TRUE(OfferRecovery(Folder(), ended));
    ASSERT_EQ(headless::Questions().size(), 1u);
    const std::string& question = headless::Questions()[0].text;
    EXPECT_EQ(question.substr(0, 36), "VASP did not end cleanly last time. ");
    EXPECT_NE(question.find(Path("e1m1.vsp") + " has an autosave from "), std::string::npos) << question;
    EXPECT_EQ(question.substr(question.size() - 9), " Open it?");

    Map* map = App().currentMap;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::string(map->name), Path("e1m1.vsp"));
    EXPECT_EQ(map->workingMapFile, Path("e1m1.map"));
    EXPECT_EQ(CubeX(*map), 48.0f) << "the newest of the three";
    EXPECT_TRUE(HasUnsavedChanges(*map));
    // Save writes the user's own file; the autosaves stay where they are.
    Command(CmdSave);
    EXPECT_FALSE(HasUnsavedChanges(*map));
    Map saved(Path("e1m1.vsp").c_str());
    ASSERT_TRUE(LoadMap(&saved).ok());
    EXPECT_EQ(CubeX(saved), 48.0f);
    for (const std::string& path : left.autosaves) EXPECT_EQ(::access(path.c_str(), F_OK), 0);
}

TEST_F(RecoveryTest, NoGoesOnToTheNextMapAndCancelStopsAsking) {
    KilledSession(Path("e1m1.vsp"), 1);
    KilledSession(Path("e1m2.vsp"), 1);
    std::vector<EndedSession> ended = FindEndedSessions(Folder());
    ASSERT_EQ(ended.size(), 2u);
    headless::QueueQuestionAnswer(BoxAnswer::No);
    headless::QueueQuestionAnswer(BoxAnswer::No);
    EXPECT_FALSE(OfferRecovery(Folder(), ended));
    EXPECT_EQ(headless::Questions().size(), 2u);
    EXPECT_EQ(App().currentMap, nullptr);

    headless::QueueQuestionAnswer(BoxAnswer::Cancel);
    EXPECT_FALSE(OfferRecovery(Folder(), ended));
    EXPECT_EQ(headless::Questions().size(), 3u);

    // Yes to the first: the other is said to be kept.
    headless::QueueQuestionAnswer(BoxAnswer::Yes);
    headless::ClearMessageBoxes();
    EXPECT_TRUE(OfferRecovery(Folder(), ended));
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_NE(headless::MessageBoxes()[0].text.find("1 more map(s)"), std::string::npos);
}

TEST_F(RecoveryTest, ADamagedAutosaveIsNamedWithItsReasonAndTheOneBeforeItOffered) {
    const Left left = KilledSession(Path("e1m1.vsp"), 3);
    const std::string newest = testsupport::ReadWholeFile(left.autosaves[2]);
    testsupport::WriteWholeFile(left.autosaves[2], newest.substr(0, newest.size() / 2));
    headless::QueueQuestionAnswer(BoxAnswer::Yes);
    EXPECT_TRUE(OfferRecovery(Folder(), FindEndedSessions(Folder())));
    ASSERT_EQ(headless::Questions().size(), 1u);
    const std::string& question = headless::Questions()[0].text;
    EXPECT_NE(question.find("newer autosaves that are damaged"), std::string::npos) << question;
    EXPECT_NE(question.find("Map file is damaged or incomplete"), std::string::npos) << question;
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_EQ(CubeX(*App().currentMap), 32.0f) << "the second, whole";
    EXPECT_TRUE(headless::MessageBoxes().empty()) << "the reader's own box is not shown";
}

TEST_F(RecoveryTest, WhenEveryAutosaveIsDamagedNothingIsOpenedAndTheyAreKept) {
    const Left left = KilledSession(Path("e1m1.vsp"), 2);
    for (const std::string& path : left.autosaves) testsupport::WriteWholeFile(path, "x");
    EXPECT_FALSE(OfferRecovery(Folder(), FindEndedSessions(Folder())));
    EXPECT_TRUE(headless::Questions().empty());
    EXPECT_EQ(App().currentMap, nullptr);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_NE(headless::MessageBoxes()[0].text.find("none can be opened"), std::string::npos);
    EXPECT_NE(headless::MessageBoxes()[0].text.find(Folder()), std::string::npos);
    for (const std::string& path : left.autosaves) EXPECT_EQ(::access(path.c_str(), F_OK), 0);
}

TEST_F(RecoveryTest, AMapWhoseNoteIsLostAsksForANameWhenSaved) {
    const Left left = KilledSession(Path("e1m1.vsp"), 1);
    ASSERT_EQ(::unlink((Folder() + "/" + left.key + ".info").c_str()), 0);
    headless::QueueQuestionAnswer(BoxAnswer::Yes);
    EXPECT_TRUE(OfferRecovery(Folder(), FindEndedSessions(Folder())));
    EXPECT_NE(headless::Questions()[0].text.find("A map whose name was not kept"), std::string::npos);
    ASSERT_NE(App().currentMap, nullptr);
    Command(CmdSave);  // the chooser is cancelled: nothing written into the autosave folder
    ASSERT_EQ(headless::ChooserRequests().size(), 1u);
    EXPECT_EQ(headless::ChooserRequests()[0].title, "Save Map");
}

TEST_F(RecoveryTest, AStartAfterAKilledSessionOffersItAndACleanExitLeavesOnlyTheAutosaves) {
    std::ifstream font(std::string(VASP_ASSET_DIR) + "/newfont.dat", std::ios::binary);
    ASSERT_TRUE(font.good());
    std::ofstream(Path("newfont.dat"), std::ios::binary) << font.rdbuf();
    const Left left = KilledSession(Path("e1m1.vsp"), 2);
    SetMainWindow(0);
    headless::QueueQuestionAnswer(BoxAnswer::Yes);
    App().quit = 1;  // the loop ends at its first turn
    EXPECT_EQ(RunEditor(), 0);
    ASSERT_EQ(headless::Questions().size(), 1u);
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_EQ(CubeX(*App().currentMap), 32.0f);
    // Both markers are gone: the killed one offered, this one closed cleanly.
    for (const std::string& name : testsupport::FolderEntries(Folder()))
        EXPECT_NE(name.compare(0, 8, "session-"), 0) << name;
    EXPECT_EQ(ListAutosaves(Folder(), left.key).size(), 2u);

    // The next start finds nothing to offer.
    DestroyMap(App().currentMap);
    App() = AppState{};
    App().quit = 1;
    EXPECT_EQ(RunEditor(), 0);
    EXPECT_EQ(headless::Questions().size(), 1u);
}

}  // namespace
