// Placeholder definitions until picking lands.
#include "view/MapView.h"

MapObject* pickObject(MapView*, platform::Point) { return nullptr; }
Entity* pickEntity(MapView*, platform::Point) { return nullptr; }
Face* pickFace(MapView*, platform::Point) { return nullptr; }
VertexPick pickVertex(MapView*, platform::Point) { return {}; }
void selectObjectsInRect(MapView*, int32_t, int32_t, int32_t, int32_t) {}
void selectFacesInRect(MapView*, int32_t, int32_t, int32_t, int32_t) {}
void selectEntitiesInRect(MapView*, int32_t, int32_t, int32_t, int32_t) {}
void selectVerticesInRect(MapView*, int32_t, int32_t, int32_t, int32_t) {}
