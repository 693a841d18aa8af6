// Line-by-line reading of .MAP text, and the number scanning of its fields.
#pragma once

#include <locale.h>

#include <cstdint>
#include <cstdio>
#include <string>

class MapLineReader {
public:
    // Takes the whole file. CR LF pairs read as a single newline, so a file
    // written on Windows reads exactly as the same file with LF ends, and a
    // UTF-8 byte-order mark before the first line is skipped.
    explicit MapLineReader(std::string text);
    // Reads the open file as it goes, in large pieces, so that the text is
    // never held whole; the lines are the same as from the file's text. The
    // caller closes the file.
    explicit MapLineReader(std::FILE* file);
    MapLineReader(const MapLineReader&) = delete;
    MapLineReader& operator=(const MapLineReader&) = delete;

    // The next whole line, of any length, with its newline, NUL-terminated;
    // valid until the next call. Null at the end of the text, and for a last
    // line without a newline: such a line is not processed. A line that holds
    // a NUL byte is not text: it ends the reading (holdsNul).
    const char* ReadLine();
    // True once a line held a NUL byte, which no .MAP text does (the file
    // is binary, or text in UTF-16): the reading ended there, at line
    // nulLine().
    bool holdsNul() const { return nulLine_ > 0; }
    int32_t nulLine() const { return nulLine_; }
    // True once reading the file failed: the lines read are not all of it.
    bool failed() const { return failed_; }
    // True once ReadLine has reached the end of the text.
    bool ended() const { return ended_; }
    // True when the text ends in a line without a newline that, after
    // blanks, starts with "}": the closing line of a file whose last newline
    // is missing, which is not processed but shows that nothing was cut off.
    bool endsInUnterminatedBrace() const { return unterminatedBrace_; }
    // True when the text ends in a line without a newline that holds more
    // than blanks or a comment (all of a file whose lines end in CR alone,
    // for one).
    bool endsInUnterminatedText() const { return unterminatedText_; }

    // Number of the line last read; 1 after the first line.
    int32_t lineNumber = 0;

private:
    // Reads more of the file after what has not been read yet; false at its end.
    bool Refill();

    std::string text_;
    size_t position_ = 0;  // start of the text not read yet
    size_t searched_ = 0;  // text before this holds no newline after position_
    // A line is handed out in place: its newline is moved before a NUL that
    // takes the place of the byte after it, which the next call restores.
    size_t patched_ = std::string::npos;
    char patchedByte_ = 0;
    std::FILE* file_ = nullptr;
    bool started_ = false;
    bool atEnd_ = true;
    bool failed_ = false;
    bool ended_ = false;
    bool unterminatedBrace_ = false;
    bool unterminatedText_ = false;
    int32_t nulLine_ = 0;
};

// True for the characters the format strings treat as blanks between fields.
inline bool IsFieldSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// Spaces and tabs, which are skipped at the start of a line.
inline const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// The "C" locale: .MAP numbers are written and read with a decimal point
// whatever numeric locale the process has been switched to.
locale_t CNumberLocale();

// Makes the "C" locale the calling thread's locale while it lives, so that
// "%f" writes a decimal point.
class ScopedCNumberLocale {
public:
    ScopedCNumberLocale() : previous_(uselocale(CNumberLocale())) {}
    ~ScopedCNumberLocale() { uselocale(previous_); }
    ScopedCNumberLocale(const ScopedCNumberLocale&) = delete;
    ScopedCNumberLocale& operator=(const ScopedCNumberLocale&) = delete;

private:
    locale_t previous_;
};

// Scans a float as "%f" does in the "C" locale (leading blanks skipped); advances p past it.
// False, with p and out unchanged, when no number starts there.
bool ScanFloat(const char*& p, float& out);
// Scans a decimal integer as "%d" does; values beyond the int32 range clamp.
bool ScanInt(const char*& p, int32_t& out);
// Scans a run of non-blank characters as "%s" does and keeps at most
// size - 1 of them; p moves past the whole run.
bool ScanWord(const char*& p, char* out, int size);
