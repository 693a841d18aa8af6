// The selection as clipboard .MAP text, and pasting such text: the text is
// cut into runs of entity blocks and runs of bare brush blocks (which get a
// world block around them), each run read by the import's reader with its
// own line numbers, and what they hold added to the map.
#include "quake/MapTextClipboard.h"

#include <memory>
#include <new>
#include <vector>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/SolidChanges.h"
#include "geometry/MapObject.h"
#include "quake/BrushReader.h"
#include "quake/MapConversion.h"
#include "quake/MapExport.h"
#include "quake/MapLineReader.h"
#include "quake/QuakeMap.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureNameCache.h"

namespace {

constexpr const char* kExportCaption = "ExportMap";

// ---- cutting the text into runs ---------------------------------------------

// A run of the text: whole blocks of one kind, with the lines between them.
struct TextRun {
    std::string text;
    int32_t firstLine = 1;
    bool bareBrushes = false;
    bool cutShort = false;  // the text ends inside its last brush
};

// The text's lines, each with its newline.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A byte-order mark is not part of the first line (the reader skips it too).
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

// The line's first character after blanks, as the reader classifies lines.
char Lead(const std::string& line) { return *SkipBlanks(line.c_str()); }

// Blank or a comment: a line the reader passes over wherever it stands.
bool Passes(const std::string& line) {
    const char* p = SkipBlanks(line.c_str());
    return *p == '\0' || *p == '\n' || *p == '\r' || (p[0] == '/' && p[1] == '/');
}

// The line after `i` that is not passed over; the line count when none is.
size_t NextMeaningful(const std::vector<std::string>& lines, size_t i) {
    for (size_t j = i + 1; j < lines.size(); ++j)
        if (!Passes(lines[j])) return j;
    return lines.size();
}

// The index of the line that ends a brush whose "{" is line `open`: the
// first after it that holds a "}", as the brush reader ends brushes; the
// line count when the text ends first.
size_t BrushEnd(const std::vector<std::string>& lines, size_t open) {
    for (size_t j = open + 1; j < lines.size(); ++j)
        if (lines[j].find('}') != std::string::npos) return j;
    return lines.size();
}

// The index of the line that closes an entity whose "{" is line `open`,
// past its brush blocks; the line count when the text ends first.
size_t EntityEnd(const std::vector<std::string>& lines, size_t open) {
    for (size_t j = open + 1; j < lines.size(); ++j) {
        const char lead = Lead(lines[j]);
        if (lead == '{') j = BrushEnd(lines, j);
        else if (lead == '}') return j;
    }
    return lines.size();
}

std::vector<TextRun> CutIntoRuns(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    std::vector<TextRun> runs;
    const auto add = [&](size_t first, size_t last, bool bare) {
        if (runs.empty() || runs.back().bareBrushes != bare) {
            runs.push_back({});
            runs.back().firstLine = static_cast<int32_t>(first) + 1;
            runs.back().bareBrushes = bare;
        }
        for (size_t j = first; j <= last && j < lines.size(); ++j) runs.back().text += lines[j];
        if (last >= lines.size()) runs.back().cutShort = true;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Lead(lines[i]) != '{') {
            // Blank lines and comments go with whatever run is open; anything
            // else is for the reader to judge at entity level.
            add(i, i, !runs.empty() && runs.back().bareBrushes && Passes(lines[i]));
            continue;
        }
        const size_t next = NextMeaningful(lines, i);
        const bool bare = next < lines.size() && Lead(lines[next]) == '(';
        const size_t end = bare ? BrushEnd(lines, i) : EntityEnd(lines, i);
        add(i, end, bare);
        i = end;
    }
    return runs;
}

// ---- reading the runs ------------------------------------------------------

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

bool IsWorld(const QuakeEntity& entity) {
    for (int32_t i = 0; i < entity.pairCount(); ++i)
        if (EqualsIgnoringCase(entity.keys[i], "classname")) return EqualsIgnoringCase(entity.values[i], "worldspawn");
    return false;
}

// Reads every run; the first that fails is the result, and nothing is kept.
Result ReadRuns(const std::string& text, std::vector<std::unique_ptr<QuakeMap>>& maps) {
    for (TextRun& run : CutIntoRuns(text)) {
        auto parsed = std::make_unique<QuakeMap>("");
        Result result;
        if (run.bareBrushes) {
            // Brushes with no entity around them belong to the world: a world
            // block is put around them, on no line of the text's own.
            std::string wrapped = "{\n" + run.text;
            if (!run.cutShort) wrapped += "}\n";
            result = parsed->Parse(std::move(wrapped), run.firstLine - 1);
            if (result.ok() && parsed->entities) SetKeyValue(*parsed->entities, "classname", "worldspawn");
        } else {
            result = parsed->Parse(std::move(run.text), run.firstLine);
        }
        if (!result.ok()) {
            maps.clear();
            return result;
        }
        maps.push_back(std::move(parsed));
    }
    return {};
}

// Whether the parsed runs give anything to add: a brush, or an entity other
// than the world that has pairs.
bool AnythingToPaste(const std::vector<std::unique_ptr<QuakeMap>>& maps) {
    for (const auto& parsed : maps) {
        if (parsed->brushes) return true;
        for (const QuakeEntity* entity = parsed->entities; entity; entity = entity->next)
            if (!IsWorld(*entity) && entity->pairCount() > 0) return true;
    }
    return false;
}

// What one run adds to the map; the lists run from the end of the text and
// everything is linked at the head, so the map gets them in text order.
void AddRun(Map& map, QuakeMap& parsed, TextureNameCache& textures, std::vector<MapObject*>& solids,
            std::vector<Entity*>& points) {
    for (QuakeEntity* source = parsed.entities; source; source = source->next) {
        if (IsWorld(*source) || source->pairCount() == 0) continue;
        std::vector<const char*> keys, values;
        for (int32_t i = 0; i < source->pairCount(); ++i) {
            keys.push_back(source->keys[static_cast<size_t>(i)].c_str());
            values.push_back(source->values[static_cast<size_t>(i)].c_str());
        }
        auto* entity = new Entity(keys.data(), values.data(), source->pairCount(), source->hasBrushes);
        entity->map = &map;
        source->entity = entity;
        map.AddEntity(entity);
        if (entity->IsPoint()) points.push_back(entity);
    }
    for (QuakeBrush* brush = parsed.brushes; brush; brush = brush->next) {
        // A brush of an entity block without pairs has no entity to go to: the world takes it.
        MapObject* object = NewObjectForBrush(*brush);
        for (int32_t j = 0; j < object->faceCount; ++j)
            object->faces[j].texture = textures.Resolve(brush->faces[static_cast<size_t>(j)].textureName);
        object->Update();
        AddImportedObject(&map, object, brush->owner ? brush->owner->entity : nullptr);
        solids.push_back(object);
    }
    parsed.Clear();
}

// Moves the pasted items rigidly so that their centre lands on `target`.
void MoveOnto(const Vec3& target, const std::vector<MapObject*>& solids, const std::vector<Entity*>& points) {
    Vec3 sum;
    float count = 0.0f;
    const auto include = [&](float x, float y, float z) {
        sum = {sum.x + x, sum.y + y, sum.z + z};
        count = count + 1.0f;
    };
    if (!solids.empty()) {
        for (const MapObject* solid : solids) include(solid->centre.x, solid->centre.y, solid->centre.z);
    } else {
        for (const Entity* entity : points) include(entity->origin.x, entity->origin.y, entity->origin.z);
    }
    if (count == 0.0f) return;
    const Vec3 d{target.x - sum.x / count, target.y - sum.y / count, target.z - sum.z / count};
    const SolidMotion motion = TranslationMotion(d);
    for (MapObject* solid : solids)
        TransformSolid(*solid, motion, [&](MapObject& object) { object.Move(d.x, d.y, d.z); });
    for (Entity* entity : points) {
        entity->Translate(d.x, d.y, d.z);
        entity->UpdateOriginValue();
    }
}

}  // namespace

Result SelectionMapText(Map& map, Scope scope, std::string& text) {
    text.clear();
    ExportPart part;
    if (scope == Scope::Brushes) {
        for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next)
            part.solids.insert(node->object);
    } else if (scope == Scope::Entities) {
        for (const EntitySelectionNode* node = map.entitySelection; node; node = node->next)
            part.entities.insert(node->entity);
    }
    if (part.solids.empty() && part.entities.empty()) return {};
    ExportChanges changes;
    text = ExportMapText(map, changes, &part);
    Result result;
    const std::string notice = ExportChangesText(changes);
    if (!notice.empty()) result.Note(notice, kExportCaption);
    return result;
}

Result PasteMapText(Map& map, const std::string& text, const Vec3* target) {
    std::vector<std::unique_ptr<QuakeMap>> parsed;
    Result result = ReadRuns(text, parsed);
    if (!result.ok() || !AnythingToPaste(parsed)) return result;
    std::vector<std::string> diagnostics;
    for (const auto& run : parsed)
        diagnostics.insert(diagnostics.end(), run->diagnostics.begin(), run->diagnostics.end());

    const int32_t stepsBefore = GetHistoryStatistics(map).undoSteps;
    bool outOfMemory = false;
    {
        EditScope edit(map);
        map.ClearVertexSelection();
        map.ClearObjectSelection();
        map.ClearEntitySelection();
        // The entity class list colours the new entities as the import colours
        // them; a missing list was told when the map was opened.
        static_cast<void>(LoadQuakeEntityNames());
        TextureNameCache textures(FindMapWads(map.wadName, map.name).paths);
        std::vector<MapObject*> solids;
        std::vector<Entity*> points;
        try {
            for (auto run = parsed.rbegin(); run != parsed.rend(); ++run) AddRun(map, **run, textures, solids, points);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        ReleaseQuakeEntityNames();
        if (target && !outOfMemory) MoveOnto(*target, solids, points);
        for (MapObject* solid : solids) map.SelectObject(solid);
        for (Entity* entity : points) map.SelectEntity(entity);
    }
    if (outOfMemory) {
        // What was added before memory ran out goes again with its step.
        if (GetHistoryStatistics(map).undoSteps > stepsBefore) static_cast<void>(Undo(map));
        return ParseFailure({"out of memory", 0});
    }

    const std::string summary = DiagnosticsSummary(diagnostics);
    if (!summary.empty()) result.Note(summary, kQuakeLoadCaption);
    return result;
}
