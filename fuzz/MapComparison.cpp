// The comparisons of two maps for the round-trip harnesses.
#include "fuzz/MapComparison.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/FaceTextureAxes.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "texture/TextureLibrary.h"

namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Equal, or both not numbers (a NaN written and read again keeps no payload).
bool SameNumber(float a, float b) { return SameBits(a, b) || a == b || (std::isnan(a) && std::isnan(b)); }

float Distance(const Vertex& a, const Vertex& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The farthest a corner of `from` lies from the nearest corner of `to`.
float FarthestCorner(const MapObject& from, const MapObject& to) {
    float farthest = 0.0f;
    for (int32_t i = 0; i < from.vertexCount; ++i) {
        float nearest = INFINITY;
        for (int32_t j = 0; j < to.vertexCount; ++j)
            nearest = std::min(nearest, Distance(from.vertices[i], to.vertices[j]));
        if (!(nearest <= farthest)) farthest = nearest;
    }
    return farthest;
}

std::string NameOf(const Face& face) { return face.texture ? face.texture->name : kDefaultTextureName; }

// A texture name as the export's plane line gives it: blanks, line ends and
// "}" become '_' (README: "in texture names replaced by _").
std::string ExportedName(std::string name) {
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '}') c = '_';
    return name;
}

// README: "a scale of 0 counts as 1" (the import reads it so, and a save's
// snap makes 0 of a scale below 1/3200).
bool SameNumbers(const TextureAlignment& a, const TextureAlignment& b) {
    const bool sameAxes = a.hasAxes == b.hasAxes &&
                          (!a.hasAxes || (SameNumber(a.sAxis.x, b.sAxis.x) && SameNumber(a.sAxis.y, b.sAxis.y) &&
                                          SameNumber(a.sAxis.z, b.sAxis.z) && SameNumber(a.tAxis.x, b.tAxis.x) &&
                                          SameNumber(a.tAxis.y, b.tAxis.y) && SameNumber(a.tAxis.z, b.tAxis.z)));
    return sameAxes && SameNumber(a.soffs, b.soffs) && SameNumber(a.toffs, b.toffs) && SameNumber(a.rot, b.rot) &&
           SameNumber(a.sscale, b.sscale) && SameNumber(a.tscale, b.tscale);
}

// A projected face of a map with texture axes is written as axes (README:
// "A projected face becomes axes exactly"): its projection's axes on the
// plane written, which is the face's plane as it was or as read back (the
// two can pick different axis planes for a face at 45 degrees).
bool SameAlignment(const Face& was, const Face& is) {
    const TextureAlignment a = WithUsableScales(was.alignment), b = WithUsableScales(is.alignment);
    if (a.hasAxes == b.hasAxes) return SameNumbers(a, b);
    const TextureAlignment& plain = a.hasAxes ? b : a;
    const TextureAlignment& axes = a.hasAxes ? a : b;
    if (SameNumbers(WithOwnAxes(plain, was.normal), axes) || SameNumbers(WithOwnAxes(plain, is.normal), axes))
        return true;
    // A face whose corners gave no normal is written on the plane of its
    // line, which may lean on any axis plane; its projection is whichever
    // that plane picks.
    if (TextureAxis(was.normal) != kNoAxis) return false;
    for (const Vec3& normal : {Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f}})
        if (SameNumbers(WithOwnAxes(plain, normal), axes)) return true;
    return false;
}

std::string Where(size_t solid, int32_t face = -1) {
    return "solid " + std::to_string(solid) + (face >= 0 ? " face " + std::to_string(face) : std::string());
}

// A value as the export's pair line gives it (README: "a control character
// in a value or the WAD name as a blank", a `"` as `'`).
std::string ExportedValue(std::string value) {
    for (char& c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"') c = '\'';
        else if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return value;
}

// The pairs as the export writes them, and as the reader keeps them: a pair
// whose key holds a blank left out, the others replaced; a later pair of a
// key already written replaces the earlier one's value; an empty value is
// not kept.
std::vector<std::pair<std::string, std::string>> AsExported(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& pair : pairs) {
        if (KeyHoldsBlank(pair.first.c_str())) continue;
        int32_t replaced = 0;
        const std::string key = ExportKeyField(pair.first.c_str(), replaced);
        const std::string value = ExportedValue(pair.second);
        if (value.empty()) continue;
        auto same = std::find_if(out.begin(), out.end(), [&key](const auto& p) { return p.first == key; });
        if (same != out.end()) same->second = value;
        else out.emplace_back(key, value);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> PairsOf(const Entity& entity) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int32_t i = 0; i < entity.pairCount; ++i) pairs.emplace_back(entity.keys[i], entity.values[i]);
    return pairs;
}

}  // namespace

std::vector<const MapObject*> SolidsInListOrder(const Map& map) {
    std::vector<const MapObject*> list;
    for (const MapObject* o = map.objects; o; o = o->next) list.push_back(o);
    return list;
}

std::vector<const MapObject*> SolidsInExportOrder(const Map& map) {
    std::vector<const MapObject*> list;
    for (const MapObject* o = map.objects; o; o = o->next)
        if (!o->entity) list.push_back(o);
    for (const Entity* e = map.entities; e; e = e->next)
        for (const BrushNode* node = e->brushes; node; node = node->next)
            if (node->object) list.push_back(node->object);
    return list;
}

std::string CompareSolids(const std::vector<const MapObject*>& before, const std::vector<const MapObject*>& after,
                          const SolidAllowance& allowance) {
    if (before.size() != after.size())
        return std::to_string(before.size()) + " solids became " + std::to_string(after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const MapObject& a = *before[i];
        const MapObject& b = *after[i];
        if (allowance.exactVertices) {
            if (a.vertexCount != b.vertexCount) return Where(i) + ": its corners changed in number";
            for (int32_t v = 0; v < a.vertexCount; ++v)
                if (!SameBits(a.vertices[v].x, b.vertices[v].x) || !SameBits(a.vertices[v].y, b.vertices[v].y) ||
                    !SameBits(a.vertices[v].z, b.vertices[v].z))
                    return Where(i) + ": corner " + std::to_string(v) + " moved";
        } else {
            const float moved = std::max(FarthestCorner(a, b), FarthestCorner(b, a));
            if (!(moved <= allowance.vertices))
                return Where(i) + ": a corner moved by " + std::to_string(moved) + ", more than " +
                       std::to_string(allowance.vertices);
        }
        const bool split = allowance.moreFaces && b.faceCount > a.faceCount;
        if (!split && a.faceCount != b.faceCount)
            return Where(i) + ": " + std::to_string(a.faceCount) + " faces became " + std::to_string(b.faceCount);
        for (int32_t f = 0; f < b.faceCount; ++f) {
            const Face& face = b.faces[f];
            bool found = false;
            for (int32_t g = split ? 0 : f; !found && g < (split ? a.faceCount : f + 1); ++g) {
                const Face& was = a.faces[g];
                const std::string name = allowance.exportedNames ? ExportedName(NameOf(was)) : NameOf(was);
                found = name == NameOf(face) && SameAlignment(was, face);
                if (allowance.exactVertices && found && !split) {
                    found = was.vertexCount == face.vertexCount &&
                            std::equal(was.indices, was.indices + was.vertexCount, face.indices);
                }
            }
            if (!found) return Where(i, f) + ": its texture, alignment or corners changed";
        }
    }
    return {};
}

std::string CompareEntities(const Map& before, const Map& after, bool reversed, bool asExported, bool brushes) {
    const std::string wad = asExported ? ExportedValue(before.wadName) : std::string(before.wadName);
    if (wad != after.wadName) return "the WAD name \"" + wad + "\" became \"" + after.wadName + "\"";
    std::vector<std::pair<std::string, std::string>> world;
    for (const auto& pair : before.worldPairs)
        if (!IsWorldHeaderKey(pair.first.c_str())) world.push_back(pair);
    if (asExported) {
        world = AsExported(world);
        // A key the replacements turned into a world key of its own is read as it.
        world.erase(std::remove_if(world.begin(), world.end(),
                                   [](const auto& pair) { return IsWorldHeaderKey(pair.first.c_str()); }),
                    world.end());
        // README: a map with texture axes is written with "mapversion"
        // "220" once, in the place of its own such key, else after the WAD's.
        if (MapIsValve(before)) {
            const auto isVersion = [](const std::pair<std::string, std::string>& pair) {
                return strcasecmp(pair.first.c_str(), "mapversion") == 0;
            };
            auto version = std::find_if(world.begin(), world.end(), isVersion);
            if (version == world.end()) {
                world.insert(world.begin(), {"mapversion", "220"});
            } else {
                version->second = "220";
                world.erase(std::remove_if(version + 1, world.end(), isVersion), world.end());
            }
        }
    }
    if (world != after.worldPairs) return "the world pairs changed";
    std::vector<const Entity*> a, b;
    for (const Entity* e = before.entities; e; e = e->next) a.push_back(e);
    for (const Entity* e = after.entities; e; e = e->next) b.push_back(e);
    if (reversed) std::reverse(b.begin(), b.end());
    if (asExported) {
        // A key the replacements make "classname", with the value
        // "worldspawn", makes its entity read as the world.
        for (const Entity* entity : a)
            for (const auto& pair : AsExported(PairsOf(*entity)))
                if (strcasecmp(pair.first.c_str(), "classname") == 0 &&
                    strcasecmp(pair.second.c_str(), "worldspawn") == 0)
                    return {};
    }
    if (a.size() != b.size()) return std::to_string(a.size()) + " entities became " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string where = "entity " + std::to_string(i);
        const auto pairs = asExported ? AsExported(PairsOf(*a[i])) : PairsOf(*a[i]);
        if (pairs != PairsOf(*b[i])) return where + ": its pairs changed";
        if (!asExported && std::strcmp(a[i]->classname, b[i]->classname) != 0) return where + ": its class changed";
        if (brushes && a[i]->brushCount != b[i]->brushCount) return where + ": its brushes changed in number";
    }
    return {};
}
