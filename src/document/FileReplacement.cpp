// Replacing a file only once its new content is complete and on disk.
#include "document/FileReplacement.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// The file a save must replace: the target of a symbolic link rather than
// the link itself, so that saving through a link keeps the link.
std::string ReplacementTarget(const char* path) {
    struct stat info {};
    if (::lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path, nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
}

// Permissions for the new file: those of the file it replaces, else what a
// plain create would give under the process umask.
mode_t ModeForReplacement(const char* path) {
    struct stat existing {};
    if (::stat(path, &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

thread_local int lastError = 0;

// The temporary files being written, for RemovePendingTemporaries. A slot's
// path is complete before its flag is set, and the flag is cleared before the
// slot is used again, so a signal handler reads only whole paths.
constexpr int kPendingSlots = 8;
constexpr size_t kPendingPathSize = 4096;
char pendingPaths[kPendingSlots][kPendingPathSize];
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");
std::atomic<bool> pendingUsed[kPendingSlots];
std::atomic<bool> pendingTaken[kPendingSlots];

}  // namespace

void FileReplacement::RemovePendingTemporaries() {
    for (int i = 0; i < kPendingSlots; ++i)
        if (pendingUsed[i].load()) ::unlink(pendingPaths[i]);
}

namespace {

void RemoveTemporariesAndEnd(int signal) {
    FileReplacement::RemovePendingTemporaries();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void FileReplacement::RemoveTemporariesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        std::signal(signal, RemoveTemporariesAndEnd);
    }
}

void FileReplacement::Track() {
    if (temporary_.size() >= kPendingPathSize) return;
    for (int i = 0; i < kPendingSlots; ++i) {
        if (pendingTaken[i].exchange(true)) continue;
        std::memcpy(pendingPaths[i], temporary_.c_str(), temporary_.size() + 1);
        pendingUsed[i].store(true);
        slot_ = i;
        return;
    }
}

void FileReplacement::Untrack() {
    if (slot_ < 0) return;
    pendingUsed[slot_].store(false);
    pendingTaken[slot_].store(false);
    slot_ = -1;
}

FileReplacement::~FileReplacement() { Abandon(); }

int FileReplacement::LastError() { return lastError; }

std::string FileReplacement::LastErrorSuffix() {
    return lastError != 0 ? std::string(": ") + std::strerror(lastError) : std::string();
}

std::string FileReplacement::LastErrorReason() { return lastError != 0 ? std::strerror(lastError) : std::string(); }

bool FileReplacement::Fail(int error) {
    Abandon();
    lastError = error;
    return false;
}

bool FileReplacement::Begin(const char* path, const char* mode) {
    Abandon();
    lastError = 0;
    if (!path || !*path) return Fail(ENOENT);
    target_ = ReplacementTarget(path);
    // A target that could not be opened for writing is refused before
    // anything is written: a directory, a file we may not write, or a pipe
    // or device, which the rename would swap for a plain file.
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return Fail(EISDIR);
        if (!S_ISREG(existing.st_mode)) return Fail(0);  // a pipe or device: no errno says it
        if (::access(target_.c_str(), W_OK) != 0) return Fail(errno);
        // A file that nobody may write (mode 0444) was made read-only to keep
        // it: refused even where the process could replace it all the same
        // (run as root, in a folder it may write).
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Fail(EACCES);
    }
    temporary_ = target_ + ".XXXXXX";
    const int descriptor = ::mkstemp(&temporary_[0]);
    if (descriptor < 0) {
        const int error = errno;
        temporary_.clear();
        return Fail(error);
    }
    Track();
    ::fchmod(descriptor, ModeForReplacement(target_.c_str()));
    file_ = ::fdopen(descriptor, mode);
    if (!file_) {
        const int error = errno;
        ::close(descriptor);
        return Fail(error);
    }
    return true;
}

bool FileReplacement::Commit(bool written) {
    if (!file_) return Fail(0);
    // A write that failed before left its reason in the stream's errno.
    int error = written ? 0 : errno;
    auto check = [&error](bool done) {
        if (!done && error == 0) error = errno;
        return done;
    };
    bool ok = written;
    ok = check(std::fflush(file_) == 0) && ok;
    ok = check(::fsync(::fileno(file_)) == 0) && ok;
    ok = check(std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    if (ok && check(std::rename(temporary_.c_str(), target_.c_str()) == 0)) {
        Untrack();
        temporary_.clear();
        lastError = 0;
        return true;
    }
    return Fail(error);
}

void FileReplacement::Abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    Untrack();
    temporary_.clear();
}
