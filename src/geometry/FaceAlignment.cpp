// Copying a face's texture and alignment, and the alignment of a new face.
#include "geometry/FaceAlignment.h"

#include "geometry/MapObject.h"

void CopyAlignment(Face& to, const Face& from) {
    to.texture = from.texture;
    to.alignment = from.alignment;
}

void SetDefaultAlignment(Face& face) { face.alignment = kIdentityAlignment; }
