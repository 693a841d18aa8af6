// What a view's latest frame projected, kept by the view for picking: for
// every solid and every entity of the map's lists, in list order, the
// records the frame computed (a solid's vertices, its centre and its faces'
// centres, an entity's origin). Picking reuses a record where the frame drew
// that point, so that a click finds what the picture shows, and projects the
// point itself anywhere else. None of this is the map's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/VectorMath.h"

class MapObject;
class Entity;

class FrameRecords {
public:
    // One solid of the map's list. A count of -1 means the frame projected
    // none of those points (a hidden solid, a solid without vertices, face
    // centres outside the Faces scope).
    struct Solid {
        const MapObject* object = nullptr;
        int32_t firstVertex = 0;  // into the vertex records
        int32_t vertexCount = -1;
        int32_t firstFaceCentre = 0;  // into the face centre records
        int32_t faceCount = -1;
        bool hasCentre = false;     // the frame drew the centre marker
        uint8_t commonOutcode = 0;  // the AND of the vertex records' outcodes
        ProjectedVertex centre;
    };
    struct EntityOrigin {
        const Entity* entity = nullptr;
        bool hasOrigin = false;  // the frame drew the origin marker
        ProjectedVertex origin;
    };

    // ---- a frame being drawn ----
    // Forgets the previous frame's records (keeping their memory).
    void begin();
    // The next solid of the list, with no records yet.
    int32_t addSolid(const MapObject* object);
    // Room for `count` vertex records (or face centre records) of solid
    // `slot`; valid until the next call that makes room.
    ProjectedVertex* makeVertexRoom(int32_t slot, int32_t count);
    ProjectedVertex* makeFaceCentreRoom(int32_t slot, int32_t count);
    int32_t addEntity(const Entity* entity);
    Solid& solid(int32_t slot) { return solids_[static_cast<size_t>(slot)]; }
    EntityOrigin& entity(int32_t slot) { return entities_[static_cast<size_t>(slot)]; }

    // ---- picking ----
    // The records still stand for what they were made for: no solid (or
    // entity) has been destroyed since the frame, whose address a new one
    // could have taken. Picking asks once per walk of a list.
    bool solidsStand() const;
    bool entitiesStand() const;
    // The records of the solid at `position` in the map's list when the
    // latest frame made them for `object`, or null; with solidsStand() they
    // are that solid's. Records whose count is not the solid's own any more
    // (its arrays were replaced) are not to be used.
    const Solid* slotOf(int32_t position, const MapObject* object) const {
        if (position < 0 || static_cast<size_t>(position) >= solids_.size()) return nullptr;
        const Solid& solid = solids_[static_cast<size_t>(position)];
        return solid.object == object ? &solid : nullptr;
    }
    const EntityOrigin* slotOf(int32_t position, const Entity* entity) const {
        if (position < 0 || static_cast<size_t>(position) >= entities_.size()) return nullptr;
        const EntityOrigin& record = entities_[static_cast<size_t>(position)];
        return record.entity == entity ? &record : nullptr;
    }
    const ProjectedVertex* vertexRecords(const Solid& solid) const { return vertices_.data() + solid.firstVertex; }
    const ProjectedVertex* faceCentreRecords(const Solid& solid) const {
        return faceCentres_.data() + solid.firstFaceCentre;
    }

    // Every record of the frame, for tests that place a record exactly.
    std::vector<Solid>& solids() { return solids_; }
    std::vector<EntityOrigin>& entities() { return entities_; }
    ProjectedVertex* vertexRecords(const Solid& solid) { return vertices_.data() + solid.firstVertex; }
    ProjectedVertex* faceCentreRecords(const Solid& solid) { return faceCentres_.data() + solid.firstFaceCentre; }

private:
    std::vector<Solid> solids_;
    std::vector<EntityOrigin> entities_;
    // Grown to the largest frame and reused: only the first `used` entries
    // belong to this frame.
    std::vector<ProjectedVertex> vertices_;
    std::vector<ProjectedVertex> faceCentres_;
    size_t verticesUsed_ = 0;
    size_t faceCentresUsed_ = 0;
    uint64_t solidsDestroyed_ = 0;
    uint64_t entitiesDestroyed_ = 0;
};
