// Session markers: who wrote them, whether that process still runs, and
// which autosaves the sessions that ended badly left to recover.
#include "document/AutosaveSession.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "document/FileReplacement.h"
#include "platform/RuntimeFiles.h"

namespace {

constexpr const char* kMarkerPrefix = "session-";
constexpr const char* kMarkerHeader = "vasp autosave session";

std::string ReadFirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string BootIdentity() { return ReadFirstLine("/proc/sys/kernel/random/boot_id"); }

// Field 22 of /proc/PID/stat: the start time in clock ticks since boot. The
// command name (field 2) is in parentheses and may hold blanks, so the
// count starts after the last ')'.
int64_t ProcessStart(int32_t process) {
    const std::string stat = ReadFirstLine("/proc/" + std::to_string(process) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int index = 3; fields >> field; ++index)
        if (index == 22) return std::strtoll(field.c_str(), nullptr, 10);
    return 0;
}

// The state letter of /proc/PID/stat (field 3), 0 when it cannot be read.
char ProcessState(int32_t process) {
    const std::string stat = ReadFirstLine("/proc/" + std::to_string(process) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

// A process killed a moment ago stays a zombie until its parent takes its
// exit status: it runs no more.
bool ProcessExists(int32_t process) {
    if (process <= 0 || (::kill(process, 0) != 0 && errno != EPERM)) return false;
    const char state = ProcessState(process);
    return state != 'Z' && state != 'X';
}

// A marker's content: the header, then "boot", "start" and "map" lines.
bool ReadMarker(const std::string& path, SessionIdentity& identity, std::vector<std::string>& keys) {
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line) || line != kMarkerHeader) return false;
    while (std::getline(file, line)) {
        if (line.compare(0, 5, "boot ") == 0) identity.boot = line.substr(5);
        else if (line.compare(0, 6, "start ") == 0) identity.start = std::strtoll(line.c_str() + 6, nullptr, 10);
        else if (line.compare(0, 4, "map ") == 0) keys.push_back(line.substr(4));
    }
    return true;
}

// The newest moment the map's own files were written, in milliseconds since
// 1970; 0 when none of them exists.
int64_t NewestOwnFile(const AutosaveOrigin& origin) {
    int64_t newest = 0;
    for (const std::string* path : {&origin.mapName, &origin.workingMapFile}) {
        struct stat info {};
        if (path->empty() || ::stat(path->c_str(), &info) != 0) continue;
        const int64_t millis = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        newest = std::max(newest, millis);
    }
    return newest;
}

}  // namespace

std::string SessionMarkerName(int32_t process) { return kMarkerPrefix + std::to_string(process); }

SessionIdentity SessionOf(int32_t process) {
    SessionIdentity identity;
    identity.process = process;
    identity.boot = BootIdentity();
    identity.start = ProcessStart(process);
    return identity;
}

SessionIdentity ThisProcessSession() { return SessionOf(static_cast<int32_t>(::getpid())); }

bool SessionRunning(const SessionIdentity& session) {
    if (!ProcessExists(session.process)) return false;
    // Where the system tells the boot and the start, both must match: after
    // a power cut, or once the number has gone to another process, they differ.
    const std::string boot = BootIdentity();
    if (!session.boot.empty() && !boot.empty() && session.boot != boot) return false;
    const int64_t start = ProcessStart(session.process);
    if (session.start != 0 && start != 0 && session.start != start) return false;
    return true;
}

std::vector<EndedSession> FindEndedSessions(const std::string& folder) {
    std::vector<EndedSession> ended;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return ended;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(directory)) names.emplace_back(entry->d_name);
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    const SessionIdentity self = ThisProcessSession();
    for (const std::string& name : names) {
        const std::string prefix = kMarkerPrefix;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
            name.size() > prefix.size() + 9)
            continue;
        if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
        EndedSession session;
        session.markerPath = JoinPath(folder, name);
        session.identity.process = std::atoi(name.c_str() + prefix.size());
        // A marker that cannot be read names no maps and is not trusted to
        // name a running process either.
        const bool readable = ReadMarker(session.markerPath, session.identity, session.keys);
        if (!readable) session.keys.clear();
        const bool ours = session.identity.process == self.process && session.identity.boot == self.boot &&
                          session.identity.start == self.start;
        if (ours) continue;
        if (readable && SessionRunning(session.identity)) continue;
        ended.push_back(std::move(session));
    }
    return ended;
}

void ForgetSessions(const std::vector<EndedSession>& sessions) {
    for (const EndedSession& session : sessions) ::unlink(session.markerPath.c_str());
}

std::vector<RecoveryCandidate> FindRecoverableMaps(const std::string& folder,
                                                   const std::vector<EndedSession>& sessions) {
    std::vector<RecoveryCandidate> candidates;
    for (const EndedSession& session : sessions) {
        for (const std::string& key : session.keys) {
            const bool known = std::any_of(candidates.begin(), candidates.end(),
                                           [&key](const RecoveryCandidate& c) { return c.key == key; });
            if (known) continue;
            RecoveryCandidate candidate;
            candidate.key = key;
            if (std::optional<AutosaveOrigin> origin = ReadAutosaveOrigin(folder, key)) candidate.origin = *origin;
            const int64_t saved = NewestOwnFile(candidate.origin);
            for (const AutosaveFile& file : ListAutosaves(folder, key))
                if (file.process == session.identity.process && file.time > saved) candidate.autosaves.push_back(file);
            if (!candidate.autosaves.empty()) candidates.push_back(std::move(candidate));
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const RecoveryCandidate& a, const RecoveryCandidate& b) {
        return a.autosaves.front().time > b.autosaves.front().time;
    });
    return candidates;
}

bool AutosaveSession::Open(const std::string& folder, std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!MakePrivateFolders(folder)) {
        reason = ErrorText(errno, "the folder could not be made");
        return false;
    }
    identity_ = ThisProcessSession();
    marker_ = JoinPath(folder, SessionMarkerName(identity_.process));
    keys_.clear();
    noted_.clear();
    reason = WriteMarker();
    if (reason.empty()) return true;
    marker_.clear();
    return false;
}

bool AutosaveSession::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !marker_.empty();
}

bool AutosaveSession::NoteMap(const std::string& key, std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (marker_.empty() || noted_.count(key)) return true;
    keys_.push_back(key);
    noted_.insert(key);
    reason = WriteMarker();
    if (reason.empty()) return true;
    // Tried again with the next autosave of the map.
    keys_.pop_back();
    noted_.erase(key);
    return false;
}

void AutosaveSession::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!marker_.empty()) ::unlink(marker_.c_str());
    marker_.clear();
}

std::string AutosaveSession::MarkerPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return marker_;
}

std::string AutosaveSession::WriteMarker() {
    std::string text = std::string(kMarkerHeader) + "\n";
    if (!identity_.boot.empty()) text += "boot " + identity_.boot + "\n";
    text += "start " + std::to_string(identity_.start) + "\n";
    for (const std::string& key : keys_) text += "map " + key + "\n";
    FileReplacement replacement;
    if (!replacement.Begin(marker_.c_str(), "w"))
        return ErrorText(FileReplacement::LastError(), "the session marker could not be made");
    const bool written = std::fwrite(text.data(), 1, text.size(), replacement.file()) == text.size();
    if (!replacement.Commit(written))
        return ErrorText(FileReplacement::LastError(), "the session marker could not be written");
    return {};
}
