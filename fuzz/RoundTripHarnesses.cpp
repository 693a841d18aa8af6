// Fuzz harnesses of the round trips between the editor's two map formats:
// what one writes, the other reads back with nothing lost.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

struct MapCounts {
    int32_t entities = 0;
    int32_t objects = 0;
    int32_t ownedObjects = 0;  // objects in the brush lists of entities
    int32_t faces = 0;
    int32_t pairs = 0;  // of all entities
    int32_t worldPairs = 0;
};

MapCounts CountMap(const Map& map) {
    MapCounts counts;
    for (const Entity* entity = map.entities; entity; entity = entity->next) {
        ++counts.entities;
        counts.pairs += entity->pairCount;
        for (const BrushNode* node = entity->brushes; node; node = node->next) ++counts.ownedObjects;
    }
    for (const MapObject* object = map.objects; object; object = object->next) ++counts.objects;
    counts.faces = map.CountFaces();
    for (const auto& pair : map.worldPairs) counts.worldPairs += IsWorldHeaderKey(pair.first.c_str()) ? 0 : 1;
    return counts;
}

// Which parts of two counts are compared.
struct Compared {
    bool entities = true;
    bool geometry = true;  // objects owned and faces (objects are always compared)
    bool pairs = true;
};

// Empty when the counts agree; otherwise the first that differs.
std::string CompareCounts(const char* stage, const MapCounts& before, const MapCounts& after, Compared compared) {
    struct Field {
        const char* name;
        int32_t MapCounts::*count;
        bool used;
    };
    const Field fields[] = {
        {"entities", &MapCounts::entities, compared.entities},
        {"objects", &MapCounts::objects, true},
        {"objects owned by entities", &MapCounts::ownedObjects, compared.geometry},
        {"faces", &MapCounts::faces, compared.geometry},
        {"entity pairs", &MapCounts::pairs, compared.pairs},
        {"world pairs", &MapCounts::worldPairs, compared.pairs},
    };
    for (const Field& field : fields) {
        if (!field.used || before.*field.count == after.*field.count) continue;
        return std::string(stage) + ": " + std::to_string(before.*field.count) + " " + field.name + " became " +
               std::to_string(after.*field.count);
    }
    return {};
}

int32_t Int32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(value);
}

float FloatAt(const std::string& bytes, size_t at) {
    const int32_t bits = Int32At(bytes, at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Where the s and t scales of the faces lie in a .vsp file the editor wrote
// (so its counts are right); empty when the bytes end early.
std::vector<size_t> ScaleOffsets(const std::string& bytes) {
    std::vector<size_t> offsets;
    size_t at = 128 + 4;  // WAD name, group count
    auto count = [&](int64_t recordSize) -> int64_t {
        if (at + 4 > bytes.size()) return -1;
        const int32_t n = Int32At(bytes, at);
        at += 4;
        return n < 0 || static_cast<int64_t>(n) * recordSize > static_cast<int64_t>(bytes.size() - at) ? -1 : n;
    };
    const int64_t entities = count(9);
    if (entities < 0) return {};
    for (int64_t e = 0; e < entities; ++e) {
        const int64_t pairs = count(128);
        if (pairs < 0) return {};
        at += static_cast<size_t>(pairs) * 128 + 1 + 4;  // pairs, colour, hidden
    }
    const int64_t solids = count(16);
    if (solids < 0) return {};
    for (int64_t s = 0; s < solids; ++s) {
        at += 8;  // group and owner
        const int64_t vertices = count(16);
        if (vertices < 0) return {};
        at += static_cast<size_t>(vertices) * 16;
        const int64_t faces = count(4);
        for (int64_t f = 0; f < faces; ++f) {
            const int64_t corners = count(4);
            if (corners < 0) return {};
            at += static_cast<size_t>(corners) * 4 + 64 + 4;  // indices, texture name, from-WAD word
            offsets.push_back(at);
            offsets.push_back(at + 4);
            at += 5 * 4;
        }
        if (faces < 0) return {};
    }
    return at <= bytes.size() ? offsets : std::vector<size_t>();
}

// The save's snap multiplies a scale by 100, rounds it to sixteenths and
// multiplies it by 0.01f. Where the hundredfold lies beyond 2^18, sixteenths
// are no finer than the float grid and the two products can move the scale
// by an ulp or two at every save; anywhere else the snap keeps what it made.
bool DriftsWithEverySave(float before, float after) {
    constexpr float kExactHundredfold = 262144.0f;  // 2^18
    if (!(std::fabs(before) * 100.0f >= kExactHundredfold)) return false;
    return std::fabs(after - before) <= std::fabs(before) * 1e-6f;
}

// Empty when the two saves are the same, or differ only in scales that move
// with every save; otherwise where they differ.
std::string CompareSaves(const std::string& first, const std::string& again) {
    if (first == again) return {};
    size_t at = 0;
    while (at < first.size() && at < again.size() && first[at] == again[at]) ++at;
    const std::string difference = "saving the reloaded map changed it: the saves (" + std::to_string(first.size()) +
                                   " and " + std::to_string(again.size()) + " bytes) differ from byte " +
                                   std::to_string(at);
    if (first.size() != again.size()) return difference;
    const std::vector<size_t> scales = ScaleOffsets(first);
    std::vector<bool> isScale(first.size(), false);
    for (size_t offset : scales)
        for (size_t i = 0; i < 4; ++i) isScale[offset + i] = true;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] == again[i]) continue;
        if (!isScale[i]) return difference;
    }
    for (size_t offset : scales) {
        const float before = FloatAt(first, offset);
        const float after = FloatAt(again, offset);
        if (std::memcmp(&before, &after, sizeof before) != 0 && !DriftsWithEverySave(before, after))
            return difference + " (a scale " + std::to_string(before) + " became " + std::to_string(after) + ")";
    }
    return {};
}

// Exports the map and imports the text into `again` and `imported`; the
// failure when the text does not import.
std::string ExportAndImport(Map& map, ExportChanges& changes, QuakeMap& again, std::unique_ptr<Map>& imported) {
    const std::string text = ExportMapText(map, changes);
    if (const Result parsed = again.Parse(text); !parsed.ok())
        return "the export does not import: " + FuzzMessage(parsed);
    Map* converted = nullptr;
    (void)ConvertToMap(again, converted);
    imported.reset(converted);
    return {};
}

// Whether the export writes two keys of one entity (or of the world) the same.
bool KeysMergeInExport(const Map& map) {
    auto merge = [](const std::vector<std::string>& keys) {
        std::unordered_set<std::string> written;
        int32_t replaced = 0;
        for (const std::string& key : keys)
            if (!written.insert(ExportKeyField(key.c_str(), replaced)).second) return true;
        return false;
    };
    std::vector<std::string> keys;
    for (const auto& pair : map.worldPairs)
        if (!IsWorldHeaderKey(pair.first.c_str())) keys.push_back(pair.first);
    if (merge(keys)) return true;
    for (const Entity* entity = map.entities; entity; entity = entity->next) {
        keys.assign(entity->keys, entity->keys + entity->pairCount);
        if (merge(keys)) return true;
    }
    return false;
}

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace

std::string FuzzImportRoundTrip(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    QuakeMap first("fuzz.map");
    if (!first.Parse(WithFuzzWad(Text(data, size))).ok()) return {};
    Map* converted = nullptr;
    (void)ConvertToMap(first, converted);
    std::unique_ptr<Map> imported(converted);
    const MapCounts importedCounts = CountMap(*imported);

    // The .vsp file keeps everything: the same counts come back.
    const std::string path = FuzzPath("roundtrip.vsp");
    if (const Result done = SaveMap(imported.get(), path.c_str()); !done.ok())
        return "the imported map cannot be saved: " + FuzzMessage(done);
    Map loaded(path.c_str());
    if (const Result done = LoadMap(&loaded); !done.ok()) return "the saved map does not load: " + FuzzMessage(done);
    const MapCounts loadedCounts = CountMap(loaded);
    std::string failure = CompareCounts("save and load", importedCounts, loadedCounts, {});
    if (!failure.empty()) return failure;

    ExportChanges changes;
    QuakeMap second("fuzz-export.map");
    std::unique_ptr<Map> reimported;
    failure = ExportAndImport(loaded, changes, second, reimported);
    if (!failure.empty()) return failure;
    MapCounts expected = loadedCounts;
    expected.objects -= changes.planes.brushesLeftOut;
    MapCounts counts = CountMap(*reimported);
    // The save's snap to whole units can bend a solid, flatten a face onto
    // another's plane or turn it inside out: its brush may then come back
    // with fewer faces, or fail to build, but never without the export
    // saying so.
    if (second.diagnostics.size() > static_cast<size_t>(changes.planes.brushesNotReadBack))
        return "the export has a brush that fails and says nothing of it: " + second.diagnostics[0];
    counts.objects += static_cast<int32_t>(second.diagnostics.size());
    // Every key reads back as the export wrote it, so the entities come back;
    // only two keys that the export's replacements make equal merge into one
    // pair.
    Compared compared;
    compared.pairs = !KeysMergeInExport(loaded);
    compared.geometry = changes.planes.brushesLeftOut == 0 && changes.planes.facesWithoutArea == 0 &&
                        changes.planes.brushesNotReadBack == 0;
    return CompareCounts("export and import", expected, counts, compared);
}

std::string FuzzMapFileRoundTrip(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string input = WithFuzzWadField(Text(data, size));
    const std::string inputPath =
        WriteFuzzFile("input.vsp", reinterpret_cast<const uint8_t*>(input.data()), input.size());
    Map first(inputPath.c_str());
    if (!LoadMap(&first).ok()) return {};

    // A save of a loaded map loads, and what it writes comes back byte for
    // byte (but for huge scales, see DriftsWithEverySave). Each load and save
    // reverses the order of the entities and the solids, so the bytes
    // compared are those of every second save.
    const std::string paths[3] = {FuzzPath("save1.vsp"), FuzzPath("save2.vsp"), FuzzPath("save3.vsp")};
    if (const Result done = SaveMap(&first, paths[0].c_str()); !done.ok())
        return "a loaded map cannot be saved: " + FuzzMessage(done);
    Map second(paths[0].c_str());
    if (const Result done = LoadMap(&second); !done.ok()) return "the saved map does not load: " + FuzzMessage(done);
    if (const Result done = SaveMap(&second, paths[1].c_str()); !done.ok())
        return "the reloaded map cannot be saved: " + FuzzMessage(done);
    Map third(paths[1].c_str());
    if (const Result done = LoadMap(&third); !done.ok())
        return "the map saved again does not load: " + FuzzMessage(done);
    if (const Result done = SaveMap(&third, paths[2].c_str()); !done.ok())
        return "the map loaded a third time cannot be saved: " + FuzzMessage(done);
    const std::string difference = CompareSaves(ReadFuzzFile(paths[0]), ReadFuzzFile(paths[2]));
    if (!difference.empty()) return difference;

    // Whatever a .vsp holds exports to a .MAP file that imports.
    ExportChanges changes;
    QuakeMap exported("fuzz-export.map");
    std::unique_ptr<Map> imported;
    return ExportAndImport(third, changes, exported, imported);
}
