// The one place the brush tools touch a face's texture alignment values, so
// that the tools never name them one by one.
#pragma once

struct Face;

// `to` gets the texture and the alignment (offsets, scales, rotation) of `from`.
void CopyAlignment(Face& to, const Face& from);
// The alignment a new box's faces get: no offset, scale 1, no rotation.
void SetDefaultAlignment(Face& face);
