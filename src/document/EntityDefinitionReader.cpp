// Reading definition files: the file itself, the choice of format, and the
// collection of classes with their base classes resolved in reading order.
#include "document/EntityDefinitionReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "document/EntityDefinitionParsing.h"
#include "platform/RegularFile.h"

namespace {

bool EndsWithFgd(const std::string& name) {
    if (name.size() < 4) return false;
    return FoldDefinitionName(name.substr(name.size() - 4)) == ".fgd";
}

// The whole file, or false with the reason in `error`. Only a plain file is
// opened (a pipe would wait for a writer), and it is read to its end rather
// than to the size it reports, which /proc files do not give.
bool ReadWholeDefinitionFile(const std::string& path, std::string& text, std::string& error) {
    OpenFailure failure;
    const int fd = OpenRegularFileDescriptor(path.c_str(), &failure);
    if (fd < 0) {
        if (failure.error != 0) error = "cannot be opened: " + failure.Reason();
        else error = failure.directory ? "is a directory, not a definition file" : "is not a plain file";
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) info.st_size = 0;
    text.clear();
    if (info.st_size > 0 && static_cast<uint64_t>(info.st_size) <= kDefinitionFileLimit)
        text.reserve(static_cast<size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        if (text.size() + static_cast<size_t>(got) > kDefinitionFileLimit) {
            error = "is larger than " + std::to_string(kDefinitionFileLimit >> 20) + " MB";
            ::close(fd);
            return false;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

}  // namespace

std::string FoldDefinitionName(const std::string& name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool ParseDefinitionNumber(const char* begin, const char* end, float& value) {
    if (begin < end && *begin == '+') ++begin;
    if (begin == end) return false;
    // from_chars reads "inf" and "nan" too, which no size or colour is.
    if (!std::isdigit(static_cast<unsigned char>(*begin)) && *begin != '-' && *begin != '.') return false;
    float parsed = 0.0f;
    const std::from_chars_result result = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

void PutDefinitionFlag(std::vector<EntitySpawnflag>& flags, EntitySpawnflag flag) {
    auto at = std::lower_bound(flags.begin(), flags.end(), flag.bit,
                               [](const EntitySpawnflag& f, uint32_t bit) { return f.bit < bit; });
    if (at != flags.end() && at->bit == flag.bit) *at = std::move(flag);
    else flags.insert(at, std::move(flag));
}

std::string FlagsDefaultValue(const std::vector<EntitySpawnflag>& flags) {
    uint32_t sum = 0;
    for (const EntitySpawnflag& flag : flags)
        if (flag.on) sum |= flag.bit;
    return sum == 0 ? std::string() : std::to_string(sum);
}

uint8_t DefinitionColourByte(float component) {
    if (!(component > 0.0f)) return 0;
    if (component >= 255.0f) return 255;
    return static_cast<uint8_t>(std::nearbyint(component));
}

EntityKeyDefinition* DefinitionKeyMerger::Find(const std::string& name) {
    if (keys_.size() <= kScanned) {
        for (EntityKeyDefinition& key : keys_)
            if (key.name == name) return &key;
        return nullptr;
    }
    if (index_.empty())
        for (size_t i = 0; i < keys_.size(); ++i) index_.emplace(keys_[i].name, i);
    const auto found = index_.find(name);
    return found == index_.end() ? nullptr : &keys_[found->second];
}

void DefinitionKeyMerger::Merge(const EntityKeyDefinition& key) {
    EntityKeyDefinition* earlier = Find(key.name);
    if (earlier == nullptr) {
        if (!index_.empty()) index_.emplace(key.name, keys_.size());
        keys_.push_back(key);
        return;
    }
    if (earlier->type != EntityKeyType::Flags || key.type != EntityKeyType::Flags) {
        *earlier = key;
        return;
    }
    // A class adds its own spawnflags to those of its bases.
    for (const EntitySpawnflag& flag : key.flags) PutDefinitionFlag(earlier->flags, flag);
    if (!key.label.empty()) earlier->label = key.label;
    if (!key.description.empty()) earlier->description = key.description;
    earlier->defaultValue = FlagsDefaultValue(earlier->flags);
}

namespace {

const EntityClassDefinition* FindClassIn(const EntityDefinitionReader::State& state, const std::string& name) {
    const auto found = state.index.find(FoldDefinitionName(name));
    return found == state.index.end() ? nullptr : &state.classes[found->second];
}

}  // namespace

void EntityDefinitionReader::State::Add(EntityClassDefinition definition) {
    std::vector<EntityKeyDefinition> keys;
    size_t expected = definition.keys.size();
    for (const std::string& baseName : definition.bases)
        if (const EntityClassDefinition* base = FindClassIn(*this, baseName)) expected += base->keys.size();
    keys.reserve(expected);
    DefinitionKeyMerger merger(keys);
    bool hasColour = false, hasBox = false;
    uint8_t rgb[3] = {0, 0, 0};
    float mins[3] = {0, 0, 0}, maxs[3] = {0, 0, 0};
    for (const std::string& baseName : definition.bases) {
        const EntityClassDefinition* base = FindClassIn(*this, baseName);
        if (base == nullptr) {
            unresolved.push_back({baseName, definition.name, definition.line});
            continue;
        }
        for (const EntityKeyDefinition& key : base->keys) {
            inheritedItems += 1 + key.choices.size() + key.flags.size();
            if (inheritedItems > kInheritedItemBudget)
                throw DefinitionDamage{definition.line, "the base classes of " + definition.name +
                                                            " bring the keys copied from base classes past " +
                                                            std::to_string(kInheritedItemBudget) + " in all"};
            merger.Merge(key);
        }
        // A base's colour and size serve the classes that give none.
        if (base->hasColour) {
            hasColour = true;
            std::copy(base->rgb, base->rgb + 3, rgb);
        }
        if (base->hasBox) {
            hasBox = true;
            std::copy(base->mins, base->mins + 3, mins);
            std::copy(base->maxs, base->maxs + 3, maxs);
        }
    }
    for (const EntityKeyDefinition& key : definition.keys) merger.Merge(key);
    definition.keys = std::move(keys);
    if (!definition.hasColour && hasColour) {
        definition.hasColour = true;
        std::copy(rgb, rgb + 3, definition.rgb);
    }
    if (!definition.hasBox && hasBox && definition.kind != EntityClassKind::Solid) {
        definition.hasBox = true;
        std::copy(mins, mins + 3, definition.mins);
        std::copy(maxs, maxs + 3, definition.maxs);
    }
    if (definition.kind == EntityClassKind::Solid) definition.hasBox = false;
    definition.spawnflags.clear();
    if (const EntityKeyDefinition* spawnflags = definition.FindKey("spawnflags"))
        definition.spawnflags = spawnflags->flags;
    definition.markerColour = 255;
    if (definition.hasColour) {
        const uint32_t rgb24 = uint32_t{definition.rgb[0]} << 16 | uint32_t{definition.rgb[1]} << 8 | definition.rgb[2];
        const auto known = markerColours.find(rgb24);
        definition.markerColour =
            known != markerColours.end()
                ? known->second
                : markerColours
                      .emplace(rgb24, NearestMarkerColour(definition.rgb[0], definition.rgb[1], definition.rgb[2]))
                      .first->second;
    }
    definition.file = file;
    ++fileDefinitions;

    const std::string folded = FoldDefinitionName(definition.name);
    const auto found = index.find(folded);
    if (found != index.end()) {
        classes[found->second] = std::move(definition);
    } else {
        index.emplace(folded, classes.size());
        classes.push_back(std::move(definition));
    }
}

void EntityDefinitionReader::State::BeginFile(const std::string& name) {
    file = name;
    fileDefinitions = 0;
    notes.clear();
    unresolved.clear();
}

void EntityDefinitionReader::State::EndFile() {
    for (const Reference& reference : unresolved) {
        const EntityClassDefinition* later = FindClassIn(*this, reference.base);
        if (FoldDefinitionName(reference.base) == FoldDefinitionName(reference.user))
            Report(reference.line, reference.user + " names itself as its base class");
        else if (later)
            Report(reference.line, "base class " + reference.base + " of " + reference.user +
                                       " is defined only after it, at " + later->file + ":" +
                                       std::to_string(later->line));
        else Report(reference.line, "base class " + reference.base + " of " + reference.user + " is not defined");
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.line < b.line; });
    for (const Note& note : notes) problems.push_back(file + ":" + std::to_string(note.line) + ": " + note.what);
    notes.clear();
    unresolved.clear();
}

const EntityKeyDefinition* EntityClassDefinition::FindKey(const std::string& key) const {
    for (const EntityKeyDefinition& k : keys)
        if (k.name == key) return &k;
    return nullptr;
}

EntityDefinitionFormat DetectEntityDefinitionFormat(const std::string& fileName, const std::string& text) {
    if (EndsWithFgd(fileName)) return EntityDefinitionFormat::Fgd;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') continue;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const size_t end = text.find('\n', i);
            if (end == std::string::npos) break;
            i = end;
            continue;
        }
        return c == '@' ? EntityDefinitionFormat::Fgd : EntityDefinitionFormat::QuakeEd;
    }
    return EntityDefinitionFormat::QuakeEd;
}

EntityDefinitionReader::EntityDefinitionReader() : state_(std::make_unique<State>()) {}
EntityDefinitionReader::~EntityDefinitionReader() = default;

bool EntityDefinitionReader::ReadFile(const std::string& path, EntityDefinitionFormat format) {
    std::string text, error;
    if (!ReadWholeDefinitionFile(path, text, error)) {
        state_->problems.push_back(path + ": " + error);
        return false;
    }
    return ReadText(text, path, format);
}

bool EntityDefinitionReader::ReadText(const std::string& text, const std::string& fileName,
                                      EntityDefinitionFormat format) {
    State& state = *state_;
    const size_t problemsBefore = state.problems.size();
    if (format == EntityDefinitionFormat::Detect) format = DetectEntityDefinitionFormat(fileName, text);
    state.BeginFile(fileName);
    try {
        if (format == EntityDefinitionFormat::Fgd) ReadFgdText(text, state);
        else ReadQuakeEdText(text, state);
    } catch (const DefinitionDamage& damage) {
        state.Report(damage.line, damage.what);
    }
    state.EndFile();
    return state.problems.size() == problemsBefore;
}

size_t EntityDefinitionReader::DefinitionsInLastFile() const { return state_->fileDefinitions; }

void EntityDefinitionReader::AddProblem(std::string problem) { state_->problems.push_back(std::move(problem)); }

EntityDefinitionSet EntityDefinitionReader::Take() {
    EntityDefinitionSet set;
    for (EntityClassDefinition& definition : state_->classes)
        if (definition.kind != EntityClassKind::Base) set.classes.push_back(std::move(definition));
    set.problems = std::move(state_->problems);
    state_ = std::make_unique<State>();
    return set;
}

EntityDefinitionSet ReadEntityDefinitionFiles(const std::vector<std::string>& paths) {
    EntityDefinitionReader reader;
    for (const std::string& path : paths) reader.ReadFile(path);
    return reader.Take();
}
