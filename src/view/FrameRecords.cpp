// The records of a view's latest frame: appended in list order while the
// frame is drawn, looked up by list position while picking.
#include "view/FrameRecords.h"

#include <algorithm>

#include "document/Entity.h"
#include "geometry/MapObject.h"

void FrameRecords::begin() {
    solidsUsed_ = 0;
    entitiesUsed_ = 0;
    verticesUsed_ = 0;
    faceCentresUsed_ = 0;
    solidsDestroyed_ = DestroyedSolidCount();
    entitiesDestroyed_ = DestroyedEntityCount();
}

void FrameRecords::Grow(std::vector<ProjectedVertex>& records, size_t needed) {
    records.resize(std::max(needed, records.size() * 2));
}

int32_t FrameRecords::addEntity(const Entity* entity) {
    if (entitiesUsed_ == entities_.size()) entities_.emplace_back();
    EntityOrigin& record = entities_[entitiesUsed_];
    record.entity = entity;
    record.hasOrigin = false;
    return static_cast<int32_t>(entitiesUsed_++);
}

bool FrameRecords::solidsStand() const { return solidsUsed_ > 0 && DestroyedSolidCount() == solidsDestroyed_; }

bool FrameRecords::entitiesStand() const { return entitiesUsed_ > 0 && DestroyedEntityCount() == entitiesDestroyed_; }
