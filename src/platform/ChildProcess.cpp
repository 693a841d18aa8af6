// Child processes started with posix_spawn: a group of their own, output
// through one non-blocking pipe, reaped by whoever sees them end.
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// Output taken in one Poll at most, so that a program that writes without
// pause cannot hold up the editor's loop.
constexpr size_t kPollReadLimit = size_t{1} << 20;
// How long Wait sleeps between looks when the pipe cannot wake it (its
// writers gone, or held open by something the program started).
constexpr int32_t kWaitSliceMs = 10;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string CurrentDirectory() {
    std::string buffer(4096, '\0');
    if (::getcwd(&buffer[0], buffer.size()) == nullptr) return {};
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Empty when `path` is a file this process may execute; otherwise why not.
std::string WhyNotExecutable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode)) return "not a plain file";
    if (::access(path.c_str(), X_OK) != 0) return std::strerror(errno);
    return {};
}

// Empty when the folder can be entered; otherwise the message.
std::string CheckWorkFolder(const ProcessRequest& request) {
    if (request.workFolder.empty()) return {};
    struct stat info {};
    std::string reason;
    if (::stat(request.workFolder.c_str(), &info) != 0) reason = std::strerror(errno);
    else if (!S_ISDIR(info.st_mode)) reason = std::strerror(ENOTDIR);
    else if (::access(request.workFolder.c_str(), X_OK) != 0) reason = std::strerror(errno);
    if (reason.empty()) return {};
    return "cannot run " + request.program + " in " + request.workFolder + ": " + reason;
}

// The pieces of one posix_spawn call, released with the object.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Input from /dev/null, the folder, no descriptor above the standard
    // three (whatever this process holds open without close-on-exec), and
    // every signal at its default and unblocked: a signal the editor ignores
    // (SIGPIPE, SIGXFSZ) would otherwise stay ignored in the program.
    void Prepare(const ProcessRequest& request, short groupFlag) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (!request.workFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.workFolder.c_str());
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes,
                                 static_cast<short>(groupFlag | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    }
    void CloseTheRest() { posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1); }

    // Starts `path` with argv[0] the program as the request names it; 0 or
    // the error number.
    int Spawn(const std::string& path, const ProcessRequest& request, pid_t& pid) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(request.program.c_str()));
        for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        return posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

std::string SpawnFailure(const std::string& program, int error) {
    std::string reason = std::strerror(error);
    // A file without a #! line would need a shell to run, and none is used.
    if (error == ENOEXEC) reason = "not a program this system can run (" + reason + ")";
    return "cannot start " + program + ": " + reason;
}

}  // namespace

std::string DescribeProcessEnd(const ProcessEnd& end) {
    switch (end.kind) {
        case ProcessEnd::Kind::Exited: return "exit status " + std::to_string(end.value);
        case ProcessEnd::Kind::Signalled: {
            const char* name = strsignal(end.value);
            return "killed by signal " + std::to_string(end.value) + (name ? std::string(" (") + name + ")" : "");
        }
        case ProcessEnd::Kind::Lost: break;
    }
    return "ended, its exit status lost";
}

std::string FindProgram(const std::string& program, std::string& error) {
    if (program.empty()) {
        error = "cannot start a program without a name";
        return {};
    }
    if (program.find('/') != std::string::npos) {
        // Made absolute before the child enters its work folder, where a
        // relative path would name something else.
        const std::string path = program[0] == '/' ? program : CurrentDirectory() + "/" + program;
        const std::string reason = WhyNotExecutable(path);
        if (reason.empty()) return path;
        error = "cannot start " + program + ": " + reason;
        return {};
    }
    const char* variable = std::getenv("PATH");
    const std::string folders = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    std::string notExecutable;
    for (size_t start = 0;;) {
        const size_t colon = folders.find(':', start);
        std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty entry is the current directory.
        if (folder.empty() || folder[0] != '/') folder = CurrentDirectory() + (folder.empty() ? "" : "/" + folder);
        const std::string candidate = folder + "/" + program;
        const std::string reason = WhyNotExecutable(candidate);
        if (reason.empty()) return candidate;
        if (notExecutable.empty() && ::access(candidate.c_str(), F_OK) == 0) notExecutable = candidate + ": " + reason;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    error = notExecutable.empty() ? "cannot start " + program + ": no program of that name on PATH"
                                  : "cannot start " + program + ": " + notExecutable;
    return {};
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Kill(SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) == -1 && errno == EINTR) {}
        pid_ = 0;
    }
    CloseOutput();
}

bool ChildProcess::Start(const ProcessRequest& request, std::string& error) {
    if (pid_ > 0 || output_ >= 0) {
        error = "cannot start " + request.program + ": a program already runs here";
        return false;
    }
    const std::string path = FindProgram(request.program, error);
    if (path.empty()) return false;
    error = CheckWorkFolder(request);
    if (!error.empty()) return false;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        error = SpawnFailure(request.program, errno);
        return false;
    }
    SpawnSetup setup;
    setup.Prepare(request, POSIX_SPAWN_SETPGROUP);
    posix_spawn_file_actions_adddup2(&setup.actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, pipe[1], STDERR_FILENO);
    setup.CloseTheRest();
    pid_t pid = 0;
    const int failed = setup.Spawn(path, request, pid);
    ::close(pipe[1]);
    if (failed != 0) {
        ::close(pipe[0]);
        error = SpawnFailure(request.program, failed);
        return false;
    }
    ::fcntl(pipe[0], F_SETFL, ::fcntl(pipe[0], F_GETFL) | O_NONBLOCK);
    output_ = pipe[0];
    pid_ = pid;
    cancelled_ = killed_ = false;
    end_ = ProcessEnd{};
    return true;
}

void ChildProcess::CloseOutput() {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
}

void ChildProcess::ReadAvailable(std::string& output) {
    char buffer[65536];
    size_t taken = 0;
    while (output_ >= 0 && taken < kPollReadLimit) {
        const ssize_t got = ::read(output_, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<size_t>(got));
            taken += static_cast<size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            CloseOutput();  // every writer is gone
        }
    }
}

void ChildProcess::Kill(int signal) {
    // The leader is reaped only after this, so its id still names its group.
    if (::kill(-pid_, signal) != 0) ::kill(pid_, signal);
}

void ChildProcess::CheckEnded(std::string& output) {
    siginfo_t info{};
    // WNOWAIT: the leader stays a zombie, and its group id reserved, until
    // the group has been dealt with below.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno == EINTR) return;
        end_.kind = ProcessEnd::Kind::Lost;  // reaped elsewhere (SIGCHLD ignored)
    } else if (info.si_pid == 0) {
        return;  // still running
    }
    // What the program wrote before it ended is all in the pipe by now.
    while (output_ >= 0) {
        const size_t before = output.size();
        ReadAvailable(output);
        if (output.size() == before) break;
    }
    // A cancelled program leaves nothing it started behind.
    if (cancelled_) Kill(SIGKILL);
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(pid_, &status, 0)) == -1 && errno == EINTR) {}
    if (reaped == pid_) {
        if (WIFSIGNALED(status)) end_ = {ProcessEnd::Kind::Signalled, WTERMSIG(status)};
        else end_ = {ProcessEnd::Kind::Exited, WEXITSTATUS(status)};
    } else {
        end_.kind = ProcessEnd::Kind::Lost;
    }
    pid_ = 0;
    CloseOutput();
}

bool ChildProcess::Poll(std::string& output) {
    if (pid_ <= 0) return false;
    ReadAvailable(output);
    CheckEnded(output);
    if (pid_ > 0 && cancelled_ && !killed_ && NowMs() >= killAtMs_) {
        Kill(SIGKILL);
        killed_ = true;
    }
    return pid_ > 0;
}

bool ChildProcess::Wait(std::string& output, int32_t timeoutMs) {
    const int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
    const size_t before = output.size();
    for (;;) {
        if (!Poll(output)) return false;
        if (output.size() > before) return true;
        const int64_t now = NowMs();
        if (deadline >= 0 && now >= deadline) return true;
        int64_t slice = kWaitSliceMs;
        if (deadline >= 0 && deadline - now < slice) slice = deadline - now;
        if (output_ >= 0) {
            pollfd ready{output_, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(slice));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        }
    }
}

void ChildProcess::Cancel(int32_t graceMs) {
    if (pid_ <= 0 || killed_) return;
    if (graceMs <= 0) {
        cancelled_ = killed_ = true;
        Kill(SIGKILL);
        return;
    }
    if (!cancelled_) Kill(SIGTERM);
    cancelled_ = true;
    killAtMs_ = NowMs() + graceMs;
}

bool StartDetached(const ProcessRequest& request, std::string& error) {
    const std::string path = FindProgram(request.program, error);
    if (path.empty()) return false;
    error = CheckWorkFolder(request);
    if (!error.empty()) return false;
    SpawnSetup setup;
    setup.Prepare(request, POSIX_SPAWN_SETSID);
    setup.CloseTheRest();
    pid_t pid = 0;
    const int failed = setup.Spawn(path, request, pid);
    if (failed != 0) {
        error = SpawnFailure(request.program, failed);
        return false;
    }
    // A thread of its own waits for the program, which may run for hours.
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {}
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program is reaped when the editor ends.
    }
    return true;
}

std::string DisplayCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    auto quoted = [](const std::string& word) {
        static const char kPlain[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_@%+=:,./-";
        if (!word.empty() && word.find_first_not_of(kPlain) == std::string::npos) return word;
        std::string text = "'";
        for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return text + "'";
    };
    std::string line = quoted(program);
    for (const std::string& argument : arguments) line += " " + quoted(argument);
    return line;
}

}  // namespace platform
