// The properties windows: a modeless, resizable editor of one entity's
// key/value pairs (Edit > Properties) or of the world's (Map > World
// Properties). The pairs are listed in their stored order and edited in
// place; with a definition of the class the window shows its description,
// the selected key's, a drop-down of a key's choices and a check box per
// spawnflag. Every change is a document edit (document/EntityEdits.h) and
// one undo step; the windows follow the map through every redraw of its
// views, and an entity's window closes when the entity goes.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

class Map;
class Entity;

// The window of the entity, opened at the top left of the screen, or the
// one already open brought forward. Its handle (0 when none could be made).
platform::WindowHandle OpenEntityPropertiesWindow(Map& map, Entity& entity);
// The same for the world's pairs.
platform::WindowHandle OpenWorldPropertiesWindow(Map& map);

// Brings every open window of the map up to date (RedrawViews calls it
// after each edit, undo and redo); a window whose entity has left the map
// is closed.
void RefreshPropertiesWindows(Map& map);
// Closes the map's windows (the map is about to go).
void ClosePropertiesWindows(const Map& map);
// The map's open windows, oldest first.
int32_t PropertiesWindowCount(const Map& map);

// The windows' titles and captions of their messages.
constexpr const char* kEntityPropertiesTitle = "Entity Properties";
constexpr const char* kWorldPropertiesTitle = "World Properties";

// The controls, for the tests that drive them.
enum PropertiesControl : int32_t {
    kPropertiesClassText = 101,  // the class and its description
    kPropertiesTable = 102,      // Key and Value, both edited in place
    kPropertiesKeyText = 103,    // the selected key's description
    kPropertiesChoicesLabel = 104,
    kPropertiesChoices = 105,  // the selected key's choices, when it has some
    kPropertiesFlagsGroup = 106,
    kPropertiesFirstFlag = 110,  // kPropertiesFlagCount check boxes, one per spawnflag
    kPropertiesNewKey = 130,
    kPropertiesNewValue = 131,
    kPropertiesSet = 132,     // the key and value typed below the table: set, or added
    kPropertiesDelete = 133,  // the selected pair
};
constexpr int32_t kPropertiesFlagCount = 12;
