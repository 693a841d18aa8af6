// The second stage of the Quake import: parsed entities and brushes become
// the entities and objects of a new Map, in file order.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "geometry/ObjectArrays.h"
#include "quake/BrushPolygons.h"
#include "quake/MapConversion.h"
#include "quake/MapLineReader.h"
#include "quake/QuakeMap.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureNameCache.h"

namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const size_t length = std::strlen(b);
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Reads up to `count` floats as "%f %f %f" does; the ones that do not parse
// keep their values (with a decimal point whatever the process's numeric
// locale). Returns how many were read.
int ReadFloats(const std::string& text, float* out, int count) {
    const char* p = text.c_str();
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        const float value = strtof_l(p, &end, CNumberLocale());
        if (end == p) break;
        out[read++] = value;
        p = end;
    }
    return read;
}

}  // namespace

void ConvertEntities(QuakeMap& quakeMap, Map* map) {
    char wadName[kWadNameSize] = {};
    for (QuakeEntity* parsed = quakeMap.entities; parsed; parsed = parsed->next) {
        bool world = false;
        bool playerStart = false;
        bool hasOrigin = false;
        bool hasAngle = false;
        float origin[3] = {0.0f, 0.0f, 0.0f};
        float angle = 0.0f;
        for (int32_t i = 0; i < parsed->pairCount(); ++i) {
            const std::string& key = parsed->keys[i];
            const std::string& value = parsed->values[i];
            if (EqualsIgnoringCase(key, "classname")) {
                if (EqualsIgnoringCase(value, "worldspawn")) world = true;
                if (EqualsIgnoringCase(value, "info_player_start")) playerStart = true;
            } else if (EqualsIgnoringCase(key, "wad")) {
                CopyString(wadName, value.c_str(), sizeof wadName);
            } else if (EqualsIgnoringCase(key, "origin")) {
                ReadFloats(value, origin, 3);
                hasOrigin = true;
            } else if (EqualsIgnoringCase(key, "angle")) {
                ReadFloats(value, &angle, 1);
                hasAngle = true;
            }
        }
        if (world) {
            // The world nearest the start of the file, like its "wad", gives
            // the map its other world pairs.
            // "mapversion" "220" among them says the map's faces carry
            // texture axes: the export writes the map in that form again.
            map->worldPairs.clear();
            for (int32_t i = 0; i < parsed->pairCount(); ++i)
                if (!IsWorldHeaderKey(parsed->keys[i].c_str()))
                    map->worldPairs.emplace_back(parsed->keys[i], parsed->values[i]);
            continue;
        }

        std::vector<const char*> keys(parsed->keys.size());
        std::vector<const char*> values(parsed->values.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            keys[i] = parsed->keys[i].c_str();
            values[i] = parsed->values[i].c_str();
        }
        Entity* entity = new Entity(keys.data(), values.data(), parsed->pairCount(), parsed->hasBrushes);
        entity->map = map;
        parsed->entity = entity;
        map->AddEntity(entity);
        // A player start without an origin or an angle leaves that setting alone.
        if (playerStart && hasOrigin) map->startPosition = Vec3{origin[0], origin[1], origin[2]};
        if (playerStart && hasAngle) map->startYaw = angle;
    }
    // The list runs from the end of the file, so the "wad" key nearest the
    // start of the file is the one kept.
    CopyString(map->wadName, wadName, sizeof map->wadName);
}

MapObject* NewObjectForBrush(const QuakeBrush& brush) {
    thread_local std::vector<int32_t> corners;
    corners.resize(brush.faces.size());
    for (size_t j = 0; j < brush.faces.size(); ++j) corners[j] = brush.faces[j].indexCount;
    MapObject* object = new MapObject();
    const int32_t vertexCount = static_cast<int32_t>(brush.vertices.size());
    if (!AllocateObjectArrays(*object, vertexCount, static_cast<int32_t>(brush.faces.size()), corners.data())) {
        delete object;
        throw std::bad_alloc();
    }
    object->primitiveType = 0;
    for (int32_t i = 0; i < object->vertexCount; ++i) {
        object->vertices[i].x = brush.vertices[i].x;
        object->vertices[i].y = brush.vertices[i].y;
        object->vertices[i].z = brush.vertices[i].z;
        object->vertices[i].selected = 0;
    }
    for (int32_t j = 0; j < object->faceCount; ++j) {
        const BrushFace& source = brush.faces[j];
        Face& face = object->faces[j];
        for (int k = 0; k < 3; ++k) {
            face.planePoints[k].x = source.planePoints[k].x;
            face.planePoints[k].y = source.planePoints[k].y;
            face.planePoints[k].z = source.planePoints[k].z;
            face.planePoints[k].selected = 0;
        }
        std::memcpy(face.indices, brush.FaceIndices(source), sizeof(int32_t) * face.vertexCount);
        face.alignment = WithUsableScales(source.alignment);
    }
    object->readPlanes = brush.readPlanes;
    return object;
}

void AddImportedObject(Map* map, MapObject* object, Entity* entity) {
    object->map = map;
    object->entity = entity;
    map->AddObject(object);
    if (entity) entity->AddBrush(object);
}

Result ConvertToMap(QuakeMap& quakeMap, Map*& converted) {
    Map* map = new Map(quakeMap.fileName);
    Result result = LoadQuakeEntityNames();
    ConvertEntities(quakeMap, map);

    // Textures come from the WAD files the map's WAD list leads to; the
    // WADs not found are named in one notice.
    const MapWads wads = FindMapWads(map->wadName, map->name);
    TextureNameCache textures(wads.paths);
    const std::string missing = MissingWadsMessage(wads);
    if (!missing.empty()) result.Note(missing, kQuakeLoadCaption);
    for (QuakeBrush* brush = quakeMap.brushes; brush; brush = brush->next) {
        MapObject* object = NewObjectForBrush(*brush);
        // Each name is looked up once per import, faces in order, brushes
        // from the end of the file.
        for (int32_t j = 0; j < object->faceCount; ++j)
            object->faces[j].texture = textures.Resolve(brush->faces[j].textureName);
        object->Update();
        AddImportedObject(map, object, brush->owner ? brush->owner->entity : nullptr);
        brush->faces.clear();
        brush->faces.shrink_to_fit();
        brush->vertices.clear();
        brush->vertices.shrink_to_fit();
        brush->indices.clear();
        brush->indices.shrink_to_fit();
    }

    quakeMap.Clear();
    ReleaseQuakeEntityNames();
    converted = map;
    return result;
}

std::string DiagnosticsSummary(const std::vector<std::string>& diagnostics) {
    constexpr size_t kShownLines = 5;
    if (diagnostics.empty()) return {};
    std::string text;
    for (size_t i = 0; i < diagnostics.size() && i < kShownLines; ++i) text += diagnostics[i] + "\n";
    if (diagnostics.size() > kShownLines) text += "...\n";
    // Most often every line is a brush that could not be built.
    bool onlyBrushes = true;
    for (const std::string& line : diagnostics)
        onlyBrushes = onlyBrushes && (line.rfind("Error encountered", 0) == 0 || line.rfind("Brush ending", 0) == 0);
    char count[96];
    if (onlyBrushes)
        std::snprintf(count, sizeof count, "%zu %s could not be built.", diagnostics.size(),
                      diagnostics.size() == 1 ? "brush" : "brushes");
    else
        std::snprintf(count, sizeof count, "%zu %s of the map left out.", diagnostics.size(),
                      diagnostics.size() == 1 ? "part" : "parts");
    return text + count;
}
