// Errors as values: what a read, write or build has to tell the user, each
// message with the caption of the box it is shown in. The layers below the
// shell return these; the map windows and the shell show them as message
// boxes (ShowErrors in Services.h), the command line prints them as lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct Error {
    std::string message;  // the box's text, as the editor shows it
    std::string caption;  // the box's title: the operation that reports
    // What the system said (strerror), for the command line's line; the box
    // does not show it. Often empty.
    std::string detail;

    friend bool operator==(const Error& a, const Error& b) {
        return a.message == b.message && a.caption == b.caption && a.detail == b.detail;
    }
};

// The outcome of one operation: whether it failed, and its messages in the
// order the editor shows them. A failure's own error stands where it fell
// among them; messages of an operation that succeeded are notices (what an
// export had to change, the brushes an import could not build). An operation
// that did its work but had to leave something out (a pair, a face, a
// brush it could not take whole) is not failed but not whole either: the
// command line then exits 1 after writing what it could.
class [[nodiscard]] Result {
public:
    Result() = default;
    static Result Failure(std::string message, std::string caption, std::string detail = {}) {
        Result result;
        result.Fail(std::move(message), std::move(caption), std::move(detail));
        return result;
    }

    bool ok() const { return !failed_; }
    // False once something was left out (Omit).
    bool whole() const { return !omitted_; }
    const std::vector<Error>& errors() const { return errors_; }

    // Adds the message of a failure; the operation has failed.
    void Fail(std::string message, std::string caption, std::string detail = {}) {
        errors_.push_back({std::move(message), std::move(caption), std::move(detail)});
        failed_ = true;
    }
    // Marks the operation failed without a message of its own (the messages
    // already added say why).
    void Fail() { failed_ = true; }
    // Adds a message that does not make the operation fail.
    void Note(std::string message, std::string caption) {
        errors_.push_back({std::move(message), std::move(caption), {}});
    }
    // Adds a message saying what was left out; the operation goes on, but its
    // result is not whole.
    void Omit(std::string message, std::string caption) {
        Note(std::move(message), std::move(caption));
        omitted_ = true;
    }
    // Marks the result not whole without a message of its own.
    void Omit() { omitted_ = true; }
    // Adds the messages of a part of the operation after these; the
    // operation fails when that part failed, and is not whole when that
    // part is not.
    void Add(Result part) {
        for (Error& error : part.errors_) errors_.push_back(std::move(error));
        failed_ = failed_ || part.failed_;
        omitted_ = omitted_ || part.omitted_;
    }

private:
    std::vector<Error> errors_;
    bool failed_ = false;
    bool omitted_ = false;
};
