// Plain clicks on the selection: replacing it with what was clicked,
// stepping through what lies under one place, toggling.
#include "view/ClickSelect.h"

#include <cstdlib>
#include <vector>

#include "document/Entity.h"
#include "document/Map.h"
#include "document/Selection.h"
#include "geometry/MapObject.h"
#include "view/MapView.h"

namespace {

// Within this many pixels of the last click, a click is at the same place.
constexpr int32_t kSamePlace = 2;

// The item of a hit the scope selects.
const void* ItemOf(const ClickHit& hit, Scope scope) {
    switch (scope) {
        case Scope::Brushes: return hit.object;
        case Scope::Faces: return hit.face;
        case Scope::Entities: return hit.entity;
    }
    return nullptr;
}

// The last Replace click: where, in which view and scope, what lay under it
// and which of those it chose. The view is only compared, never followed.
struct LastClick {
    const MapView* view = nullptr;
    platform::Point pixel;
    Scope scope = Scope::Brushes;
    std::vector<const void*> items;
    size_t chosen = 0;
};
LastClick gLastClick;

bool IsSelected(const ClickHit& hit, Scope scope) {
    switch (scope) {
        case Scope::Brushes: return hit.object && hit.object->selected;
        case Scope::Faces: return hit.face && hit.face->selected;
        case Scope::Entities: return hit.entity && hit.entity->selected;
    }
    return false;
}

void SelectHitOnly(Map& map, const ClickHit& hit, Scope scope) {
    switch (scope) {
        case Scope::Brushes: SelectOnly(map, hit.object); break;
        case Scope::Faces: SelectOnly(map, hit.face); break;
        case Scope::Entities: SelectOnly(map, hit.entity); break;
    }
}

bool ToggleHit(Map& map, const ClickHit& hit, Scope scope) {
    switch (scope) {
        case Scope::Brushes:
            if (!hit.object) return false;
            ToggleObject(map, hit.object);
            return true;
        case Scope::Faces:
            if (!hit.face) return false;
            ToggleFace(map, hit.face);
            return true;
        case Scope::Entities:
            if (!hit.entity) return false;
            ToggleEntity(map, hit.entity);
            return true;
    }
    return false;
}

// The last click's choice is still the whole selection.
bool StillTheChoice(const Map& map, const ClickHit& hit, Scope scope) {
    return SelectionSize(map) == 1 && IsSelected(hit, scope);
}

}  // namespace

bool ClickSelect(MapView& view, platform::Point pixel, ClickEffect effect) {
    Map* map = view.map;
    if (!map) return false;
    const std::vector<ClickHit> hits = ClickHitsAt(view, pixel);
    if (effect == ClickEffect::Toggle) {
        if (view.scope == Scope::Brushes) {
            const VertexPick vertex = pickVertex(&view, pixel);
            if (vertex.vertex) {
                ToggleVertex(*map, vertex.vertex, vertex.object);
                return true;
            }
        }
        return !hits.empty() && ToggleHit(*map, hits.front(), view.scope);
    }

    std::vector<const void*> items;
    for (const ClickHit& hit : hits) items.push_back(ItemOf(hit, view.scope));
    LastClick& last = gLastClick;
    size_t chosen = 0;
    const bool samePlace = last.view == &view && last.scope == view.scope &&
                           std::abs(last.pixel.x - pixel.x) <= kSamePlace &&
                           std::abs(last.pixel.y - pixel.y) <= kSamePlace && last.items == items;
    if (samePlace && !hits.empty() && last.chosen < hits.size() && StillTheChoice(*map, hits[last.chosen], view.scope))
        chosen = (last.chosen + 1) % hits.size();
    if (hits.empty()) {
        ForgetLastClick();
        if (SelectionSize(*map) == 0) return false;
        ClearSelection(*map);
        return true;
    }
    last.view = &view;
    last.pixel = pixel;
    last.scope = view.scope;
    last.items = std::move(items);
    last.chosen = chosen;
    if (StillTheChoice(*map, hits[chosen], view.scope)) return false;
    SelectHitOnly(*map, hits[chosen], view.scope);
    return true;
}

bool SelectedHitAt(const MapView& view, platform::Point pixel, ClickHit& hit) {
    if (!view.map || view.scope == Scope::Faces) return false;
    for (const ClickHit& candidate : ClickHitsAt(view, pixel)) {
        // A solid with a selected vertex moves its vertices.
        bool selected = IsSelected(candidate, view.scope);
        if (!selected && view.scope == Scope::Brushes && candidate.object)
            for (const VertexSelectionNode* node = view.map->vertexSelection; node && !selected; node = node->next)
                selected = node->object == candidate.object;
        if (!selected) continue;
        hit = candidate;
        return true;
    }
    return false;
}

void ForgetLastClick() { gLastClick = LastClick(); }
