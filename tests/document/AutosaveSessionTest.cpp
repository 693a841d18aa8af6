// Session markers: a session left behind by a process that is gone (or by
// another boot, or with its number now another process's) is found with its
// maps, a running one is not, and only what such a session autosaved after
// the map's last save is offered.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/AutosaveFiles.h"
#include "document/AutosaveSession.h"
#include "document/Autosaver.h"
#include "document/Map.h"
#include "geometry/MapObject.h"

namespace {

// The number of a process that has ended.
int32_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<int32_t>(child);
}

class AutosaveSessionTest : public testsupport::HeadlessTest {
protected:
    std::string Folder() const { return folder.File("autosave"); }
    void WriteMarker(int32_t process, const std::string& text) const {
        ASSERT_TRUE(MakePrivateFolders(Folder()));
        testsupport::WriteWholeFile(Folder() + "/" + SessionMarkerName(process), text);
    }
    static std::string MarkerText(const SessionIdentity& who, const std::vector<std::string>& keys) {
        std::string text = "vasp autosave session\n";
        if (!who.boot.empty()) text += "boot " + who.boot + "\n";
        text += "start " + std::to_string(who.start) + "\n";
        for (const std::string& key : keys) text += "map " + key + "\n";
        return text;
    }
    // An autosave of a map named in the folder, written as process `process` at `millis`.
    std::string Autosave(const std::string& name, int64_t millis, int32_t process) {
        Map map(folder.File(name).c_str());
        map.AddObject(new MapObject(kPrimitiveCube));
        const AutosaveWriteResult result = WriteAutosave(Folder(), TakeAutosaveSnapshot(map), millis, process);
        EXPECT_TRUE(result.ok) << result.reason;
        return result.path;
    }

    testsupport::TemporaryFolder folder{"autosave-session"};
};

TEST_F(AutosaveSessionTest, AMarkerNamesTheMapsAndACleanEndRemovesOnlyIt) {
    AutosaveSession session;
    std::string reason;
    ASSERT_TRUE(session.Open(Folder(), reason)) << reason;
    EXPECT_TRUE(session.IsOpen());
    const std::string marker = session.MarkerPath();
    EXPECT_EQ(marker, Folder() + "/" + SessionMarkerName(static_cast<int32_t>(::getpid())));
    ASSERT_TRUE(session.NoteMap("e1m1-0123456789abcdef", reason));
    ASSERT_TRUE(session.NoteMap("e1m2-0123456789abcdef", reason));
    ASSERT_TRUE(session.NoteMap("e1m1-0123456789abcdef", reason));  // once only
    const std::string text = testsupport::ReadWholeFile(marker);
    EXPECT_EQ(text.find("map e1m1-0123456789abcdef\nmap e1m2-0123456789abcdef\n") != std::string::npos, true) << text;
    EXPECT_EQ(text.find("map e1m1", text.find("map e1m1") + 1), std::string::npos);
    // A running session, even with a marker, is not one that ended.
    EXPECT_TRUE(FindEndedSessions(Folder()).empty());

    const std::string autosave = Autosave("e1m1.vsp", 1000, 1);
    session.Close();
    EXPECT_FALSE(session.IsOpen());
    EXPECT_NE(::access(marker.c_str(), F_OK), 0);
    EXPECT_EQ(::access(autosave.c_str(), F_OK), 0) << "the autosaves stay";
}

TEST_F(AutosaveSessionTest, OnlySessionsWhoseProcessIsGoneHaveEnded) {
    const SessionIdentity self = ThisProcessSession();
    const int32_t parent = static_cast<int32_t>(::getppid());
    const SessionIdentity running = SessionOf(parent);
    const int32_t gone = EndedProcess();
    SessionIdentity reused = running;
    reused.start = running.start + 1;  // the number now belongs to another process
    SessionIdentity otherBoot = running;
    otherBoot.boot = "00000000-0000-0000-0000-000000000000";

    WriteMarker(parent, MarkerText(running, {"alive-0123456789abcdef"}));
    WriteMarker(gone, MarkerText(SessionIdentity{gone, self.boot, 12345}, {"killed-0123456789abcdef"}));
    WriteMarker(999999999, "not a marker at all\n");
    testsupport::WriteWholeFile(Folder() + "/session-12x", "vasp autosave session\n");
    testsupport::WriteWholeFile(Folder() + "/session-" + std::to_string(gone) + ".AbCdEf", "a marker being written");
    const std::vector<EndedSession> first = FindEndedSessions(Folder());
    ASSERT_EQ(first.size(), 2u);
    // In the order of their names; the unreadable marker names no maps.
    const EndedSession& killed = first[0].identity.process == gone ? first[0] : first[1];
    const EndedSession& damaged = first[0].identity.process == gone ? first[1] : first[0];
    EXPECT_EQ(killed.keys, std::vector<std::string>{"killed-0123456789abcdef"});
    EXPECT_EQ(killed.markerPath, Folder() + "/" + SessionMarkerName(gone));
    EXPECT_EQ(damaged.identity.process, 999999999);
    EXPECT_TRUE(damaged.keys.empty());

    ForgetSessions(first);
    EXPECT_TRUE(FindEndedSessions(Folder()).empty());
    EXPECT_EQ(::access((Folder() + "/" + SessionMarkerName(parent)).c_str(), F_OK), 0);

    // A process number in use again, or a marker of another boot (a power
    // cut), where the system tells starts and boots apart.
    std::vector<SessionIdentity> stales;
    if (running.start != 0) stales.push_back(reused);
    if (!running.boot.empty()) stales.push_back(otherBoot);
    EXPECT_FALSE(stales.empty()) << "this system tells neither";
    for (const SessionIdentity& stale : stales) {
        WriteMarker(parent, MarkerText(stale, {"stale-0123456789abcdef"}));
        const std::vector<EndedSession> ended = FindEndedSessions(Folder());
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].keys, std::vector<std::string>{"stale-0123456789abcdef"});
    }
}

TEST_F(AutosaveSessionTest, AProcessKilledButNotYetReapedHasEnded) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    const SessionIdentity zombie = SessionOf(static_cast<int32_t>(child));
    // Not waited for yet: the child is a zombie until it is.
    for (int i = 0; i < 2000 && ::kill(child, 0) == 0 && SessionRunning(zombie); ++i) ::usleep(5000);
    EXPECT_EQ(::kill(child, 0), 0) << "still there as a zombie";
    EXPECT_FALSE(SessionRunning(zombie));
    WriteMarker(static_cast<int32_t>(child), MarkerText(zombie, {"killed-0123456789abcdef"}));
    EXPECT_EQ(FindEndedSessions(Folder()).size(), 1u);
    int status = 0;
    waitpid(child, &status, 0);
}

TEST_F(AutosaveSessionTest, ThisProcessesOwnMarkerIsNeverTakenForAnEndedOne) {
    WriteMarker(static_cast<int32_t>(::getpid()), MarkerText(ThisProcessSession(), {"mine-0123456789abcdef"}));
    EXPECT_TRUE(FindEndedSessions(Folder()).empty());
    // One this process number left in an earlier boot is.
    SessionIdentity earlier = ThisProcessSession();
    earlier.start += 1;
    WriteMarker(static_cast<int32_t>(::getpid()), MarkerText(earlier, {"mine-0123456789abcdef"}));
    EXPECT_EQ(FindEndedSessions(Folder()).size(), 1u);
}

TEST_F(AutosaveSessionTest, RecoveryOffersWhatTheSessionWroteAfterTheMapsLastSave) {
    const int32_t gone = EndedProcess();
    const int32_t earlier = gone + 1;  // another session's autosaves of the same maps
    // Autosave times in the future of the maps' files, and one in the past.
    const int64_t later = UnixMillisNow() + 3600 * 1000;
    const std::string e1m1 = Autosave("e1m1.vsp", later, gone);
    Autosave("e1m1.vsp", later + 1000, earlier);
    const std::string e1m1Newest = Autosave("e1m1.vsp", later + 2000, gone);
    testsupport::WriteWholeFile(folder.File("e1m2.vsp"), "saved after its autosave");
    Autosave("e1m2.vsp", 1000, gone);  // long before that save
    const std::string e1m3 = Autosave("e1m3.vsp", later + 5000, gone);
    ::unlink((Folder() + "/" + AutosaveKey(folder.File("e1m3.vsp")) + ".info").c_str());

    EndedSession session;
    session.identity.process = gone;
    session.keys = {AutosaveKey(folder.File("e1m1.vsp")), AutosaveKey(folder.File("e1m2.vsp")),
                    AutosaveKey(folder.File("e1m3.vsp")), AutosaveKey(folder.File("never.vsp"))};
    const std::vector<RecoveryCandidate> candidates = FindRecoverableMaps(Folder(), {session, session});
    ASSERT_EQ(candidates.size(), 2u);
    // Newest first: e1m3, whose note is gone, then e1m1 with that session's two.
    EXPECT_EQ(candidates[0].key, AutosaveKey(folder.File("e1m3.vsp")));
    EXPECT_TRUE(candidates[0].origin.mapName.empty());
    ASSERT_EQ(candidates[0].autosaves.size(), 1u);
    EXPECT_EQ(candidates[0].autosaves[0].path, e1m3);
    EXPECT_EQ(candidates[1].origin.mapName, folder.File("e1m1.vsp"));
    ASSERT_EQ(candidates[1].autosaves.size(), 2u);
    EXPECT_EQ(candidates[1].autosaves[0].path, e1m1Newest);
    EXPECT_EQ(candidates[1].autosaves[1].path, e1m1);
}

}  // namespace
