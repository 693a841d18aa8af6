// Autosaving while the editor runs: every few minutes each map with unsaved
// changes is copied between two edits (quickly, on the thread that edits it)
// and the copy is written by a worker thread, so that editing never waits
// for the disk. The copy changes nothing in the map, and the map's own file
// is never written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/AutosaveFiles.h"
#include "document/AutosaveSession.h"

class Map;

class Autosaver {
public:
    // Autosaves go into `folder` every `minutes` (0 or less: never on its
    // own; AutosaveNow still writes). Nothing is written before Open.
    Autosaver(std::string folder, int32_t minutes);
    // Waits for the writes under way; the session stays open (Close ends it).
    ~Autosaver();
    Autosaver(const Autosaver&) = delete;
    Autosaver& operator=(const Autosaver&) = delete;

    // Starts this process's session in the folder; false when the folder or
    // its marker cannot be written (the reason is among TakeProblems).
    // `nowMillis`, on the caller's clock, starts the first interval.
    bool Open(int64_t nowMillis);
    bool IsOpen() const { return session_.IsOpen(); }
    const std::string& folder() const { return folder_; }

    // Called on every turn of the loop, with the caller's clock in
    // milliseconds: once an interval has passed, each map with unsaved
    // changes is copied and handed to the writer (a session that could not
    // be opened is tried again first). A map in the middle of an
    // edit (a drag, a preview session) stays due, and is copied on a later
    // turn once the edit is over.
    void Tick(const std::vector<Map*>& maps, int64_t nowMillis);
    // Copies the map now and hands it to the writer. False when there is
    // nothing to write: no session, no unsaved changes, an edit under way,
    // or a write of the same map not finished yet.
    bool AutosaveNow(Map& map);
    // Milliseconds until the next interval ends, 0 when one is due; -1 when
    // the timer is off.
    int64_t MillisecondsUntilDue(int64_t nowMillis) const;
    // Whether a copy waits to be written or is being written.
    bool Writing() const;
    // What went wrong since the last call, one text per failed write ("No
    // space left on device").
    std::vector<std::string> TakeProblems();
    // The autosaves written since the last call, oldest first.
    std::vector<std::string> TakeWritten();
    // Waits until every copy handed over has been written or has failed.
    void Wait();
    // A clean end: waits for the writes, then closes the session.
    void Close();

private:
    struct Job {
        AutosaveSnapshot snapshot;
        int64_t unixMillis = 0;
    };
    void Work();
    void Finish(AutosaveWriteResult result, uint64_t digest, bool written);

    std::string folder_;
    int64_t intervalMillis_ = 0;
    int64_t dueMillis_ = 0;
    std::vector<std::string> roundDone_;  // keys copied while another map is in mid-edit
    int32_t process_ = 0;
    AutosaveSession session_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<std::string> busyKeys_;     // queued or being written
    std::map<std::string, uint64_t> last_;  // the digest of each key's newest autosave
    std::vector<std::string> problems_;
    std::vector<std::string> written_;
    bool stopping_ = false;
    std::thread worker_;
};

// The wall clock as autosave names take it: milliseconds since 1970, UTC.
int64_t UnixMillisNow();
