// Copying a face's texture and alignment, and the alignment of a new face.
#include "geometry/FaceAlignment.h"

#include "geometry/MapObject.h"

void CopyAlignment(Face& to, const Face& from) {
    to.texture = from.texture;
    to.soffs = from.soffs;
    to.toffs = from.toffs;
    to.sscale = from.sscale;
    to.tscale = from.tscale;
    to.rot = from.rot;
}

void SetDefaultAlignment(Face& face) {
    face.soffs = 0.0f;
    face.toffs = 0.0f;
    face.sscale = 1.0f;
    face.tscale = 1.0f;
    face.rot = 0.0f;
}
