// Turning and scaling the selected solids and point entities together about
// a point of the world.
#include "document/SelectionTransforms.h"

#include <algorithm>
#include <cmath>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/SolidChanges.h"
#include "geometry/MapObject.h"

namespace {

bool IsPointEntity(const Entity& entity) { return entity.brushEntity == 0 && entity.noOrigin == 0; }

// cos and sin of the angle; a multiple of 90 degrees gives exact values, so
// that a quarter turn of whole coordinates stays whole.
void CosSin(float degrees, float& c, float& s) {
    const float turn = std::fmod(degrees, 360.0f);  // exact
    if (std::fmod(turn, 90.0f) == 0.0f) {
        static const float kCos[4] = {1.0f, 0.0f, -1.0f, 0.0f};
        static const float kSin[4] = {0.0f, 1.0f, 0.0f, -1.0f};
        const int quarter = (static_cast<int>(turn / 90.0f) + 4) % 4;
        c = kCos[quarter];
        s = kSin[quarter];
        return;
    }
    const float a = DegToRad(degrees);
    c = std::cos(a);
    s = std::sin(a);
}

// Turns (x, y, z), relative to the pivot, about the axis; the coordinate
// along the axis is left as it is.
template <typename Point>
void Turn(Axis axis, const Vec3& pivot, float c, float s, Point& p) {
    const float x = p.x - pivot.x;
    const float y = p.y - pivot.y;
    const float z = p.z - pivot.z;
    switch (axis) {
        case Axis::X:
            p.y = pivot.y + (y * c - z * s);
            p.z = pivot.z + (y * s + z * c);
            break;
        case Axis::Y:
            p.z = pivot.z + (z * c - x * s);
            p.x = pivot.x + (z * s + x * c);
            break;
        case Axis::Z:
            p.x = pivot.x + (x * c - y * s);
            p.y = pivot.y + (x * s + y * c);
            break;
    }
}

template <typename Point>
void ScaleAbout(const Vec3& pivot, float factor, Point& p) {
    p.x = pivot.x + (p.x - pivot.x) * factor;
    p.y = pivot.y + (p.y - pivot.y) * factor;
    p.z = pivot.z + (p.z - pivot.z) * factor;
}

// The turn Turn makes about the axis through `pivot`.
SolidMotion TurnMotion(Axis axis, float degrees, float c, float s, const Vec3& pivot) {
    // The two axes the turn moves, in the order that takes the first towards the second.
    const int first = axis == Axis::X ? 1 : (axis == Axis::Y ? 2 : 0);
    const int second = axis == Axis::X ? 2 : (axis == Axis::Y ? 0 : 1);
    SolidMotion motion;
    motion.pivot = pivot;
    motion.turnDegrees = degrees;
    motion.linear[first][first] = c;
    motion.linear[first][second] = -s;
    motion.linear[second][first] = s;
    motion.linear[second][second] = c;
    return motion;
}

// Applies `change` to every vertex of the selected solids and the origin of
// every selected point entity, bringing each solid and origin value up to
// date; `motion` is what the change does to every point.
template <typename Change>
void ChangeSelection(Map& map, const SolidMotion& motion, Change change) {
    EditScope edit(map);
    for (ObjectSelectionNode* node = map.objectSelection; node; node = node->next) {
        TransformSolid(*node->object, motion, [&](MapObject& object) {
            for (int32_t i = 0; i < object.vertexCount; ++i) change(object.vertices[i]);
            object.Update();
        });
    }
    for (EntitySelectionNode* node = map.entitySelection; node; node = node->next) {
        Entity* entity = node->entity;
        if (!IsPointEntity(*entity)) continue;
        change(entity->origin);
        entity->UpdateOriginValue();
    }
}

}  // namespace

bool SelectionBounds(const Map& map, Vec3& low, Vec3& high) {
    bool any = false;
    auto include = [&](float x, float y, float z) {
        if (!any) {
            low = high = Vec3{x, y, z};
            any = true;
            return;
        }
        low = Vec3{std::min(low.x, x), std::min(low.y, y), std::min(low.z, z)};
        high = Vec3{std::max(high.x, x), std::max(high.y, y), std::max(high.z, z)};
    };
    for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next) {
        const MapObject* object = node->object;
        for (int32_t i = 0; i < object->vertexCount; ++i)
            include(object->vertices[i].x, object->vertices[i].y, object->vertices[i].z);
    }
    for (const EntitySelectionNode* node = map.entitySelection; node; node = node->next)
        if (IsPointEntity(*node->entity))
            include(node->entity->origin.x, node->entity->origin.y, node->entity->origin.z);
    return any;
}

Vec3 SelectionBoundsCentre(const Map& map) {
    Vec3 low, high;
    if (!SelectionBounds(map, low, high)) return {};
    return Vec3{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
}

void TurnSelection(Map& map, Axis axis, float degrees, const Vec3& pivot) {
    float c = 1.0f, s = 0.0f;
    CosSin(degrees, c, s);
    ChangeSelection(map, TurnMotion(axis, degrees, c, s, pivot), [&](auto& point) { Turn(axis, pivot, c, s, point); });
}

void ScaleSelectionAbout(Map& map, float factor, const Vec3& pivot) {
    ChangeSelection(map, ScaleMotion({factor, factor, factor}, pivot),
                    [&](auto& point) { ScaleAbout(pivot, factor, point); });
}
