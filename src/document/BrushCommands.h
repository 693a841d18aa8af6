// The brush tools as edits of a map: clip, subtract, merge and hollow on the
// object selection, the box brush, and vertex, edge and face moves that
// keep every brush a valid convex solid. Each is one undo step; each says
// whether it changed the map and, when it did not, why, in a short line a
// script can print and a window can show in its status.
//
// Brushes made from a brush of an entity belong to that entity; hidden
// brushes are never cut, carved, merged or hollowed; faces that survive
// keep their texture and alignment; new brushes are linked at the head of
// the map's list, as every new solid is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/BrushTools.h"
#include "geometry/VectorMath.h"

class Map;
class MapObject;
class Entity;
struct Texture;

struct BrushEditResult {
    bool changed = false;
    std::string refusal;  // why nothing changed; empty when something did
    explicit operator bool() const { return changed; }
};

// Every selected brush the plane cuts is replaced by its part on `side`
// (both parts as two brushes for ClipSide::Both), which become selected in
// its place; the new face gets `texture` (the default texture when null).
// Brushes the plane does not cut stay as they are.
BrushEditResult ClipSelection(Map& map, const CutPlane& plane, ClipSide side, Texture* texture);

// The selected brushes carve every other visible brush they overlap into
// the convex pieces outside them (a brush wholly inside goes, and an entity
// left with no brushes goes with it); the selection stays as it is.
BrushEditResult SubtractSelection(Map& map);

// Two or more selected brushes of one owner (the world or one entity)
// become their convex hull, which becomes the selection.
BrushEditResult MergeSelection(Map& map);

// Each selected brush becomes walls `thickness` thick inside its outline
// (BrushHollow in geometry/BrushTools.h), which become the selection. Refused
// as a whole when any selected brush is too thin to have a room inside.
BrushEditResult HollowSelection(Map& map, float thickness);

// A box brush between two corners (any order) with `texture` (the default
// texture when null), owned by `owner` (the world when null; an entity of
// the map). It becomes the whole object selection.
BrushEditResult DrawBoxBrush(Map& map, const Vec3& corner1, const Vec3& corner2, Texture* texture,
                             Entity* owner = nullptr);

// The box around the corners of the selected brushes that are shown; false
// when there is none.
bool SelectedBrushBounds(const Map& map, Vec3& low, Vec3& high);
// Moves the sides of that box to `newLow` and `newHigh` (any order) and
// the selected brushes with them: along each axis whose extent changes,
// every corner keeps its place between the two sides (a corner on a side
// lands on the new side exactly); along the others nothing moves. Refused
// when nothing is selected, when the new box has no size on an axis, or
// when the box would have to grow out of no size on one.
BrushEditResult ResizeSelection(Map& map, const Vec3& newLow, const Vec3& newHigh);

// One vertex of a brush of the map, by its index in the brush's vertices.
struct VertexRef {
    MapObject* brush = nullptr;
    int32_t index = 0;
};

// Moves the vertices by `delta`, each brush checked as geometry/VertexMove.h
// says; when a move would leave any brush non-convex, flat or with fewer
// than 4 faces, nothing moves. Selected vertices and faces of a brush whose
// faces had to be split or joined stay selected as what they became.
BrushEditResult MoveVertices(Map& map, const std::vector<VertexRef>& vertices, const Vec3& delta);
// The same for vertices that each go to a place of their own (vertices[k]
// to places[k]: a turn or a scale of some corners), with the same check.
BrushEditResult PlaceVertices(Map& map, const std::vector<VertexRef>& vertices, const std::vector<Vec3>& places);
// The vertex selection.
BrushEditResult MoveSelectedVertices(Map& map, const Vec3& delta);
// The vertices of the selected brushes at these points (within 0.1 on
// every axis): one point for a vertex, two for an edge, a face's corners
// for a face.
BrushEditResult MoveVerticesAt(Map& map, const std::vector<Vec3>& points, const Vec3& delta);
// The corners of the selected faces.
BrushEditResult MoveSelectedFaces(Map& map, const Vec3& delta);
