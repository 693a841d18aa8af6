// Fuzz harnesses of the text and map readers: .MAP import, .vsp load, the
// settings files, the preview font and the entity class list.
#include <strings.h>

#include <cstring>
#include <filesystem>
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
#include "platform/Config.h"
#include "platform/Services.h"
#include "preview/Font.h"
#include "quake/QuakeMap.h"

namespace {

// The diagnostics of an import, in order.
std::string Diagnostics(const std::vector<std::string>& diagnostics) {
    std::string text;
    for (const std::string& diagnostic : diagnostics) text += diagnostic + "\n";
    return text;
}

}  // namespace

std::string FuzzMapImport(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    // The text read whole, then the conversion into a map.
    const std::string text = WithFuzzWad(std::string(reinterpret_cast<const char*>(data), size));
    QuakeMap quakeMap("fuzz.map");
    std::unique_ptr<Map> map;
    if (quakeMap.Parse(text).ok()) {
        Map* converted = nullptr;
        (void)ConvertToMap(quakeMap, converted);
        map.reset(converted);
        MapInfoLines(*map);
    }
    DiagnosticsSummary(quakeMap.diagnostics);
    // File > Import reads the file as it goes and builds the brushes on
    // worker threads: the same map comes of it.
    const std::string path = WriteFuzzFile("fuzz.map", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<std::string> diagnostics;
    Map* read = nullptr;
    (void)ImportQuakeMap(path.c_str(), read, &diagnostics);
    const std::unique_ptr<Map> imported(read);
    if (Diagnostics(diagnostics) != Diagnostics(quakeMap.diagnostics))
        return "the import and the two-stage reader say different things";
    if (!map || !imported) return map == imported ? std::string() : "one of the import and the two-stage reader fails";
    // The whole maps, corner for corner and bit for bit.
    SolidAllowance exact;
    exact.exactVertices = true;
    std::string difference = CompareSolids(SolidsInListOrder(*map), SolidsInListOrder(*imported), exact);
    if (difference.empty()) difference = CompareEntities(*map, *imported, false, false);
    const float start[4] = {map->startPosition.x, map->startPosition.y, map->startPosition.z, map->startYaw};
    const float again[4] = {imported->startPosition.x, imported->startPosition.y, imported->startPosition.z,
                            imported->startYaw};
    if (difference.empty() && std::memcmp(start, again, sizeof start) != 0) difference = "the start changed";
    return difference.empty() ? std::string()
                              : "the import and the two-stage reader give different maps: " + difference;
}

std::string FuzzMapFileLoad(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string bytes = WithFuzzWadField(std::string(reinterpret_cast<const char*>(data), size));
    const std::string path = WriteFuzzFile("load.vsp", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Map map(path.c_str());
    if (LoadMap(&map).ok()) MapInfoLines(map);
    return {};
}

std::string FuzzSettings(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    // Both files are read by the same line reader with different tables;
    // each reader gets the whole input. The start directory holds neither.
    const std::string path = WriteFuzzFile("settings.cfg", data, size);
    Config config(FuzzPath("no-settings-here"));
    config.ReadConfigFile(path);
    config.ReadKeyMapFile(path);
    return {};
}

std::string FuzzFont(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string path = WriteFuzzFile(kFontFileName, data, size);
    if (const Result read = InitFontFromFile(path.c_str()); !read.ok())
        return "a font file that exists was not read: " + FuzzMessage(read);
    const uint8_t* glyphs = FontGlyphs();
    for (int i = 0; i < kFontGlyphCount * kFontGlyphRows * kFontGlyphColumns; ++i)
        if (glyphs[i] > 1) return "a font pixel is neither lit nor unlit";
    return {};
}

namespace {

// An entity of that class, as the import makes it; its colour is the class list's.
uint8_t ColourOfClass(const char* name) {
    const char* keys[] = {"classname"};
    const char* values[] = {name};
    const Entity entity(keys, values, 1, 0);
    return entity.colour;
}

// The colour the class list gives `name`: the last class of that name,
// compared ignoring case; 255 when none has it, and for an entity without a
// class name.
uint8_t ExpectedColour(const EntityClass* classes, int32_t count, const char* name) {
    uint8_t colour = 255;
    if (!*name) return colour;
    for (int32_t i = 0; i < count; ++i)
        if (strcasecmp(classes[i].name, name) == 0) colour = classes[i].colour;
    return colour;
}

}  // namespace

std::string FuzzEntityClasses(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    // A start directory of its own, so that the imports of other harnesses
    // keep the fuzz folder's short class list.
    std::filesystem::create_directories(FuzzPath("classes"));
    WriteFuzzFile("classes/qentity.lst", data, size);
    GlobalConfig().startDirectory = FuzzPath("classes");
    (void)LoadQuakeEntityNames();  // a list that is not there leaves it empty
    int32_t count = 0;
    const EntityClass* classes = EntityClasses(count);
    std::string failure;
    // The entities of the first classes find the colour the list gives them,
    // under their own name and in capitals.
    for (int32_t i = 0; i < count && i < 64 && failure.empty(); ++i) {
        std::string name = classes[i].name;
        for (int pass = 0; pass < 2 && failure.empty(); ++pass) {
            const uint8_t expected = ExpectedColour(classes, count, name.c_str());
            const uint8_t colour = ColourOfClass(name.c_str());
            if (colour != expected)
                failure = "class \"" + name + "\" gives colour " + std::to_string(colour) + " instead of " +
                          std::to_string(expected);
            for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    ReleaseQuakeEntityNames();
    return failure;
}
