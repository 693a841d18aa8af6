// The registry of face copy lists whose sourceFace links a destroyed solid cuts.
#include "geometry/FaceCopyLinks.h"

#include <functional>
#include <vector>

#include "geometry/MapObject.h"

namespace {

struct CopyList {
    Face* copies = nullptr;
    int32_t count = 0;
};

// Never destroyed: faces may still be destroyed while the process ends.
std::vector<CopyList>& Registered() {
    static auto* lists = new std::vector<CopyList>;
    return *lists;
}

}  // namespace

void RegisterFaceCopies(Face* copies, int32_t count) {
    if (!copies) return;
    for (CopyList& list : Registered()) {
        if (list.copies != copies) continue;
        list.count = count;
        return;
    }
    Registered().push_back({copies, count});
}

void UnregisterFaceCopies(const Face* copies) {
    std::vector<CopyList>& lists = Registered();
    for (size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].copies != copies) continue;
        lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void UnlinkFaceCopiesOf(const Face* faces, int32_t count) {
    if (!faces || count <= 0 || Registered().empty()) return;
    // Pointers into different arrays are compared through std::less, which
    // orders every pointer, so the range test is defined for all of them.
    const std::less<const Face*> before;
    const Face* end = faces + count;
    for (const CopyList& list : Registered()) {
        for (int32_t i = 0; i < list.count; ++i) {
            const Face* source = list.copies[i].sourceFace;
            if (source && !before(source, faces) && before(source, end)) list.copies[i].sourceFace = nullptr;
        }
    }
}
