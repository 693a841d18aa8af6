// The records of a view's latest frame: appended in list order while the
// frame is drawn, looked up by list position while picking.
#include "view/FrameRecords.h"

#include <algorithm>

#include "document/Entity.h"
#include "geometry/MapObject.h"

namespace {

// `count` records from `used` on, the vector grown (never shrunk) to hold
// them; the growth is geometric so that a frame costs no allocation once the
// largest frame has been drawn.
ProjectedVertex* MakeRoom(std::vector<ProjectedVertex>& records, size_t& used, int32_t count) {
    const size_t first = used;
    const size_t needed = first + static_cast<size_t>(count > 0 ? count : 0);
    if (needed > records.size()) records.resize(std::max(needed, records.size() * 2));
    used = needed;
    return records.data() + first;
}

}  // namespace

void FrameRecords::begin() {
    solids_.clear();
    entities_.clear();
    verticesUsed_ = 0;
    faceCentresUsed_ = 0;
    solidsDestroyed_ = DestroyedSolidCount();
    entitiesDestroyed_ = DestroyedEntityCount();
}

int32_t FrameRecords::addSolid(const MapObject* object) {
    solids_.emplace_back();
    solids_.back().object = object;
    return static_cast<int32_t>(solids_.size() - 1);
}

ProjectedVertex* FrameRecords::makeVertexRoom(int32_t slot, int32_t count) {
    Solid& solid = solids_[static_cast<size_t>(slot)];
    solid.firstVertex = static_cast<int32_t>(verticesUsed_);
    solid.vertexCount = count;
    return MakeRoom(vertices_, verticesUsed_, count);
}

ProjectedVertex* FrameRecords::makeFaceCentreRoom(int32_t slot, int32_t count) {
    Solid& solid = solids_[static_cast<size_t>(slot)];
    solid.firstFaceCentre = static_cast<int32_t>(faceCentresUsed_);
    solid.faceCount = count;
    return MakeRoom(faceCentres_, faceCentresUsed_, count);
}

int32_t FrameRecords::addEntity(const Entity* entity) {
    entities_.emplace_back();
    entities_.back().entity = entity;
    return static_cast<int32_t>(entities_.size() - 1);
}

bool FrameRecords::solidsStand() const { return !solids_.empty() && DestroyedSolidCount() == solidsDestroyed_; }

bool FrameRecords::entitiesStand() const { return !entities_.empty() && DestroyedEntityCount() == entitiesDestroyed_; }
