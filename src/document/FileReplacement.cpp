// Replacing a file only once its new content is complete and on disk.
#include "document/FileReplacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(const char* path, const char* mode) {
    Abandon();
    if (!path || !*path) return false;
    target_ = ReplacementTarget(path);
    // A target that could not be opened for writing is refused before
    // anything is written: a directory, a file we may not write, or a pipe
    // or device, which the rename would swap for a plain file.
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0 &&
        (!S_ISREG(existing.st_mode) || ::access(target_.c_str(), W_OK) != 0))
        return false;
    temporary_ = target_ + ".XXXXXX";
    const int descriptor = ::mkstemp(&temporary_[0]);
    if (descriptor < 0) {
        temporary_.clear();
        return false;
    }
    ::fchmod(descriptor, ModeForReplacement(target_.c_str()));
    file_ = ::fdopen(descriptor, mode);
    if (!file_) {
        ::close(descriptor);
        Abandon();
        return false;
    }
    return true;
}

bool FileReplacement::Commit(bool written) {
    if (!file_) return false;
    bool ok = written;
    ok = std::fflush(file_) == 0 && ok;
    ok = ::fsync(::fileno(file_)) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
        temporary_.clear();
        return true;
    }
    Abandon();
    return false;
}

void FileReplacement::Abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}
