// The pointfile reader and the process-wide leak trail.
#include "document/PointFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/RegularFile.h"

namespace {

LeakTrail& Current() {
    static LeakTrail trail;
    return trail;
}
uint32_t gGeneration = 0;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// One number of a line: the C locale's form whatever the process's locale,
// finite and within single precision.
bool ParseNumber(const char* begin, const char* end, float& value) {
    if (begin < end && *begin == '+') ++begin;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

std::string Shown(const char* begin, const char* end) {
    constexpr size_t kShown = 40;
    const size_t length = static_cast<size_t>(end - begin);
    std::string text(begin, length < kShown ? length : kShown);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    return length > kShown ? text + "..." : text;
}

}  // namespace

bool ParsePointFile(const std::string& text, const std::string& path, LeakTrail& trail, std::string& error) {
    LeakTrail read;
    read.path = path;
    const char* at = text.data();
    const char* const end = at + text.size();
    for (int32_t line = 1; at < end; ++line) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (lineEnd == nullptr) lineEnd = end;
        auto fail = [&](const std::string& what) {
            error = path + " line " + std::to_string(line) + ": " + what;
            return false;
        };
        float numbers[3];
        int32_t count = 0;
        for (const char* c = at; c < lineEnd;) {
            while (c < lineEnd && IsBlank(*c)) ++c;
            if (c == lineEnd) break;
            const char* wordEnd = c;
            while (wordEnd < lineEnd && !IsBlank(*wordEnd)) ++wordEnd;
            if (!ParseNumber(c, wordEnd, numbers[count % 3]))
                return fail("\"" + Shown(c, wordEnd) + "\" is not a number");
            if (++count % 3 == 0) read.points.push_back(Vec3{numbers[0], numbers[1], numbers[2]});
            c = wordEnd;
        }
        if (count % 3 != 0)
            return fail(std::to_string(count) + (count == 1 ? " number" : " numbers") +
                        ", not points of three (x y z)");
        at = lineEnd + 1;
    }
    if (read.points.empty()) {
        error = path + ": holds no points";
        return false;
    }
    trail = std::move(read);
    return true;
}

bool ReadPointFile(const std::string& path, LeakTrail& trail, std::string& error) {
    OpenFailure failure;
    std::FILE* file = OpenRegularFile(path.c_str(), &failure);
    if (!file) {
        error = path + ": " + (failure.error != 0 ? std::strerror(failure.error) : "not a plain file");
        return false;
    }
    // The size of the file that was opened, not of whatever the name leads to now.
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && static_cast<uint64_t>(info.st_size) > kMaxPointFileSize) {
        std::fclose(file);
        error = path + ": larger than " + std::to_string(kMaxPointFileSize >> 20) + " MB, not a pointfile";
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= kMaxPointFileSize)
        text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot be read";
        return false;
    }
    // A file that grew while it was read is still held to the limit.
    if (text.size() > kMaxPointFileSize) {
        error = path + ": larger than " + std::to_string(kMaxPointFileSize >> 20) + " MB, not a pointfile";
        return false;
    }
    return ParsePointFile(text, path, trail, error);
}

const LeakTrail& CurrentLeakTrail() { return Current(); }

void SetCurrentLeakTrail(const LeakTrail& trail) {
    Current() = trail;
    ++gGeneration;
}

void ClearCurrentLeakTrail() {
    Current() = LeakTrail{};
    ++gGeneration;
}

uint32_t LeakTrailGeneration() { return gGeneration; }
