// A point or brush entity: ordered key/value pairs with "classname" and
// "origin" interpreted, a marker colour and the solids it owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/VectorMath.h"

class MapObject;
class Map;
enum class ViewKind : int32_t;

// Keys and class names are stored in 64-byte fields (at most 63 characters).
constexpr int kEntityFieldSize = 64;
// Values hold at most 1,023 characters ("message" texts, long WAD lists);
// each value's buffer holds at least kEntityFieldSize bytes, zero-filled
// after the text.
constexpr int kEntityValueSize = 1024;
// The longest key and value an edit may store whole (longer ones are
// refused by the edits, never cut).
constexpr int kMaxEntityKeyLength = kEntityFieldSize - 1;
constexpr int kMaxEntityValueLength = kEntityValueSize - 1;

struct BrushNode {
    MapObject* object = nullptr;
    BrushNode* next = nullptr;
    BrushNode* prev = nullptr;
};

class Entity {
public:
    Entity();
    // From a parsed Quake entity: the pairs in file order.
    Entity(const char* const* keys, const char* const* values, int32_t pairCount, int32_t hasBrushes);
    Entity(const Entity& source);  // pairs and placement; never the brushes
    Entity& operator=(const Entity&) = delete;
    ~Entity();

    // Appends one pair (the key cut to 63 characters, the value to 1,023: the
    // readers refuse longer ones before they get here), interpreting
    // "classname" and "origin".
    void AddPair(const char* key, const char* value);
    // The same without interpreting it: the classname and origin stay as they are.
    void AppendPairAsIs(const char* key, const char* value);
    // Frees every pair; the classname and origin stay as they are.
    void RemoveAllPairs();
    // Makes room for `capacity` pairs without changing the pairs held.
    void ReservePairs(int32_t capacity);
    // Applies one stored pair to the classname or the origin.
    void InterpretPair(const char* key, const char* value);
    // Replaces the value of pair `index` (cut to 1,023 characters), without
    // interpreting it.
    void SetValueAsIs(int32_t index, const char* value);
    void AddBrush(MapObject* object);
    void RemoveBrush(MapObject* object);
    void ClearBrushes();
    // Writes the origin into the "origin" values (OriginValue).
    void UpdateOriginValue(bool snapped = true);
    // The value UpdateOriginValue gives the "origin" pairs: the origin
    // truncated to whole units, "x y z", or with `snapped` false the
    // shortest text that reads back as the same floats.
    std::string OriginValue(bool snapped = true) const;
    void Translate(float dx, float dy, float dz);
    void MoveInView(ViewKind kind, float right, float in, float up);
    // Shown, pickable and movable as a point.
    bool IsPoint() const { return hidden == 0 && noOrigin == 0 && brushEntity == 0; }

    Entity* next = nullptr;
    Entity* prev = nullptr;
    int32_t selected = 0;
    int32_t identifier = 0;
    Map* map = nullptr;
    BrushNode* brushes = nullptr;
    int32_t brushCount = 0;
    Vec3 origin;
    int32_t originPad = 0;
    int32_t pairCount = 0;
    char** keys = nullptr;    // pairCount buffers of 64 bytes
    char** values = nullptr;  // pairCount buffers, each of at least 64 bytes (NewEntityValue)
    int32_t hidden = 0;
    int32_t noOrigin = 1;
    int32_t brushEntity = 0;
    uint8_t colour = 255;
    char classname[kEntityFieldSize] = {};
    int32_t pairCapacity = 0;  // room in keys and values
    // Tells this entity from any other the process has made, even one that
    // later takes its address: windows that follow an entity hold it.
    const uint64_t serial;
};

// A zero-filled buffer for a pair's value: the text cut to 1,023 characters,
// in at least kEntityFieldSize bytes. Freed with delete[].
char* NewEntityValue(const char* text);

// How many entities the process has destroyed so far. Records about
// entities kept outside the model (the views' projections) note it when they
// are made: an entity destroyed since may have left its address to a new one.
uint64_t DestroyedEntityCount();

// One class of the entity class list: its name and marker colour.
struct EntityClass {
    char name[kEntityFieldSize] = {};
    uint8_t colour = 255;
};
// The classes read from the entity class list, first to last (set by the
// Quake import; empty until then).
const EntityClass* EntityClasses(int32_t& count);
void SetEntityClasses(const EntityClass* classes, int32_t count);
// The same, taking the list over rather than copying it.
void SetEntityClasses(std::vector<EntityClass>&& classes);
// The colour of the last class whose name equals `name` ignoring case; false
// (colour unchanged) when no class has that name.
bool FindEntityClassColour(const char* name, uint8_t& colour);
