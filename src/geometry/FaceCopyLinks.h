// Links from flat face copies back to the faces they were made from, kept
// safe against the solids going away: a list of copies registers here while
// it lives, and a solid that is destroyed cuts the links into its faces.
#pragma once

#include <cstdint>

struct Face;

// `copies[0 .. count)` hold sourceFace links that must never dangle. A list
// registers once; registering it again only updates its count.
void RegisterFaceCopies(Face* copies, int32_t count);
void UnregisterFaceCopies(const Face* copies);
// Every registered copy whose sourceFace lies in faces[0 .. count) loses
// its link (it is set to null); called as a solid's faces are destroyed.
void UnlinkFaceCopiesOf(const Face* faces, int32_t count);
