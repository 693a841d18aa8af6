// Quake .MAP export: the world entity with its brushes, then every entity
// with its pairs and brushes; each face written as the plane through its
// first three corners, rounded to whole units.
#include "quake/MapExport.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "document/Entity.h"
#include "document/FileReplacement.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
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

// Update first, so that every face's plane points are its corners 0, 1, 2;
// the rounded points are stored back into the face.
void WriteBrush(std::string& out, MapObject& object) {
    object.Update();
    out += "{\n";
    for (int32_t f = 0; f < object.faceCount; ++f) {
        Face& face = object.faces[f];
        int p[9];
        for (int k = 0; k < 3; ++k) {
            Vertex& point = face.planePoints[k];
            point.x = RoundToInteger(point.x);
            point.y = RoundToInteger(point.y);
            point.z = RoundToInteger(point.z);
            p[3 * k] = TruncateToInt(point.x);
            p[3 * k + 1] = TruncateToInt(point.y);
            p[3 * k + 2] = TruncateToInt(point.z);
        }
        const char* textureName = face.texture ? face.texture->name : kDefaultTextureName;
        Append(out, " ( %d %d %d ) ( %d %d %d ) ( %d %d %d ) ", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
               p[8]);
        Append(out, "%s ", textureName);
        Append(out, "%d ", TruncateToInt(face.soffs));
        Append(out, "%d ", TruncateToInt(face.toffs));
        Append(out, "%d ", TruncateToInt(face.rot));
        Append(out, "%f ", static_cast<double>(face.sscale));
        Append(out, "%f\n", static_cast<double>(face.tscale));
    }
    out += "}\n";
}

// The whole .MAP text of the map. "%f" writes a decimal point here even when
// the process runs in a locale with a decimal comma.
std::string MapText(Map& map) {
    const ScopedCNumberLocale numbers;
    std::string out;
    out += "{\n";
    out += "\"classname\" \"worldspawn\"\n";
    Append(out, "\"wad\" \"%s\"\n", map.wadName);
    for (MapObject* object = map.objects; object; object = object->next)
        if (!object->entity) WriteBrush(out, *object);
    out += "}\n";
    for (Entity* entity = map.entities; entity; entity = entity->next) {
        out += "{\n";
        for (int32_t i = 0; i < entity->pairCount; ++i)
            Append(out, "\"%s\" \"%s\"\n", entity->keys[i], entity->values[i]);
        for (BrushNode* node = entity->brushes; node; node = node->next)
            if (node->object) WriteBrush(out, *node->object);
        out += "}\n";
    }
    return out;
}

}  // namespace

int ExportMap(Map* map, const char* path) {
    if (!map || !path || !*path) {
        ShowError("Couldn't save map", "ExportMap");
        return 0;
    }
    // Written beside the target and renamed over it, so that a failed write
    // never leaves a partial file in place of the old one. The text is made
    // (and the plane points rounded) only once the file could be created.
    FileReplacement replacement;
    if (!replacement.Begin(path, "w")) {
        ShowError("Couldn't save map", "ExportMap");
        return 0;
    }
    const std::string out = MapText(*map);
    FILE* file = replacement.file();
    if (!replacement.Commit(std::fwrite(out.data(), 1, out.size(), file) == out.size())) {
        ShowError("Couldn't save map", "ExportMap");
        return 0;
    }
    return 1;
}
