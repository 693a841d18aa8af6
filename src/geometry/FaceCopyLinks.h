// Links from flat face copies back to the faces they were made from, kept
// safe against the faces going away: a list of copies registers here while
// it lives, and every face that is destroyed (with its solid, or replaced
// within it) cuts the links to itself.
#pragma once

#include <cstdint>

struct Face;

// `copies[0 .. count)` hold sourceFace links that must never dangle. A list
// registers once; registering it again only updates its count.
void RegisterFaceCopies(Face* copies, int32_t count);
void UnregisterFaceCopies(const Face* copies);
// Every registered copy whose sourceFace lies in faces[0 .. count) loses
// its link (it is set to null); a face's destructor calls it for itself.
// Nothing to do, and so nearly free, while no list is registered.
void UnlinkFaceCopiesOf(const Face* faces, int32_t count);
