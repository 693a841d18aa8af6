// A solid's arrays in one allocation: its faces with their corner indices and
// texture coordinates, and its vertices. The readers build objects this way,
// so that a large map costs one allocation per object instead of two per
// face.
#pragma once

#include <cstdint>

class MapObject;

// Gives `object` (which has no arrays yet) `faceCount` faces, face j with
// `corners[j]` indices and texture coordinate pairs, and `vertexCount`
// vertices; sets the counts, each face's vertexCount and vertices, and marks
// the arrays as pooled (freed with the object, not one by one). Faces are as
// constructed, vertices, indices and texture coordinates are left for the
// caller to fill. False when the memory cannot be had: the object is left as
// it was.
bool AllocateObjectArrays(MapObject& object, int32_t vertexCount, int32_t faceCount, const int32_t* corners);

// Frees the arrays of an object built by AllocateObjectArrays (the
// destructor's work for such an object) and leaves it without arrays.
void FreeObjectArrays(MapObject& object);

// Gives an object built by AllocateObjectArrays arrays of its own with the
// same contents (vertices, faces with their corners, texture coordinates,
// planes and centres), each allocated with new[] as a
// primitive's are, so that code may replace one array of it; does nothing
// for any other object. Faces move: what pointed at the old ones (a
// selection) must be let go of first, as when faces are replaced (a
// preview's links to them are cleared, FaceReferences.h).
void UnpoolObjectArrays(MapObject& object);
