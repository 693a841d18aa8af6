// Quake .MAP export: the world entity with its pairs and brushes, then every
// entity with its pairs and brushes; each face written as three whole-number
// points of its plane (ExportPlanes.h).
#include "quake/MapExport.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "document/Entity.h"
#include "document/FileReplacement.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
#include "quake/ExportPlanes.h"
#include "quake/MapLineReader.h"
#include "texture/TextureLibrary.h"

namespace {

// Truncation toward zero, as "%d" of a converted float prints it; values an
// int cannot hold clamp instead of being undefined.
int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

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
std::string TextureNameField(const char* name, int32_t& replaced) {
    std::string field = name;
    for (char& c : field) {
        if (!IsFieldSpace(c) && c != '}') continue;
        c = '_';
        ++replaced;
    }
    return field;
}

void WritePlaneLine(std::string& out, Face& face, const ExportedPlane& line, int32_t& replaced) {
    int p[9];
    for (int k = 0; k < 3; ++k) {
        Vertex& point = face.planePoints[k];
        point.x = line.points[k].x;
        point.y = line.points[k].y;
        point.z = line.points[k].z;
        p[3 * k] = TruncateToInt(point.x);
        p[3 * k + 1] = TruncateToInt(point.y);
        p[3 * k + 2] = TruncateToInt(point.z);
    }
    const char* textureName = face.texture ? face.texture->name : kDefaultTextureName;
    Append(out, " ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) ", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    Append(out, "%s ", TextureNameField(textureName, replaced).c_str());
    Append(out, "%d ", TruncateToInt(face.soffs));
    Append(out, "%d ", TruncateToInt(face.toffs));
    Append(out, "%d ", TruncateToInt(face.rot));
    Append(out, "%f ", static_cast<double>(face.sscale));
    Append(out, "%f\n", static_cast<double>(face.tscale));
}

// The points written are stored back into the face's plane points.
void WriteBrush(std::string& out, const ExportedBrush& brush, int32_t& replaced) {
    if (!brush.written) return;
    out += "{\n";
    for (const ExportedPlane& line : brush.planes)
        WritePlaneLine(out, brush.object->faces[line.face], line, replaced);
    out += "}\n";
}

// A key, value or WAD name as a .MAP line can hold it: a double quote would
// end the field and a control character (CR, LF) the line, so they become
// ' and a blank. `replaced` counts the characters changed.
std::string LineField(const char* text, int32_t& replaced) {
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
    Append(out, "\"%s\" \"%s\"\n", LineField(key, replaced).c_str(), LineField(value, replaced).c_str());
}

}  // namespace

// "%f" writes a decimal point here even when the process runs in a locale
// with a decimal comma.
std::string ExportMapText(Map& map, ExportChanges& changes) {
    const ScopedCNumberLocale numbers;
    // The planes of all brushes are chosen together, so that faces of
    // different brushes on one plane are written the same.
    std::vector<MapObject*> objects;
    for (MapObject* object = map.objects; object; object = object->next)
        if (!object->entity) objects.push_back(object);
    for (Entity* entity = map.entities; entity; entity = entity->next)
        for (BrushNode* node = entity->brushes; node; node = node->next)
            if (node->object) objects.push_back(node->object);
    const std::vector<ExportedBrush> brushes = ChooseExportPlanes(objects, changes.planes);

    int32_t& replaced = changes.replacedCharacters;
    std::string out;
    size_t next = 0;
    out += "{\n";
    out += "\"classname\" \"worldspawn\"\n";
    AppendPair(out, "wad", map.wadName, replaced);
    for (const auto& pair : map.worldPairs)
        if (!IsWorldHeaderKey(pair.first.c_str())) AppendPair(out, pair.first.c_str(), pair.second.c_str(), replaced);
    for (MapObject* object = map.objects; object; object = object->next)
        if (!object->entity) WriteBrush(out, brushes[next++], changes.replacedInTextureNames);
    out += "}\n";
    for (Entity* entity = map.entities; entity; entity = entity->next) {
        out += "{\n";
        for (int32_t i = 0; i < entity->pairCount; ++i) AppendPair(out, entity->keys[i], entity->values[i], replaced);
        for (BrushNode* node = entity->brushes; node; node = node->next)
            if (node->object) WriteBrush(out, brushes[next++], changes.replacedInTextureNames);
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

// What the export had to change, for its message; empty when nothing.
std::string ChangesText(const ExportChanges& changes) {
    std::string text;
    AppendCount(text, changes.planes.brushesLeftOut, "brush", "brushes",
                "with fewer than 4 faces that bound anything left out.");
    AppendCount(text, changes.planes.facesWithoutArea, "face", "faces", "without area left out.");
    AppendCount(text, changes.replacedCharacters, "character", "characters",
                "in keys, values or the WAD name replaced (\" by ', control characters by blanks).");
    AppendCount(text, changes.replacedInTextureNames, "character", "characters",
                "in texture names replaced by _ (blanks, line ends and }).");
    return text.empty() ? text : "The map was exported with these changes:" + text;
}

}  // namespace

int ExportMap(Map* map, const char* path) {
    if (!map || !path || !*path) {
        ShowError("Couldn't save map", "ExportMap");
        return 0;
    }
    // Written beside the target and renamed over it, so that a failed write
    // never leaves a partial file in place of the old one. The text is made
    // (and the plane points stored) only once the file could be created.
    FileReplacement replacement;
    if (!replacement.Begin(path, "w")) {
        ShowError("Couldn't save map", "ExportMap");
        return 0;
    }
    ExportChanges changes;
    const std::string out = ExportMapText(*map, changes);
    FILE* file = replacement.file();
    if (!replacement.Commit(std::fwrite(out.data(), 1, out.size(), file) == out.size())) {
        ShowError("Couldn't save map", "ExportMap");
        return 0;
    }
    const std::string text = ChangesText(changes);
    if (!text.empty()) ShowError(text, "ExportMap");
    return 1;
}
