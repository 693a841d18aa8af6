// Entities: ordered key/value pairs with "classname" and "origin" interpreted,
// the list of solids a brush entity owns, and the entity class list that
// gives markers their colour.
#include "document/Entity.h"

#include <locale.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/EntityDefinitions.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "geometry/ViewAxes.h"
#include "platform/IntrusiveList.h"

namespace {

// Entities may be made and destroyed on worker threads (a read that fails half way).
std::atomic<uint64_t> gDestroyedEntities{0};
std::atomic<uint64_t> gEntitySerials{0};

uint64_t NextSerial() { return gEntitySerials.fetch_add(1, std::memory_order_relaxed) + 1; }

std::vector<EntityClass>& ClassList() {
    static std::vector<EntityClass> classes;
    return classes;
}

// The name as strcasecmp sees it: every byte through tolower, so that two
// names are equal here exactly when strcasecmp calls them equal.
std::string FoldedName(const char* name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// Folded class name -> colour of the last class of that name: a class list
// can hold a million lines, and every entity of an import looks one up.
std::unordered_map<std::string, uint8_t>& ClassColours() {
    static std::unordered_map<std::string, uint8_t> colours;
    return colours;
}

// A zero-filled 64-byte field holding at most 63 characters of the text.
char* NewField(const char* text) {
    char* field = new char[kEntityFieldSize]();
    CopyString(field, text, kEntityFieldSize);
    return field;
}

// Truncation toward zero that stays defined for values outside the int range
// (and for NaN, which has no integer and gives 0).
int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// Reads up to three numbers as "%f %f %f" does, in the "C" locale whatever
// the process's: the first that does not parse and those after it keep
// their values.
void ReadOriginValue(const char* text, Vec3& origin) {
    static const locale_t numbers = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const char* p = text;
    for (float* c : {&origin.x, &origin.y, &origin.z}) {
        char* end = nullptr;
        const float value = strtof_l(p, &end, numbers);
        if (end == p) return;
        *c = value;
        p = end;
    }
}

}  // namespace

char* NewEntityValue(const char* text) {
    const size_t length = text ? std::min(std::strlen(text), static_cast<size_t>(kEntityValueSize - 1)) : 0;
    char* value = new char[std::max(length + 1, static_cast<size_t>(kEntityFieldSize))]();
    if (length > 0) std::memcpy(value, text, length);
    return value;
}

Entity::Entity() : serial(NextSerial()) {}

Entity::Entity(const char* const* keyList, const char* const* valueList, int32_t count, int32_t hasBrushes)
    : serial(NextSerial()) {
    ReservePairs(count);
    for (int32_t i = 0; i < count; ++i) AddPair(keyList[i], valueList[i]);
    // The class list's colour wins; the definitions colour the classes it lacks.
    if (classname[0] && !FindEntityClassColour(classname, colour)) FindDefinitionColour(classname, colour);
    brushEntity = hasBrushes;
}

Entity::Entity(const Entity& source)
    : origin(source.origin),
      noOrigin(source.noOrigin),
      brushEntity(source.brushEntity),
      colour(source.colour),
      serial(NextSerial()) {
    std::memcpy(classname, source.classname, sizeof(classname));
    classname[kEntityFieldSize - 1] = 0;
    ReservePairs(source.pairCount);
    for (int32_t i = 0; i < source.pairCount; ++i) {
        keys[i] = NewField(source.keys[i]);
        values[i] = NewEntityValue(source.values[i]);
    }
    pairCount = source.pairCount;
}

Entity::~Entity() {
    gDestroyedEntities.fetch_add(1, std::memory_order_relaxed);
    RemoveAllPairs();
    delete[] keys;
    delete[] values;
}

uint64_t DestroyedEntityCount() { return gDestroyedEntities.load(std::memory_order_relaxed); }

void Entity::RemoveAllPairs() {
    for (int32_t i = 0; i < pairCount; ++i) {
        delete[] keys[i];
        delete[] values[i];
        keys[i] = nullptr;
        values[i] = nullptr;
    }
    pairCount = 0;
}

void Entity::ReservePairs(int32_t capacity) {
    if (capacity <= pairCapacity) return;
    char** newKeys = new char*[capacity]();
    char** newValues = new char*[capacity]();
    for (int32_t i = 0; i < pairCount; ++i) {
        newKeys[i] = keys[i];
        newValues[i] = values[i];
    }
    delete[] keys;
    delete[] values;
    keys = newKeys;
    values = newValues;
    pairCapacity = capacity;
}

void Entity::AddPair(const char* key, const char* value) {
    AppendPairAsIs(key, value);
    InterpretPair(keys[pairCount - 1], values[pairCount - 1]);
}

void Entity::AppendPairAsIs(const char* key, const char* value) {
    if (pairCount == pairCapacity) ReservePairs(pairCapacity < 8 ? 8 : pairCapacity * 2);
    keys[pairCount] = NewField(key);
    values[pairCount] = NewEntityValue(value);
    ++pairCount;
}

void Entity::SetValueAsIs(int32_t index, const char* value) {
    if (index < 0 || index >= pairCount) return;
    char* replacement = NewEntityValue(value);
    delete[] values[index];
    values[index] = replacement;
}

void Entity::InterpretPair(const char* key, const char* value) {
    if (strcasecmp(key, "classname") == 0) {
        CopyString(classname, value, kEntityFieldSize);
    } else if (strcasecmp(key, "origin") == 0) {
        // Components that do not parse keep their value.
        noOrigin = 0;
        ReadOriginValue(value, origin);
    }
}

void Entity::AddBrush(MapObject* object) {
    LinkAtHead(brushes, new BrushNode{object});
    ++brushCount;
}

void Entity::RemoveBrush(MapObject* object) {
    for (BrushNode* node = brushes; node; node = node->next) {
        if (node->object != object) continue;
        Unlink(brushes, node);
        delete node;
        --brushCount;
        return;
    }
}

void Entity::ClearBrushes() {
    // The solids go back to the colour of world solids.
    DeleteList(brushes, [](BrushNode* node) {
        if (node->object) node->object->colour = 1;
    });
    brushCount = 0;
}

std::string Entity::OriginValue(bool snapped) const {
    char text[kEntityFieldSize * 2];
    if (snapped) {
        std::snprintf(text, sizeof(text), "%d %d %d", TruncateToInt(origin.x), TruncateToInt(origin.y),
                      TruncateToInt(origin.z));
        return text;
    }
    // Shortest round-trip text, with a decimal point in any locale.
    char* end = text;
    for (float c : {origin.x, origin.y, origin.z}) {
        if (end != text) *end++ = ' ';
        end = std::to_chars(end, text + sizeof text - 1, c).ptr;
    }
    *end = '\0';
    return text;
}

void Entity::UpdateOriginValue(bool snapped) {
    for (int32_t i = 0; i < pairCount; ++i) {
        if (strcasecmp(keys[i], "origin") != 0) continue;
        // A new buffer, so that no old characters linger after the terminator.
        SetValueAsIs(i, OriginValue(snapped).c_str());
    }
}

void Entity::Translate(float dx, float dy, float dz) {
    if (brushEntity != 0 || noOrigin != 0) return;
    origin.x = origin.x + dx;
    origin.y = origin.y + dy;
    origin.z = origin.z + dz;
}

void Entity::MoveInView(ViewKind kind, float right, float in, float up) {
    if (brushEntity != 0 || noOrigin != 0) return;
    const Vec3 d = WorldOffset(kind, right, in, up);
    origin.x = origin.x + d.x;
    origin.y = origin.y + d.y;
    origin.z = origin.z + d.z;
}

const EntityClass* EntityClasses(int32_t& count) {
    std::vector<EntityClass>& classes = ClassList();
    count = static_cast<int32_t>(classes.size());
    return classes.empty() ? nullptr : classes.data();
}

void SetEntityClasses(const EntityClass* classes, int32_t count) {
    std::vector<EntityClass> list;
    if (classes && count > 0) list.assign(classes, classes + count);
    SetEntityClasses(std::move(list));
}

void SetEntityClasses(std::vector<EntityClass>&& classes) {
    std::vector<EntityClass>& list = ClassList();
    std::unordered_map<std::string, uint8_t>& colours = ClassColours();
    // An emptied list gives its memory back (a list can be large).
    list = std::move(classes);
    std::unordered_map<std::string, uint8_t>().swap(colours);
    for (EntityClass& entry : list) {
        entry.name[kEntityFieldSize - 1] = 0;
        colours[FoldedName(entry.name)] = entry.colour;  // the later class wins
    }
}

bool FindEntityClassColour(const char* name, uint8_t& colour) {
    const std::unordered_map<std::string, uint8_t>& colours = ClassColours();
    if (colours.empty() || !name) return false;
    const auto found = colours.find(FoldedName(name));
    if (found == colours.end()) return false;
    colour = found->second;
    return true;
}
