// Opening only regular files, without blocking on a FIFO.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string OpenFailure::Reason() const {
    if (error != 0) return std::strerror(error);
    return directory ? std::strerror(EISDIR) : "not a plain file";
}

int OpenRegularFileDescriptor(const char* path, OpenFailure* failure) {
    OpenFailure ignored;
    OpenFailure& why = failure ? *failure : ignored;
    why = OpenFailure{};
    if (!path || !*path) {
        why.error = ENOENT;
        return -1;
    }
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why.error = errno;
        return -1;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        why.error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        why.directory = S_ISDIR(status.st_mode);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* OpenRegularFile(const char* path, OpenFailure* failure) {
    const int fd = OpenRegularFileDescriptor(path, failure);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        if (failure) failure->error = errno;
        ::close(fd);
    }
    return file;
}
