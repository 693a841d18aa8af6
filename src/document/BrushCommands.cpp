// The brush tools on the map: which brushes each one takes, replacing them
// by what the geometry made, and keeping owners and selections right.
#include "document/BrushCommands.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/SolidChanges.h"
#include "geometry/MapObject.h"
#include "geometry/VertexMove.h"
#include "texture/TextureLibrary.h"

namespace {

BrushEditResult Changed() { return {true, {}}; }
BrushEditResult Refused(std::string why) { return {false, std::move(why)}; }

Texture* TextureOrDefault(Texture* texture) {
    return texture ? texture : GlobalTextureLibrary().FindTexture(kDefaultTextureName);
}

// The selected brushes that are shown, in selection order.
std::vector<MapObject*> VisibleSelection(const Map& map) {
    std::vector<MapObject*> brushes;
    for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next)
        if (!node->object->hidden) brushes.push_back(node->object);
    return brushes;
}

// Whether the face lies in the brush's face array (std::less orders
// pointers into different arrays too).
bool OwnsFace(const MapObject& brush, const Face* face) {
    const std::less<const Face*> before;
    return !before(face, brush.faces) && before(face, brush.faces + brush.faceCount);
}

// Takes the brush and its vertices and faces out of every selection set, so
// that no set refers to what is about to be destroyed or rebuilt.
void LeaveSelections(Map& map, MapObject* brush) {
    map.DeselectObject(brush);
    for (VertexSelectionNode* node = map.vertexSelection; node;) {
        VertexSelectionNode* next = node->next;
        if (node->object == brush) map.DeselectVertex(node->vertex);
        node = next;
    }
    for (FaceSelectionNode* node = map.faceSelection; node;) {
        FaceSelectionNode* next = node->next;
        if (OwnsFace(*brush, node->face)) map.DeselectFace(node->face);
        node = next;
    }
}

// Links a new brush into the map with the owner given.
MapObject* AddBrush(Map& map, std::unique_ptr<MapObject> piece, Entity* owner, bool select) {
    MapObject* brush = piece.release();
    map.AddObject(brush);
    if (owner) {
        brush->entity = owner;
        owner->AddBrush(brush);
    }
    if (select) map.SelectObject(brush);
    return brush;
}

// The brush gives way to the pieces, which keep its owner.
void ReplaceBrush(Map& map, MapObject* brush, BrushPieces& pieces, bool select) {
    Entity* owner = brush->entity;
    LeaveSelections(map, brush);
    for (auto& piece : pieces) AddBrush(map, std::move(piece), owner, select);
    pieces.clear();
    map.DeleteObject(brush);
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Where each face of a rebuilt brush comes from, and where each of its new
// vertices stood (the first old vertex that became it).
std::vector<int32_t> FaceSources(const VertexMovePlan& plan) {
    std::vector<int32_t> sources;
    for (const auto& face : plan.faces) sources.push_back(face.source);
    return sources;
}
std::vector<int32_t> VertexSources(const VertexMovePlan& plan) {
    std::vector<int32_t> sources(plan.positions.size(), -1);
    for (size_t i = 0; i < plan.vertexMap.size(); ++i) {
        const int32_t to = plan.vertexMap[i];
        if (to >= 0 && static_cast<size_t>(to) < sources.size() && sources[static_cast<size_t>(to)] < 0)
            sources[static_cast<size_t>(to)] = static_cast<int32_t>(i);
    }
    return sources;
}

const char* MoveRefusal(VertexMoveResult result) {
    switch (result) {
        case VertexMoveResult::NotConvex: return "The move would leave a brush that is not convex.";
        case VertexMoveResult::Flat: return "The move would leave a flat brush.";
        case VertexMoveResult::TooFewFaces: return "The move would leave a brush with fewer than 4 faces.";
        case VertexMoveResult::Moved: break;
    }
    return "";
}

}  // namespace

BrushEditResult ClipSelection(Map& map, const CutPlane& plane, ClipSide side, Texture* texture) {
    const std::vector<MapObject*> brushes = VisibleSelection(map);
    if (brushes.empty()) return Refused("No brushes are selected.");
    Texture* capTexture = TextureOrDefault(texture);
    std::vector<std::pair<MapObject*, BrushPieces>> cuts;
    for (MapObject* brush : brushes) {
        BrushPieces pieces;
        if (ClipBrush(*brush, plane, side, capTexture, pieces)) cuts.emplace_back(brush, std::move(pieces));
    }
    if (cuts.empty()) return Refused("The plane cuts none of the selected brushes.");
    EditScope edit(map);
    for (auto& cut : cuts) ReplaceBrush(map, cut.first, cut.second, true);
    return Changed();
}

BrushEditResult SubtractSelection(Map& map) {
    const std::vector<MapObject*> carvers = VisibleSelection(map);
    if (carvers.empty()) return Refused("No brushes are selected.");
    EditScope edit(map);
    bool carved = false;
    // Entities that lost a brush wholly inside a carver, each once.
    std::vector<Entity*> owners;
    for (MapObject* carver : carvers) {
        // What earlier carvers left is carved by the later ones.
        std::vector<MapObject*> targets;
        for (MapObject* object = map.objects; object; object = object->next)
            if (!object->selected && !object->hidden) targets.push_back(object);
        for (MapObject* target : targets) {
            BrushPieces pieces;
            if (!SubtractBrush(*target, *carver, pieces)) continue;
            Entity* owner = target->entity;
            if (owner && pieces.empty() && std::find(owners.begin(), owners.end(), owner) == owners.end())
                owners.push_back(owner);
            ReplaceBrush(map, target, pieces, false);
            carved = true;
        }
    }
    if (!carved) return Refused("The selected brushes overlap no other brush.");
    // An entity carved away whole goes, as Move to World takes away an
    // entity it leaves with no brushes.
    for (Entity* owner : owners) {
        if (owner->brushCount != 0) continue;
        map.DeselectEntity(owner);
        map.DeleteEntity(owner);
    }
    return Changed();
}

BrushEditResult MergeSelection(Map& map) {
    const std::vector<MapObject*> brushes = VisibleSelection(map);
    if (brushes.size() < 2) return Refused("Merge needs two or more selected brushes.");
    Entity* owner = brushes.front()->entity;
    for (const MapObject* brush : brushes)
        if (brush->entity != owner) return Refused("Only brushes of one owner can be merged.");
    std::unique_ptr<MapObject> hull = MergeBrushes(std::vector<const MapObject*>(brushes.begin(), brushes.end()));
    if (!hull) return Refused("The selected brushes span no volume.");
    EditScope edit(map);
    for (MapObject* brush : brushes) {
        LeaveSelections(map, brush);
        map.DeleteObject(brush);
    }
    AddBrush(map, std::move(hull), owner, true);
    return Changed();
}

BrushEditResult HollowSelection(Map& map, float thickness) {
    if (!(thickness > 0.0f)) return Refused("The wall thickness must be more than 0.");
    const std::vector<MapObject*> brushes = VisibleSelection(map);
    if (brushes.empty()) return Refused("No brushes are selected.");
    std::vector<std::pair<MapObject*, BrushPieces>> hollowed;
    for (MapObject* brush : brushes) {
        BrushPieces walls;
        if (!HollowBrush(*brush, thickness, walls))
            return Refused("A selected brush is too thin for walls " + Number(thickness) + " thick.");
        hollowed.emplace_back(brush, std::move(walls));
    }
    EditScope edit(map);
    for (auto& brush : hollowed) ReplaceBrush(map, brush.first, brush.second, true);
    return Changed();
}

BrushEditResult DrawBoxBrush(Map& map, const Vec3& corner1, const Vec3& corner2, Texture* texture, Entity* owner) {
    if (owner) {
        const Entity* entity = map.entities;
        while (entity && entity != owner) entity = entity->next;
        if (!entity) return Refused("The owner is not an entity of this map.");
    }
    std::unique_ptr<MapObject> box = MakeBoxBrush(corner1, corner2, TextureOrDefault(texture));
    if (!box) return Refused("A box brush needs a size on every axis.");
    EditScope edit(map);
    map.ClearVertexSelection();
    map.ClearObjectSelection();
    AddBrush(map, std::move(box), owner, true);
    return Changed();
}

bool SelectedBrushBounds(const Map& map, Vec3& low, Vec3& high) {
    bool any = false;
    for (const MapObject* brush : VisibleSelection(map))
        for (int32_t i = 0; i < brush->vertexCount; ++i) {
            const Vertex& v = brush->vertices[i];
            if (!any) {
                low = high = Vec3{v.x, v.y, v.z};
                any = true;
                continue;
            }
            low = Vec3{std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = Vec3{std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
    return any;
}

BrushEditResult ResizeSelection(Map& map, const Vec3& newLow, const Vec3& newHigh) {
    Vec3 oldLow, oldHigh;
    if (!SelectedBrushBounds(map, oldLow, oldHigh)) return Refused("No brushes are selected.");
    const float from[3][2] = {{oldLow.x, oldHigh.x}, {oldLow.y, oldHigh.y}, {oldLow.z, oldHigh.z}};
    const float to[3][2] = {{std::min(newLow.x, newHigh.x), std::max(newLow.x, newHigh.x)},
                            {std::min(newLow.y, newHigh.y), std::max(newLow.y, newHigh.y)},
                            {std::min(newLow.z, newHigh.z), std::max(newLow.z, newHigh.z)}};
    bool changes[3] = {};
    SolidMotion motion;
    motion.pivot = oldLow;
    float offset[3] = {};
    for (int a = 0; a < 3; ++a) {
        if (!(to[a][1] - to[a][0] >= kThinnestPiece)) return Refused("The new box needs a size on every axis.");
        changes[a] = to[a][0] != from[a][0] || to[a][1] != from[a][1];
        if (!changes[a]) continue;
        const float oldSize = from[a][1] - from[a][0];
        if (!(oldSize > 0.0f)) return Refused("The selection has no size to scale along that axis.");
        motion.linear[a][a] = (to[a][1] - to[a][0]) / oldSize;
        offset[a] = to[a][0] - from[a][0];
    }
    if (!changes[0] && !changes[1] && !changes[2]) return Refused("The box is where it was.");
    motion.offset = Vec3{offset[0], offset[1], offset[2]};

    // Each corner keeps its share of the way between the sides; the size's
    // product comes before the division, so that a corner on the far side
    // lands on the far side exactly.
    auto place = [&](float value, int a) {
        if (!changes[a]) return value;
        return to[a][0] + (value - from[a][0]) * (to[a][1] - to[a][0]) / (from[a][1] - from[a][0]);
    };
    EditScope edit(map);
    for (MapObject* brush : VisibleSelection(map))
        TransformSolid(*brush, motion, [&](MapObject& solid) {
            for (int32_t i = 0; i < solid.vertexCount; ++i) {
                Vertex& v = solid.vertices[i];
                v.x = place(v.x, 0);
                v.y = place(v.y, 1);
                v.z = place(v.z, 2);
            }
            solid.Update();
        });
    return Changed();
}

BrushEditResult MoveVertices(Map& map, const std::vector<VertexRef>& vertices, const Vec3& delta) {
    bool any = false;
    std::vector<Vec3> to;
    to.reserve(vertices.size());
    for (const VertexRef& ref : vertices) {
        if (!ref.brush || ref.index < 0 || ref.index >= ref.brush->vertexCount) {
            to.push_back({});
            continue;
        }
        any = true;
        const Vertex& v = ref.brush->vertices[ref.index];
        to.push_back({v.x + delta.x, v.y + delta.y, v.z + delta.z});
    }
    if (!any) return Refused("No vertices are selected.");
    if (delta.x == 0.0f && delta.y == 0.0f && delta.z == 0.0f) return Refused("The move has no length.");
    return PlaceVertices(map, vertices, to);
}

BrushEditResult PlaceVertices(Map& map, const std::vector<VertexRef>& vertices, const std::vector<Vec3>& places) {
    // The brushes in the order first named, each with its vertices and
    // where they go.
    struct BrushVertices {
        MapObject* brush = nullptr;
        std::vector<int32_t> indices;
        std::vector<Vec3> to;
    };
    std::vector<BrushVertices> brushes;
    bool moves = false;
    for (size_t k = 0; k < vertices.size() && k < places.size(); ++k) {
        const VertexRef& ref = vertices[k];
        if (!ref.brush || ref.index < 0 || ref.index >= ref.brush->vertexCount) continue;
        auto it =
            std::find_if(brushes.begin(), brushes.end(), [&](const auto& entry) { return entry.brush == ref.brush; });
        if (it == brushes.end()) {
            brushes.push_back({ref.brush, {}, {}});
            it = brushes.end() - 1;
        }
        it->indices.push_back(ref.index);
        it->to.push_back(places[k]);
        const Vertex& v = ref.brush->vertices[ref.index];
        moves = moves || v.x != places[k].x || v.y != places[k].y || v.z != places[k].z;
    }
    if (brushes.empty()) return Refused("No vertices are selected.");
    if (!moves) return Refused("The move has no length.");

    std::vector<VertexMovePlan> plans(brushes.size());
    for (size_t b = 0; b < brushes.size(); ++b) {
        const VertexMoveResult result =
            PlanVertexPlacement(*brushes[b].brush, brushes[b].indices, brushes[b].to, plans[b]);
        if (result != VertexMoveResult::Moved) return Refused(MoveRefusal(result));
    }

    EditScope edit(map);
    for (size_t b = 0; b < brushes.size(); ++b) {
        MapObject* brush = brushes[b].brush;
        const VertexMovePlan& plan = plans[b];
        const FacesBefore before(*brush);
        if (plan.samePattern) {
            ApplyVertexMove(*brush, plan);
            before.Lock(*brush, nullptr);
            continue;
        }
        // Rebuilt arrays: the selection follows the vertices and faces to
        // what they become.
        std::set<int32_t> selectedVertices;
        for (const VertexSelectionNode* node = map.vertexSelection; node; node = node->next)
            if (node->object == brush)
                selectedVertices.insert(plan.vertexMap[static_cast<size_t>(node->vertex - brush->vertices)]);
        std::vector<int32_t> selectedFaces;
        for (const FaceSelectionNode* node = map.faceSelection; node; node = node->next)
            if (OwnsFace(*brush, node->face)) {
                const int32_t to = plan.faceMap[static_cast<size_t>(node->face - brush->faces)];
                if (to >= 0 && std::find(selectedFaces.begin(), selectedFaces.end(), to) == selectedFaces.end())
                    selectedFaces.push_back(to);
            }
        const bool wasSelected = brush->selected != 0;
        LeaveSelections(map, brush);
        ApplyVertexMove(*brush, plan);
        before.Lock(*brush, FaceSources(plan), VertexSources(plan));
        if (wasSelected) map.SelectObject(brush);
        for (int32_t vertex : selectedVertices) map.SelectVertex(&brush->vertices[vertex], brush);
        for (int32_t face : selectedFaces) map.SelectFace(&brush->faces[face]);
    }
    return Changed();
}

BrushEditResult MoveSelectedVertices(Map& map, const Vec3& delta) {
    std::vector<VertexRef> vertices;
    for (const VertexSelectionNode* node = map.vertexSelection; node; node = node->next)
        vertices.push_back({node->object, static_cast<int32_t>(node->vertex - node->object->vertices)});
    return MoveVertices(map, vertices, delta);
}

BrushEditResult MoveVerticesAt(Map& map, const std::vector<Vec3>& points, const Vec3& delta) {
    std::vector<VertexRef> vertices;
    for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next) {
        MapObject* brush = node->object;
        for (int32_t i = 0; i < brush->vertexCount; ++i) {
            const Vertex& v = brush->vertices[i];
            for (const Vec3& p : points)
                if (SamePoint({v.x, v.y, v.z}, p)) {
                    vertices.push_back({brush, i});
                    break;
                }
        }
    }
    if (vertices.empty()) return Refused("No selected brush has a vertex there.");
    return MoveVertices(map, vertices, delta);
}

BrushEditResult MoveSelectedFaces(Map& map, const Vec3& delta) {
    std::vector<VertexRef> vertices;
    for (const FaceSelectionNode* node = map.faceSelection; node; node = node->next) {
        // The face's own solid: the one whose face array holds it.
        for (MapObject* brush = map.objects; brush; brush = brush->next) {
            if (!OwnsFace(*brush, node->face)) continue;
            for (int32_t k = 0; k < node->face->vertexCount; ++k) vertices.push_back({brush, node->face->indices[k]});
            break;
        }
    }
    if (vertices.empty()) return Refused("No faces are selected.");
    return MoveVertices(map, vertices, delta);
}
