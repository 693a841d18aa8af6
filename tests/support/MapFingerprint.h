// A map written out as text, exactly: every solid (list order, owner, flags,
// vertex bits, faces with corners, texture and alignment bits), every entity
// (pairs, origin bits, flags, owned solids in brush list order), the world's
// WAD list and pairs, and the four selection sets in set order. Two maps with
// the same fingerprint are the same map; the text says where they differ.
// For tests of document and above.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <unordered_map>

#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace testsupport {

// Writes a map as text in two passes: the first numbers objects, entities and faces by their place
// in the map's lists, the second prints the fields with those numbers in place of pointers, so
// links compare between separately built maps. Textures are the exception, since their address is
// printed beside the name. FloatBits copies a float's bits into an integer, so values that print
// alike, or compare equal like 0.0 and -0.0, still read differently.
inline uint32_t FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline std::string MapFingerprint(const Map& map) {
    std::unordered_map<const MapObject*, int> objectAt;
    std::unordered_map<const Entity*, int> entityAt;
    std::unordered_map<const Face*, std::string> faceName;
    int position = 0;
    for (const MapObject* object = map.objects; object; object = object->next, ++position) {
        objectAt[object] = position;
        for (int32_t j = 0; j < object->faceCount; ++j)
            faceName[&object->faces[j]] = std::to_string(position) + "." + std::to_string(j);
    }
    position = 0;
    for (const Entity* entity = map.entities; entity; entity = entity->next) entityAt[entity] = position++;

    std::ostringstream out;
    out << "objects " << map.objectCount << "\n";
    for (const MapObject* object = map.objects; object; object = object->next) {
        out << "object " << objectAt[object] << " hidden " << object->hidden << " selected " << object->selected
            << " type " << object->primitiveType << " owner " << (object->entity ? entityAt[object->entity] : -1)
            << "\n  vertices";
        for (int32_t i = 0; i < object->vertexCount; ++i) {
            const Vertex& v = object->vertices[i];
            out << " " << FloatBits(v.x) << "," << FloatBits(v.y) << "," << FloatBits(v.z) << "," << v.selected;
        }
        out << "\n";
        for (int32_t j = 0; j < object->faceCount; ++j) {
            const Face& face = object->faces[j];
            out << "  face " << j << " selected " << face.selected << " texture "
                << (face.texture ? face.texture->name : "(none)") << "@" << static_cast<const void*>(face.texture)
                << " align " << FloatBits(face.alignment.soffs) << " " << FloatBits(face.alignment.toffs) << " "
                << FloatBits(face.alignment.sscale) << " " << FloatBits(face.alignment.tscale) << " "
                << FloatBits(face.alignment.rot) << " corners";
            for (int32_t k = 0; k < face.vertexCount; ++k) out << " " << face.indices[k];
            out << "\n";
        }
    }
    out << "entities " << map.entityCount << "\n";
    for (const Entity* entity = map.entities; entity; entity = entity->next) {
        out << "entity " << entityAt[entity] << " '" << entity->classname << "' origin " << FloatBits(entity->origin.x)
            << "," << FloatBits(entity->origin.y) << "," << FloatBits(entity->origin.z) << " hidden " << entity->hidden
            << " selected " << entity->selected << " noOrigin " << entity->noOrigin << " brushEntity "
            << entity->brushEntity << " colour " << int{entity->colour} << " brushes " << entity->brushCount << ":";
        for (const BrushNode* node = entity->brushes; node; node = node->next) out << " " << objectAt[node->object];
        out << "\n  pairs";
        for (int32_t i = 0; i < entity->pairCount; ++i)
            out << " '" << entity->keys[i] << "'='" << entity->values[i] << "'";
        out << "\n";
    }
    out << "world wad '" << map.wadName << "' pairs";
    for (const auto& pair : map.worldPairs) out << " '" << pair.first << "'='" << pair.second << "'";
    out << "\n";
    out << "selected objects";
    for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next)
        out << " " << objectAt[node->object];
    out << " (" << map.objectSelectionCount << ")\nselected vertices";
    for (const VertexSelectionNode* node = map.vertexSelection; node; node = node->next)
        out << " " << objectAt[node->object] << "." << (node->vertex - node->object->vertices);
    out << "\nselected entities";
    for (const EntitySelectionNode* node = map.entitySelection; node; node = node->next)
        out << " " << entityAt[node->entity];
    out << "\nselected faces";
    for (const FaceSelectionNode* node = map.faceSelection; node; node = node->next) out << " " << faceName[node->face];
    out << "\n";
    return out.str();
}

}  // namespace testsupport
