// Autosave files: their names, the note of their map, writing one through a
// temporary file, keeping the newest few, and reading one back whole.
#include "document/AutosaveFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>

#include "document/FileReplacement.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "platform/RuntimeFiles.h"

namespace {

constexpr size_t kStemLength = 32;
constexpr const char* kInfoSuffix = ".info";

uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool IsKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool AllDigits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int32_t Number(const std::string& text, size_t from, size_t count) {
    int32_t value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// A key as AutosaveKey makes them: a stem, '-' and 16 hexadecimal digits.
bool IsKey(const std::string& key) {
    if (key.size() < 18 || key[key.size() - 17] != '-') return false;
    for (char c : key)
        if (!IsKeyCharacter(c)) return false;
    for (size_t i = key.size() - 16; i < key.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(key[i]))) return false;
    return true;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return names;
    while (dirent* entry = ::readdir(directory)) names.emplace_back(entry->d_name);
    ::closedir(directory);
    return names;
}

// Writes `size` bytes as the whole new content of `path`; the reason when it
// could not, empty when it did.
std::string ReplaceFile(const std::string& path, const void* data, size_t size) {
    FileReplacement replacement;
    if (!replacement.Begin(path.c_str(), "wb"))
        return ErrorText(FileReplacement::LastError(), "the file could not be made");
    const bool written = size == 0 || std::fwrite(data, 1, size, replacement.file()) == size;
    if (!replacement.Commit(written)) return ErrorText(FileReplacement::LastError(), "the file could not be written");
    return {};
}

// Paths never hold a line end in the note; a name with one is left out.
std::string NoteLine(const char* label, const std::string& value) {
    if (value.empty() || value.find_first_of("\r\n") != std::string::npos) return {};
    return std::string(label) + ' ' + value + '\n';
}

}  // namespace

std::string ErrorText(int error, const char* otherwise) {
    // The category's words rather than strerror's, which may share one buffer between threads.
    return error != 0 ? std::generic_category().message(error) : otherwise;
}

bool MakePrivateFolders(const std::string& folder) {
    struct stat info {};
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakePrivateFolders(folder.substr(0, slash))) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string DefaultAutosaveFolder() {
    const std::string state = UserStateFolder();
    return state.empty() ? std::string() : JoinPath(state, "autosave");
}

std::string AutosaveKey(const std::string& mapName) {
    const std::string path = AbsolutePath(mapName);
    std::string stem = path.substr(path.find_last_of('/') + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    for (char& c : stem)
        if (!IsKeyCharacter(c)) c = '_';
    if (stem.size() > kStemLength) stem.resize(kStemLength);
    if (stem.empty()) stem = "map";
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(path)));
    return stem + '-' + hash;
}

AutosaveSnapshot TakeAutosaveSnapshot(const Map& map) {
    AutosaveSnapshot snapshot;
    snapshot.key = AutosaveKey(map.name);
    // Absolute, so that a start from another folder finds the map again.
    snapshot.mapName = AbsolutePath(map.name);
    snapshot.workingMapFile = AbsolutePath(map.workingMapFile);
    snapshot.bytes = MapFileImage(map);
    return snapshot;
}

std::string AutosaveFileName(const std::string& key, int64_t unixMillis, int32_t process) {
    if (unixMillis < 0) unixMillis = 0;
    const time_t seconds = static_cast<time_t>(unixMillis / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%03d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(unixMillis % 1000));
    return key + '.' + stamp + '.' + std::to_string(process) + ".vsp";
}

std::optional<AutosaveFile> ParseAutosaveFileName(const std::string& folder, const std::string& name) {
    // KEY . YYYYMMDD-HHMMSS-mmm . PID . vsp
    const size_t first = name.find('.');
    if (first == std::string::npos) return std::nullopt;
    const std::string key = name.substr(0, first);
    const std::string rest = name.substr(first + 1);
    constexpr size_t kStampLength = 19;
    if (!IsKey(key) || rest.size() < kStampLength + 6 || rest[8] != '-' || rest[15] != '-' ||
        rest[kStampLength] != '.' || !AllDigits(rest, 0, 8) || !AllDigits(rest, 9, 6) || !AllDigits(rest, 16, 3))
        return std::nullopt;
    const std::string tail = rest.substr(kStampLength + 1);
    const size_t dot = tail.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 9 || tail.substr(dot) != ".vsp" || !AllDigits(tail, 0, dot))
        return std::nullopt;
    std::tm utc{};
    utc.tm_year = Number(rest, 0, 4) - 1900;
    utc.tm_mon = Number(rest, 4, 2) - 1;
    utc.tm_mday = Number(rest, 6, 2);
    utc.tm_hour = Number(rest, 9, 2);
    utc.tm_min = Number(rest, 11, 2);
    utc.tm_sec = Number(rest, 13, 2);
    // Only a moment the editor could have written: 1970 on, each field in its range.
    if (utc.tm_year < 70 || utc.tm_mon < 0 || utc.tm_mon > 11 || utc.tm_mday < 1 || utc.tm_mday > 31 ||
        utc.tm_hour > 23 || utc.tm_min > 59 || utc.tm_sec > 60)
        return std::nullopt;
    AutosaveFile file;
    file.path = JoinPath(folder, name);
    file.key = key;
    file.time = static_cast<int64_t>(::timegm(&utc)) * 1000 + Number(rest, 16, 3);
    file.process = Number(tail, 0, dot);
    return file;
}

std::vector<AutosaveFile> ListAutosaves(const std::string& folder, const std::string& key) {
    std::vector<AutosaveFile> files;
    for (const std::string& name : FolderNames(folder)) {
        if (name.compare(0, key.size() + 1, key + '.') != 0) continue;
        if (std::optional<AutosaveFile> file = ParseAutosaveFileName(folder, name)) files.push_back(*file);
    }
    std::sort(files.begin(), files.end(), [](const AutosaveFile& a, const AutosaveFile& b) {
        if (a.time != b.time) return a.time > b.time;
        return a.path > b.path;
    });
    return files;
}

std::optional<AutosaveOrigin> ReadAutosaveOrigin(const std::string& folder, const std::string& key) {
    FILE* file = std::fopen(JoinPath(folder, key + kInfoSuffix).c_str(), "r");
    if (!file) return std::nullopt;
    AutosaveOrigin origin;
    char line[4200];
    while (std::fgets(line, sizeof line, file)) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.compare(0, 4, "map ") == 0) origin.mapName = text.substr(4);
        else if (text.compare(0, 8, "working ") == 0) origin.workingMapFile = text.substr(8);
    }
    std::fclose(file);
    // A name too long to be a map's is no name the editor could have given.
    if (origin.mapName.size() >= static_cast<size_t>(kMapNameSize)) origin.mapName.clear();
    if (origin.workingMapFile.size() >= static_cast<size_t>(kMapNameSize)) origin.workingMapFile.clear();
    if (origin.mapName.empty()) return std::nullopt;
    return origin;
}

AutosaveWriteResult WriteAutosave(const std::string& folder, const AutosaveSnapshot& snapshot, int64_t unixMillis,
                                  int32_t process) {
    AutosaveWriteResult result;
    result.key = snapshot.key;
    if (!MakePrivateFolders(folder)) {
        result.reason = ErrorText(errno, "the folder could not be made");
        return result;
    }
    const std::string note = NoteLine("map", snapshot.mapName) + NoteLine("working", snapshot.workingMapFile);
    result.reason = ReplaceFile(JoinPath(folder, snapshot.key + kInfoSuffix), note.data(), note.size());
    if (!result.reason.empty()) return result;
    result.path = JoinPath(folder, AutosaveFileName(snapshot.key, unixMillis, process));
    result.reason = ReplaceFile(result.path, snapshot.bytes.data(), snapshot.bytes.size());
    if (!result.reason.empty()) {
        result.path.clear();
        return result;
    }
    result.ok = true;
    // The map's own file is never among them, even when it was opened from
    // this folder.
    const std::string own = AbsolutePath(snapshot.mapName);
    const std::vector<AutosaveFile> kept = ListAutosaves(folder, snapshot.key);
    for (size_t i = kAutosavesKept; i < kept.size(); ++i)
        if (kept[i].path != own) ::unlink(kept[i].path.c_str());
    return result;
}

Map* LoadAutosave(const std::string& path, const std::string& mapName, std::string& reason) {
    auto map = std::make_unique<Map>(mapName.empty() ? path.c_str() : mapName.c_str());
    const Result loaded = LoadMapFrom(map.get(), path.c_str());
    if (loaded.ok()) return map.release();
    // The failure's own message: a load says nothing after it.
    reason = "it could not be read";
    for (const Error& error : loaded.errors()) reason = error.message;
    return nullptr;
}
