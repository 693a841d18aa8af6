// The compile window's log: tool output cut into whole lines however it
// arrives, carriage returns that rewrite a line, control characters, and
// the bound on how much is kept.
#include "app/CompileLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the log shows for output arriving in these pieces, then flushed.
std::string Shown(const std::vector<std::string>& pieces) {
    CompileLog log;
    std::string shown;
    for (const std::string& piece : pieces) shown += log.AddOutput(piece);
    shown += log.Flush();
    EXPECT_EQ(log.Text(), shown);
    return shown;
}

TEST(CompileLog, OutputBecomesWholeLinesHoweverItIsCut) {
    const struct {
        const char* what;
        std::vector<std::string> pieces;
        const char* shown;
    } cases[] = {
        {"nothing", {}, ""},
        {"whole lines", {"a\nb\n"}, "a\nb\n"},
        {"a line in pieces", {"ab", "c", "\nd"}, "abc\nd\n"},
        {"an unfinished last line ends at the flush", {"done"}, "done\n"},
        {"CR LF ends a line", {"a\r\nb\r\n"}, "a\nb\n"},
        {"CR LF split between pieces", {"a\r", "\nb"}, "a\nb\n"},
        {"a lone CR rewrites the line", {"10%\r20%\r30%\n"}, "30%\n"},
        {"a lone CR split from its text", {"10%\r", "20%\n"}, "20%\n"},
        {"a CR at the very end keeps the line", {"100%\r"}, "100%\n"},
        {"empty lines stay", {"\n\na\n"}, "\n\na\n"},
        {"tabs stay, other control characters go", {"a\tb\x1b[1mc\x07\x7f\n"}, "a\tb[1mc\n"},
        {"bytes of other scripts pass", {"caf\xc3", "\xa9\n"}, "caf\xc3\xa9\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(c.pieces), c.shown) << c.what;
}

TEST(CompileLog, ShownTextIsOnlyWhatALineCompletes) {
    CompileLog log;
    EXPECT_EQ(log.AddOutput("partial"), "");
    EXPECT_EQ(log.AddOutput(" line\nnext"), "partial line\n");
    // The editor's own line ends the tool's unfinished one first.
    EXPECT_EQ(log.AddLine("--- step 1/1 a: exit status 0"), "next\n--- step 1/1 a: exit status 0\n");
    EXPECT_EQ(log.Flush(), "");
    EXPECT_EQ(log.Text(), "partial line\nnext\n--- step 1/1 a: exit status 0\n");
}

TEST(CompileLog, AVeryLongLineIsShownInPieces) {
    CompileLog log;
    const std::string shown = log.AddOutput(std::string(kMaxCompileLogLine * 2 + 5, 'x'));
    EXPECT_EQ(shown, std::string(kMaxCompileLogLine, 'x') + "\n" + std::string(kMaxCompileLogLine, 'x') + "\n");
    EXPECT_EQ(log.Flush(), "xxxxx\n");
}

TEST(CompileLog, OutputPastTheBoundIsDroppedWithOneLineButTheEditorsLinesStay) {
    CompileLog log;
    const std::string line = std::string(1023, 'y') + "\n";
    size_t shown = 0;
    for (size_t i = 0; i * line.size() < kMaxCompileLogOutput; ++i) shown += log.AddOutput(line).size();
    EXPECT_FALSE(log.Clipped());
    const std::string over = log.AddOutput(line);
    EXPECT_TRUE(log.Clipped());
    EXPECT_NE(over.find("more than the log keeps"), std::string::npos) << over;
    EXPECT_EQ(log.AddOutput(line), "");
    EXPECT_EQ(log.AddOutput("unfinished"), "");
    EXPECT_EQ(log.AddLine("--- step 1/1 a: exit status 0"), "--- step 1/1 a: exit status 0\n");
    EXPECT_LE(log.Text().size(), kMaxCompileLogOutput + 200);
    EXPECT_EQ(shown, kMaxCompileLogOutput);
}

}  // namespace
