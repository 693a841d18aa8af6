// The map's editing commands on the selection of one scope. Every command
// opens its own undo step, so the history sees exactly what it changed.
#include "document/EditCommands.h"

#include <algorithm>
#include <cmath>

#include "document/BrushCommands.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/SolidChanges.h"
#include "geometry/MapObject.h"

namespace {

// Turns one point about the view's line of sight through `c`; the coordinate
// along the line of sight is left as it is.
void RotateAbout(ViewKind kind, const Vec3& c, float cosA, float sinA, Vertex& v) {
    const float x = v.x - c.x;
    const float y = v.y - c.y;
    const float z = v.z - c.z;
    switch (kind) {
        case ViewKind::Top:
            v.x = c.x + (x * cosA + y * sinA);
            v.y = c.y + (y * cosA - x * sinA);
            break;
        case ViewKind::Front:
        case ViewKind::ThreeD:
            v.x = c.x + (x * cosA + z * sinA);
            v.z = c.z + (z * cosA - x * sinA);
            break;
        case ViewKind::Side:
            v.y = c.y + (y * cosA - z * sinA);
            v.z = c.z + (z * cosA + y * sinA);
            break;
    }
}

// The turn RotateInView makes in a view of the kind, about `c`: the pair of
// axes of the view's screen plane turned by (cosA, sinA) as RotateAbout
// turns them.
SolidMotion ViewTurnMotion(ViewKind kind, float degrees, float cosA, float sinA, const Vec3& c) {
    int first = 0, second = 1;  // Top: x and y
    float sign = 1.0f;          // x' = x cos + y sin
    if (kind == ViewKind::Front || kind == ViewKind::ThreeD) {
        second = 2;  // x' = x cos + z sin
    } else if (kind == ViewKind::Side) {
        first = 1;  // y' = y cos - z sin
        second = 2;
        sign = -1.0f;
    }
    SolidMotion motion;
    motion.pivot = c;
    motion.turnDegrees = degrees;
    motion.linear[first][first] = cosA;
    motion.linear[first][second] = sign * sinA;
    motion.linear[second][first] = -sign * sinA;
    motion.linear[second][second] = cosA;
    return motion;
}

// Brush scope only: each selected vertex changed by `vertex` about the vertex
// selection's centre when vertices are selected, else each selected solid
// changed by `solid` about the solid selection's centre, which is the
// motion `motionAbout(centre)`.
//
// Selected vertices go through the checked vertex moves: a turn or scale
// that would leave a brush non-convex, flat or with fewer than 4 faces is
// refused whole, as a vertex move by key or drag is.
template <typename EachVertex, typename EachSolid, typename MotionAbout>
BrushEditResult TransformBrushSelection(Map& map, Scope scope, EachVertex vertex, EachSolid solid,
                                        MotionAbout motionAbout) {
    if (scope != Scope::Brushes) return {false, "Turns and scales work in the Brushes scope."};
    if (map.vertexSelection) {
        const Vec3 c = map.VertexSelectionCentre();
        std::vector<VertexRef> refs;
        std::vector<Vec3> to;
        for (VertexSelectionNode* node = map.vertexSelection; node; node = node->next) {
            Vertex moved = *node->vertex;
            vertex(c, moved);
            refs.push_back({node->object, static_cast<int32_t>(node->vertex - node->object->vertices)});
            to.push_back({moved.x, moved.y, moved.z});
        }
        return PlaceVertices(map, refs, to);
    }
    if (!map.objectSelection) return {false, "No brushes are selected."};
    EditScope edit(map);
    const Vec3 c = map.ObjectSelectionCentre();
    const SolidMotion motion = motionAbout(c);
    for (ObjectSelectionNode* node = map.objectSelection; node; node = node->next)
        TransformSolid(*node->object, motion, [&](MapObject& object) { solid(c, object); });
    return {true, {}};
}

}  // namespace

void HideSelected(Map& map, Scope scope) {
    EditScope edit(map);
    if (scope == Scope::Brushes) {
        for (ObjectSelectionNode* node = map.objectSelection; node; node = node->next) node->object->hidden = 1;
        map.ClearObjectSelection();
        map.ClearVertexSelection();
    } else if (scope == Scope::Entities) {
        for (EntitySelectionNode* node = map.entitySelection; node; node = node->next) node->entity->hidden = 1;
        map.ClearEntitySelection();
    }
}

void HideUnselected(Map& map, Scope scope) {
    EditScope edit(map);
    if (scope == Scope::Brushes) {
        for (MapObject* object = map.objects; object; object = object->next) {
            if (object->selected == 0) object->hidden = 1;
        }
    } else if (scope == Scope::Entities) {
        for (Entity* entity = map.entities; entity; entity = entity->next) {
            if (entity->selected == 0) entity->hidden = 1;
        }
    }
}

void ShowAll(Map& map, Scope scope) {
    EditScope edit(map);
    if (scope == Scope::Brushes) {
        for (MapObject* object = map.objects; object; object = object->next) object->hidden = 0;
    } else if (scope == Scope::Entities) {
        for (Entity* entity = map.entities; entity; entity = entity->next) entity->hidden = 0;
    }
}

bool MoveSelection(Map& map, Scope scope, const Vec3& d) {
    EditScope edit(map);
    if (scope == Scope::Brushes) {
        if (map.vertexSelection) {
            // Selected vertices move on their own; their solids stay put.
            ChangingSolids changing;
            for (VertexSelectionNode* node = map.vertexSelection; node; node = node->next) changing.Note(*node->object);
            for (VertexSelectionNode* node = map.vertexSelection; node; node = node->next) {
                node->vertex->x = node->vertex->x + d.x;
                node->vertex->y = node->vertex->y + d.y;
                node->vertex->z = node->vertex->z + d.z;
                node->object->Update();
            }
            changing.Lock(nullptr);
            return true;
        }
        const SolidMotion motion = TranslationMotion(d);
        for (ObjectSelectionNode* node = map.objectSelection; node; node = node->next)
            TransformSolid(*node->object, motion, [&](MapObject& object) { object.Move(d.x, d.y, d.z); });
        return map.objectSelection != nullptr;
    }
    if (scope == Scope::Entities) {
        for (EntitySelectionNode* node = map.entitySelection; node; node = node->next) {
            Entity* entity = node->entity;
            if (entity->brushEntity != 0 || entity->noOrigin != 0) continue;
            entity->Translate(d.x, d.y, d.z);
            // The "origin" pair says where the entity is to everything that
            // writes the pairs (the export among them), not only to a save.
            entity->UpdateOriginValue();
        }
        return map.entitySelection != nullptr;
    }
    return false;
}

bool MoveSelection(Map& map, Scope scope, ViewKind kind, float right, float in, float up) {
    return MoveSelection(map, scope, WorldOffset(kind, right, in, up));
}

BrushEditResult RotateSelection(Map& map, Scope scope, ViewKind kind, float degrees) {
    const float a = DegToRad(degrees);
    const float cosA = std::cos(a);
    const float sinA = std::sin(a);
    return TransformBrushSelection(
        map, scope, [&](const Vec3& c, Vertex& v) { RotateAbout(kind, c, cosA, sinA, v); },
        [&](const Vec3& c, MapObject& object) { object.RotateInView(kind, degrees, &c); },
        [&](const Vec3& c) { return ViewTurnMotion(kind, degrees, cosA, sinA, c); });
}

BrushEditResult ScaleSelection(Map& map, Scope scope, ViewKind kind, float factor) {
    const Vec3 f = ScaleFactors(kind, factor);
    return TransformBrushSelection(
        map, scope,
        [&](const Vec3& c, Vertex& v) {
            v.x = c.x + (v.x - c.x) * f.x;
            v.y = c.y + (v.y - c.y) * f.y;
            v.z = c.z + (v.z - c.z) * f.z;
        },
        [&](const Vec3& c, MapObject& object) { object.ScaleInView(kind, factor, &c); },
        [&](const Vec3& c) { return ScaleMotion(f, c); });
}

bool HasTextureTargets(const Map& map, Scope scope) {
    if (scope == Scope::Brushes) return map.objectSelection != nullptr;
    if (scope == Scope::Faces) return map.faceSelection != nullptr;
    return false;
}

bool ApplyTexture(Map& map, Scope scope, Texture* texture) {
    if (!HasTextureTargets(map, scope)) return false;
    EditScope edit(map);
    if (scope == Scope::Brushes) {
        for (ObjectSelectionNode* node = map.objectSelection; node; node = node->next) {
            MapObject* object = node->object;
            for (int32_t i = 0; i < object->faceCount; ++i) object->faces[i].texture = texture;
        }
    } else {
        for (FaceSelectionNode* node = map.faceSelection; node; node = node->next) node->face->texture = texture;
    }
    return true;
}

MapObject* NewPrimitive(Map& map, int32_t primitiveType, const PrimitivePlacement& placement) {
    if (primitiveType != kPrimitiveCube && primitiveType != kPrimitiveStraightRun) return nullptr;
    EditScope edit(map);
    auto* object = new MapObject(primitiveType);
    map.AddObject(object);
    const PrimitivePlacement& p = placement;
    object->Orient(p.cosPitch, p.sinPitch, p.cosYaw, p.sinYaw, p.cosRoll, p.sinRoll);
    object->Move(p.position.x, p.position.y, p.position.z);
    return object;
}

namespace {

// The box of an unturned primitive about the origin, from a built one.
bool PrimitiveExtent(int32_t primitiveType, Vec3& low, Vec3& high) {
    if (primitiveType != kPrimitiveCube && primitiveType != kPrimitiveStraightRun) return false;
    const MapObject shape(primitiveType);
    low = high = Vec3{shape.vertices[0].x, shape.vertices[0].y, shape.vertices[0].z};
    for (int32_t i = 1; i < shape.vertexCount; ++i) {
        const Vertex& v = shape.vertices[i];
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    return true;
}

float SnapTo(float value, float step) { return step > 0.0f ? RoundToInteger(value / step) * step : value; }

}  // namespace

bool PrimitiveBoxOnGrid(int32_t primitiveType, const Vec3& centre, float gridStep, Vec3& mins, Vec3& maxs) {
    Vec3 low, high;
    if (!PrimitiveExtent(primitiveType, low, high)) return false;
    mins = {SnapTo(centre.x + low.x, gridStep), SnapTo(centre.y + low.y, gridStep), SnapTo(centre.z + low.z, gridStep)};
    maxs = {mins.x + high.x - low.x, mins.y + high.y - low.y, mins.z + high.z - low.z};
    return true;
}

MapObject* NewPrimitiveOnGrid(Map& map, int32_t primitiveType, const Vec3& centre, float gridStep) {
    Vec3 low, high, mins, maxs;
    if (!PrimitiveExtent(primitiveType, low, high) || !PrimitiveBoxOnGrid(primitiveType, centre, gridStep, mins, maxs))
        return nullptr;
    PrimitivePlacement placement;
    placement.position = {mins.x - low.x, mins.y - low.y, mins.z - low.z};
    return NewPrimitive(map, primitiveType, placement);
}

bool BoxIsFree(const Map& map, const Vec3& mins, const Vec3& maxs) {
    // Within this of a face, a corner counts as on it: touching is free.
    constexpr float kTouch = 0.01f;
    for (const MapObject* object = map.objects; object; object = object->next) {
        if (object->hidden || object->vertexCount <= 0 || !object->vertices) continue;
        Vec3 low{object->vertices[0].x, object->vertices[0].y, object->vertices[0].z}, high = low;
        for (int32_t i = 1; i < object->vertexCount; ++i) {
            const Vertex& v = object->vertices[i];
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
        // Apart along an axis of the box.
        if (!(low.x < maxs.x - kTouch && high.x > mins.x + kTouch && low.y < maxs.y - kTouch &&
              high.y > mins.y + kTouch && low.z < maxs.z - kTouch && high.z > mins.z + kTouch))
            continue;
        // Apart across a face of the solid: every corner of the box outside its plane.
        bool apart = false;
        for (int32_t f = 0; f < object->faceCount && !apart; ++f) {
            const Face& face = object->faces[f];
            // A degenerate face (a NaN or zero normal) separates nothing.
            if (!(std::isfinite(face.normal.x) && std::isfinite(face.normal.y) && std::isfinite(face.normal.z)) ||
                Dot(face.normal, face.normal) < 0.5f)
                continue;
            bool allOutside = true;
            for (int corner = 0; corner < 8 && allOutside; ++corner) {
                const Vec3 p{(corner & 1) ? maxs.x : mins.x, (corner & 2) ? maxs.y : mins.y,
                             (corner & 4) ? maxs.z : mins.z};
                allOutside = Dot(face.normal, p) - face.dist >= -kTouch;
            }
            apart = allOutside;
        }
        // An open solid (fewer than four faces) bounds nothing but its box.
        if (!apart || object->faceCount < 4) return false;
    }
    return true;
}

void DeleteSelection(Map& map, Scope scope) {
    EditScope edit(map);
    // Each item leaves its selection set before it is destroyed, so that no
    // set ever refers to a freed item.
    if (scope == Scope::Brushes) {
        map.ClearVertexSelection();
        map.ClearFaceSelection();
        while (ObjectSelectionNode* node = map.objectSelection) {
            MapObject* object = node->object;
            map.DeselectObject(object);
            map.DeleteObject(object);
        }
        map.ClearObjectSelection();
    } else if (scope == Scope::Entities) {
        while (EntitySelectionNode* node = map.entitySelection) {
            Entity* entity = node->entity;
            map.DeselectEntity(entity);
            map.DeleteEntity(entity);
        }
        map.ClearEntitySelection();
    }
}
