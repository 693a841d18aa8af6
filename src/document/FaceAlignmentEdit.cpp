// Setting one face's alignment through the undo history.
#include "document/FaceAlignmentEdit.h"

#include <functional>

#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"

namespace {

// True when `face` is one of the faces of the map's solids. Only the
// addresses are compared (through std::less, defined for any pointers), so a
// face that is not the map's is never read.
bool IsFaceOfMap(const Map& map, const Face* face) {
    const std::less<const Face*> before;
    for (const MapObject* object = map.objects; object; object = object->next) {
        if (!object->faces || object->faceCount <= 0) continue;
        if (!before(face, object->faces) && before(face, object->faces + object->faceCount)) return true;
    }
    return false;
}

}  // namespace

bool SetFaceAlignment(Map& map, Face& face, const TextureAlignment& alignment) {
    if (!IsFaceOfMap(map, &face)) return false;
    EditScope edit(map);
    face.alignment = alignment;
    ComputeTexCoords(face);
    return true;
}
