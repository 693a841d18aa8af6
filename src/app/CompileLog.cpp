// Tool output as log lines: line ends, carriage returns, control characters
// and the log's bound.
#include "app/CompileLog.h"

namespace {

constexpr const char* kClippedLine =
    "(the tools wrote more than the log keeps; the rest of their output is not shown)\n";

}  // namespace

void CompileLog::EndLine(std::string& out) {
    out += line_;
    out += '\n';
    line_.clear();
    lineReturned_ = false;
}

std::string CompileLog::AddOutput(const std::string& output) {
    std::string out;
    for (const char c : output) {
        if (lineReturned_) {
            lineReturned_ = false;
            if (c == '\n') {
                EndLine(out);
                continue;
            }
            // Text after a lone carriage return writes the line anew.
            line_.clear();
        }
        if (c == '\n') {
            EndLine(out);
        } else if (c == '\r') {
            lineReturned_ = true;
        } else if (c == '\t' || static_cast<unsigned char>(c) >= 0x20) {
            if (c == 0x7f) continue;
            line_ += c;
            if (line_.size() >= kMaxCompileLogLine) EndLine(out);
        }
    }
    if (clipped_) return std::string();
    if (outputBytes_ + out.size() > kMaxCompileLogOutput) {
        clipped_ = true;
        return Shown(kClippedLine);
    }
    outputBytes_ += out.size();
    return Shown(std::move(out));
}

std::string CompileLog::Flush() {
    if (line_.empty()) {
        lineReturned_ = false;
        return std::string();
    }
    std::string out;
    EndLine(out);
    if (clipped_) return std::string();
    outputBytes_ += out.size();
    return Shown(std::move(out));
}

std::string CompileLog::AddLine(const std::string& line) {
    std::string out = Flush();
    out += line;
    out += '\n';
    text_ += line;
    text_ += '\n';
    return out;
}

std::string CompileLog::Shown(std::string text) {
    text_ += text;
    return text;
}
