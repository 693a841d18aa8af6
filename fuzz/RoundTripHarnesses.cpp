// Fuzz harnesses of the round trips between the editor's two map formats:
// what one writes, the other reads back with nothing lost.
#include <memory>
#include <string>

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
        {"entities", &MapCounts::entities, true},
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

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace

std::string FuzzImportRoundTrip(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    QuakeMap first("fuzz.map");
    if (!first.Parse(WithFuzzWad(Text(data, size)))) return {};
    std::unique_ptr<Map> imported(ConvertToMap(first));
    const MapCounts importedCounts = CountMap(*imported);

    // The .vsp file keeps everything: the same counts come back.
    const std::string path = FuzzPath("roundtrip.vsp");
    if (!SaveMap(imported.get(), path.c_str())) return "the imported map cannot be saved: " + LastFuzzMessage();
    Map loaded(path.c_str());
    if (!LoadMap(&loaded)) return "the saved map does not load: " + LastFuzzMessage();
    const MapCounts loadedCounts = CountMap(loaded);
    std::string failure = CompareCounts("save and load", importedCounts, loadedCounts, {});
    if (!failure.empty()) return failure;

    // The export may leave out what bounds nothing, replace characters a
    // line cannot hold, and write the best whole-number plane for a face that
    // the save's snap to whole units has bent; the counts it could not keep
    // then are not compared.
    ExportChanges changes;
    const std::string text = ExportMapText(loaded, changes);
    QuakeMap second("fuzz-export.map");
    if (!second.Parse(text)) return "the export does not import: " + LastFuzzMessage();
    std::unique_ptr<Map> reimported(ConvertToMap(second));
    MapCounts expected = loadedCounts;
    expected.objects -= changes.planes.brushesLeftOut;
    Compared compared;
    compared.geometry = changes.planes.brushesLeftOut == 0 && changes.planes.facesWithoutArea == 0 &&
                        changes.planes.facesFitted == 0;
    compared.pairs = changes.replacedCharacters == 0;
    return CompareCounts("export and import", expected, CountMap(*reimported), compared);
}

std::string FuzzMapFileRoundTrip(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string input = WithFuzzWadField(Text(data, size));
    const std::string inputPath =
        WriteFuzzFile("input.vsp", reinterpret_cast<const uint8_t*>(input.data()), input.size());
    Map first(inputPath.c_str());
    if (!LoadMap(&first)) return {};

    // A save of a loaded map loads, and what it writes comes back byte for
    // byte. Each load and save reverses the order of the entities and the
    // solids, so the bytes compared are those of every second save.
    const std::string paths[3] = {FuzzPath("save1.vsp"), FuzzPath("save2.vsp"), FuzzPath("save3.vsp")};
    if (!SaveMap(&first, paths[0].c_str())) return "a loaded map cannot be saved: " + LastFuzzMessage();
    Map second(paths[0].c_str());
    if (!LoadMap(&second)) return "the saved map does not load: " + LastFuzzMessage();
    if (!SaveMap(&second, paths[1].c_str())) return "the reloaded map cannot be saved: " + LastFuzzMessage();
    Map third(paths[1].c_str());
    if (!LoadMap(&third)) return "the map saved again does not load: " + LastFuzzMessage();
    if (!SaveMap(&third, paths[2].c_str())) return "the map loaded a third time cannot be saved: " + LastFuzzMessage();
    const std::string firstBytes = ReadFuzzFile(paths[0]);
    const std::string thirdBytes = ReadFuzzFile(paths[2]);
    if (firstBytes != thirdBytes) {
        size_t at = 0;
        while (at < firstBytes.size() && at < thirdBytes.size() && firstBytes[at] == thirdBytes[at]) ++at;
        return "saving the reloaded map changed it: the saves (" + std::to_string(firstBytes.size()) + " and " +
               std::to_string(thirdBytes.size()) + " bytes) differ from byte " + std::to_string(at);
    }

    // Whatever a .vsp holds exports to a .MAP file that imports.
    ExportChanges changes;
    const std::string text = ExportMapText(third, changes);
    QuakeMap exported("fuzz-export.map");
    if (!exported.Parse(text)) return "the export does not import: " + LastFuzzMessage();
    std::unique_ptr<Map> imported(ConvertToMap(exported));
    return {};
}
