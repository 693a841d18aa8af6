// Inside the undo history: the shadow (the map as the history last saw it),
// a step as the difference between two such states, what a save changed, and
// how each is found and applied. Only MapHistory.cpp uses this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/ItemState.h"

class Map;
class MapObject;
class Entity;

namespace history {

constexpr int kBefore = 0;
constexpr int kAfter = 1;

struct ShadowObject {
    MapObject* object = nullptr;
    const Entity* entity = nullptr;
    ObjectFlags flags;
    SharedPositions positions;
    SharedFaces faces;
};

struct ShadowEntity {
    Entity* entity = nullptr;
    EntityPlacement placement;
    SharedPairs pairs;
    std::vector<const MapObject*> brushes;  // brush list order
};

// Items in list order, each with its content, and the world's pairs.
struct Shadow {
    std::vector<ShadowObject> objects;
    std::vector<ShadowEntity> entities;
    SharedWorld world;
};

Shadow CaptureShadow(const Map& map);

// One side of a change: the item's position in its list (-1: not in the map
// on this side) and what it is there.
struct ObjectSide {
    int32_t index = -1;
    int32_t entity = -1;  // the owner's position in the entity list; -1 for a world solid
    ObjectFlags flags;
    // Each null when both sides have the same; both given for an item that
    // is only on this side.
    SharedPositions positions;
    SharedFaces faces;
};

struct EntitySide {
    int32_t index = -1;
    EntityPlacement placement;
    SharedPairs pairs;  // null when both sides have the same pairs (given when only on this side)
    bool brushesChanged = false;
    std::vector<int32_t> brushes;  // positions of the owned solids, brush list order
};

struct ObjectChange {
    ObjectSide side[2];
};
struct EntityChange {
    EntitySide side[2];
};

struct Step {
    std::vector<ObjectChange> objects;
    std::vector<EntityChange> entities;
    int32_t objectCount[2] = {0, 0};
    int32_t entityCount[2] = {0, 0};
    SharedWorld world[2];  // both null when the step left the world's pairs alone
    SelectionRecord selection[2];
    size_t bytes = 0;
};

// The difference between the shadow and the map, with `selectionBefore` as
// the step's first selection; the shadow then shows the map. False, with
// nothing changed, when the map is the shadow.
bool MakeStep(Map& map, Shadow& shadow, const SelectionRecord& selectionBefore, Step& step);

// Puts the map in the state of the step's side `to` while it shows side
// `from`, and the shadow with it. False, with nothing changed, when the step
// does not fit the map.
bool ApplyStep(Map& map, Shadow& shadow, const Step& step, int from, int to);

// What a save changed in memory at one history position (it snaps solids
// and rewrites origin pairs; nothing moves in the lists): the content on
// both sides, by list position. Undo and redo take it off before they
// leave that position and put it back when they return.
struct SaveChanges {
    struct ObjectPiece {
        int32_t index = 0;
        SharedPositions unsavedPositions;
        SharedPositions savedPositions;
        SharedFaces unsavedFaces;
        SharedFaces savedFaces;
    };
    struct EntityPiece {
        int32_t index = 0;
        SharedPairs unsaved;
        SharedPairs saved;
    };
    std::vector<ObjectPiece> objects;
    std::vector<EntityPiece> entities;
    // The redo steps above this position were recorded before the save,
    // against the unsaved content; steps made after it start from the saved one.
    bool stepsAboveUnsaved = false;
    size_t bytes = 0;
};

// What a save just changed, merged into `changes` (which may hold an earlier
// save at the same position); the shadow takes the saved content. False
// when the save changed nothing, or the map does not fit the shadow (the
// shadow is then made anew).
bool RecordSave(Map& map, Shadow& shadow, SaveChanges& changes);
// Puts the saved or the unsaved content back, in the map and the shadow.
void ApplySave(Map& map, Shadow& shadow, const SaveChanges& changes, bool saved);

}  // namespace history
