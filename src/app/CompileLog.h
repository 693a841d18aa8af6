// The compile window's log: the tools' output turned into whole lines as it
// comes, the editor's own lines between them, and a bound on how much of it
// is kept.
#pragma once

#include <cstddef>
#include <string>

// How much tool output one log keeps; past it, further output is dropped
// with one line saying so (the editor's own lines are still added).
constexpr size_t kMaxCompileLogOutput = size_t{8} << 20;
// A line longer than this is shown in pieces of this length.
constexpr size_t kMaxCompileLogLine = size_t{64} << 10;

class CompileLog {
public:
    // Takes a piece of a tool's output and returns the text to show for it:
    // the lines it completes, each ending in "\n". "\r\n" ends a line; a
    // lone "\r" starts the line again (a progress display rewriting
    // itself), so only its last state shows. Other control characters but
    // the tab are dropped.
    std::string AddOutput(const std::string& output);
    // The unfinished line a tool left at its end, as a whole line; empty
    // when there is none.
    std::string Flush();
    // One of the editor's own lines: ends the tool's unfinished line first.
    std::string AddLine(const std::string& line);

    // Everything shown so far, for a window opened anew.
    const std::string& Text() const { return text_; }
    bool Clipped() const { return clipped_; }

private:
    std::string Shown(std::string text);
    void EndLine(std::string& out);

    std::string line_;           // the unfinished line
    bool lineReturned_ = false;  // the line so far ended in "\r"
    std::string text_;
    size_t outputBytes_ = 0;
    bool clipped_ = false;
};
