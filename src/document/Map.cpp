// Placeholder definitions until the map document lands.
#include "document/Map.h"

Map::Map(const char* mapName) { CopyString(name, mapName, kMapNameSize); }
Map::~Map() {}
void Map::AddObject(MapObject*) {}
void Map::DeleteObject(MapObject*) {}
void Map::DeleteAllObjects() {}
void Map::AddEntity(Entity*) {}
void Map::DeleteEntity(Entity*) {}
void Map::DeleteAllEntities() {}
Entity* Map::FindEntityById(int32_t) const { return nullptr; }
void Map::SelectObject(MapObject*) {}
void Map::DeselectObject(MapObject*) {}
void Map::ClearObjectSelection() {}
void Map::SelectVertex(Vertex*, const ProjectedVertex&, MapObject*) {}
void Map::DeselectVertex(Vertex*) {}
void Map::ClearVertexSelection() {}
void Map::SelectEntity(Entity*) {}
void Map::DeselectEntity(Entity*) {}
void Map::ClearEntitySelection() {}
void Map::SelectFace(Face*) {}
void Map::DeselectFace(Face*) {}
void Map::ClearFaceSelection() {}
Vec3 Map::ObjectSelectionCentre() const { return {}; }
Vec3 Map::VertexSelectionCentre() const { return {}; }
int32_t Map::CountVertices() const { return 0; }
int32_t Map::CountFaces() const { return 0; }
int32_t Map::CountVisibleFaces() const { return 0; }
void Map::ShowInfo() {}
void CopyString(char* destination, const char* source, int size) {
    int i = 0;
    for (; source && source[i] && i < size - 1; ++i) destination[i] = source[i];
    destination[i] = 0;
}
