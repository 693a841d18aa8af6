// The undo history's records: the shadow of the map, steps found by
// comparing the map with it, their undoing and redoing, and what a save
// changed. Items are told apart by identity, so a step finds what changed
// whatever command made the change.
#include "document/HistoryRecords.h"

#include <unordered_map>

#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/IntrusiveList.h"

namespace history {
namespace {

// Turns differences between the map and a shadow copy of it into steps that can be applied in both
// directions. MakeStep pairs shadow entries with live items, records both sides of what differs
// and brings the shadow up to date; ApplyStep checks a step against the map, rebuilds the two
// lists, restores content and refreshes the shadow. Records name items by list position, not by
// pointer, so a step only fits lists in the state it was recorded from. RecordSave and ApplySave
// do the same for content that a save altered in place. Unchanged content is shared between shadow
// and steps instead of being copied.
template <typename Item>
std::vector<Item*> ListItems(Item* head) {
    std::vector<Item*> items;
    for (Item* item = head; item; item = item->next) items.push_back(item);
    return items;
}

// Inverts a list into item to position, so that the comparison does not search the list again for
// each item.
template <typename Item>
std::unordered_map<const Item*, int32_t> Positions(const std::vector<Item*>& items) {
    std::unordered_map<const Item*, int32_t> positions;
    positions.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) positions.emplace(items[i], static_cast<int32_t>(i));
    return positions;
}

// The same index over shadow entries, with the member pointer choosing the key. These pointers are
// looked up but not followed, because a shadow entry may name an item that has been deleted since.
template <typename Entry, typename Item>
std::unordered_map<const Item*, int32_t> Positions(const std::vector<Entry>& shadow, Item* Entry::*member) {
    std::unordered_map<const Item*, int32_t> positions;
    positions.reserve(shadow.size());
    for (size_t i = 0; i < shadow.size(); ++i) positions.emplace(shadow[i].*member, static_cast<int32_t>(i));
    return positions;
}

// Gives -1 both for a null item and for one that is not listed, so callers have one value to test
// for "no position".
template <typename Item>
int32_t Find(const std::unordered_map<const Item*, int32_t>& positions, const Item* item) {
    if (!item) return -1;
    auto found = positions.find(item);
    return found == positions.end() ? -1 : found->second;
}

// Pairs the shadow's items with the live ones by identity. Matched items
// keep their relative order: one that comes out of order (an address used
// again within the step) counts as removed and added.
template <typename Entry, typename Item>
std::vector<int32_t> Match(const std::vector<Entry>& shadow, Item* Entry::*member,
                           const std::unordered_map<const Item*, int32_t>& live) {
    // An entry that stays at -1 has no live partner, and MakeStep records it as removed.
    std::vector<int32_t> match(shadow.size(), -1);
    int32_t last = -1;
    for (size_t i = 0; i < shadow.size(); ++i) {
        const int32_t j = Find(live, static_cast<const Item*>(shadow[i].*member));
        // Live positions must rise along the shadow. If the entries are found at 0, 3, 1, 4, the
        // match is 0, 3, -1, 4, because 1 lies before the 3 already taken. An item that is not
        // found gives -1, which cannot exceed `last`.
        if (j > last) match[i] = last = j;
    }
    return match;
}

// Content handed in is reused and only a null piece is captured afresh, so unchanged geometry
// stays shared with the records that hold it. The flags and the owning entity are read from the
// live solid in either case.
ShadowObject ShadowOf(MapObject* object, SharedPositions positions, SharedFaces faces) {
    return {object, object->entity, CaptureFlags(*object), positions ? std::move(positions) : CapturePositions(*object),
            faces ? std::move(faces) : CaptureFaces(*object)};
}

// Only the pairs can be handed in; placement and brushes come from the live entity. The brushes
// keep their list order, which MakeStep compares element by element.
ShadowEntity ShadowOf(Entity* entity, SharedPairs pairs) {
    ShadowEntity shadow{entity, CapturePlacement(*entity), pairs ? std::move(pairs) : CapturePairs(*entity), {}};
    for (const BrushNode* node = entity->brushes; node; node = node->next) shadow.brushes.push_back(node->object);
    return shadow;
}

// What making the step added to memory: its records and the content it
// captured after the change, with what the allocator spends on each piece.
// The content before was the shadow's and only changes hands; it is freed
// when the step goes.
size_t BytesOf(const Step& step) {
    constexpr size_t kPieceOverhead = 48;  // shared block and allocation headers
    auto piece = [](const auto& shared) { return shared ? shared->Bytes() + kPieceOverhead : 0; };
    size_t bytes = sizeof(Step) + step.selection[0].Bytes() + step.selection[1].Bytes() +
                   step.objects.capacity() * sizeof(ObjectChange) + step.entities.capacity() * sizeof(EntityChange);
    bytes += piece(step.world[kAfter]);
    for (const ObjectChange& change : step.objects)
        bytes += piece(change.side[kAfter].positions) + piece(change.side[kAfter].faces);
    for (const EntityChange& change : step.entities) {
        bytes += piece(change.side[kAfter].pairs);
        for (const EntitySide& side : change.side) bytes += side.brushes.capacity() * sizeof(int32_t);
    }
    return bytes;
}

// Frees the nodes of an entity's brush list without touching the solids,
// which may be about to go.
void FreeBrushNodes(Entity& entity) {
    // Entity::ClearBrushes would write a colour into each solid, so the nodes are deleted directly
    // and the count is reset to agree with the list.
    DeleteList(entity.brushes);
    entity.brushCount = 0;
}

// Goes through the items backwards because each one is linked in at the head, which leaves the
// list in vector order. The old head is simply forgotten, so an item missing from `items` is no
// longer reachable from the map and ApplyStep has to delete the leaving ones itself.
template <typename Item>
void Relink(Item*& head, const std::vector<Item*>& items) {
    head = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it) LinkAtHead(head, *it);
}

// The list after a step is undone or redone: the items that come back at
// their positions, the staying ones in their order around them. False when
// the record does not fit the list it is applied to.
template <typename Item>
bool FillList(std::vector<Item*>& target, const std::vector<Item*>& live, const std::vector<char>& leaves) {
    size_t slot = 0;
    // With target {null, X, null}, live {A, B, C} and B leaving, A goes to slot 0, X is stepped
    // over and C goes to slot 2.
    for (size_t i = 0; i < live.size(); ++i) {
        if (leaves[i]) continue;
        while (slot < target.size() && target[slot]) ++slot;
        // More items stay than there are free places, so the record belongs to some other list.
        if (slot == target.size()) return false;
        target[slot++] = live[i];
    }
    // A place still empty means that too few items stayed; Relink would otherwise be given a null
    // item.
    for (; slot < target.size(); ++slot)
        if (!target[slot]) return false;
    return true;
}

// Also refuses -1, the mark for no item, so that an absent entity reference becomes null in
// ApplyStep.
bool InRange(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

// The shadow made to match the live lists after a step was made, undone or
// redone (`side` is the step's side the map now shows): items the step did
// not touch keep their entries, touched ones take the step's content.
void RebuildShadow(Shadow& shadow, const std::vector<MapObject*>& objects, const std::vector<Entity*>& entities,
                   const Step& step, int side) {
    std::unordered_map<int32_t, const ObjectSide*> touchedObjects;
    for (const ObjectChange& change : step.objects)
        if (change.side[side].index >= 0) touchedObjects.emplace(change.side[side].index, &change.side[side]);
    const auto oldObjects = Positions(shadow.objects, &ShadowObject::object);
    std::vector<ShadowObject> nextObjects(objects.size());
    for (size_t j = 0; j < objects.size(); ++j) {
        auto touched = touchedObjects.find(static_cast<int32_t>(j));
        const int32_t old = Find(oldObjects, static_cast<const MapObject*>(objects[j]));
        if (touched == touchedObjects.end() && old >= 0) {
            nextObjects[j] = std::move(shadow.objects[static_cast<size_t>(old)]);
            continue;
        }
        SharedPositions positions;
        SharedFaces faces;
        if (old >= 0) {
            positions = shadow.objects[static_cast<size_t>(old)].positions;
            faces = shadow.objects[static_cast<size_t>(old)].faces;
        }
        if (touched != touchedObjects.end() && touched->second->positions) positions = touched->second->positions;
        if (touched != touchedObjects.end() && touched->second->faces) faces = touched->second->faces;
        nextObjects[j] = ShadowOf(objects[j], positions, faces);
    }

    std::unordered_map<int32_t, const EntitySide*> touchedEntities;
    for (const EntityChange& change : step.entities)
        if (change.side[side].index >= 0) touchedEntities.emplace(change.side[side].index, &change.side[side]);
    const auto oldEntities = Positions(shadow.entities, &ShadowEntity::entity);
    std::vector<ShadowEntity> nextEntities(entities.size());
    for (size_t j = 0; j < entities.size(); ++j) {
        auto touched = touchedEntities.find(static_cast<int32_t>(j));
        const int32_t old = Find(oldEntities, static_cast<const Entity*>(entities[j]));
        if (touched == touchedEntities.end() && old >= 0) {
            nextEntities[j] = std::move(shadow.entities[static_cast<size_t>(old)]);
            continue;
        }
        SharedPairs pairs;
        if (touched != touchedEntities.end() && touched->second->pairs) pairs = touched->second->pairs;
        else if (old >= 0) pairs = shadow.entities[static_cast<size_t>(old)].pairs;
        nextEntities[j] = ShadowOf(entities[j], pairs);
    }
    shadow.objects = std::move(nextObjects);
    shadow.entities = std::move(nextEntities);
}

}  // namespace

bool MakeStep(Map& map, Shadow& shadow, const SelectionRecord& selectionBefore, Step& step) {
    const std::vector<MapObject*> liveObjects = ListItems(map.objects);
    const std::vector<Entity*> liveEntities = ListItems(map.entities);
    const auto liveObjectAt = Positions(liveObjects);
    const auto liveEntityAt = Positions(liveEntities);
    const auto shadowObjectAt = Positions(shadow.objects, &ShadowObject::object);
    const auto shadowEntityAt = Positions(shadow.entities, &ShadowEntity::entity);
    const std::vector<int32_t> objectMatch = Match(shadow.objects, &ShadowObject::object, liveObjectAt);
    const std::vector<int32_t> entityMatch = Match(shadow.entities, &ShadowEntity::entity, liveEntityAt);
    std::vector<char> objectMatched(liveObjects.size(), 0);
    std::vector<char> entityMatched(liveEntities.size(), 0);
    for (int32_t j : objectMatch)
        if (j >= 0) objectMatched[static_cast<size_t>(j)] = 1;
    for (int32_t j : entityMatch)
        if (j >= 0) entityMatched[static_cast<size_t>(j)] = 1;

    // Whether a reference before and one after name the same item.
    auto sameEntity = [&](const Entity* before, const Entity* after) {
        const int32_t i = Find(shadowEntityAt, before);
        const int32_t j = Find(liveEntityAt, after);
        if (i < 0 || j < 0) return i == j && before == after;
        return entityMatch[static_cast<size_t>(i)] == j;
    };
    auto sameObject = [&](const MapObject* before, const MapObject* after) {
        const int32_t i = Find(shadowObjectAt, before);
        const int32_t j = Find(liveObjectAt, after);
        if (i < 0 || j < 0) return i == j && before == after;
        return objectMatch[static_cast<size_t>(i)] == j;
    };
    auto brushPositions = [](const auto& brushes, const auto& positions) {
        std::vector<int32_t> result;
        for (const MapObject* brush : brushes) {
            const int32_t at = Find(positions, brush);
            if (at >= 0) result.push_back(at);
        }
        return result;
    };
    auto liveBrushes = [](const Entity& entity) {
        std::vector<const MapObject*> brushes;
        for (const BrushNode* node = entity.brushes; node; node = node->next) brushes.push_back(node->object);
        return brushes;
    };

    step = Step{};
    for (size_t i = 0; i < shadow.objects.size(); ++i) {
        const ShadowObject& before = shadow.objects[i];
        ObjectChange change;
        change.side[kBefore] = {static_cast<int32_t>(i), Find(shadowEntityAt, before.entity), before.flags,
                                before.positions, before.faces};
        const int32_t j = objectMatch[i];
        if (j >= 0) {
            const MapObject& live = *liveObjects[static_cast<size_t>(j)];
            const ObjectFlags flags = CaptureFlags(live);
            const bool samePositions = SamePositions(live, *before.positions);
            const bool sameFaces = SameFaces(live, *before.faces);
            if (samePositions && sameFaces && flags == before.flags && sameEntity(before.entity, live.entity)) continue;
            ObjectSide& old = change.side[kBefore];
            if (samePositions) old.positions = nullptr;
            if (sameFaces) old.faces = nullptr;
            change.side[kAfter] = {j, Find(liveEntityAt, static_cast<const Entity*>(live.entity)), flags,
                                   samePositions ? nullptr : CapturePositions(live),
                                   sameFaces ? nullptr : CaptureFaces(live)};
        }
        step.objects.push_back(std::move(change));
    }
    for (size_t j = 0; j < liveObjects.size(); ++j) {
        if (objectMatched[j]) continue;
        const MapObject& live = *liveObjects[j];
        ObjectChange change;
        change.side[kAfter] = {static_cast<int32_t>(j), Find(liveEntityAt, static_cast<const Entity*>(live.entity)),
                               CaptureFlags(live), CapturePositions(live), CaptureFaces(live)};
        step.objects.push_back(std::move(change));
    }

    for (size_t i = 0; i < shadow.entities.size(); ++i) {
        const ShadowEntity& before = shadow.entities[i];
        EntityChange change;
        change.side[kBefore] = {static_cast<int32_t>(i), before.placement, before.pairs, true,
                                brushPositions(before.brushes, shadowObjectAt)};
        const int32_t j = entityMatch[i];
        if (j >= 0) {
            const Entity& live = *liveEntities[static_cast<size_t>(j)];
            const EntityPlacement placement = CapturePlacement(live);
            const bool samePairs = SamePairs(live, *before.pairs);
            const std::vector<const MapObject*> brushes = liveBrushes(live);
            bool sameBrushes = brushes.size() == before.brushes.size();
            for (size_t k = 0; sameBrushes && k < brushes.size(); ++k)
                sameBrushes = sameObject(before.brushes[k], brushes[k]);
            if (samePairs && sameBrushes && placement == before.placement) continue;
            EntitySide& old = change.side[kBefore];
            if (samePairs) old.pairs = nullptr;
            if (sameBrushes) {
                old.brushesChanged = false;
                old.brushes.clear();
            }
            change.side[kAfter] = {j, placement, samePairs ? nullptr : CapturePairs(live), !sameBrushes,
                                   sameBrushes ? std::vector<int32_t>{} : brushPositions(brushes, liveObjectAt)};
        }
        step.entities.push_back(std::move(change));
    }
    for (size_t j = 0; j < liveEntities.size(); ++j) {
        if (entityMatched[j]) continue;
        const Entity& live = *liveEntities[j];
        EntityChange change;
        change.side[kAfter] = {static_cast<int32_t>(j), CapturePlacement(live), CapturePairs(live), true,
                               brushPositions(liveBrushes(live), liveObjectAt)};
        step.entities.push_back(std::move(change));
    }

    if (!shadow.world) shadow.world = CaptureWorld(map);
    const bool worldChanged = !SameWorld(map, *shadow.world);
    if (step.objects.empty() && step.entities.empty() && !worldChanged) return false;
    if (worldChanged) {
        step.world[kBefore] = shadow.world;
        step.world[kAfter] = CaptureWorld(map);
    }

    step.objectCount[kBefore] = static_cast<int32_t>(shadow.objects.size());
    step.objectCount[kAfter] = static_cast<int32_t>(liveObjects.size());
    step.entityCount[kBefore] = static_cast<int32_t>(shadow.entities.size());
    step.entityCount[kAfter] = static_cast<int32_t>(liveEntities.size());
    step.selection[kAfter] = CaptureSelection(map);
    step.selection[kBefore] = selectionBefore;
    step.objects.shrink_to_fit();
    step.entities.shrink_to_fit();
    step.bytes = BytesOf(step);
    RebuildShadow(shadow, liveObjects, liveEntities, step, kAfter);
    if (worldChanged) shadow.world = step.world[kAfter];
    return true;
}

bool ApplyStep(Map& map, Shadow& shadow, const Step& step, int from, int to) {
    const std::vector<MapObject*> liveObjects = ListItems(map.objects);
    const std::vector<Entity*> liveEntities = ListItems(map.entities);
    if (liveObjects.size() != static_cast<size_t>(step.objectCount[from]) ||
        liveEntities.size() != static_cast<size_t>(step.entityCount[from]))
        return false;
    const size_t objectTarget = static_cast<size_t>(step.objectCount[to]);
    const size_t entityTarget = static_cast<size_t>(step.entityCount[to]);
    for (const ObjectChange& change : step.objects) {
        const ObjectSide& f = change.side[from];
        const ObjectSide& t = change.side[to];
        if ((f.index >= 0 && !InRange(f.index, liveObjects.size())) ||
            (t.index >= 0 && !InRange(t.index, objectTarget)))
            return false;
        if (f.index < 0 && t.index >= 0 && (!t.positions || !t.faces)) return false;
    }
    for (const EntityChange& change : step.entities) {
        const EntitySide& f = change.side[from];
        const EntitySide& t = change.side[to];
        if ((f.index >= 0 && !InRange(f.index, liveEntities.size())) ||
            (t.index >= 0 && !InRange(t.index, entityTarget)))
            return false;
        if (f.index < 0 && t.index >= 0 && !t.pairs) return false;
    }

    // The lists as the side `to` has them: staying items in their order,
    // returning ones (made new, filled below) at their positions.
    std::vector<char> objectLeaves(liveObjects.size(), 0);
    std::vector<char> entityLeaves(liveEntities.size(), 0);
    std::vector<MapObject*> objects(objectTarget, nullptr);
    std::vector<Entity*> entities(entityTarget, nullptr);
    for (const ObjectChange& change : step.objects) {
        const ObjectSide& f = change.side[from];
        const ObjectSide& t = change.side[to];
        if (f.index >= 0 && t.index < 0) objectLeaves[static_cast<size_t>(f.index)] = 1;
        if (f.index < 0 && t.index >= 0) objects[static_cast<size_t>(t.index)] = new MapObject();
    }
    for (const EntityChange& change : step.entities) {
        const EntitySide& f = change.side[from];
        const EntitySide& t = change.side[to];
        if (f.index >= 0 && t.index < 0) entityLeaves[static_cast<size_t>(f.index)] = 1;
        if (f.index < 0 && t.index >= 0) entities[static_cast<size_t>(t.index)] = new Entity();
    }
    if (!FillList(objects, liveObjects, objectLeaves) || !FillList(entities, liveEntities, entityLeaves)) {
        for (const ObjectChange& change : step.objects)
            if (change.side[from].index < 0 && change.side[to].index >= 0)
                delete objects[static_cast<size_t>(change.side[to].index)];
        for (const EntityChange& change : step.entities)
            if (change.side[from].index < 0 && change.side[to].index >= 0)
                delete entities[static_cast<size_t>(change.side[to].index)];
        return false;
    }

    // Nothing may refer to a solid that goes: the selection and the brush
    // lists that are rebuilt are emptied while every solid still exists.
    ClearAllSelections(map);
    for (const EntityChange& change : step.entities) {
        const EntitySide& f = change.side[from];
        const EntitySide& t = change.side[to];
        if (f.index >= 0 && (t.index < 0 || t.brushesChanged))
            FreeBrushNodes(*liveEntities[static_cast<size_t>(f.index)]);
    }
    for (size_t i = 0; i < liveEntities.size(); ++i)
        if (entityLeaves[i]) delete liveEntities[i];
    for (size_t i = 0; i < liveObjects.size(); ++i)
        if (objectLeaves[i]) delete liveObjects[i];
    Relink(map.objects, objects);
    map.objectCount = static_cast<int32_t>(objects.size());
    Relink(map.entities, entities);
    map.entityCount = static_cast<int32_t>(entities.size());

    for (const ObjectChange& change : step.objects) {
        const ObjectSide& t = change.side[to];
        if (t.index < 0) continue;
        MapObject& object = *objects[static_cast<size_t>(t.index)];
        object.map = &map;
        object.hidden = t.flags.hidden;
        object.primitiveType = t.flags.primitiveType;
        object.entity = InRange(t.entity, entities.size()) ? entities[static_cast<size_t>(t.entity)] : nullptr;
        object.colour = 1;
        if (t.positions || t.faces) RestoreGeometry(object, t.positions.get(), t.faces.get());
    }
    for (const EntityChange& change : step.entities) {
        const EntitySide& t = change.side[to];
        if (t.index < 0) continue;
        Entity& entity = *entities[static_cast<size_t>(t.index)];
        entity.map = &map;
        RestorePlacement(entity, t.placement);
        if (t.pairs) RestorePairs(entity, *t.pairs);
        if (!t.brushesChanged) continue;
        // AddBrush links at the head: backwards rebuilds the recorded order.
        for (auto it = t.brushes.rbegin(); it != t.brushes.rend(); ++it)
            if (InRange(*it, objects.size())) entity.AddBrush(objects[static_cast<size_t>(*it)]);
    }
    if (step.world[to]) {
        RestoreWorld(map, *step.world[to]);
        shadow.world = step.world[to];
    }
    RestoreSelection(map, step.selection[to], objects, entities);
    RebuildShadow(shadow, objects, entities, step, to);
    return true;
}

Shadow CaptureShadow(const Map& map) {
    Shadow shadow;
    for (MapObject* object = map.objects; object; object = object->next)
        shadow.objects.push_back(ShadowOf(object, nullptr, nullptr));
    for (Entity* entity = map.entities; entity; entity = entity->next)
        shadow.entities.push_back(ShadowOf(entity, nullptr));
    shadow.world = CaptureWorld(map);
    return shadow;
}

namespace {

// True when the shadow's entries name the map's items in list order.
bool Aligned(const Shadow& shadow, const std::vector<MapObject*>& objects, const std::vector<Entity*>& entities) {
    // Equal sizes let the loops below index both lists with one counter, as RecordSave and
    // ApplySave go on to do.
    if (objects.size() != shadow.objects.size() || entities.size() != shadow.entities.size()) return false;
    for (size_t k = 0; k < objects.size(); ++k)
        if (shadow.objects[k].object != objects[k]) return false;
    for (size_t k = 0; k < entities.size(); ++k)
        if (shadow.entities[k].entity != entities[k]) return false;
    return true;
}

}  // namespace

bool RecordSave(Map& map, Shadow& shadow, SaveChanges& changes) {
    const std::vector<MapObject*> objects = ListItems(map.objects);
    const std::vector<Entity*> entities = ListItems(map.entities);
    if (!Aligned(shadow, objects, entities)) {
        shadow = CaptureShadow(map);
        return false;
    }
    std::unordered_map<int32_t, size_t> objectPiece;
    std::unordered_map<int32_t, size_t> entityPiece;
    for (size_t k = 0; k < changes.objects.size(); ++k) objectPiece.emplace(changes.objects[k].index, k);
    for (size_t k = 0; k < changes.entities.size(); ++k) entityPiece.emplace(changes.entities[k].index, k);

    // An earlier save at the same position keeps its unsaved content: that
    // is what the steps around this position were recorded against.
    bool changed = false;
    for (size_t k = 0; k < objects.size(); ++k) {
        ShadowObject& entry = shadow.objects[k];
        const bool samePositions = SamePositions(*objects[k], *entry.positions);
        const bool sameFaces = SameFaces(*objects[k], *entry.faces);
        if (samePositions && sameFaces) continue;
        SaveChanges::ObjectPiece piece{static_cast<int32_t>(k), entry.positions, entry.positions, entry.faces,
                                       entry.faces};
        auto found = objectPiece.find(static_cast<int32_t>(k));
        if (found != objectPiece.end()) {
            piece.unsavedPositions = changes.objects[found->second].unsavedPositions;
            piece.unsavedFaces = changes.objects[found->second].unsavedFaces;
        }
        if (!samePositions) piece.savedPositions = entry.positions = CapturePositions(*objects[k]);
        if (!sameFaces) piece.savedFaces = entry.faces = CaptureFaces(*objects[k]);
        if (found != objectPiece.end()) changes.objects[found->second] = std::move(piece);
        else changes.objects.push_back(std::move(piece));
        changed = true;
    }
    for (size_t k = 0; k < entities.size(); ++k) {
        ShadowEntity& entry = shadow.entities[k];
        if (SamePairs(*entities[k], *entry.pairs)) continue;
        SharedPairs saved = CapturePairs(*entities[k]);
        auto found = entityPiece.find(static_cast<int32_t>(k));
        if (found != entityPiece.end()) changes.entities[found->second].saved = saved;
        else changes.entities.push_back({static_cast<int32_t>(k), entry.pairs, saved});
        entry.pairs = std::move(saved);
        changed = true;
    }
    changes.bytes = sizeof(SaveChanges);
    for (const SaveChanges::ObjectPiece& piece : changes.objects)
        changes.bytes += sizeof(piece) + piece.savedPositions->Bytes() + piece.savedFaces->Bytes();
    for (const SaveChanges::EntityPiece& piece : changes.entities)
        changes.bytes += sizeof(piece) + piece.saved->Bytes();
    return changed;
}

// Switches the recorded items to their saved or unsaved form. Does nothing when the shadow and the
// map are out of line, since the positions would then name other items.
void ApplySave(Map& map, Shadow& shadow, const SaveChanges& changes, bool saved) {
    const std::vector<MapObject*> objects = ListItems(map.objects);
    const std::vector<Entity*> entities = ListItems(map.entities);
    if (!Aligned(shadow, objects, entities)) return;
    for (const SaveChanges::ObjectPiece& piece : changes.objects) {
        if (!InRange(piece.index, objects.size())) continue;
        const SharedPositions& positions = saved ? piece.savedPositions : piece.unsavedPositions;
        const SharedFaces& faces = saved ? piece.savedFaces : piece.unsavedFaces;
        ShadowObject& entry = shadow.objects[static_cast<size_t>(piece.index)];
        // A pointer equal to the shadow's means that the map already shows this content, so null
        // is passed and that half is not restored again.
        RestoreGeometry(*objects[static_cast<size_t>(piece.index)],
                        positions != entry.positions ? positions.get() : nullptr,
                        faces != entry.faces ? faces.get() : nullptr);
        // Keeping the recorded pointers, not a new capture, is what lets the next call see which
        // content is already in place.
        entry.positions = positions;
        entry.faces = faces;
    }
    for (const SaveChanges::EntityPiece& piece : changes.entities) {
        if (!InRange(piece.index, entities.size())) continue;
        const SharedPairs& pairs = saved ? piece.saved : piece.unsaved;
        RestorePairs(*entities[static_cast<size_t>(piece.index)], *pairs);
        // The shadow follows the map here too, so that the switch is not recorded as a step.
        shadow.entities[static_cast<size_t>(piece.index)].pairs = pairs;
    }
}

}  // namespace history
