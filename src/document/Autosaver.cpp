// The autosave timer, the copies taken between edits and the worker thread
// that writes them.
#include "document/Autosaver.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "document/Map.h"
#include "document/MapHistory.h"

namespace {

constexpr int64_t kMillisPerMinute = 60 * 1000;

// A digest of a copy, to leave out a write that would repeat the last one.
uint64_t Digest(const std::vector<unsigned char>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash ^ bytes.size();
}

}  // namespace

int64_t UnixMillisNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Autosaver::Autosaver(std::string folder, int32_t minutes)
    : folder_(std::move(folder)),
      intervalMillis_(minutes > 0 ? static_cast<int64_t>(minutes) * kMillisPerMinute : 0),
      process_(static_cast<int32_t>(::getpid())) {}

Autosaver::~Autosaver() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool Autosaver::Open(int64_t nowMillis) {
    dueMillis_ = nowMillis + intervalMillis_;
    std::string reason;
    if (session_.Open(folder_, reason)) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    problems_.push_back(reason);
    return false;
}

void Autosaver::Tick(const std::vector<Map*>& maps, int64_t nowMillis) {
    if (intervalMillis_ <= 0 || nowMillis < dueMillis_) return;
    // A folder that could not be written at the start may be writable now.
    if (!session_.IsOpen()) {
        std::string reason;
        if (!session_.Open(folder_, reason)) {
            std::lock_guard<std::mutex> lock(mutex_);
            problems_.push_back(reason);
            dueMillis_ = nowMillis + intervalMillis_;
            return;
        }
    }
    bool waiting = false;
    for (Map* map : maps) {
        if (!map) continue;
        if (EditInProgress(*map)) {
            waiting = true;
            continue;
        }
        const std::string key = AutosaveKey(map->name);
        if (std::find(roundDone_.begin(), roundDone_.end(), key) != roundDone_.end()) continue;
        AutosaveNow(*map);
        roundDone_.push_back(key);
    }
    // The next interval starts once every map has had its turn.
    if (waiting) return;
    roundDone_.clear();
    dueMillis_ = nowMillis + intervalMillis_;
}

bool Autosaver::AutosaveNow(Map& map) {
    if (!session_.IsOpen() || EditInProgress(map) || !HasUnsavedChanges(map)) return false;
    const std::string key = AutosaveKey(map.name);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::find(busyKeys_.begin(), busyKeys_.end(), key) != busyKeys_.end()) return false;
    }
    // The one part on this thread: the map as bytes, which changes nothing in it.
    Job job{TakeAutosaveSnapshot(map), UnixMillisNow()};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        busyKeys_.push_back(key);
        jobs_.push_back(std::move(job));
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    }
    wake_.notify_one();
    return true;
}

int64_t Autosaver::MillisecondsUntilDue(int64_t nowMillis) const {
    if (intervalMillis_ <= 0) return -1;
    return std::max<int64_t>(0, dueMillis_ - nowMillis);
}

bool Autosaver::Writing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !busyKeys_.empty();
}

std::vector<std::string> Autosaver::TakeProblems() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> problems;
    problems.swap(problems_);
    return problems;
}

std::vector<std::string> Autosaver::TakeWritten() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> written;
    written.swap(written_);
    return written;
}

void Autosaver::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return busyKeys_.empty(); });
}

void Autosaver::Close() {
    Wait();
    session_.Close();
}

void Autosaver::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, with nothing left to write
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        const auto last = last_.find(job.snapshot.key);
        const bool seen = last != last_.end();
        const uint64_t previous = seen ? last->second : 0;
        lock.unlock();

        // A copy the same as the key's last autosave of this session adds
        // nothing but the loss of an older one.
        const uint64_t digest = Digest(job.snapshot.bytes);
        AutosaveWriteResult result;
        result.key = job.snapshot.key;
        bool written = false;
        if (seen && digest == previous) {
            result.ok = true;
        } else {
            result = WriteAutosave(folder_, job.snapshot, job.unixMillis, process_);
            written = result.ok;
            std::string reason;
            if (result.ok && !session_.NoteMap(result.key, reason)) {
                result.ok = false;
                result.reason = reason;
            }
        }
        Finish(std::move(result), digest, written);
        lock.lock();
    }
}

void Autosaver::Finish(AutosaveWriteResult result, uint64_t digest, bool written) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (written) {
            last_[result.key] = digest;
            written_.push_back(result.path);
        }
        if (!result.ok) problems_.push_back(result.reason);
        busyKeys_.erase(std::find(busyKeys_.begin(), busyKeys_.end(), result.key));
    }
    idle_.notify_all();
}
