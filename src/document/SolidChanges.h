// The one place the edits change where a solid's vertices are: moves, turns
// and scales of whole solids, and moves of some of their vertices. Each
// change notes the solid's faces first when the texture lock is on, and
// afterwards gives every face whose corners moved the alignment that keeps
// its texture where it was on the face (geometry/TextureLock.h). With the
// lock off nothing is noted and nothing but the change itself happens.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "geometry/TextureLock.h"

class MapObject;

// A solid's faces as they were before a change; nothing unless the lock is on.
class FacesBefore {
public:
    explicit FacesBefore(const MapObject& solid);

    // After a change that kept the solid's faces and their corner indices
    // (its vertices moved): every face whose corners moved is locked;
    // `motion`, when every point moved by it, makes the exact cases exact.
    void Lock(MapObject& solid, const SolidMotion* motion) const;
    // After a change that rebuilt the solid's faces: new face j comes from
    // old face faceSources[j], new vertex i stood at old vertex
    // vertexSources[i] (-1: at no old vertex; a face with one keeps its
    // alignment).
    void Lock(MapObject& solid, const std::vector<int32_t>& faceSources,
              const std::vector<int32_t>& vertexSources) const;

private:
    struct FaceBefore {
        TextureAlignment alignment;
        FacePlacement placement;
    };
    bool noted_ = false;
    std::vector<FaceBefore> faces_;
    std::vector<Vec3> vertices_;
};

// Several solids changing together, each noted once.
class ChangingSolids {
public:
    // Notes a solid before it changes; one noted already is not noted again.
    void Note(MapObject& solid);
    // After the noted solids' vertices moved, their faces kept.
    void Lock(const SolidMotion* motion) const;

private:
    std::unordered_set<const MapObject*> noted_;
    std::vector<MapObject*> solids_;
    std::vector<FacesBefore> before_;
};

// Moves, turns or scales a whole solid: `change(solid)` moves its vertices
// and runs Update, in the command's own arithmetic; `motion` says what it
// does to every point.
template <typename Change>
void TransformSolid(MapObject& solid, const SolidMotion& motion, Change&& change) {
    const FacesBefore before(solid);
    change(solid);
    before.Lock(solid, &motion);
}
