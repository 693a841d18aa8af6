// The registry of reference arrays that destroyed faces clear.
#include "geometry/FaceReferences.h"

#include <functional>
#include <vector>

namespace {

struct ReferenceArray {
    Face** references = nullptr;
    int32_t count = 0;
};

// Never destroyed: faces may still be destroyed while the process ends.
std::vector<ReferenceArray>& Registered() {
    static auto* arrays = new std::vector<ReferenceArray>;
    return *arrays;
}

}  // namespace

void RegisterFaceReferences(Face** references, int32_t count) {
    if (!references) return;
    for (ReferenceArray& array : Registered()) {
        if (array.references != references) continue;
        array.count = count;
        return;
    }
    Registered().push_back({references, count});
}

void UnregisterFaceReferences(Face* const* references) {
    std::vector<ReferenceArray>& arrays = Registered();
    for (size_t i = 0; i < arrays.size(); ++i) {
        if (arrays[i].references != references) continue;
        arrays.erase(arrays.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void ClearFaceReferencesTo(const Face* first, const Face* end) {
    if (!first || Registered().empty()) return;
    // Pointers into different arrays are compared through std::less, which
    // orders every pointer, so the range test is defined for all of them.
    const std::less<const Face*> before;
    for (const ReferenceArray& array : Registered()) {
        for (int32_t i = 0; i < array.count; ++i) {
            const Face* face = array.references[i];
            if (face && !before(face, first) && before(face, end)) array.references[i] = nullptr;
        }
    }
}
