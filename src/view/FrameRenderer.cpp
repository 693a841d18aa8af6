// Placeholder definitions until frame drawing lands.
#include "view/MapView.h"

void drawFrame(MapView*) {}
void drawObject(MapObject*, MapView*, uint8_t) {}
void drawEntity(Entity*, MapView*, uint8_t) {}
