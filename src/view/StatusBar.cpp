// The map window's status bar texts: the cursor's world position through the
// inverse of the orthographic projection, the selection's counts and extent,
// and the pick under the cursor.
#include "view/StatusBar.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "document/Entity.h"
#include "document/EntityBox.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"
#include "view/ClickPick.h"
#include "view/ClipTool.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/RenderModes.h"

namespace {

// Shares of the client width, left to right; the last part takes the rest.
constexpr int32_t kPartPercent[kStatusPartCount - 1] = {20, 9, 17, 33};

const char* ModeTitle(RenderMode mode) {
    switch (mode) {
        case RenderMode::Wireframe: return "Wireframe";
        case RenderMode::Solid: return "Solid";
        case RenderMode::TwoD: return "2D";
        case RenderMode::Textured: return "Textured";
    }
    const RenderModeInfo* info = FindRenderMode(mode);
    return info ? info->name : "?";
}

const char* ScopeTitle(Scope scope) {
    switch (scope) {
        case Scope::Brushes: return "Brushes";
        case Scope::Entities: return "Entities";
        case Scope::Faces: return "Faces";
    }
    return "?";
}

std::string Counted(int32_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

struct Bounds {
    Vec3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec3 high{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
              -std::numeric_limits<float>::max()};
    bool empty = true;
    void Add(float x, float y, float z) {
        // Plain comparisons: a whole map may be selected, and this runs on every cursor move.
        if (x < low.x) low.x = x;
        if (y < low.y) low.y = y;
        if (z < low.z) low.z = z;
        if (x > high.x) high.x = x;
        if (y > high.y) high.y = y;
        if (z > high.z) high.z = z;
        empty = false;
    }
    void Add(const MapObject& object) {
        for (int32_t i = 0; i < object.vertexCount; ++i)
            Add(object.vertices[i].x, object.vertices[i].y, object.vertices[i].z);
    }
};

std::string SelectionText(const Map& map) {
    Bounds bounds;
    int32_t solids = 0, entities = 0, faces = 0, vertices = 0;
    for (const ObjectSelectionNode* node = map.objectSelection; node; node = node->next) {
        ++solids;
        if (node->object) bounds.Add(*node->object);
    }
    for (const EntitySelectionNode* node = map.entitySelection; node; node = node->next) {
        ++entities;
        const Entity* entity = node->entity;
        if (!entity) continue;
        if (entity->brushEntity) {
            for (const BrushNode* brush = entity->brushes; brush; brush = brush->next)
                if (brush->object) bounds.Add(*brush->object);
        } else if (!entity->noOrigin) {
            // A point entity of a class with a size takes up its box.
            Vec3 low, high;
            if (EntityPickBox(*entity, low, high)) {
                bounds.Add(low.x, low.y, low.z);
                bounds.Add(high.x, high.y, high.z);
            } else {
                bounds.Add(entity->origin.x, entity->origin.y, entity->origin.z);
            }
        }
    }
    for (const FaceSelectionNode* node = map.faceSelection; node; node = node->next) {
        ++faces;
        const Face* face = node->face;
        if (!face || !face->vertices) continue;
        for (int32_t k = 0; k < face->vertexCount; ++k) {
            const Vertex& v = face->vertices[face->indices[k]];
            bounds.Add(v.x, v.y, v.z);
        }
    }
    for (const VertexSelectionNode* node = map.vertexSelection; node; node = node->next) {
        ++vertices;
        if (node->vertex) bounds.Add(node->vertex->x, node->vertex->y, node->vertex->z);
    }
    std::string text;
    auto add = [&text](int32_t count, const char* one, const char* many) {
        if (count == 0) return;
        if (!text.empty()) text += ", ";
        text += Counted(count, one, many);
    };
    add(solids, "solid", "solids");
    add(entities, "entity", "entities");
    add(faces, "face", "faces");
    add(vertices, "vertex", "vertices");
    if (text.empty()) return "nothing selected";
    if (!bounds.empty)
        text += ": " + FormatUnits(bounds.high.x - bounds.low.x) + " x " + FormatUnits(bounds.high.y - bounds.low.y) +
                " x " + FormatUnits(bounds.high.z - bounds.low.z);
    return text;
}

// The letter of the world axis a direction runs most nearly along.
int32_t MainAxis(const Vec3& d) {
    const float x = std::fabs(d.x), y = std::fabs(d.y), z = std::fabs(d.z);
    if (x >= y && x >= z) return 0;
    return y >= z ? 1 : 2;
}

float Component(const Vec3& v, int32_t axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The view's projection takes a camera-space x (right) and y (down the
// window) to pixels; these are the world directions of those two axes,
// the rows of the camera's rotation (an orthogonal matrix, so its inverse
// is its transpose).
std::string PositionText(const MapView& view, platform::Point cursor) {
    if (ProjectsInPerspective(view.renderMode))
        return "camera " + FormatUnits(view.position.x) + ' ' + FormatUnits(view.position.y) + ' ' +
               FormatUnits(view.position.z);
    const float w = static_cast<float>(view.client.right);
    const float h = static_cast<float>(view.client.bottom);
    // The inverse of screen = (w - 2) * zoom * 0.0025 * camera + centre.
    const float scale = (w - 2.0f) * view.zoom * 0.0025f;
    if (!(std::fabs(scale) > 0.0f) || !std::isfinite(scale)) return {};
    const float x = (static_cast<float>(cursor.x) - w * 0.5f) / scale;
    const float y = (static_cast<float>(cursor.y) - h * 0.5f) / scale;
    Vec3 right, down, forward;
    ViewAxesOf(view, right, down, forward);
    const Vec3 world{view.position.x + x * right.x + y * down.x, view.position.y + x * right.y + y * down.y,
                     view.position.z + x * right.z + y * down.z};
    const int32_t across = MainAxis(right);
    int32_t upward = MainAxis(down);
    if (upward == across) upward = (across + 1) % 3;
    const int32_t first = across < upward ? across : upward;
    const int32_t second = across < upward ? upward : across;
    const char* names[3] = {"x ", "y ", "z "};
    return names[first] + FormatUnits(SnapToGrid(Component(world, first))) + "  " + names[second] +
           FormatUnits(SnapToGrid(Component(world, second)));
}

std::string UnderText(MapView& view, platform::Point cursor) {
    // What a plain click there would take first (view/ClickPick.h).
    const std::vector<ClickHit> hits = ClickHitsAt(view, cursor);
    if (hits.empty()) return {};
    const ClickHit& hit = hits.front();
    switch (view.scope) {
        case Scope::Brushes:
            if (hit.object)
                return std::string("solid of ") + (hit.object->entity ? hit.object->entity->classname : "the world");
            return {};
        case Scope::Entities:
            if (hit.entity) return std::string("entity ") + hit.entity->classname;
            return {};
        case Scope::Faces:
            if (hit.face)
                return std::string("face ") + (hit.face->texture ? hit.face->texture->name : "without a texture");
            return {};
    }
    return {};
}

bool InClient(const MapView& view, platform::Point p) {
    return p.x >= 0 && p.y >= 0 && p.x < view.client.right && p.y < view.client.bottom;
}

}  // namespace

std::string FormatUnits(float value) {
    if (!std::isfinite(value)) return value != value ? "?" : (value > 0.0f ? "inf" : "-inf");
    char text[64];
    if (value == std::nearbyint(value) && std::fabs(value) < 1e9f) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
        return text;
    }
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    std::string result = text;
    while (!result.empty() && result.back() == '0') result.pop_back();
    if (!result.empty() && result.back() == '.') result.pop_back();
    if (result == "-0") result = "0";
    return result;
}

StatusTexts StatusBarTexts(MapView& view, platform::Point cursor) {
    StatusTexts texts;
    const bool inside = InClient(view, cursor);
    if (inside || ProjectsInPerspective(view.renderMode)) texts[StatusPosition] = PositionText(view, cursor);
    texts[StatusGrid] = "grid " + FormatUnits(GridStep());
    texts[StatusMode] = std::string(ModeTitle(view.renderMode)) + ", " + ScopeTitle(view.scope);
    if (view.map) {
        texts[StatusSelection] = SelectionText(*view.map);
        // A refused edit's reason, then the clip tool's state, take the place
        // of what lies under the cursor.
        if (!view.statusNote.empty()) texts[StatusUnder] = view.statusNote;
        else if (ClipToolOn()) texts[StatusUnder] = ClipToolStatus(*view.map);
        else if (inside) texts[StatusUnder] = UnderText(view, cursor);
    }
    return texts;
}

std::vector<int32_t> StatusPartWidths(int32_t clientWidth) {
    std::vector<int32_t> widths;
    for (int32_t percent : kPartPercent) widths.push_back(clientWidth > 0 ? clientWidth * percent / 100 : 0);
    widths.push_back(-1);
    return widths;
}

void UpdateStatusBar(MapView& view, platform::Point cursor) {
    if (view.window == 0) return;
    const StatusTexts texts = StatusBarTexts(view, cursor);
    for (int32_t part = 0; part < kStatusPartCount; ++part) platform::SetStatusText(view.window, part, texts[part]);
}

void UpdateStatusBar(MapView& view) {
    if (view.window == 0) return;
    UpdateStatusBar(view, platform::ScreenToClient(view.window, platform::GetCursorPosition()));
}
