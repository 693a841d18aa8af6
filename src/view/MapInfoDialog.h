// The Map Information dialog of the main window's Map menu.
#pragma once

#include "platform/Platform.h"

class Map;

// Opens a modeless dialog, owned by the main window, with the map's four
// information lines (MapInfoLines) as they are now; earlier ones stay open.
void ShowMapInfo(const Map& map);
// The most recently opened Map Information dialog (0 before the first).
platform::WindowHandle MapInfoDialog();
