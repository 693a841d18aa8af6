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

std::string Cut(const char* begin, size_t length) {
    if (length > kQuakeFieldSize - 1) length = kQuakeFieldSize - 1;
    return std::string(begin, length);
}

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

// Splits a key/value line. The key is the first run of non-blank characters
// after the first double quote, less its last character (the closing quote;
// keys hold no blanks). The value runs from the next double quote to the one
// after it, or to the end of the line. False when no quote follows the key.
bool SplitKeyValue(const char* quote, std::string& key, std::string& value) {
    const char* p = quote + 1;
    while (IsFieldSpace(*p)) ++p;
    const char* run = p;
    while (*p != '\0' && !IsFieldSpace(*p)) ++p;
    if (p == run) return false;
    key = Cut(run, static_cast<size_t>(p - run - 1));
    const char* open = std::strchr(p, '"');
    if (!open) return false;
    const char* begin = open + 1;
    const char* end = std::strchr(begin, '"');
    if (!end) {
        // An unterminated value ends with its line, but not with the line's
        // newline, which would otherwise split the pair when it is exported.
        end = begin + std::strlen(begin);
        while (end > begin && (end[-1] == '\n' || end[-1] == '\r')) --end;
    }
    value = Cut(begin, static_cast<size_t>(end - begin));
    return true;
}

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
    // Set by the first line that is neither blank nor a comment.
    bool text = false;
    try {
        while (const char* line = reader.ReadLine()) {
            const char* p = SkipBlanks(line);
            if (*p != '\n' && *p != '\r' && *p != '\0' && !(p[0] == '/' && p[1] == '/')) text = true;
            if (*p == '{') {
                if (!open) {
                    QuakeEntity* entity = new QuakeEntity;
                    entity->next = map.entities;
                    if (map.entities) map.entities->prev = entity;
                    map.entities = entity;
                    ++map.entityCount;
                    open = last = entity;
                    continue;
                }
                open->hasBrushes = 1;
                readBrush(reader, open);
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
            if (last) SetKeyValue(*last, key.c_str(), value.c_str());
        }
    } catch (const std::bad_alloc&) {
        failure = {"out of memory", reader.lineNumber};
        return false;
    }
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
            if (!ReadBrush(lines, *brush, diagnostics)) {
                brushes = brush->next;
                if (brushes) brushes->prev = nullptr;
                delete brush;
                --brushCount;
            }
        },
        failure);
    if (parsed) return {};
    Clear();
    return ParseFailure(failure);
}
