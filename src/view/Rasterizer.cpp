// Placeholder definitions until the rasterizer lands.
#include "view/MapView.h"

void drawPolygon(MapView*, ProjectedVertex*, int32_t, uint8_t, const Texture*) {}
void fillSolid(MapView*, ProjectedVertex*, int32_t, const Texture*) {}
void fillTextured(MapView*, ProjectedVertex*, int32_t, const Texture*) {}
void drawMarker(MapView*, const ProjectedVertex&, uint8_t) {}
void drawLine(MapView*, int32_t, int32_t, int32_t, int32_t, uint8_t) {}
