// Quake .MAP export: the world entity with its brushes, then every entity
// with its pairs and brushes; each face written as the plane through its
// first three corners, rounded to whole units.
#include "quake/MapExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/App.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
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

// The file an export replaces: the target of a symbolic link rather than the
// link itself, so that exporting through a link keeps the link.
std::string ReplacementTarget(const char* path) {
    struct stat info {};
    if (::lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path, nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
}

// A replaced file keeps its permissions; a new one gets those fopen would give.
mode_t ModeForReplacement(const char* path) {
    struct stat existing {};
    if (::stat(path, &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Creates the temporary file beside `target`; null when the target cannot be
// replaced (a folder, a file we may not write) or nothing can be created.
FILE* CreateTemporary(const std::string& target, std::string& temporary) {
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && (S_ISDIR(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)) return nullptr;
    temporary = target + ".XXXXXX";
    const int descriptor = ::mkstemp(&temporary[0]);
    if (descriptor < 0) return nullptr;
    ::fchmod(descriptor, ModeForReplacement(target.c_str()));
    FILE* file = ::fdopen(descriptor, "w");
    if (!file) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
    }
    return file;
}

}  // namespace

int ExportMap(Map* map, const char* path) {
    if (!map || !path || !*path) {
        ShowError("Couldn't save map", "ExportMap");
        return 0;
    }
    // Written beside the target and renamed over it, so that a failed write
    // never leaves a partial file in place of the old one.
    const std::string target = ReplacementTarget(path);
    std::string temporary;
    FILE* file = CreateTemporary(target, temporary);
    if (!file) {
        ShowError("Couldn't save map", "ExportMap");
        return 0;
    }

    const std::string out = MapText(*map);

    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        ShowError("Couldn't save map", "ExportMap");
        return 0;
    }
    return 1;
}
