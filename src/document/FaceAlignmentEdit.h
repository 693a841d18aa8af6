// Changing how a texture lies on one face of the map, as an edit of the map.
#pragma once

#include "geometry/TextureAlignment.h"

class Map;
struct Face;

// Gives `face`, a face of one of the map's solids, the alignment, and its
// texture coordinates with it. One undo step, or part of the step of the
// gesture that is open (a preview session makes all its changes one step).
// False, with nothing changed, when the face is none of the map's solids'.
bool SetFaceAlignment(Map& map, Face& face, const TextureAlignment& alignment);
