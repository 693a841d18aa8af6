// Stand-in tools for the tests of started programs: small shell scripts a
// test writes into its own folder (they are the programs being started; the
// editor never uses a shell), and a look at whether a process is gone.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "TestSupport.h"

namespace testsupport {

// Writes `body` after a "#!/bin/sh" line to `path` and makes it executable.
inline std::string WriteToolScript(const std::string& path, const std::string& body) {
    WriteWholeFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

// True when no process has the id, or only a zombie left to a parent that is
// not this process (one that was reparented and not yet reaped).
inline bool ProcessGone(pid_t pid) {
    if (pid <= 0) return true;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

// Waits up to `seconds` for the process to be gone.
inline bool WaitUntilGone(pid_t pid, double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ProcessGone(pid)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Waits up to `seconds` for a file to hold a line (a tool writes its pid there).
inline std::string WaitForFileText(const std::string& path, double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const std::string text = ReadWholeFile(path);
        if (text.find('\n') != std::string::npos || std::chrono::steady_clock::now() > end) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace testsupport
