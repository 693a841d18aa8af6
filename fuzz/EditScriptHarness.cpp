// Fuzz harness of edit scripts: any text read as a script file and run on a
// small map. A script that reads must number its commands within its lines,
// and undoing every step it made must give back the map it started from.
#include <memory>
#include <string>
#include <vector>

#include "document/EditScript.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

// Two world cubes, a door owning a third, and two point entities; the map
// names the harness's texture WAD.
std::unique_ptr<Map> SmallMap() {
    auto map = std::make_unique<Map>(FuzzPath("script.vsp").c_str());
    CopyString(map->wadName, FuzzTextureWadPath().c_str(), kWadNameSize);
    MapObject* cubes[3];
    for (int i = 0; i < 3; ++i) {
        cubes[i] = new MapObject(kPrimitiveCube);
        cubes[i]->Move(static_cast<float>(256 * i), 0.0f, 0.0f);
        map->AddObject(cubes[i]);
    }
    auto* door = new Entity;
    door->AddPair("classname", "func_door");
    door->brushEntity = 1;
    map->AddEntity(door);
    cubes[2]->entity = door;
    door->AddBrush(cubes[2]);
    for (const char* origin : {"32 0 0", "-32 16 24"}) {
        auto* light = new Entity;
        light->AddPair("classname", "light");
        light->AddPair("origin", origin);
        map->AddEntity(light);
    }
    return map;
}

// What undo must put back: every solid's vertices, hidden flag and textures,
// every entity's origin, flags and pairs, in list order, and the world's pairs.
std::string Contents(const Map& map) {
    std::string out = std::to_string(map.objectCount) + " " + std::to_string(map.entityCount) + "\n";
    for (const MapObject* object = map.objects; object; object = object->next) {
        out += std::to_string(object->hidden) + (object->entity ? " owned:" : " world:");
        for (int32_t i = 0; i < object->vertexCount; ++i) {
            AppendBits(out, object->vertices[i].x);
            AppendBits(out, object->vertices[i].y);
            AppendBits(out, object->vertices[i].z);
        }
        for (int32_t j = 0; j < object->faceCount; ++j)
            out += std::string(" ") + (object->faces[j].texture ? object->faces[j].texture->name : "-");
        out += "\n";
    }
    for (const Entity* entity = map.entities; entity; entity = entity->next) {
        out += std::to_string(entity->hidden) + " " + std::to_string(entity->brushCount) + " ";
        AppendBits(out, entity->origin.x);
        AppendBits(out, entity->origin.y);
        AppendBits(out, entity->origin.z);
        for (int32_t i = 0; i < entity->pairCount; ++i)
            out += std::string(" ") + entity->keys[i] + "=" + entity->values[i];
        out += "\n";
    }
    out += std::string("world ") + map.wadName;
    for (const auto& pair : map.worldPairs) out += " " + pair.first + "=" + pair.second;
    return out;
}

}  // namespace

std::string FuzzEditScript(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;

    std::vector<ScriptCommand> commands;
    ScriptProblem problem;
    int32_t number = 1;
    const bool parsed = ParseScript(text, ScriptNumbering::Lines, number, commands, problem);
    if (!parsed) return problem.line >= 1 && problem.line <= lines ? "" : "a problem outside the script's lines";
    for (const ScriptCommand& command : commands)
        if (command.line < 1 || command.line > lines || command.words.empty()) return "a command outside its lines";

    std::unique_ptr<Map> map = SmallMap();
    const std::string before = Contents(*map);
    {
        EditSession session(*map);
        RunScript(session, commands, problem);
    }
    // The script may have undone some of its steps itself; the rest go now.
    for (int guard = 0; guard < 100000 && Undo(*map); ++guard) {}
    if (Contents(*map) != before) return "undoing every step does not give back the map";
    return {};
}
