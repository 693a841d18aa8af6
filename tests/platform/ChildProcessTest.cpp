// Child processes: output as it comes, exit status and signals, arguments
// intact, start failures that name the program, cancel of the whole group,
// nothing leaked into the child and no zombie left; detached starts.
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ToolScripts.h"

namespace {

using platform::ChildProcess;
using platform::ProcessEnd;
using platform::ProcessRequest;
using testsupport::WriteToolScript;

class ChildProcessTest : public ::testing::Test {
protected:
    std::string Tool(const std::string& name, const std::string& body) {
        return WriteToolScript(folder_.File(name), body);
    }

    // Runs the request to its end; the output it gave.
    std::string RunToEnd(ChildProcess& child, const ProcessRequest& request) {
        std::string error;
        EXPECT_TRUE(child.Start(request, error)) << error;
        std::string output;
        while (child.Wait(output, -1)) {}
        return output;
    }

    testsupport::TemporaryFolder folder_{"child"};
};

// Sets PATH for the test's span.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) {
        const char* old = std::getenv("PATH");
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() {
        if (had_) ::setenv("PATH", old_.c_str(), 1);
        else ::unsetenv("PATH");
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST_F(ChildProcessTest, OutputOfBothStreamsArrivesInTheOrderWritten) {
    ChildProcess child;
    const std::string output =
        RunToEnd(child, {Tool("talk", "echo one\necho two >&2\necho three\nprintf 'no newline'\n"), {}, ""});
    EXPECT_EQ(output, "one\ntwo\nthree\nno newline");
    EXPECT_TRUE(child.End().succeeded());
    EXPECT_FALSE(child.Running());
}

TEST_F(ChildProcessTest, ExitStatusAndSignalAreReported) {
    const struct {
        const char* body;
        ProcessEnd::Kind kind;
        int32_t value;
        const char* described;
    } cases[] = {
        {"exit 0\n", ProcessEnd::Kind::Exited, 0, "exit status 0"},
        {"echo failing\nexit 3\n", ProcessEnd::Kind::Exited, 3, "exit status 3"},
        {"kill -SEGV $$\n", ProcessEnd::Kind::Signalled, SIGSEGV, "killed by signal 11"},
    };
    for (const auto& c : cases) {
        ChildProcess child;
        RunToEnd(child, {Tool("status", c.body), {}, ""});
        EXPECT_EQ(child.End().kind, c.kind) << c.body;
        EXPECT_EQ(child.End().value, c.value) << c.body;
        EXPECT_EQ(platform::DescribeProcessEnd(child.End()).rfind(c.described, 0), 0u)
            << platform::DescribeProcessEnd(child.End());
    }
}

TEST_F(ChildProcessTest, ArgumentsArriveIntactWithoutAShell) {
    const std::vector<std::string> arguments = {
        "plain", "with blank", "\"double\"", "it's", "$HOME", "; rm -rf /", "", "*", "a\tb", "`date`", "-x",
    };
    ChildProcess child;
    const std::string output =
        RunToEnd(child, {Tool("args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"), arguments, ""});
    std::string expected;
    for (const std::string& argument : arguments) expected += "[" + argument + "]\n";
    EXPECT_EQ(output, expected);
}

TEST_F(ChildProcessTest, RunsInItsWorkFolderWithInputAtItsEnd) {
    testsupport::TemporaryFolder work("child-work");
    ChildProcess child;
    // `cat` ends at once on /dev/null instead of waiting for the test's input.
    const std::string output = RunToEnd(child, {Tool("where", "cat\npwd\n"), {}, work.path()});
    char resolved[4096];
    ASSERT_NE(::realpath(work.path().c_str(), resolved), nullptr);
    EXPECT_EQ(output, std::string(resolved) + "\n");
}

TEST_F(ChildProcessTest, ProgramsAreFoundOnPathOrByTheirOwnPath) {
    Tool("vasp-test-tool", "echo found\n");
    {
        ScopedPath path("/nonexistent-vasp-folder:" + folder_.path());
        ChildProcess child;
        EXPECT_EQ(RunToEnd(child, {"vasp-test-tool", {}, ""}), "found\n");
        std::string error;
        EXPECT_EQ(platform::FindProgram("vasp-test-tool", error), folder_.File("vasp-test-tool"));
    }
    // A relative path is the current directory's, not the work folder's.
    testsupport::TemporaryFolder work("child-work");
    testsupport::WorkingDirectory here(folder_.path());
    ChildProcess child;
    EXPECT_EQ(RunToEnd(child, {"./vasp-test-tool", {}, work.path()}), "found\n");
}

TEST_F(ChildProcessTest, AProgramThatCannotStartIsNamedWithTheReason) {
    Tool("runs", "exit 0\n");
    testsupport::WriteWholeFile(folder_.File("plain.txt"), "not a program\n");
    testsupport::WriteWholeFile(folder_.File("no-shebang"), "\x7f\x01garbage\n");
    ::chmod(folder_.File("no-shebang").c_str(), 0755);
    ::mkdir(folder_.File("folder").c_str(), 0755);
    const struct {
        std::string program;
        std::string workFolder;
        std::string expected;
    } cases[] = {
        {"vasp-no-such-tool-here", "", "cannot start vasp-no-such-tool-here: no program of that name on PATH"},
        {folder_.File("absent"), "", "cannot start " + folder_.File("absent") + ": No such file or directory"},
        {folder_.File("plain.txt"), "", "cannot start " + folder_.File("plain.txt") + ": Permission denied"},
        {folder_.File("folder"), "", "cannot start " + folder_.File("folder") + ": Is a directory"},
        {folder_.File("no-shebang"), "", "cannot start " + folder_.File("no-shebang") + ": not a program"},
        {folder_.File("runs"), folder_.File("gone"),
         "cannot run " + folder_.File("runs") + " in " + folder_.File("gone") + ": No such file or directory"},
        {folder_.File("runs"), folder_.File("plain.txt"),
         "cannot run " + folder_.File("runs") + " in " + folder_.File("plain.txt") + ": Not a directory"},
        {"", "", "cannot start a program without a name"},
    };
    for (const auto& c : cases) {
        ChildProcess child;
        std::string error;
        EXPECT_FALSE(child.Start({c.program, {}, c.workFolder}, error)) << c.program;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        EXPECT_FALSE(child.Running());
        std::string output;
        EXPECT_FALSE(child.Poll(output));
    }
}

TEST_F(ChildProcessTest, AFileOnPathThatCannotRunIsNamed) {
    testsupport::WriteWholeFile(folder_.File("vasp-test-plain"), "text\n");
    ScopedPath path(folder_.path());
    std::string error;
    EXPECT_EQ(platform::FindProgram("vasp-test-plain", error), "");
    EXPECT_EQ(error, "cannot start vasp-test-plain: " + folder_.File("vasp-test-plain") + ": Permission denied");
}

TEST_F(ChildProcessTest, PollNeverBlocksAndWaitKeepsItsTimeout) {
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start({Tool("slow", "sleep 0.3\necho late\n"), {}, ""}, error)) << error;
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(child.Poll(output));
    EXPECT_TRUE(child.Wait(output, 20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(output, "");
    while (child.Wait(output, -1)) {}
    EXPECT_EQ(output, "late\n");
}

TEST_F(ChildProcessTest, MuchOutputNeitherBlocksTheProgramNorIsLost) {
    ChildProcess child;
    const std::string output = RunToEnd(child, {Tool("flood", "head -c 3000000 /dev/zero | tr '\\0' x\n"), {}, ""});
    EXPECT_EQ(output.size(), 3000000u);
    EXPECT_EQ(output.find_first_not_of('x'), std::string::npos);
}

TEST_F(ChildProcessTest, CancelEndsTheProgramAndWhatItStarted) {
    const std::string pids = folder_.File("pids");
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(
        child.Start({Tool("hang", "sleep 1000 &\necho $$ $! > \"$1\"\necho waiting\nwait\n"), {pids}, ""}, error))
        << error;
    const std::string text = testsupport::WaitForFileText(pids);
    pid_t shell = 0, sleeper = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%d %d", &shell, &sleeper), 2) << text;
    EXPECT_EQ(shell, child.Id());
    child.Cancel();
    EXPECT_TRUE(child.Cancelled());
    std::string output;
    while (child.Wait(output, -1)) {}
    EXPECT_EQ(output, "waiting\n");
    EXPECT_EQ(child.End().kind, ProcessEnd::Kind::Signalled);
    EXPECT_EQ(child.End().value, SIGTERM);
    EXPECT_TRUE(testsupport::ProcessGone(shell));
    EXPECT_TRUE(testsupport::WaitUntilGone(sleeper));
}

TEST_F(ChildProcessTest, AProgramThatIgnoresTheRequestIsKilledAfterTheGrace) {
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(
        child.Start({Tool("stubborn", "trap '' TERM\necho ready\nwhile :; do sleep 0.05; done\n"), {}, ""}, error))
        << error;
    std::string output;
    while (output.empty() && child.Wait(output, -1)) {}
    const auto start = std::chrono::steady_clock::now();
    child.Cancel(200);
    while (child.Wait(output, -1)) {}
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_EQ(child.End().kind, ProcessEnd::Kind::Signalled);
    EXPECT_EQ(child.End().value, SIGKILL);
}

TEST_F(ChildProcessTest, SignalsTheEditorIgnoresAreNotIgnoredByTheProgram) {
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTERM, &ignore, &old);
    ChildProcess child;
    std::string error;
    const bool started = child.Start({Tool("sleeper", "echo up\nexec sleep 1000\n"), {}, ""}, error);
    ::sigaction(SIGTERM, &old, nullptr);
    ASSERT_TRUE(started) << error;
    std::string output;
    while (output.empty() && child.Wait(output, -1)) {}
    child.Cancel(60000);
    while (child.Wait(output, -1)) {}
    EXPECT_EQ(child.End().kind, ProcessEnd::Kind::Signalled);
    EXPECT_EQ(child.End().value, SIGTERM);
}

TEST_F(ChildProcessTest, NoDescriptorOfTheEditorReachesTheProgram) {
    // Opened without close-on-exec, as a library might.
    const int held = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(held, 0);
    const int leaked = ::dup2(held, 57);
    ::close(held);
    ASSERT_EQ(leaked, 57);
    ChildProcess child;
    const std::string output =
        RunToEnd(child, {Tool("fds", "if [ -e /proc/$$/fd/57 ]; then echo leaked; else echo clean; fi\n"), {}, ""});
    ::close(leaked);
    EXPECT_EQ(output, "clean\n");
}

TEST_F(ChildProcessTest, DestroyingARunningProcessKillsAndReapsIt) {
    pid_t pid = 0;
    {
        ChildProcess child;
        std::string error;
        ASSERT_TRUE(child.Start({Tool("forever", "exec sleep 1000\n"), {}, ""}, error)) << error;
        pid = child.Id();
        ASSERT_GT(pid, 0);
    }
    // Reaped by the destructor: not even a zombie is left.
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(ChildProcessTest, ADetachedProgramRunsOnItsOwnAndLeavesNoZombie) {
    const std::string pidFile = folder_.File("pid");
    const std::string tool = Tool("game", "echo $$ > \"$1\"\nsleep 0.2\n");
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform::StartDetached({tool, {pidFile}, folder_.path()}, error)) << error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    const pid_t pid = std::atoi(testsupport::WaitForFileText(pidFile).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::getsid(pid), pid);
    // Reaped in the background once it ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(::kill(pid, 0), -1);

    EXPECT_FALSE(platform::StartDetached({folder_.File("absent"), {}, ""}, error));
    EXPECT_EQ(error, "cannot start " + folder_.File("absent") + ": No such file or directory");
}

TEST(DisplayCommandLine, QuotesOnlyWhatAShellWouldChange) {
    const struct {
        std::vector<std::string> arguments;
        const char* expected;
    } cases[] = {
        {{"/w/e1m1.map", "-threads", "4"}, "qbsp /w/e1m1.map -threads 4"},
        {{"my map.map"}, "qbsp 'my map.map'"},
        {{"it's"}, "qbsp 'it'\\''s'"},
        {{""}, "qbsp ''"},
        {{"a;b", "$x"}, "qbsp 'a;b' '$x'"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::DisplayCommandLine("qbsp", c.arguments), c.expected);
}

}  // namespace
