// The autosave timer on a clock of the test's own: a map with unsaved
// changes written once an interval has passed and never before, never in
// the middle of an edit, never twice the same, never changed by it; a folder
// that cannot be written reported without harm; a session closed only by a
// clean end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MapFingerprint.h"
#include "TestSupport.h"
#include "document/AutosaveFiles.h"
#include "document/AutosaveSession.h"
#include "document/Autosaver.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"

namespace {

constexpr int64_t kMinute = 60 * 1000;

class AutosaverTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        map = std::make_unique<Map>(folder.File("e1m1.vsp").c_str());
        map->AddObject(new MapObject(kPrimitiveCube));
    }
    std::string Folder() const { return folder.File("autosave"); }
    // An edit as the map windows make one, leaving a corner off the grid.
    void Edit() {
        EditScope edit(*map);
        map->objects->Move(0.5f, 0, 0);
    }
    size_t Written() const { return ListAutosaves(Folder(), AutosaveKey(map->name)).size(); }

    testsupport::TemporaryFolder folder{"autosaver"};
    std::unique_ptr<Map> map;
};

TEST_F(AutosaverTest, EachIntervalWritesAChangedMapOnceAndLeavesItAsItWas) {
    Autosaver autosaver(Folder(), 5);
    ASSERT_TRUE(autosaver.Open(0));
    EXPECT_EQ(autosaver.MillisecondsUntilDue(0), 5 * kMinute);

    autosaver.Tick({map.get()}, 4 * kMinute);  // unchanged, and not due anyway
    Edit();
    autosaver.Tick({map.get()}, 5 * kMinute - 1);
    autosaver.Wait();
    EXPECT_EQ(Written(), 0u) << "not before the interval";

    const std::string before = testsupport::MapFingerprint(*map);
    autosaver.Tick({map.get()}, 5 * kMinute);
    autosaver.Wait();
    EXPECT_EQ(Written(), 1u);
    EXPECT_EQ(testsupport::MapFingerprint(*map), before) << "the corner stays off the grid";
    EXPECT_TRUE(HasUnsavedChanges(*map)) << "an autosave is no save";
    EXPECT_EQ(autosaver.MillisecondsUntilDue(5 * kMinute), 5 * kMinute);
    EXPECT_EQ(autosaver.TakeWritten().size(), 1u);
    EXPECT_TRUE(autosaver.TakeProblems().empty());

    // Nothing changed since: the next interval writes nothing new.
    autosaver.Tick({map.get()}, 10 * kMinute);
    autosaver.Wait();
    EXPECT_EQ(Written(), 1u);
    Edit();
    autosaver.Tick({map.get()}, 15 * kMinute);
    autosaver.Wait();
    EXPECT_EQ(Written(), 2u);

    // A saved map is not autosaved; a null map in the list is skipped.
    ASSERT_TRUE(SaveMap(map.get(), map->name).ok());
    autosaver.Tick({map.get(), nullptr}, 20 * kMinute);
    autosaver.Wait();
    EXPECT_EQ(Written(), 2u);
    EXPECT_FALSE(autosaver.AutosaveNow(*map));
    autosaver.Close();
}

TEST_F(AutosaverTest, AMapInMidEditStaysDueUntilTheEditEnds) {
    Autosaver autosaver(Folder(), 1);
    ASSERT_TRUE(autosaver.Open(0));
    Edit();
    BeginGesture(*map);  // a drag under way
    map->objects->Move(16, 0, 0);
    autosaver.Tick({map.get()}, kMinute);
    autosaver.Wait();
    EXPECT_EQ(Written(), 0u);
    EXPECT_FALSE(autosaver.AutosaveNow(*map));
    EXPECT_EQ(autosaver.MillisecondsUntilDue(kMinute + 5000), 0) << "still due";
    EndGesture(*map);
    autosaver.Tick({map.get()}, kMinute + 5000);
    autosaver.Wait();
    EXPECT_EQ(Written(), 1u);
    EXPECT_EQ(autosaver.MillisecondsUntilDue(kMinute + 5000), kMinute);
    autosaver.Close();
}

TEST_F(AutosaverTest, OffMeansNoTimerButAnAutosaveCanStillBeAskedFor) {
    for (int32_t minutes : {0, -3}) {
        Autosaver autosaver(Folder(), minutes);
        ASSERT_TRUE(autosaver.Open(0));
        Edit();
        autosaver.Tick({map.get()}, 1000 * kMinute);
        autosaver.Wait();
        EXPECT_EQ(autosaver.MillisecondsUntilDue(0), -1);
        EXPECT_EQ(Written(), 0u) << minutes;
        autosaver.Close();
    }
    Autosaver autosaver(Folder(), 0);
    EXPECT_FALSE(autosaver.AutosaveNow(*map)) << "no session yet";
    ASSERT_TRUE(autosaver.Open(0));
    EXPECT_TRUE(autosaver.AutosaveNow(*map));
    autosaver.Wait();
    EXPECT_EQ(Written(), 1u);
    autosaver.Close();
}

TEST_F(AutosaverTest, AFolderThatCannotBeWrittenIsReportedAndTheMapIsUntouched) {
    testsupport::WriteWholeFile(folder.File("blocked"), "a file, not a folder");
    Autosaver autosaver(folder.File("blocked/autosave"), 1);
    EXPECT_FALSE(autosaver.Open(0));
    std::vector<std::string> problems = autosaver.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Not a directory");
    Edit();
    const std::string before = testsupport::MapFingerprint(*map);
    autosaver.Tick({map.get()}, kMinute);
    autosaver.Wait();
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    EXPECT_TRUE(HasUnsavedChanges(*map));
    EXPECT_EQ(autosaver.TakeProblems(), std::vector<std::string>{"Not a directory"}) << "tried again, in vain";
    // Once the folder can be made, the next interval opens the session and writes.
    ASSERT_EQ(std::remove(folder.File("blocked").c_str()), 0);
    autosaver.Tick({map.get()}, 2 * kMinute);
    autosaver.Wait();
    EXPECT_TRUE(autosaver.IsOpen());
    EXPECT_EQ(ListAutosaves(folder.File("blocked/autosave"), AutosaveKey(map->name)).size(), 1u);
    autosaver.Close();

    // The folder goes bad after the session began: each failed write says why.
    Autosaver later(Folder(), 1);
    ASSERT_TRUE(later.Open(0));
    ASSERT_EQ(std::remove((Folder() + "/" + SessionMarkerName(static_cast<int32_t>(::getpid()))).c_str()), 0);
    ASSERT_EQ(::rmdir(Folder().c_str()), 0);
    testsupport::WriteWholeFile(Folder(), "in the folder's place");
    later.Tick({map.get()}, kMinute);
    later.Wait();
    problems = later.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Not a directory");
    EXPECT_FALSE(later.Writing());
    later.Close();
    std::remove(Folder().c_str());
}

TEST_F(AutosaverTest, OnlyACleanEndClosesTheSession) {
    SessionIdentity self = ThisProcessSession();
    {
        Autosaver autosaver(Folder(), 1);
        ASSERT_TRUE(autosaver.Open(0));
        Edit();
        ASSERT_TRUE(autosaver.AutosaveNow(*map));
        // Gone without Close, as when the editor is killed: its marker stays,
        // naming the map. (This process still runs, so it is not ended yet.)
    }
    const std::string marker = Folder() + "/" + SessionMarkerName(self.process);
    const std::string text = testsupport::ReadWholeFile(marker);
    EXPECT_NE(text.find("map " + AutosaveKey(map->name)), std::string::npos) << text;

    Autosaver clean(Folder(), 1);
    ASSERT_TRUE(clean.Open(0));
    clean.Close();
    EXPECT_NE(::access(marker.c_str(), F_OK), 0);
    EXPECT_EQ(Written(), 1u) << "a clean end removes no autosave";
}

}  // namespace
