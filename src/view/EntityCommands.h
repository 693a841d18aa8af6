// The map window's entity commands: Edit > New Entity... places a point
// entity where the mapper points, Tie to Entity... makes the selected solids
// a brush entity, Move to World gives solids back to the world. The window
// only chooses (the class, the place); the document's edits
// (document/EntityEdits.h) do the work.
#pragma once

#include <string>

#include "document/EntityDefinitions.h"
#include "geometry/VectorMath.h"
#include "platform/Platform.h"

class MapView;

// Where New Entity puts an entity for the cursor at `cursor` (client
// pixels) in the view: in a view drawn without perspective, the world point
// under the cursor (the middle of the view when the cursor is outside it),
// its depth along the line of sight that of the selection's centre, else
// the camera's; in a perspective view the point the camera looks at. Each
// coordinate on the editing grid.
Vec3 NewEntityPoint(const MapView& view, platform::Point cursor);

// The class chooser: the definitions' classes of the kind by name, each with
// the first line of its description; a name typed that no item shows is
// taken as it is (a class the definitions lack). Empty when cancelled.
std::string ChooseEntityClass(EntityClassKind kind, const std::string& caption, const std::string& offered);

// The commands, with the cursor where it is now.
void NewEntityCommand(MapView& view);
void TieToEntityCommand(MapView& view);
void MoveToWorldCommand(MapView& view);

constexpr const char* kNewEntityCaption = "New Entity";
constexpr const char* kTieToEntityCaption = "Tie to Entity";
constexpr int32_t kClassChooserId = 301;
