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
    // The next solid of the list, with no records yet. Inline, as the
    // calls below: a frame makes them for every solid it walks.
    int32_t addSolid(const MapObject* object) {
        if (solidsUsed_ == solids_.size()) solids_.emplace_back();
        Solid& solid = solids_[solidsUsed_];
        solid.object = object;
        solid.vertexCount = -1;
        solid.faceCount = -1;
        solid.hasCentre = false;
        return static_cast<int32_t>(solidsUsed_++);
    }
    // Room for `count` (at least 0) vertex records, or face centre records,
    // of solid `slot`; valid until the next call that makes room.
    ProjectedVertex* makeVertexRoom(int32_t slot, int32_t count) {
        Solid& solid = solids_[static_cast<size_t>(slot)];
        solid.firstVertex = static_cast<int32_t>(verticesUsed_);
        solid.vertexCount = count;
        return Room(vertices_, verticesUsed_, count);
    }
    ProjectedVertex* makeFaceCentreRoom(int32_t slot, int32_t count) {
        Solid& solid = solids_[static_cast<size_t>(slot)];
        solid.firstFaceCentre = static_cast<int32_t>(faceCentresUsed_);
        solid.faceCount = count;
        return Room(faceCentres_, faceCentresUsed_, count);
    }
    int32_t addEntity(const Entity* entity);
    // The frame's records in list order; slots below the counts.
    int32_t solidCount() const { return static_cast<int32_t>(solidsUsed_); }
    int32_t entityCount() const { return static_cast<int32_t>(entitiesUsed_); }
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
        if (position < 0 || static_cast<size_t>(position) >= solidsUsed_) return nullptr;
        const Solid& solid = solids_[static_cast<size_t>(position)];
        return solid.object == object ? &solid : nullptr;
    }
    const EntityOrigin* slotOf(int32_t position, const Entity* entity) const {
        if (position < 0 || static_cast<size_t>(position) >= entitiesUsed_) return nullptr;
        const EntityOrigin& record = entities_[static_cast<size_t>(position)];
        return record.entity == entity ? &record : nullptr;
    }
    const ProjectedVertex* vertexRecords(const Solid& solid) const { return vertices_.data() + solid.firstVertex; }
    const ProjectedVertex* faceCentreRecords(const Solid& solid) const {
        return faceCentres_.data() + solid.firstFaceCentre;
    }

    // The same, to change, for tests that place a record exactly.
    ProjectedVertex* vertexRecords(const Solid& solid) { return vertices_.data() + solid.firstVertex; }
    ProjectedVertex* faceCentreRecords(const Solid& solid) { return faceCentres_.data() + solid.firstFaceCentre; }

private:
    // `count` records from `used` on; the records are grown (never shrunk)
    // to hold them, geometrically, so that a frame allocates nothing once
    // the largest frame has been drawn.
    static ProjectedVertex* Room(std::vector<ProjectedVertex>& records, size_t& used, int32_t count) {
        const size_t first = used;
        used = first + static_cast<size_t>(count);
        if (used > records.size()) Grow(records, used);
        return records.data() + first;
    }
    static void Grow(std::vector<ProjectedVertex>& records, size_t needed);

    // Each grown to the largest frame and reused: only the first `used`
    // entries belong to this frame.
    std::vector<Solid> solids_;
    std::vector<EntityOrigin> entities_;
    std::vector<ProjectedVertex> vertices_;
    std::vector<ProjectedVertex> faceCentres_;
    size_t solidsUsed_ = 0;
    size_t entitiesUsed_ = 0;
    size_t verticesUsed_ = 0;
    size_t faceCentresUsed_ = 0;
    uint64_t solidsDestroyed_ = 0;
    uint64_t entitiesDestroyed_ = 0;
};
