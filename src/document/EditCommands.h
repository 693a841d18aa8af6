// The editing commands of the map: hiding and showing, moving, rotating and
// scaling the selection, applying a texture, adding a primitive and deleting
// the selection. Each takes the map and plain values: the scope it works in
// (solids and their selected vertices, entities, or faces), world units, and
// for the commands that follow a view's axes the view's kind. Each makes one
// undo step of what it changed (document/MapHistory.h); none redraws anything.
#pragma once

#include <cstdint>

#include "document/BrushCommands.h"
#include "document/Scope.h"
#include "geometry/VectorMath.h"
#include "geometry/ViewAxes.h"

class Map;
class MapObject;
struct Texture;

// Brushes: the selected solids are hidden and the solid and vertex
// selections emptied; Entities: the selected entities are hidden and the
// entity selection emptied. Faces: nothing.
void HideSelected(Map& map, Scope scope);
// Every solid (Brushes) or entity (Entities) that is not selected is hidden.
void HideUnselected(Map& map, Scope scope);
// Every solid (Brushes) or entity (Entities) is shown.
void ShowAll(Map& map, Scope scope);

// Moves by `delta` (world units, used as given). Brushes: the selected
// vertices when there are any (their solids stay put), else the selected
// solids; Entities: the selected entities that have an origin and own no
// brushes, whose "origin" value follows; Faces: nothing. True when the set
// it walked held something.
bool MoveSelection(Map& map, Scope scope, const Vec3& delta);
// The same for a delta along a view's screen axes (right, in, up).
bool MoveSelection(Map& map, Scope scope, ViewKind kind, float right, float in, float up);

// Brushes only: turns the selected vertices about their centre, else the
// selected solids about theirs, by `degrees` about the line of sight of a
// view of the kind. Selected vertices move only as far as every brush stays
// a valid convex solid (PlaceVertices): otherwise nothing moves and the
// result says why.
BrushEditResult RotateSelection(Map& map, Scope scope, ViewKind kind, float degrees);
// Brushes only: scales by `factor` within the screen plane of a view of the
// kind (ScaleFactors), about the centre of the selected vertices, else of
// the selected solids; selected vertices with the same check.
BrushEditResult ScaleSelection(Map& map, Scope scope, ViewKind kind, float factor);

// Whether ApplyTexture has anything to texture in the scope: a selected
// solid (Brushes) or a selected face (Faces).
bool HasTextureTargets(const Map& map, Scope scope);
// Gives every face of the selected solids (Brushes) or every selected face
// (Faces) `texture`; false, changing nothing, when there is none. Texture
// coordinates follow at each solid's next Update.
bool ApplyTexture(Map& map, Scope scope, Texture* texture);

// Where a new primitive goes: turned by the three angle pairs of a view's
// camera (MapObject::Orient), then moved by `position`.
struct PrimitivePlacement {
    float cosPitch = 1.0f, sinPitch = 0.0f, cosYaw = 1.0f, sinYaw = 0.0f, cosRoll = 1.0f, sinRoll = 0.0f;
    Vec3 position;
};
// Adds a cube or a straight run (kPrimitiveCube, kPrimitiveStraightRun),
// not selected; null, adding nothing, for any other type.
MapObject* NewPrimitive(Map& map, int32_t primitiveType, const PrimitivePlacement& placement);

// The same for a primitive that is not turned, placed with its box's low
// corner on the grid of `gridStep` (nearest to where a box centred on
// `centre` would have it; not snapped when the step is not positive).
MapObject* NewPrimitiveOnGrid(Map& map, int32_t primitiveType, const Vec3& centre, float gridStep);
// The box of the primitive as NewPrimitiveOnGrid places it about `centre`;
// false for a type that is no primitive.
bool PrimitiveBoxOnGrid(int32_t primitiveType, const Vec3& centre, float gridStep, Vec3& mins, Vec3& maxs);
// True when no shown solid reaches into the box (one that only touches it
// does not): a place where a new solid would overlap nothing.
bool BoxIsFree(const Map& map, const Vec3& mins, const Vec3& maxs);

// Brushes: the selected solids are deleted (the vertex and face selections
// are emptied first); Entities: the selected entities are deleted, their
// brushes staying as world solids; Faces: nothing.
void DeleteSelection(Map& map, Scope scope);
