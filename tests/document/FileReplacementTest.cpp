// Replacing a file through a temporary one: why a replacement failed, and the
// removal of unfinished temporaries when the process is ended by a signal.
#include "document/FileReplacement.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

TEST(FileReplacement, FailuresKeepTheirReason) {
    testsupport::TemporaryFolder folder("replace");
    ASSERT_EQ(::mkdir(folder.File("folder").c_str(), 0755), 0);
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {folder.File("no-such-folder/out.map"), ENOENT},
        {folder.File("folder"), EISDIR},
        {folder.File(std::string(300, 'x')), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        FileReplacement replacement;
        EXPECT_FALSE(replacement.Begin(c.path.c_str(), "wb")) << c.path;
        EXPECT_EQ(FileReplacement::LastError(), c.error) << c.path;
        EXPECT_NE(FileReplacement::LastErrorSuffix().find(": "), std::string::npos);
    }
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(folder.File("out.map").c_str(), "wb"));
    EXPECT_EQ(FileReplacement::LastError(), 0);
    EXPECT_TRUE(replacement.Commit(true));
    EXPECT_EQ(FileReplacement::LastErrorSuffix(), "");
}

TEST(FileReplacement, AReadOnlyFileIsRefusedAndKeptWhoeverWrites) {
    testsupport::TemporaryFolder folder("replace");
    const struct {
        mode_t mode;
        bool replaced;
    } cases[] = {
        {0444, false}, {0400, false}, {0000, false},  // nobody may write: kept, even by root
        {0644, true},  {0600, true},  {0664, true},
    };
    for (const auto& c : cases) {
        const std::string path = folder.File("kept.map");
        testsupport::WriteWholeFile(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        FileReplacement replacement;
        const bool begun = replacement.Begin(path.c_str(), "wb");
        EXPECT_EQ(begun, c.replaced) << std::oct << c.mode;
        if (begun) {
            std::fputs("new", replacement.file());
            EXPECT_TRUE(replacement.Commit(true));
            EXPECT_EQ(testsupport::ReadWholeFile(path), "new");
            struct stat info {};
            ASSERT_EQ(::stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.mode) << "the replacement keeps the mode";
        } else {
            EXPECT_EQ(FileReplacement::LastError(), EACCES);
            EXPECT_EQ(testsupport::ReadWholeFile(path), "old");
            EXPECT_EQ(testsupport::FolderEntries(folder.path()), std::vector<std::string>{"kept.map"});
        }
        ::chmod(path.c_str(), 0644);
        ::unlink(path.c_str());
    }
}

// A process ended by any of the signals that end it at a terminal or from a
// session (Ctrl+C, Ctrl+\\, kill, a hang-up) leaves the target as it was
// and no temporary beside it, and still ends by that signal.
TEST(FileReplacement, EndingSignalsLeaveNoTemporary) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        testsupport::TemporaryFolder folder("replace");
        const std::string target = folder.File("kept.map");
        testsupport::WriteWholeFile(target, "old");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // No core file for SIGQUIT.
            const struct rlimit none { 0, 0 };
            ::setrlimit(RLIMIT_CORE, &none);
            ::signal(signal, SIG_DFL);
            FileReplacement::RemoveTemporariesOnSignals();
            FileReplacement replacement;
            if (!replacement.Begin(target.c_str(), "wb")) _exit(3);
            std::fputs("partial", replacement.file());
            std::fflush(replacement.file());
            ::raise(signal);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(testsupport::FolderEntries(folder.path()), std::vector<std::string>{"kept.map"});
        EXPECT_EQ(testsupport::ReadWholeFile(target), "old");
    }
}

TEST(FileReplacement, PendingTemporariesAreRemovedOnRequest) {
    testsupport::TemporaryFolder folder("replace");
    testsupport::WriteWholeFile(folder.File("kept.map"), "old");
    {
        FileReplacement first, second;
        ASSERT_TRUE(first.Begin(folder.File("kept.map").c_str(), "wb"));
        ASSERT_TRUE(second.Begin(folder.File("new.map").c_str(), "wb"));
        std::fputs("new", first.file());
        EXPECT_EQ(testsupport::FolderEntries(folder.path()).size(), 3u);
        // What a signal handler does before the process ends.
        FileReplacement::RemovePendingTemporaries();
        EXPECT_EQ(testsupport::FolderEntries(folder.path()), std::vector<std::string>{"kept.map"});
        // The old file is untouched; the replacement can no longer be made.
        EXPECT_FALSE(first.Commit(true));
    }
    EXPECT_EQ(testsupport::ReadWholeFile(folder.File("kept.map")), "old");
    // Committed and abandoned replacements leave nothing to remove.
    {
        FileReplacement done, dropped;
        ASSERT_TRUE(done.Begin(folder.File("done.map").c_str(), "wb"));
        ASSERT_TRUE(done.Commit(true));
        ASSERT_TRUE(dropped.Begin(folder.File("dropped.map").c_str(), "wb"));
    }
    FileReplacement::RemovePendingTemporaries();
    EXPECT_EQ(testsupport::FolderEntries(folder.path()), (std::vector<std::string>{"done.map", "kept.map"}));
}

}  // namespace
