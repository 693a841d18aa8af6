// .MAP text lines, whole however long, and field scanning that matches
// the "%f", "%d" and "%s" conversions without their undefined corners.
#include "quake/MapLineReader.h"

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";
// The file is read in pieces of at least this size.
constexpr size_t kReadPiece = size_t{1} << 20;

}  // namespace

MapLineReader::MapLineReader(std::string text) : text_(std::move(text)) {
    if (text_.compare(0, 3, kByteOrderMark) == 0) position_ = 3;
    started_ = true;
}

MapLineReader::MapLineReader(std::FILE* file) : file_(file), atEnd_(file == nullptr) {}

bool MapLineReader::Refill() {
    if (atEnd_) return false;
    // What is left is moved to the front; the piece read grows with it, so a
    // very long line costs time in proportion to its length only.
    text_.erase(0, position_);
    searched_ -= position_;
    position_ = 0;
    const size_t kept = text_.size();
    const size_t piece = std::max(kReadPiece, kept);
    text_.resize(kept + piece);
    const size_t got = std::fread(&text_[kept], 1, piece, file_);
    text_.resize(kept + got);
    if (got < piece) {
        atEnd_ = true;
        failed_ = std::ferror(file_) != 0;
    }
    if (!started_ && (text_.size() >= 3 || atEnd_)) {
        started_ = true;
        if (text_.compare(0, 3, kByteOrderMark) == 0) position_ = searched_ = 3;
    }
    return got > 0;
}

const char* MapLineReader::ReadLine() {
    if (patched_ != std::string::npos) {
        text_[patched_] = patchedByte_;
        patched_ = std::string::npos;
    }
    if (holdsNul()) return nullptr;
    const void* lf = nullptr;
    for (;;) {
        if (started_) {
            const size_t from = std::max(position_, searched_);
            lf = from < text_.size() ? std::memchr(text_.data() + from, '\n', text_.size() - from) : nullptr;
            if (lf) break;
            searched_ = text_.size();
        }
        if (!Refill() && started_) {
            // The unterminated last line is not processed.
            if (!ended_ && !holdsNul() && std::memchr(text_.data() + position_, '\0', text_.size() - position_)) {
                nulLine_ = lineNumber < INT32_MAX ? lineNumber + 1 : lineNumber;
                ended_ = true;
            }
            if (!ended_) {
                const size_t first = text_.find_first_not_of(" \t", position_);
                unterminatedBrace_ = first != std::string::npos && text_[first] == '}';
                // Text, not a comment; or several lines parted by CR alone.
                const std::string blanks(" \t\r\v\f\0", 6);
                const size_t text = text_.find_first_not_of(blanks, position_);
                const size_t cr = text_.find('\r', position_);
                unterminatedText_ =
                    (text != std::string::npos && text_.compare(text, 2, "//") != 0) ||
                    (cr != std::string::npos && text_.find_first_not_of(blanks, cr) != std::string::npos);
                ended_ = true;
            }
            position_ = searched_ = text_.size();
            return nullptr;
        }
    }
    char* data = &text_[0];
    const size_t start = position_;
    const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - data);
    if (std::memchr(data + start, '\0', end - start)) {
        // Binary data: nothing of it is handed out, and reading ends here.
        nulLine_ = lineNumber < INT32_MAX ? lineNumber + 1 : lineNumber;
        ended_ = true;
        position_ = searched_ = text_.size();
        return nullptr;
    }
    position_ = searched_ = end + 1;
    // A CR right before the LF belongs to the line end; any other CR is an
    // ordinary character.
    if (end > start && data[end - 1] == '\r') {
        data[end - 1] = '\n';
        data[end] = '\0';
    } else if (end + 1 < text_.size()) {
        patched_ = end + 1;
        patchedByte_ = data[end + 1];
        data[end + 1] = '\0';
    }
    // (A last LF of the text is followed by the string's own terminator.)
    // Past 2^31 lines the last number stays rather than overflowing.
    if (lineNumber < INT32_MAX) ++lineNumber;
    return data + start;
}

namespace {

// Exact powers of ten as floats (10^10 is the last one a float holds exactly).
constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

}  // namespace

locale_t CNumberLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

bool ScanFloat(const char*& p, float& out) {
    const char* s = p;
    while (IsFieldSpace(*s)) ++s;

    // Fast path for the plain decimals .MAP files are made of: a mantissa of
    // at most 2^24 and at most ten decimals are both exact floats, so one
    // correctly rounded division gives exactly what strtof gives.
    const char* q = s;
    bool negative = false;
    if (*q == '-' || *q == '+') negative = *q++ == '-';
    uint32_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool exact = true;
    while (*q >= '0' && *q <= '9') {
        if (digits < 9) mantissa = mantissa * 10 + static_cast<uint32_t>(*q - '0');
        else exact = false;
        ++digits;
        ++q;
    }
    if (*q == '.') {
        ++q;
        while (*q >= '0' && *q <= '9') {
            if (digits < 9) mantissa = mantissa * 10 + static_cast<uint32_t>(*q - '0');
            else exact = false;
            ++digits;
            ++decimals;
            ++q;
        }
    }
    const char after = *q;
    const bool continues = after == 'e' || after == 'E' || after == 'x' || after == 'X' || after == 'p' ||
                           after == 'P' || after == 'n' || after == 'N' || after == 'i' || after == 'I';
    if (digits > 0 && exact && !continues) {
        // Trailing zeros of the decimals change nothing ("1.000000" is 1).
        while (decimals > 0 && mantissa % 10 == 0) {
            mantissa /= 10;
            --decimals;
        }
    }
    if (digits > 0 && exact && !continues && mantissa <= (1u << 24) && decimals <= 10) {
        float value = static_cast<float>(mantissa);
        if (decimals > 0) value = value / kPowersOfTen[decimals];
        out = negative ? -value : value;
        p = q;
        return true;
    }

    char* end = nullptr;
    const float value = strtof_l(s, &end, CNumberLocale());
    if (end == s) return false;
    out = value;
    p = end;
    return true;
}

bool ScanInt(const char*& p, int32_t& out) {
    const char* s = p;
    while (IsFieldSpace(*s)) ++s;
    const char* q = s;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (*q < '0' || *q > '9') return false;
    // Accumulated in 64 bits and clamped once past the int32 range.
    int64_t value = 0;
    while (*q >= '0' && *q <= '9') {
        if (value <= INT64_C(1) << 40) value = value * 10 + (*q - '0');
        ++q;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    out = static_cast<int32_t>(value);
    p = q;
    return true;
}

bool ScanWord(const char*& p, char* out, int size) {
    const char* s = p;
    while (IsFieldSpace(*s)) ++s;
    if (*s == '\0') return false;
    int length = 0;
    while (*s != '\0' && !IsFieldSpace(*s)) {
        if (length < size - 1) out[length++] = *s;
        ++s;
    }
    out[length] = '\0';
    p = s;
    return true;
}
