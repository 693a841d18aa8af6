// Placeholder definitions until the object model lands.
#include "geometry/MapObject.h"

Face::~Face() {
    delete[] indices;
    delete[] texCoords;
}
void CopyFace(Face&, const Face&) {}
void ComputePlane(Face&) {}
void ComputeTexCoords(Face&) {}
void ComputeGlideTexCoords(Face&) {}
MapObject::MapObject() {}
MapObject::MapObject(int32_t type) : primitiveType(type) {}
MapObject::MapObject(const MapObject&) {}
MapObject::~MapObject() {
    delete[] vertices;
    delete[] projected;
    delete[] faces;
}
void MapObject::Update() {}
void MapObject::Move(float, float, float) {}
void MapObject::MoveInView(const MapView*, float, float, float) {}
void MapObject::Orient(float, float, float, float, float, float) {}
void MapObject::RotateInView(const MapView*, float, const Vec3*) {}
void MapObject::ScaleInView(const MapView*, float, const Vec3*) {}
void MapObject::Snap() {}
bool MapObject::AppendToFlatList(Vertex*, Face*, int32_t&, int32_t&) { return false; }
