// A solid's arrays in one allocation: its faces with their corner indices and
// texture coordinates, and its vertices, with the projection records taken
// from a shared slab of untouched zero pages. The readers build objects this
// way, so that a large map costs two allocations per object instead of two
// per face, and a map that is never drawn never pays for its projection
// records.
#pragma once

#include <cstdint>

class MapObject;

// Gives `object` (which has no arrays yet) `faceCount` faces, face j with
// `corners[j]` indices and texture coordinate pairs, `vertexCount` vertices
// and `projectedCount` zero projection records; sets the counts, each face's
// vertexCount and vertices, and marks the arrays as pooled (freed with the
// object, not one by one). Faces and projection records are as constructed,
// vertices, indices and texture coordinates are left for the caller to fill.
// False when the memory cannot be had: the object is left as it was.
bool AllocateObjectArrays(MapObject& object, int32_t vertexCount, int32_t projectedCount, int32_t faceCount,
                          const int32_t* corners);

// Frees the arrays of an object built by AllocateObjectArrays (the
// destructor's work for such an object) and leaves it without arrays.
void FreeObjectArrays(MapObject& object);

// Gives an object built by AllocateObjectArrays arrays of its own with the
// same contents (vertices, faces with their corners, texture coordinates,
// planes and centres, projection records), each allocated with new[] as a
// primitive's are, so that code may replace one array of it; does nothing
// for any other object. Faces move: what pointed at the old ones (a
// selection, a preview's copies) must be let go of first, as when faces are
// replaced.
void UnpoolObjectArrays(MapObject& object);
