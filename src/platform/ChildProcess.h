// Programs the editor starts: tools run as child processes, their output
// captured and handed over as it comes, and programs started on their own
// (the game). A program is always started with an argument list, never
// through a shell, so no argument can change what runs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What to run: the program (its path when it holds a '/', relative to the
// current directory; otherwise looked up on PATH), the arguments that follow
// its name, and the folder it runs in (empty: the current directory).
struct ProcessRequest {
    std::string program;
    std::vector<std::string> arguments;
    std::string workFolder;
};

// How a process ended.
struct ProcessEnd {
    enum class Kind { Exited, Signalled, Lost };
    Kind kind = Kind::Exited;
    int32_t value = 0;  // the exit status, or the signal number
    bool succeeded() const { return kind == Kind::Exited && value == 0; }
};
// "exit status 1", "killed by signal 15 (Terminated)".
std::string DescribeProcessEnd(const ProcessEnd& end);

// The path that starting `program` executes: the program made absolute when
// it holds a '/', else the first executable file of that name in a folder
// of PATH (an unset PATH is "/usr/local/bin:/usr/bin:/bin"). Empty, with
// `error` saying why ("qbsp is not on PATH", "...: Permission denied"),
// when there is none.
std::string FindProgram(const std::string& program, std::string& error);

// How long a cancelled process has to end after SIGTERM before SIGKILL.
constexpr int32_t kCancelGraceMs = 2000;

// One child process in a process group of its own: input from /dev/null,
// standard output and error into one pipe (so the two arrive in the order the
// program wrote them), no other file descriptor of this process. The object
// owns the process: when it goes while the process runs, the whole group is
// killed and the process reaped, so no zombie is left.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program; false, with `error` naming the program (or the work
    // folder) and the reason, when it cannot be started. One start per object.
    bool Start(const ProcessRequest& request, std::string& error);
    // Appends the output that has arrived to `output` and notes whether the
    // process has ended, without blocking. True while it runs.
    bool Poll(std::string& output);
    // As Poll, but waits up to `timeoutMs` (negative: without limit) until
    // some output has arrived or the process has ended. True while it runs.
    bool Wait(std::string& output, int32_t timeoutMs);
    // Asks the process and everything it started to end: SIGTERM to its
    // group now, SIGKILL to those still there `graceMs` later (sent by Poll
    // or Wait, which go on reporting the output until the end).
    void Cancel(int32_t graceMs = kCancelGraceMs);

    bool Running() const { return pid_ > 0; }
    bool Cancelled() const { return cancelled_; }
    // How the process ended, once Poll or Wait has seen it end.
    const ProcessEnd& End() const { return end_; }
    // The process id (also its group's), 0 when none runs.
    pid_t Id() const { return pid_; }

private:
    void ReadAvailable(std::string& output);
    void CheckEnded(std::string& output);
    void Kill(int signal);
    void CloseOutput();

    pid_t pid_ = 0;
    int output_ = -1;  // the pipe's read end, non-blocking; -1 once at its end
    bool cancelled_ = false;
    bool killed_ = false;
    int64_t killAtMs_ = 0;  // on the monotonic clock, once cancelled
    ProcessEnd end_;
};

// Starts a program that lives on its own (the game): a session of its own,
// input from /dev/null, the editor's output streams. Nothing waits for it;
// it is reaped in the background when it ends, so it leaves no zombie. False,
// with `error` set as Start sets it, when it cannot be started.
bool StartDetached(const ProcessRequest& request, std::string& error);

// The command line as a reader would type it at a shell, for logs: each
// argument that holds a blank, a quote or another shell character in single
// quotes. Only ever shown, never run.
std::string DisplayCommandLine(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
