// Entity authoring: a list of pairs is read from an entity or the world,
// changed, checked against what its owner must keep, and written back
// whole inside one undo step; placing entities and tying solids to them
// are built on the same pieces.
#include "document/EntityEdits.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "document/Entity.h"
#include "document/EntityDefinitions.h"
#include "document/FaceTextureLookup.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "geometry/MapObject.h"

namespace {

using PairList = std::vector<KeyValue>;

// Entities are placed where brushes may be.
constexpr float kCoordinateLimit = 131072.0f;

bool IsKey(const std::string& key, const char* name) { return strcasecmp(key.c_str(), name) == 0; }

// Keys compare as the model reads them: "classname" and "origin" ignoring
// case, every other key byte for byte, as the game does.
bool SameKey(const std::string& a, const std::string& b) {
    for (const char* name : {"classname", "origin"})
        if (IsKey(a, name)) return IsKey(b, name);
    return a == b;
}

bool HasControlOrQuote(const std::string& text, bool blanksToo) {
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || byte < 0x20 || byte == 0x7F || (blanksToo && c == ' ')) return true;
    }
    return false;
}

// Reads up to three numbers separated by blanks into `point`; components
// that do not parse keep their value, as the model reads an origin. True
// when all three were numbers and nothing else followed.
bool ReadPoint(const std::string& text, Vec3& point) {
    float* components[3] = {&point.x, &point.y, &point.z};
    const char* at = text.data();
    const char* end = at + text.size();
    for (float* component : components) {
        while (at != end && (*at == ' ' || *at == '\t')) ++at;
        if (at != end && *at == '+') ++at;
        float value = 0.0f;
        const std::from_chars_result read = std::from_chars(at, end, value, std::chars_format::general);
        if (read.ec != std::errc() || !std::isfinite(value)) return false;
        *component = value;
        at = read.ptr;
    }
    while (at != end && (*at == ' ' || *at == '\t')) ++at;
    return at == end;
}

std::string NumberText(float value) {
    if (value == std::nearbyint(value) && std::fabs(value) < 1e9f) return std::to_string(static_cast<int64_t>(value));
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

PairList EntityPairList(const Entity& entity) {
    PairList pairs;
    pairs.reserve(static_cast<size_t>(entity.pairCount));
    for (int32_t i = 0; i < entity.pairCount; ++i) pairs.push_back({entity.keys[i], entity.values[i]});
    return pairs;
}

PairList WorldPairList(const Map& map) {
    PairList pairs;
    pairs.reserve(map.worldPairs.size() + 1);
    if (map.wadName[0]) pairs.push_back({"wad", map.wadName});
    for (const auto& pair : map.worldPairs)
        if (!IsWorldHeaderKey(pair.first.c_str())) pairs.push_back({pair.first, pair.second});
    return pairs;
}

// The classname the model derives from pairs: the last "classname" pair's.
std::string DerivedClassname(const PairList& pairs) {
    std::string name;
    for (const KeyValue& pair : pairs)
        if (IsKey(pair.key, "classname")) name = pair.value;
    return name.substr(0, kEntityFieldSize - 1);
}

PairList OriginPairs(const PairList& pairs) {
    PairList origins;
    for (const KeyValue& pair : pairs)
        if (IsKey(pair.key, "origin")) origins.push_back(pair);
    return origins;
}

bool Holds(const PairList& pairs, const char* key) {
    for (const KeyValue& pair : pairs)
        if (IsKey(pair.key, key)) return true;
    return false;
}

// What an owner must keep; "" when the new pairs may replace the old.
std::string OwnerProblem(const Entity* entity, const PairList& before, const PairList& after) {
    if (!entity) {
        int32_t wads = 0;
        for (const KeyValue& pair : after) {
            if (IsKey(pair.key, "classname")) return "The world's class is always worldspawn";
            if (IsKey(pair.key, "wad")) ++wads;
        }
        if (wads > 1) return "The world has one wad pair; it lists the WADs separated by ;";
        return {};
    }
    if (Holds(before, "classname") && !Holds(after, "classname")) return "An entity keeps its classname pair";
    const bool point = entity->noOrigin == 0 && entity->brushEntity == 0 && entity->brushCount == 0;
    if (point && Holds(before, "origin") && !Holds(after, "origin")) return "A point entity keeps its origin pair";
    return {};
}

void WriteEntityPairs(Entity& entity, const PairList& before, const PairList& after) {
    entity.RemoveAllPairs();
    entity.ReservePairs(static_cast<int32_t>(after.size()));
    for (const KeyValue& pair : after) entity.AppendPairAsIs(pair.key.c_str(), pair.value.c_str());
    const std::string name = DerivedClassname(after);
    if (name != entity.classname) {
        CopyString(entity.classname, name.c_str(), kEntityFieldSize);
        entity.colour = ClassMarkerColour(entity.classname);
    }
    const PairList origins = OriginPairs(after);
    if (!(origins == OriginPairs(before))) {
        for (const KeyValue& pair : origins) ReadPoint(pair.value, entity.origin);
        entity.noOrigin = origins.empty() ? 1 : 0;
    }
}

void WriteWorldPairs(Map& map, const PairList& after) {
    std::string wad;
    std::vector<std::pair<std::string, std::string>> others;
    for (const KeyValue& pair : after) {
        if (IsKey(pair.key, "wad")) wad = pair.value;
        else others.emplace_back(pair.key, pair.value);
    }
    const bool newWads = wad != map.wadName;
    CopyString(map.wadName, wad.c_str(), kWadNameSize);
    map.worldPairs = std::move(others);
    // The faces show what the new list gives for their names, in the same
    // step, so that undo gives back the old textures with the old list.
    if (newWads) LookUpFaceTexturesAgain(map);
}

using PairChange = std::function<std::string(PairList&)>;

// Reads the owner's pairs, lets `change` edit them (or refuse), checks the
// result and writes it back; with `apply` false only says whether it would be done.
std::string EditPairs(Map& map, Entity* entity, const PairChange& change, bool apply = true) {
    const PairList before = entity ? EntityPairList(*entity) : WorldPairList(map);
    PairList after = before;
    if (std::string problem = change(after); !problem.empty()) return problem;
    if (std::string problem = OwnerProblem(entity, before, after); !problem.empty()) return problem;
    if (!apply || after == before) return {};
    EditScope edit(map);
    if (entity) WriteEntityPairs(*entity, before, after);
    else WriteWorldPairs(map, after);
    return {};
}

std::string IndexProblem(const PairList& pairs, int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < pairs.size()) return {};
    return "There is no pair " + std::to_string(index + 1) + " (the list holds " + std::to_string(pairs.size()) + ")";
}

PairChange SetKeyChange(const Entity* entity, const std::string& key, const std::string& value) {
    return [entity, key, value](PairList& pairs) -> std::string {
        if (std::string problem = KeyProblem(key); !problem.empty()) return problem;
        if (std::string problem = ValueProblem(entity, key, value); !problem.empty()) return problem;
        for (KeyValue& pair : pairs) {
            if (!SameKey(pair.key, key)) continue;
            pair.value = value;
            return {};
        }
        pairs.push_back({key, value});
        return {};
    };
}

PairChange UnsetKeyChange(const std::string& key) {
    return [key](PairList& pairs) -> std::string {
        const size_t before = pairs.size();
        pairs.erase(
            std::remove_if(pairs.begin(), pairs.end(), [&](const KeyValue& pair) { return SameKey(pair.key, key); }),
            pairs.end());
        if (pairs.size() == before) return "There is no pair with the key \"" + key + "\"";
        return {};
    };
}

// Over the selected entities: every one is checked before any is changed.
std::string EditSelectedEntities(Map& map, const std::function<PairChange(const Entity*)>& makeChange) {
    if (!map.entitySelection) return "No entity is selected";
    for (EntitySelectionNode* node = map.entitySelection; node; node = node->next)
        if (std::string problem = EditPairs(map, node->entity, makeChange(node->entity), false); !problem.empty())
            return std::string(node->entity->classname) + ": " + problem;
    EditScope edit(map);
    for (EntitySelectionNode* node = map.entitySelection; node; node = node->next)
        EditPairs(map, node->entity, makeChange(node->entity));
    return {};
}

// The pairs a definition gives a new entity of its class: the keys with a
// default, in the definition's order, that an entity can hold as they are.
void AddDefaultPairs(Entity& entity, const EntityClassDefinition* definition) {
    if (!definition) return;
    for (const EntityKeyDefinition& key : definition->keys) {
        if (key.defaultValue.empty() || IsKey(key.name, "classname") || IsKey(key.name, "origin")) continue;
        // Flags all off are no setting.
        if (key.type == EntityKeyType::Flags && key.defaultValue == "0") continue;
        if (!KeyProblem(key.name).empty() || !ValueProblem(&entity, key.name, key.defaultValue).empty()) continue;
        entity.AppendPairAsIs(key.name.c_str(), key.defaultValue.c_str());
    }
}

std::string ClassProblem(const std::string& className) {
    if (className.empty()) return "An entity needs a class";
    if (std::string problem = ValueProblem(nullptr, "classname", className); !problem.empty()) return problem;
    if (HasControlOrQuote(className, true)) return "A class name cannot hold blanks";
    return {};
}

}  // namespace

std::vector<KeyValue> ListPairs(const Map& map, const Entity* entity) {
    return entity ? EntityPairList(*entity) : WorldPairList(map);
}

int32_t MaxValueLength(const Entity* entity, const std::string& key) {
    if (!entity && IsKey(key, "wad")) return kWadNameSize - 1;
    // The class is kept in a field of its own, as a key is.
    if (IsKey(key, "classname")) return kEntityFieldSize - 1;
    return kMaxEntityValueLength;
}

std::string KeyProblem(const std::string& key) {
    if (key.empty()) return "A key cannot be empty";
    if (key.size() > static_cast<size_t>(kMaxEntityKeyLength))
        return "A key holds at most " + std::to_string(kMaxEntityKeyLength) + " characters; this one has " +
               std::to_string(key.size());
    if (HasControlOrQuote(key, true)) return "A key cannot hold blanks, double quotes or control characters";
    return {};
}

std::string ValueProblem(const Entity* entity, const std::string& key, const std::string& value) {
    const int32_t limit = MaxValueLength(entity, key);
    if (value.size() > static_cast<size_t>(limit))
        return "The value of \"" + key + "\" holds at most " + std::to_string(limit) + " characters; this one has " +
               std::to_string(value.size());
    if (HasControlOrQuote(value, false))
        return "A value cannot hold double quotes or control characters (line breaks, tabs)";
    if (IsKey(key, "classname") && value.empty()) return "The classname cannot be empty";
    Vec3 point;
    if (IsKey(key, "origin") && !ReadPoint(value, point)) return "The origin is three numbers: X Y Z";
    return {};
}

std::string SetPairValue(Map& map, Entity* entity, int32_t index, const std::string& value) {
    return EditPairs(map, entity, [&](PairList& pairs) -> std::string {
        if (std::string problem = IndexProblem(pairs, index); !problem.empty()) return problem;
        KeyValue& pair = pairs[static_cast<size_t>(index)];
        if (std::string problem = ValueProblem(entity, pair.key, value); !problem.empty()) return problem;
        pair.value = value;
        return {};
    });
}

std::string RenamePairKey(Map& map, Entity* entity, int32_t index, const std::string& key) {
    return EditPairs(map, entity, [&](PairList& pairs) -> std::string {
        if (std::string problem = IndexProblem(pairs, index); !problem.empty()) return problem;
        if (std::string problem = KeyProblem(key); !problem.empty()) return problem;
        KeyValue& pair = pairs[static_cast<size_t>(index)];
        // The value must suit its new key ("origin" takes three numbers).
        if (std::string problem = ValueProblem(entity, key, pair.value); !problem.empty()) return problem;
        pair.key = key;
        return {};
    });
}

std::string DeletePair(Map& map, Entity* entity, int32_t index) {
    return EditPairs(map, entity, [&](PairList& pairs) -> std::string {
        if (std::string problem = IndexProblem(pairs, index); !problem.empty()) return problem;
        pairs.erase(pairs.begin() + index);
        return {};
    });
}

std::string SetKeyValue(Map& map, Entity* entity, const std::string& key, const std::string& value) {
    return EditPairs(map, entity, SetKeyChange(entity, key, value));
}

std::string UnsetKey(Map& map, Entity* entity, const std::string& key) {
    return EditPairs(map, entity, UnsetKeyChange(key));
}

std::string SetKeyOnSelectedEntities(Map& map, const std::string& key, const std::string& value) {
    return EditSelectedEntities(map, [&](const Entity* entity) { return SetKeyChange(entity, key, value); });
}

std::string UnsetKeyOnSelectedEntities(Map& map, const std::string& key) {
    return EditSelectedEntities(map, [&](const Entity*) { return UnsetKeyChange(key); });
}

uint32_t EntitySpawnflags(const Entity& entity) {
    for (int32_t i = 0; i < entity.pairCount; ++i) {
        if (std::strcmp(entity.keys[i], "spawnflags") != 0) continue;
        // The game reads the value as a float and keeps its whole part.
        const char* text = entity.values[i];
        const char* end = text + std::strlen(text);
        while (text != end && *text == ' ') ++text;
        float value = 0.0f;
        const std::from_chars_result read = std::from_chars(text, end, value, std::chars_format::general);
        if (read.ec != std::errc() || !(value >= 0.0f) || value >= 4294967296.0f) return 0;
        return static_cast<uint32_t>(value);
    }
    return 0;
}

std::string SetSpawnflag(Map& map, Entity& entity, uint32_t bit, bool on) {
    const uint32_t flags = EntitySpawnflags(entity);
    const uint32_t changed = on ? (flags | bit) : (flags & ~bit);
    return SetKeyValue(map, &entity, "spawnflags", std::to_string(changed));
}

uint8_t ClassMarkerColour(const char* className) {
    uint8_t colour = 255;
    if (className && className[0] && !FindEntityClassColour(className, colour)) FindDefinitionColour(className, colour);
    return colour;
}

std::string OriginText(const Vec3& origin) {
    return NumberText(origin.x) + " " + NumberText(origin.y) + " " + NumberText(origin.z);
}

Entity* PlacePointEntity(Map& map, const std::string& className, const Vec3& origin, std::string& error) {
    error = ClassProblem(className);
    const EntityClassDefinition* definition = error.empty() ? FindEntityDefinition(className) : nullptr;
    if (definition && definition->IsSolid())
        error = "\"" + className + "\" is a brush entity class: tie selected solids to it instead";
    for (float component : {origin.x, origin.y, origin.z})
        if (error.empty() && !(std::fabs(component) <= kCoordinateLimit))
            error = "The origin lies beyond +-131072 units";
    if (!error.empty()) return nullptr;

    EditScope edit(map);
    auto* entity = new Entity;
    entity->map = &map;
    entity->AppendPairAsIs("classname", className.c_str());
    entity->AppendPairAsIs("origin", OriginText(origin).c_str());
    AddDefaultPairs(*entity, definition);
    CopyString(entity->classname, className.c_str(), kEntityFieldSize);
    entity->origin = origin;
    entity->noOrigin = 0;
    entity->colour = ClassMarkerColour(entity->classname);
    map.AddEntity(entity);
    ClearSelection(map);
    map.SelectEntity(entity);
    return entity;
}

Entity* TieSelectionToEntity(Map& map, const std::string& className, std::string& error) {
    error = ClassProblem(className);
    const EntityClassDefinition* definition = error.empty() ? FindEntityDefinition(className) : nullptr;
    if (error.empty() && IsKey(className, "worldspawn"))
        error = "worldspawn is the world itself: Move to World gives solids back to it";
    if (error.empty() && definition && definition->IsPoint())
        error = "\"" + className + "\" is a point entity class: it owns no brushes";
    if (error.empty() && !map.objectSelection) error = "No solid is selected";
    if (!error.empty()) return nullptr;

    // A brush entity starts with its class alone: the game's defaults of a
    // door or a trigger (speed, wait, lip...) are no settings of the mapper's.
    EditScope edit(map);
    auto* entity = new Entity;
    entity->map = &map;
    entity->AppendPairAsIs("classname", className.c_str());
    CopyString(entity->classname, className.c_str(), kEntityFieldSize);
    entity->colour = ClassMarkerColour(entity->classname);
    entity->brushEntity = 1;

    // In the map's order: the entity's list, head first, then follows it.
    std::vector<MapObject*> solids;
    for (MapObject* object = map.objects; object; object = object->next)
        if (object->selected) solids.push_back(object);
    std::vector<Entity*> left;
    for (auto it = solids.rbegin(); it != solids.rend(); ++it) {
        MapObject* object = *it;
        if (Entity* owner = object->entity) {
            owner->RemoveBrush(object);
            if (owner->brushCount == 0) left.push_back(owner);
        }
        object->entity = entity;
        entity->AddBrush(object);
    }
    for (Entity* empty : left) {
        map.DeselectEntity(empty);
        map.DeleteEntity(empty);
    }
    map.AddEntity(entity);
    map.ClearEntitySelection();
    map.SelectEntity(entity);
    return entity;
}

int32_t MoveSelectionToWorld(Map& map) {
    std::vector<MapObject*> solids;
    for (ObjectSelectionNode* node = map.objectSelection; node; node = node->next)
        if (node->object->entity) solids.push_back(node->object);
    for (EntitySelectionNode* node = map.entitySelection; node; node = node->next)
        for (BrushNode* brush = node->entity->brushes; brush; brush = brush->next)
            if (brush->object && !brush->object->selected) solids.push_back(brush->object);
    if (solids.empty()) return 0;

    EditScope edit(map);
    std::vector<Entity*> left;
    for (MapObject* object : solids) {
        Entity* owner = object->entity;
        owner->RemoveBrush(object);
        object->entity = nullptr;
        object->colour = 1;
        if (owner->brushCount == 0) left.push_back(owner);
    }
    for (Entity* empty : left) {
        map.DeselectEntity(empty);
        map.DeleteEntity(empty);
    }
    return static_cast<int32_t>(solids.size());
}
