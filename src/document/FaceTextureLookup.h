// The faces' textures looked up again by their names in the map's WAD list,
// after the list changed: each face keeps its name and shows what the new
// list gives for it, as a reader of the map would find it.
#pragma once

#include <string>

class Map;

// Every face of every solid gets the texture that the map's WAD list (as
// found from the map's folder) gives for its texture's name; a name that no
// WAD holds shows the default texture and keeps its name. Part of the undo
// step open around it, if any. Returns the notice of the list's WADs that
// were not found ("" when every one was).
std::string LookUpFaceTexturesAgain(Map& map);
