// File > Import and the command line: the .MAP file is read as it goes, its
// brush blocks are handed in runs to worker threads that build their polygons
// and their objects, and the objects are put in order once the file is read.
// Everything that shows (the map, its object order, every diagnostic and
// message) is what QuakeMap::Load and ConvertToMap give.
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/OrderedBatches.h"
#include "platform/RegularFile.h"
#include "platform/WorkerThreads.h"
#include "quake/BrushPolygons.h"
#include "quake/BrushReader.h"
#include "quake/MapConversion.h"
#include "quake/MapLineReader.h"
#include "quake/QuakeMap.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureNameCache.h"

namespace {

// Runs of this many brush blocks are built together; at most this many wait
// for a thread, so that the text read but not built stays small.
constexpr size_t kBatchBrushes = 256;
constexpr size_t kWaitingBatches = 4;

using TextureName = std::array<char, kBrushTextureNameSize>;

// Consecutive brush blocks of the file: their plane lines as read, and once
// built, their objects.
struct BrushBatch {
    struct Brush {
        QuakeEntity* owner = nullptr;
        MapObject* object = nullptr;  // null when the brush fails
        uint32_t firstLine = 0;       // in lines.starts
        uint32_t lineCount = 0;
        int32_t closingLine = 0;
        uint32_t firstFace = 0;     // its faces' entries in faceNames
        uint32_t firstRefused = 0;  // its plane lines left out, in refused
        uint32_t refusedCount = 0;
        bool noAxis = false;
        bool beyondLimit = false;
    };
    BrushLines lines;
    std::vector<Brush> brushes;
    std::vector<RefusedPlaneLine> refused;
    // The texture names of the built faces, each name once, and for every
    // face the position of its name.
    std::vector<TextureName> names;
    std::vector<uint32_t> faceNames;
    bool outOfMemory = false;

    ~BrushBatch() {
        for (Brush& brush : brushes) delete brush.object;
    }
};

// The worker's part: polygons, welding and the object of every brush.
void BuildBatch(BrushBatch& batch) {
    thread_local QuakeBrush built;
    try {
        std::unordered_map<std::string, uint32_t> known;
        for (BrushBatch::Brush& brush : batch.brushes) {
            brush.firstRefused = static_cast<uint32_t>(batch.refused.size());
            const bool ok = BuildBrush(batch.lines, brush.firstLine, brush.lineCount, built, brush.noAxis,
                                       brush.beyondLimit, batch.refused);
            brush.refusedCount = static_cast<uint32_t>(batch.refused.size()) - brush.firstRefused;
            if (!ok) continue;
            brush.object = NewObjectForBrush(built);
            brush.firstFace = static_cast<uint32_t>(batch.faceNames.size());
            for (const BrushFace& face : built.faces) {
                const auto name = known.emplace(face.textureName, static_cast<uint32_t>(batch.names.size()));
                if (name.second) {
                    TextureName& stored = batch.names.emplace_back();
                    std::memcpy(stored.data(), face.textureName, stored.size());
                    stored.back() = '\0';
                }
                batch.faceNames.push_back(name.first->second);
            }
        }
    } catch (const std::bad_alloc&) {
        batch.outOfMemory = true;
    }
    // The text is not needed any more.
    BrushLines().text.swap(batch.lines.text);
    std::vector<uint32_t>().swap(batch.lines.starts);
    std::vector<int32_t>().swap(batch.lines.numbers);
}

// The file's brush blocks in runs, each built by a worker thread while the
// file is read on.
using BrushBatches = OrderedBatches<BrushBatch>;

// Reads one brush block into the current run, which goes to a worker once
// full (a block that fails while it is read leaves nothing behind, as
// ReadBrush does).
void ReadBrushBlock(BrushBatches& brushes, MapLineReader& reader, QuakeEntity* owner) {
    BrushBatch& batch = brushes.Current();
    BrushLines& lines = batch.lines;
    const size_t text = lines.text.size();
    const size_t first = lines.starts.size();
    if (!ReadBrushLines(reader, lines)) {
        lines.text.resize(text);
        lines.starts.resize(first);
        lines.numbers.resize(first);
        return;
    }
    BrushBatch::Brush brush;
    brush.firstLine = static_cast<uint32_t>(first);
    brush.lineCount = static_cast<uint32_t>(lines.starts.size() - first);
    brush.closingLine = reader.lineNumber;
    brush.owner = owner;
    batch.brushes.push_back(brush);
    if (batch.brushes.size() >= kBatchBrushes) brushes.Hand();
}

// What building the brushes said, in file order: "Could not find major axis"
// on standard output, a diagnostic for every brush that failed. False, with
// the closing line in `failure`, when memory ran out.
bool ReportBrushes(std::vector<std::unique_ptr<BrushBatch>>& batches, QuakeMap& quakeMap, MapParseFailure& failure) {
    for (const auto& batch : batches) {
        for (const BrushBatch::Brush& brush : batch->brushes) {
            if (brush.noAxis) ReportNoMajorAxis();
            for (uint32_t i = 0; i < brush.refusedCount && !batch->outOfMemory; ++i) {
                const RefusedPlaneLine& line = batch->refused[brush.firstRefused + i];
                quakeMap.AddDiagnostic(line.line, RefusedPlaneDiagnostic(line));
            }
            if (!brush.object && !batch->outOfMemory)
                quakeMap.AddDiagnostic(brush.closingLine, BrushDiagnostic(brush.closingLine, brush.beyondLimit));
        }
        if (batch->outOfMemory) {
            failure = {"out of memory", batch->brushes.back().closingLine};
            return false;
        }
    }
    return true;
}

// The second stage, on the built objects: entities, textures (looked up in
// the order ConvertToMap looks them up: brushes from the end of the file),
// derived data, and the objects linked so that the map lists them in file order.
// Its message is the entity class list's.
Result ConvertBatches(QuakeMap& quakeMap, std::vector<std::unique_ptr<BrushBatch>>& batches, Map*& converted) {
    Map* map = new Map(quakeMap.fileName);
    Result result = LoadQuakeEntityNames();
    ConvertEntities(quakeMap, map);

    std::vector<BrushBatch::Brush*> built;
    // Textures come from the WAD files the map's WAD list leads to; the
    // WADs not found are named in one notice.
    const MapWads wads = FindMapWads(map->wadName, map->name);
    TextureNameCache textures(wads.paths);
    const std::string missing = MissingWadsMessage(wads);
    if (!missing.empty()) result.Note(missing, kQuakeLoadCaption);
    for (auto batch = batches.rbegin(); batch != batches.rend(); ++batch)
        for (auto brush = (*batch)->brushes.rbegin(); brush != (*batch)->brushes.rend(); ++brush) {
            if (!brush->object) continue;
            for (int32_t j = 0; j < brush->object->faceCount; ++j)
                brush->object->faces[j].texture =
                    textures.Resolve((*batch)->names[(*batch)->faceNames[brush->firstFace + j]].data());
            built.push_back(&*brush);
        }
    ParallelFor(built.size(), 256, [&built](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) built[i]->object->Update();
    });
    for (BrushBatch::Brush* brush : built) {
        AddImportedObject(map, brush->object, brush->owner ? brush->owner->entity : nullptr);
        brush->object = nullptr;  // the map's now
    }
    quakeMap.Clear();
    ReleaseQuakeEntityNames();
    converted = map;
    return result;
}

// Reads the rest of the file, only to learn whether it can be read.
bool RestReads(MapLineReader& reader) {
    while (reader.ReadLine()) {}
    return !reader.failed();
}

Result Import(QuakeMap& quakeMap, Map*& map) {
    if (!quakeMap.NameFits()) return Result::Failure(kQuakeOpenMessage, kQuakeLoadCaption);
    OpenFailure unopened;
    FILE* file = OpenRegularFile(quakeMap.fileName, &unopened);
    if (!file) return Result::Failure(kQuakeOpenMessage, kQuakeLoadCaption, unopened.Reason());
    MapLineReader reader(file);
    BrushBatches brushes(BuildBatch, kWaitingBatches);
    MapParseFailure failure;
    bool parsed = ParseMapText(
        reader, quakeMap,
        [&brushes](MapLineReader& lines, QuakeEntity* owner) { ReadBrushBlock(brushes, lines, owner); }, failure);
    const bool readable = parsed ? !reader.failed() : RestReads(reader);
    std::fclose(file);
    brushes.Finish();
    // A file that cannot be read whole is not parsed at all.
    if (!readable) {
        quakeMap.Clear();
        return Result::Failure(kQuakeOpenMessage, kQuakeLoadCaption);
    }
    if (!ReportBrushes(brushes.batches(), quakeMap, failure)) parsed = false;
    if (!parsed) {
        quakeMap.Clear();
        return ParseFailure(failure);
    }
    return ConvertBatches(quakeMap, brushes.batches(), map);
}

}  // namespace

Result ImportQuakeMap(const char* path, Map*& map, std::vector<std::string>* diagnostics) {
    map = nullptr;
    QuakeMap quakeMap(path);
    Result result = Import(quakeMap, map);
    // What was left out makes the import not whole.
    if (!quakeMap.diagnostics.empty()) result.Omit();
    if (diagnostics) {
        *diagnostics = quakeMap.diagnostics;
    } else if (!quakeMap.diagnostics.empty()) {
        result.Note(DiagnosticsSummary(quakeMap.diagnostics), kQuakeLoadCaption);
    }
    return result;
}
