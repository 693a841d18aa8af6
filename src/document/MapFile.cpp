// Placeholder definitions until the map file lands.
#include "document/MapFile.h"

int SaveMap(Map*, const char*) { return 0; }
int LoadMap(Map*) { return 0; }
int LoadObject(MapObject*, FILE*) { return 0; }
