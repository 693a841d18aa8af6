// Fuzz harness of pasting clipboard text: any text pasted into a small map.
// Text that is refused leaves the map as it was; a paste is one step that
// undo takes back whole; and the text the editor writes of what was pasted
// pastes again into another map.
#include <memory>
#include <string>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/MapObject.h"
#include "quake/MapTextClipboard.h"
#include "texture/TextureLibrary.h"

namespace {

// A world cube and a light; the map names the harness's texture WAD.
std::unique_ptr<Map> TargetMap(const char* name) {
    auto map = std::make_unique<Map>(FuzzPath(name).c_str());
    CopyString(map->wadName, FuzzTextureWadPath().c_str(), kWadNameSize);
    map->AddObject(new MapObject(kPrimitiveCube));
    auto* light = new Entity;
    light->AddPair("classname", "light");
    light->AddPair("origin", "0 0 96");
    map->AddEntity(light);
    return map;
}

// Every solid's vertices and owner, every entity's origin and pairs, in list order.
std::string Contents(const Map& map) {
    std::string out = std::to_string(map.objectCount) + " " + std::to_string(map.entityCount) + "\n";
    for (const MapObject* object = map.objects; object; object = object->next) {
        out += object->entity ? "owned:" : "world:";
        for (int32_t i = 0; i < object->vertexCount; ++i) {
            AppendBits(out, object->vertices[i].x);
            AppendBits(out, object->vertices[i].y);
            AppendBits(out, object->vertices[i].z);
        }
        out += "\n";
    }
    for (const Entity* entity = map.entities; entity; entity = entity->next) {
        AppendBits(out, entity->origin.x);
        for (int32_t i = 0; i < entity->pairCount; ++i)
            out += std::string(" ") + entity->keys[i] + "=" + entity->values[i];
        out += "\n";
    }
    return out;
}

}  // namespace

std::string FuzzClipboardPaste(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<Map> map = TargetMap("paste.vsp");
    const std::string before = Contents(*map);
    const Result pasted = PasteMapText(*map, text);
    if (!pasted.ok()) {
        if (Contents(*map) != before || CanUndo(*map)) return "a refused paste changed the map";
        return {};
    }
    if (!CanUndo(*map)) return Contents(*map) == before ? "" : "a paste that changed the map left no step";

    // What the editor copies of the pasted items pastes into another map.
    std::string solids, entities;
    static_cast<void>(SelectionMapText(*map, Scope::Brushes, solids));
    static_cast<void>(SelectionMapText(*map, Scope::Entities, entities));
    std::unique_ptr<Map> other = TargetMap("other.vsp");
    for (const std::string* copied : {&solids, &entities})
        if (!copied->empty() && !PasteMapText(*other, *copied).ok()) return "the editor's own text does not paste";

    if (!Undo(*map) || Contents(*map) != before) return "undoing a paste does not give back the map";
    if (!Redo(*map)) return "a paste cannot be redone";
    return {};
}
