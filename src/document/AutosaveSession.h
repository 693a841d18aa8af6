// The editor sessions that autosave into a folder. Each running editor keeps
// a marker there, "session-PID", naming the maps it has autosaved; a clean
// exit removes it. A marker whose process is gone (killed, crashed, or a
// power cut: another boot) tells of a session that did not end cleanly, and
// its maps' autosaves are offered at the next start.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "document/AutosaveFiles.h"

// Who a session is: its process, the boot it ran in and the moment the
// process started (in the system's clock ticks since that boot), so that a
// process number used again is not taken for the session that had it.
struct SessionIdentity {
    int32_t process = 0;
    std::string boot;   // empty when the system does not tell
    int64_t start = 0;  // 0 when the system does not tell
};
// The identity of a process that runs now (start 0 and boot empty where
// the system does not tell).
SessionIdentity SessionOf(int32_t process);
SessionIdentity ThisProcessSession();
// Whether that process still runs: same boot, same process number, same start.
bool SessionRunning(const SessionIdentity& session);

struct EndedSession {
    std::string markerPath;
    SessionIdentity identity;
    std::vector<std::string> keys;  // the maps it autosaved, in the order it first did
};
// The markers of sessions that did not end cleanly and no longer run; a
// marker that cannot be read is one with no maps. This process's own marker,
// once written, is never among them.
std::vector<EndedSession> FindEndedSessions(const std::string& folder);
// Removes their markers: they have been offered.
void ForgetSessions(const std::vector<EndedSession>& sessions);

// A map that an ended session autosaved and that was not saved since.
struct RecoveryCandidate {
    std::string key;
    AutosaveOrigin origin;                // the map's name empty when its note is missing
    std::vector<AutosaveFile> autosaves;  // that session's, newest first
};
// For each map of the sessions: its autosaves written by that session and
// newer than the map's own file and its working Quake map (a map saved after
// its last autosave has nothing to recover). Maps without any are left out;
// the newest autosave comes first.
std::vector<RecoveryCandidate> FindRecoverableMaps(const std::string& folder,
                                                   const std::vector<EndedSession>& sessions);

// This process's marker. Thread-safe: the autosave writer notes its maps.
class AutosaveSession {
public:
    AutosaveSession() = default;
    ~AutosaveSession() = default;  // leaves the marker: only Close ends a session cleanly
    AutosaveSession(const AutosaveSession&) = delete;
    AutosaveSession& operator=(const AutosaveSession&) = delete;

    // Writes the marker (making the folder); false with the reason when it cannot.
    bool Open(const std::string& folder, std::string& reason);
    bool IsOpen() const;
    // Names a map in the marker the first time it is autosaved.
    bool NoteMap(const std::string& key, std::string& reason);
    // A clean end: the marker goes. The autosaves stay.
    void Close();
    std::string MarkerPath() const;

private:
    std::string WriteMarker();

    mutable std::mutex mutex_;
    std::string marker_;
    SessionIdentity identity_;
    std::vector<std::string> keys_;
    std::set<std::string> noted_;
};

// The marker's file name for a process.
std::string SessionMarkerName(int32_t process);
