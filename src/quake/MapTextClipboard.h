// .MAP text as the system clipboard carries it between this editor, other
// editors and other windows of this one: the selection written by the
// export's writer, and text read by the import's reader into the map as a
// paste.
#pragma once

#include <string>

#include "document/Scope.h"
#include "geometry/VectorMath.h"
#include "platform/Error.h"

class Map;

// The selection of the scope as .MAP text in `text`, written as the export
// writes (the same planes, character rules and notice, caption "ExportMap"):
// Brushes, the selected solids, the world's in a "worldspawn" block with the
// map's "wad", each other in its entity's block with the entity's pairs;
// Entities, the selected entities, each with its pairs (and a brush entity
// with all its solids). Empty text when the scope has nothing selected, and
// in Faces.
Result SelectionMapText(Map& map, Scope scope, std::string& text);

// Adds what .MAP text holds to the map as Paste Absolute adds the editor's
// copies, as one undo step: the brushes of a "worldspawn" block to the
// world (its keys are the map's own and stay), other entities as new
// entities with their brushes, textures looked up in the map's WAD list;
// the pasted solids and point entities become the selection. Text that
// other editors write is taken too: entity blocks with or without a world
// block, and brush blocks with no entity around them, which are world
// brushes. With a `target`, everything pasted moves rigidly so that the
// mean centre of its solids (of its point entities' origins when there are
// none) lands there, as Paste Relative does. Text that is not a map fails
// with the import's message and adds nothing; brushes that cannot be built
// are left out with the import's notice.
Result PasteMapText(Map& map, const std::string& text, const Vec3* target = nullptr);
