// References to faces held outside the model that must never dangle (the
// preview's links from its face copies back to the map's faces they were
// made from): an array of them registers while it lives, and every face
// that is destroyed (with its solid, or replaced within it) clears the
// registered references to itself.
#pragma once

#include <cstdint>

struct Face;

// `references[0 .. count)` must never dangle. An array registers once;
// registering it again only updates its count.
void RegisterFaceReferences(Face** references, int32_t count);
void UnregisterFaceReferences(Face* const* references);
// Every registered reference to a face in [first, end) becomes null; a
// face's destructor calls it for itself. Nothing to do, and so nearly free,
// while no array is registered.
void ClearFaceReferencesTo(const Face* first, const Face* end);
