// Fuzz harnesses of the round trips between the editor's two map formats:
// what one writes, the other reads back as the README says it does.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/MapComparison.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

// Empty when the two saves are the same bytes; otherwise where they differ.
std::string CompareSaves(const std::string& first, const std::string& again) {
    if (first == again) return {};
    size_t at = 0;
    while (at < first.size() && at < again.size() && first[at] == again[at]) ++at;
    return "saving the reloaded map changed it: the saves (" + std::to_string(first.size()) + " and " +
           std::to_string(again.size()) + " bytes) differ from byte " + std::to_string(at);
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

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace

std::string FuzzImportRoundTrip(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    QuakeMap first("fuzz.map");
    if (!first.Parse(WithFuzzWad(Text(data, size))).ok()) return {};
    Map* converted = nullptr;
    (void)ConvertToMap(first, converted);
    std::unique_ptr<Map> imported(converted);

    // The .vsp file keeps everything the save wrote: the map as the save
    // snapped it (in memory too), bit for bit, its lists reversed.
    const std::string path = FuzzPath("roundtrip.vsp");
    if (const Result done = SaveMap(imported.get(), path.c_str(), true); !done.ok())
        return "the imported map cannot be saved: " + FuzzMessage(done);
    Map loaded(path.c_str());
    if (const Result done = LoadMap(&loaded); !done.ok()) return "the saved map does not load: " + FuzzMessage(done);
    std::vector<const MapObject*> saved = SolidsInListOrder(*imported);
    std::reverse(saved.begin(), saved.end());
    SolidAllowance exact;
    exact.exactVertices = true;
    std::string failure = CompareSolids(saved, SolidsInListOrder(loaded), exact);
    if (failure.empty()) failure = CompareEntities(*imported, loaded, true, false);
    if (!failure.empty()) return "save and load: " + failure;

    ExportChanges changes;
    QuakeMap second("fuzz-export.map");
    std::unique_ptr<Map> reimported;
    failure = ExportAndImport(loaded, changes, second, reimported);
    if (!failure.empty()) return failure;
    // Every brush that will not come back as it is is named by the export:
    // none fails without it.
    if (second.diagnostics.size() > static_cast<size_t>(changes.planes.brushesNotReadBack))
        return "the export has a brush that fails and says nothing of it: " + second.diagnostics[0];
    // Every key and value reads back as the export writes it (README: "a `"`
    // in a key, value or WAD name is written as `'`, a control character in
    // a key as `_` and one in a value or the WAD name as a blank; a pair
    // whose key holds a blank is left out by name").
    // README: "brushes and faces that bound nothing are left out", and a
    // brush "that would come back with fewer faces, or further off than
    // that, is still written, and the message names it": the solids (and
    // the brushes of entities) are compared one for one only when neither
    // happened.
    const bool allBack = changes.planes.brushesLeftOut == 0 && changes.planes.facesWithoutArea == 0 &&
                         changes.planes.brushesNotReadBack == 0;
    failure = CompareEntities(loaded, *reimported, false, true, allBack);
    if (!failure.empty()) return "export and import: " + failure;
    if (!allBack) return {};
    // README: every corner within "1 unit for one whose corners a save
    // snapped"; "the face is split into triangles through its own corners
    // (the brush then comes back with more faces)"; texture names' blanks,
    // line ends and "}" "replaced by _".
    SolidAllowance throughFile;
    throughFile.vertices = 1.0f;
    throughFile.moreFaces = true;
    throughFile.exportedNames = true;
    failure = CompareSolids(SolidsInExportOrder(loaded), SolidsInListOrder(*reimported), throughFile);
    return failure.empty() ? std::string() : "export and import: " + failure;
}

std::string FuzzMapFileRoundTrip(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string input = WithFuzzWadField(Text(data, size));
    const std::string inputPath =
        WriteFuzzFile("input.vsp", reinterpret_cast<const uint8_t*>(input.data()), input.size());
    Map first(inputPath.c_str());
    if (!LoadMap(&first).ok()) return {};

    // A save of a loaded map loads, and a save of that, loaded and saved,
    // gives the same bytes: the save is its own fixed point. Each load and
    // save reverses the order of the entities and the solids, so the bytes
    // compared are those of every second save.
    const std::string paths[3] = {FuzzPath("save1.vsp"), FuzzPath("save2.vsp"), FuzzPath("save3.vsp")};
    if (const Result done = SaveMap(&first, paths[0].c_str(), true); !done.ok())
        return "a loaded map cannot be saved: " + FuzzMessage(done);
    Map second(paths[0].c_str());
    if (const Result done = LoadMap(&second); !done.ok()) return "the saved map does not load: " + FuzzMessage(done);
    if (const Result done = SaveMap(&second, paths[1].c_str(), true); !done.ok())
        return "the reloaded map cannot be saved: " + FuzzMessage(done);
    Map third(paths[1].c_str());
    if (const Result done = LoadMap(&third); !done.ok())
        return "the map saved again does not load: " + FuzzMessage(done);
    if (const Result done = SaveMap(&third, paths[2].c_str(), true); !done.ok())
        return "the map loaded a third time cannot be saved: " + FuzzMessage(done);
    const std::string difference = CompareSaves(ReadFuzzFile(paths[0]), ReadFuzzFile(paths[2]));
    if (!difference.empty()) return difference;

    // Whatever a .vsp holds exports to a .MAP file that imports.
    ExportChanges changes;
    QuakeMap exported("fuzz-export.map");
    std::unique_ptr<Map> imported;
    return ExportAndImport(third, changes, exported, imported);
}
