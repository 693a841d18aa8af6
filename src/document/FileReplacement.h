// Writing a file that replaces its target only once it is complete: the data
// goes to a temporary file beside the target, every write, the flush, the
// sync and the close are checked, and only then is it renamed over the target.
#pragma once

#include <cstdio>
#include <string>

class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Removes a temporary file that was never committed.
    ~FileReplacement();

    // Creates the temporary file for `path` (for a symbolic link, beside the
    // file it names, so that the link survives). False when the target cannot
    // be replaced (a directory, a pipe or a device, a file we may not write
    // or that nobody may, mode 0444, whoever we are)
    // or nothing can be created; nothing has been written then.
    bool Begin(const char* path, const char* mode);
    FILE* file() const { return file_; }
    // Flushes, syncs and closes the temporary file and, when `written` and
    // all of that succeeded, renames it over the target. Otherwise the
    // temporary file is removed and the target is left as it was.
    bool Commit(bool written);

    // Why the last Begin or Commit of this thread failed, as an errno
    // value (0 when it succeeded or the reason is not known), for messages.
    static int LastError();
    // The same as ": reason" for a message, empty when no reason is known.
    static std::string LastErrorSuffix();
    // The reason alone ("No such file or directory"), empty when not known.
    static std::string LastErrorReason();
    // Removes every temporary file still being written. Safe to call from a
    // signal handler, so that a process ended by a signal leaves no partial
    // file beside its target.
    static void RemovePendingTemporaries();
    // Makes an interrupt, a quit, a hang-up or a termination request remove
    // the pending temporaries before it ends the process as it would have
    // (the target stays as it was). A signal the process was started with
    // ignored stays ignored.
    static void RemoveTemporariesOnSignals();

private:
    void Abandon();
    bool Fail(int error);
    // Registers the temporary file for RemovePendingTemporaries, or drops it.
    void Track();
    void Untrack();

    int slot_ = -1;  // the registry entry of the temporary file, or -1

    std::string target_;
    std::string temporary_;
    FILE* file_ = nullptr;
};
