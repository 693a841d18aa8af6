// Noting a solid's faces before a change and locking their textures after it.
#include "document/SolidChanges.h"

#include "document/TextureLock.h"
#include "geometry/MapObject.h"

FacesBefore::FacesBefore(const MapObject& solid) {
    if (!TextureLockOn()) return;
    noted_ = true;
    faces_.reserve(static_cast<size_t>(solid.faceCount));
    for (int32_t j = 0; j < solid.faceCount; ++j)
        faces_.push_back({solid.faces[j].alignment, PlacementOf(solid.faces[j])});
    vertices_.reserve(static_cast<size_t>(solid.vertexCount));
    for (int32_t i = 0; i < solid.vertexCount; ++i)
        vertices_.push_back({solid.vertices[i].x, solid.vertices[i].y, solid.vertices[i].z});
}

void FacesBefore::Lock(MapObject& solid, const SolidMotion* motion) const {
    if (!noted_ || static_cast<size_t>(solid.faceCount) != faces_.size()) return;
    for (int32_t j = 0; j < solid.faceCount; ++j) {
        const FaceBefore& before = faces_[static_cast<size_t>(j)];
        if (static_cast<size_t>(solid.faces[j].vertexCount) != before.placement.corners.size()) continue;
        LockFaceTexture(solid.faces[j], before.alignment, before.placement, motion);
    }
}

void FacesBefore::Lock(MapObject& solid, const std::vector<int32_t>& faceSources,
                       const std::vector<int32_t>& vertexSources) const {
    if (!noted_) return;
    for (int32_t j = 0; j < solid.faceCount && static_cast<size_t>(j) < faceSources.size(); ++j) {
        const int32_t source = faceSources[static_cast<size_t>(j)];
        if (source < 0 || static_cast<size_t>(source) >= faces_.size()) continue;
        Face& face = solid.faces[j];
        FacePlacement before;
        before.normal = faces_[static_cast<size_t>(source)].placement.normal;
        bool known = true;
        for (int32_t k = 0; k < face.vertexCount && known; ++k) {
            const int32_t index = face.indices[k];
            const int32_t old = index >= 0 && static_cast<size_t>(index) < vertexSources.size()
                                    ? vertexSources[static_cast<size_t>(index)]
                                    : -1;
            known = old >= 0 && static_cast<size_t>(old) < vertices_.size();
            if (known) before.corners.push_back(vertices_[static_cast<size_t>(old)]);
        }
        if (known) LockFaceTexture(face, faces_[static_cast<size_t>(source)].alignment, before, nullptr);
    }
}

void ChangingSolids::Note(MapObject& solid) {
    if (!TextureLockOn() || !noted_.insert(&solid).second) return;
    solids_.push_back(&solid);
    before_.emplace_back(solid);
}

void ChangingSolids::Lock(const SolidMotion* motion) const {
    for (size_t i = 0; i < solids_.size(); ++i) before_[i].Lock(*solids_[i], motion);
}
