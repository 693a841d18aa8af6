// The entity-level reader of .MAP text: entity blocks, key/value lines and
// comments, with brush blocks handed to the brush reader.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/RegularFile.h"
#include "quake/BrushReader.h"
#include "quake/QuakeMap.h"

namespace {

constexpr const char* kLoadCaption = kQuakeLoadCaption;

// Only a regular file is read: a pipe would wait for a writer and a device
// could deliver data without end. `failure` says why a file did not open or
// could not be read.
bool ReadWholeFile(const char* path, std::string& text, OpenFailure& failure) {
    FILE* file = OpenRegularFile(path, &failure);
    if (!file) return false;
    bool failed = false;
    errno = 0;
    try {
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long size = std::ftell(file);
            if (size > 0) text.reserve(static_cast<size_t>(size));
            std::rewind(file);
        }
        char chunk[65536];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
        failed = std::ferror(file) != 0;
        if (failed) failure.error = errno != 0 ? errno : EIO;
    } catch (const std::exception&) {
        // A file too large to hold in memory cannot be read.
        failed = true;
        failure.error = ENOMEM;
    }
    std::fclose(file);
    return !failed;
}

// Splits a key/value line. The key runs from the first double quote to the
// next one (blanks and all); the value from the quote after that to the one
// after it, or to the end of the line. False when no quote closes the key or
// none follows it.
bool SplitKeyValue(const char* quote, std::string& key, std::string& value) {
    const char* begin = quote + 1;
    const char* close = std::strchr(begin, '"');
    if (!close) return false;
    key.assign(begin, static_cast<size_t>(close - begin));
    const char* open = std::strchr(close + 1, '"');
    if (!open) return false;
    begin = open + 1;
    const char* end = std::strchr(begin, '"');
    if (!end) {
        // An unterminated value ends with its line, but not with the line's
        // newline, which would otherwise split the pair when it is exported.
        end = begin + std::strlen(begin);
        while (end > begin && (end[-1] == '\n' || end[-1] == '\r')) --end;
    }
    value.assign(begin, static_cast<size_t>(end - begin));
    return true;
}

// Why a pair cannot be kept whole, or null when it can.
const char* PairTooLong(const std::string& key, const std::string& value) {
    if (key.size() > static_cast<size_t>(kQuakeKeyLimit)) return "its key is longer than 63 characters";
    if (value.size() > static_cast<size_t>(kQuakeValueLimit)) return "its value is longer than 1023 characters";
    return nullptr;
}

std::string LeftOutText(const char* what, int32_t line, const char* why) {
    return std::string(what) + " on line " + std::to_string(line) + " left out: " + why;
}

bool IsPlaneLine(const char* p) { return *p == '('; }

}  // namespace

namespace {

// Below this many pairs the keys are simply compared in order.
constexpr size_t kIndexedPairs = 16;

size_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

// The position of the first key equal to `key` (byte for byte), or the key
// count when there is none.
size_t FindKey(QuakeEntity& entity, std::string_view key) {
    const std::vector<std::string>& keys = entity.keys;
    if (keys.size() < kIndexedPairs) {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return i;
        return keys.size();
    }
    // Keys are only ever appended, so the index catches up with the ones
    // added since it was last used.
    if (entity.indexedKeys > keys.size()) {
        entity.keyIndex.clear();
        entity.indexedKeys = 0;
    }
    for (; entity.indexedKeys < keys.size(); ++entity.indexedKeys)
        entity.keyIndex.emplace(KeyHash(keys[entity.indexedKeys]), entity.indexedKeys);
    size_t first = keys.size();
    const auto range = entity.keyIndex.equal_range(KeyHash(key));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second < first && keys[it->second] == key) first = it->second;
    return first;
}

}  // namespace

void QuakeMap::AddDiagnostic(int32_t line, std::string text) {
    // Mostly appended in order; a brush built by a worker thread may name an
    // earlier line than a pair read since.
    size_t at = diagnostics.size();
    while (at > 0 && diagnosticLines[at - 1] > line) --at;
    diagnostics.insert(diagnostics.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
    diagnosticLines.insert(diagnosticLines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

void SetKeyValue(QuakeEntity& entity, const char* key, const char* value) {
    if (value[0] == '\0') return;
    const size_t found = FindKey(entity, key);
    if (found < entity.keys.size()) {
        entity.values[found] = value;
        return;
    }
    entity.keys.emplace_back(key);
    entity.values.emplace_back(value);
}

QuakeMap::QuakeMap(const char* name) {
    if (!name) name = "";
    std::strncpy(fileName, name, sizeof fileName - 1);
    nameFits_ = std::strlen(name) < sizeof fileName;
}

QuakeMap::~QuakeMap() { Clear(); }

void QuakeMap::Clear() {
    while (brushes) {
        QuakeBrush* next = brushes->next;
        delete brushes;
        brushes = next;
    }
    while (entities) {
        QuakeEntity* next = entities->next;
        delete entities;
        entities = next;
    }
    brushCount = 0;
    entityCount = 0;
}

void QuakeMap::ClearDiagnostics() {
    diagnostics.clear();
    diagnosticLines.clear();
}

Result QuakeMap::Load() {
    std::string text;
    OpenFailure failure;
    if (!nameFits_) return Result::Failure(kQuakeOpenMessage, kLoadCaption);
    if (!ReadWholeFile(fileName, text, failure))
        return Result::Failure(kQuakeOpenMessage, kLoadCaption, failure.Reason());
    return Parse(std::move(text));
}

bool ParseMapText(MapLineReader& reader, QuakeMap& map, const BrushBlockReader& readBrush, MapParseFailure& failure) {
    QuakeEntity* open = nullptr;
    QuakeEntity* last = nullptr;
    QuakeEntity* lastBefore = nullptr;  // `last` before the open entity was opened
    int32_t openLine = 0;               // the open entity's "{" line
    bool openIsEmpty = false;           // nothing but blanks and comments read in it yet
    // Set by the first line that is neither blank nor a comment.
    bool text = false;
    auto binary = [&reader, &failure]() {
        if (!reader.holdsNul()) return false;
        failure = {"not a Quake map: the text holds NUL bytes", reader.nulLine()};
        return true;
    };
    try {
        while (const char* line = reader.ReadLine()) {
            const char* p = SkipBlanks(line);
            const bool blank = *p == '\n' || *p == '\r' || *p == '\0' || (p[0] == '/' && p[1] == '/');
            if (!blank) text = true;
            if (open && openIsEmpty && IsPlaneLine(p)) {
                // A "{" whose first line is a plane line opened a brush outside
                // any entity: it is left out, not made an entity without a class.
                QuakeEntity* entity = open;
                map.entities = entity->next;
                if (map.entities) map.entities->prev = nullptr;
                --map.entityCount;
                delete entity;
                open = nullptr;
                last = lastBefore;
                map.AddDiagnostic(openLine, LeftOutText("Brush", openLine, "it stands outside any entity"));
                while (line && !std::strchr(line, '}')) line = reader.ReadLine();
                if (binary()) return false;
                if (!line) {
                    failure = {"the file ends inside a brush", reader.lineNumber};
                    return false;
                }
                continue;
            }
            if (!blank) openIsEmpty = false;
            if (*p == '{') {
                if (!open) {
                    QuakeEntity* entity = new QuakeEntity;
                    entity->next = map.entities;
                    if (map.entities) map.entities->prev = entity;
                    map.entities = entity;
                    ++map.entityCount;
                    lastBefore = last;
                    open = last = entity;
                    openLine = reader.lineNumber;
                    openIsEmpty = true;
                    continue;
                }
                open->hasBrushes = 1;
                readBrush(reader, open);
                if (binary()) return false;
                // A file cut short inside a brush has lost the rest of the map.
                if (reader.ended()) {
                    failure = {"the file ends inside a brush", reader.lineNumber};
                    return false;
                }
                continue;
            }
            if (*p == '}') {
                if (!open) {
                    failure = {"\"}\" without an open entity", reader.lineNumber};
                    return false;
                }
                open = nullptr;
                continue;
            }
            if (p[0] == '/' && p[1] == '/') continue;
            const char* quote = std::strchr(p, '"');
            if (!quote) continue;
            std::string key, value;
            if (!SplitKeyValue(quote, key, value)) {
                failure = {"key without a value", reader.lineNumber};
                return false;
            }
            if (!last) continue;
            // Nothing is cut: a pair too long to keep whole is left out.
            if (const char* why = PairTooLong(key, value)) {
                map.AddDiagnostic(reader.lineNumber, LeftOutText("Pair", reader.lineNumber, why));
                continue;
            }
            SetKeyValue(*last, key.c_str(), value.c_str());
        }
    } catch (const std::bad_alloc&) {
        failure = {"out of memory", reader.lineNumber};
        return false;
    }
    if (binary()) return false;
    // An entity still open at the end means the file was cut short, unless
    // its closing line is there and only lacks its newline.
    if (open && !reader.endsInUnterminatedBrace()) {
        failure = {"the file ends inside an entity", reader.lineNumber};
        return false;
    }
    // Text that gives no entity at all is not .MAP text (a binary file, text
    // in UTF-16, lines ended by CR alone); an empty map would hide that.
    if (map.entityCount == 0 && (text || reader.endsInUnterminatedText())) {
        failure = {"no entity in the file", 0};
        return false;
    }
    return true;
}

Result ParseFailure(const MapParseFailure& failure) {
    char text[128];
    // A failure of the whole file (line 0) names no line.
    if (failure.line > 0)
        std::snprintf(text, sizeof text, "Error in Quake Map file on line %d: %s", failure.line, failure.what);
    else std::snprintf(text, sizeof text, "Error in Quake Map file: %s", failure.what);
    return Result::Failure(text, kLoadCaption);
}

Result QuakeMap::Parse(std::string text, int32_t firstLine) {
    Clear();
    ClearDiagnostics();
    MapLineReader reader(std::move(text));
    reader.lineNumber = firstLine - 1;
    MapParseFailure failure;
    const bool parsed = ParseMapText(
        reader, *this,
        [this](MapLineReader& lines, QuakeEntity* owner) {
            QuakeBrush* brush = new QuakeBrush;
            brush->next = brushes;
            if (brushes) brushes->prev = brush;
            brushes = brush;
            ++brushCount;
            brush->owner = owner;
            if (!ReadBrush(lines, *brush, *this)) {
                brushes = brush->next;
                if (brushes) brushes->prev = nullptr;
                delete brush;
                --brushCount;
            }
        },
        failure);
    if (parsed) {
        Result result;
        if (!diagnostics.empty()) result.Omit();
        return result;
    }
    Clear();
    return ParseFailure(failure);
}
