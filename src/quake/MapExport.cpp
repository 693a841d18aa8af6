// Quake .MAP export: the world entity with its pairs and brushes, then every
// entity with its pairs and brushes; each face written as three whole-number
// points of its plane (ExportPlanes.h).
#include "quake/MapExport.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "document/Entity.h"
#include "document/FileReplacement.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "quake/ExportPlanes.h"
#include "quake/ExportReadBack.h"
#include "quake/MapLineReader.h"
#include "texture/TextureLibrary.h"

namespace {

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof buffer) {
        out.append(buffer, static_cast<size_t>(length));
        return;
    }
    std::string large(static_cast<size_t>(length) + 1, '\0');
    va_start(arguments, format);
    std::vsnprintf(&large[0], large.size(), format, arguments);
    va_end(arguments);
    out.append(large.data(), static_cast<size_t>(length));
}

// A texture name as the one field a plane line gives it: the reader ends the
// name at a blank, the line at a line end and the brush at a line holding a
// "}", so each such character becomes '_'. `replaced` counts them.
void AppendTextureNameField(std::string& out, const char* name, int32_t& replaced) {
    for (const char* c = name; *c; ++c) {
        if (!IsFieldSpace(*c) && *c != '}') {
            out += *c;
            continue;
        }
        out += '_';
        ++replaced;
    }
}

// "%d", without the cost of a format string: a plane line is mostly numbers.
void AppendInt(std::string& out, int value) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
}

// " ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) ", the name and "%d %d %d %f %f\n".
void WritePlaneLine(std::string& out, Face& face, const ExportedPlane& line, int32_t& replaced) {
    for (int k = 0; k < 3; ++k) {
        Vertex& point = face.planePoints[k];
        point.x = line.points[k].x;
        point.y = line.points[k].y;
        point.z = line.points[k].z;
    }
    int p[9];
    PlaneLineNumbers(line, p);
    for (int k = 0; k < 3; ++k) {
        out += " ( ";
        AppendInt(out, p[3 * k]);
        out += ' ';
        AppendInt(out, p[3 * k + 1]);
        out += ' ';
        AppendInt(out, p[3 * k + 2]);
        out += " )";
    }
    out += ' ';
    AppendTextureNameField(out, face.texture ? face.texture->name : kDefaultTextureName, replaced);
    const TextureAlignment& alignment = face.alignment;
    for (float value : {alignment.soffs, alignment.toffs, alignment.rot}) {
        out += ' ';
        AppendInt(out, TruncateToInt(value));
    }
    Append(out, " %f %f\n", static_cast<double>(alignment.sscale), static_cast<double>(alignment.tscale));
}

// The points written are stored back into the face's plane points. A brush
// that will not read back whole is noted with its place in the file: the
// entity's number (the world is 0) and the brush's number in the entity.
void WriteBrush(std::string& out, const ExportedBrush& brush, int32_t entity, int32_t& brushNumber,
                ExportChanges& changes) {
    if (!brush.written) return;
    if (!brush.readsBackWhole && changes.notReadBack.size() < kNotReadBackShown)
        changes.notReadBack.push_back({entity, brushNumber});
    ++brushNumber;
    out += "{\n";
    for (const ExportedPlane& line : brush.planes)
        WritePlaneLine(out, brush.object->faces[line.face], line, changes.replacedInTextureNames);
    out += "}\n";
}

// A value or WAD name as a .MAP line can hold it: a double quote would end
// the field and a control character (CR, LF) the line, so they become ' and a
// blank. `replaced` counts the characters changed.
std::string ValueField(const char* text, int32_t& replaced) {
    std::string field = text ? text : "";
    for (char& c : field) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"') {
            c = '\'';
            ++replaced;
        } else if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
            ++replaced;
        }
    }
    return field;
}

void AppendPair(std::string& out, const char* key, const char* value, int32_t& replaced) {
    Append(out, "\"%s\" \"%s\"\n", ExportKeyField(key, replaced).c_str(), ValueField(value, replaced).c_str());
}

}  // namespace

std::string ExportKeyField(const char* key, int32_t& replaced) {
    std::string field = key ? key : "";
    for (char& c : field) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"') {
            c = '\'';
            ++replaced;
        } else if (byte <= 0x20 || byte == 0x7F) {
            c = '_';
            ++replaced;
        }
    }
    return field;
}

std::string ExportMapText(Map& map, ExportChanges& changes) { return ExportMapText(map, changes, nullptr); }

// "%f" writes a decimal point here even when the process runs in a locale
// with a decimal comma.
std::string ExportMapText(Map& map, ExportChanges& changes, const ExportPart* part) {
    const ScopedCNumberLocale numbers;
    const auto writesSolid = [part](const MapObject* object) {
        return !part || part->solids.count(object) > 0 || (object->entity && part->entities.count(object->entity) > 0);
    };
    const auto writesEntity = [&](const Entity* entity) {
        if (!part || part->entities.count(entity) > 0) return true;
        for (const BrushNode* node = entity->brushes; node; node = node->next)
            if (node->object && part->solids.count(node->object) > 0) return true;
        return false;
    };
    // The planes of all brushes are chosen together, so that faces of
    // different brushes on one plane are written the same.
    std::vector<MapObject*> objects;
    for (MapObject* object = map.objects; object; object = object->next)
        if (!object->entity && writesSolid(object)) objects.push_back(object);
    const bool worldBlock = !part || !objects.empty();
    for (Entity* entity = map.entities; entity; entity = entity->next)
        if (writesEntity(entity))
            for (BrushNode* node = entity->brushes; node; node = node->next)
                if (node->object && writesSolid(node->object)) objects.push_back(node->object);
    const std::vector<ExportedBrush> brushes = ChooseExportPlanes(objects, changes.planes);

    int32_t& replaced = changes.replacedCharacters;
    std::string out;
    size_t next = 0;
    // Entities are numbered by their place in the text, the world (when written) being 0.
    int32_t entityNumber = worldBlock ? 0 : -1;
    int32_t brushNumber = 0;
    if (worldBlock) {
        out += "{\n";
        out += "\"classname\" \"worldspawn\"\n";
        AppendPair(out, "wad", map.wadName, replaced);
        // A part carries solids to another map, which keeps its own world keys.
        if (!part)
            for (const auto& pair : map.worldPairs)
                if (!IsWorldHeaderKey(pair.first.c_str()))
                    AppendPair(out, pair.first.c_str(), pair.second.c_str(), replaced);
        for (MapObject* object = map.objects; object; object = object->next)
            if (!object->entity && writesSolid(object))
                WriteBrush(out, brushes[next++], entityNumber, brushNumber, changes);
        out += "}\n";
    }
    for (Entity* entity = map.entities; entity; entity = entity->next) {
        if (!writesEntity(entity)) continue;
        ++entityNumber;
        brushNumber = 0;
        out += "{\n";
        for (int32_t i = 0; i < entity->pairCount; ++i) AppendPair(out, entity->keys[i], entity->values[i], replaced);
        for (BrushNode* node = entity->brushes; node; node = node->next)
            if (node->object && writesSolid(node->object))
                WriteBrush(out, brushes[next++], entityNumber, brushNumber, changes);
        out += "}\n";
    }
    return out;
}

namespace {

void AppendCount(std::string& text, int32_t count, const char* one, const char* many, const char* rest) {
    if (count <= 0) return;
    char line[256];
    std::snprintf(line, sizeof line, "\n%d %s %s", count, count == 1 ? one : many, rest);
    text += line;
}

// "N brushes will not read back whole: entity 0 brush 12, ..." with the
// places noted; empty when every brush will.
std::string NotReadBackText(const ExportChanges& changes) {
    const int32_t count = changes.planes.brushesNotReadBack;
    if (count <= 0) return {};
    std::string text = std::to_string(count) + (count == 1 ? " brush" : " brushes") + " will not read back whole:";
    for (size_t i = 0; i < changes.notReadBack.size(); ++i) {
        text += i == 0 ? " " : ", ";
        text += "entity " + std::to_string(changes.notReadBack[i].first) + " brush " +
                std::to_string(changes.notReadBack[i].second);
    }
    const int64_t unnamed = static_cast<int64_t>(count) - static_cast<int64_t>(changes.notReadBack.size());
    if (unnamed > 0) text += " and " + std::to_string(unnamed) + " more";
    return text + ". Their planes as written bound fewer faces, or no solid; they were written all the same.";
}

}  // namespace

std::string ExportChangesText(const ExportChanges& changes) {
    std::string text;
    AppendCount(text, changes.planes.brushesLeftOut, "brush", "brushes",
                "with fewer than 4 faces that bound anything left out.");
    AppendCount(text, changes.planes.facesWithoutArea, "face", "faces", "without area left out.");
    AppendCount(text, changes.replacedCharacters, "character", "characters",
                "in keys, values or the WAD name replaced (\" by ', blanks and control characters in keys by _, "
                "other control characters by blanks).");
    AppendCount(text, changes.replacedInTextureNames, "character", "characters",
                "in texture names replaced by _ (blanks, line ends and }).");
    if (!text.empty()) text = "The map was exported with these changes:" + text;
    const std::string notWhole = NotReadBackText(changes);
    if (!notWhole.empty()) text += (text.empty() ? "" : "\n") + notWhole;
    return text;
}

Result ExportMap(Map* map, const char* path) {
    constexpr const char* kCaption = "ExportMap";
    constexpr const char* kFailure = "Couldn't save map";
    if (!map || !path || !*path) return Result::Failure(kFailure, kCaption);
    // Written beside the target and renamed over it, so that a failed write
    // never leaves a partial file in place of the old one. The text is made
    // (and the plane points stored) only once the file could be created.
    FileReplacement replacement;
    if (!replacement.Begin(path, "w")) return Result::Failure(kFailure, kCaption, FileReplacement::LastErrorReason());
    ExportChanges changes;
    const std::string out = ExportMapText(*map, changes);
    FILE* file = replacement.file();
    if (!replacement.Commit(std::fwrite(out.data(), 1, out.size(), file) == out.size()))
        return Result::Failure(kFailure, kCaption, FileReplacement::LastErrorReason());
    Result result;
    const std::string text = ExportChangesText(changes);
    if (!text.empty()) result.Note(text, kCaption);
    return result;
}
