// The full-screen preview of a map: started by a map window's Full Preview
// command, then driven one frame per loop turn by the shell's idle hook.
#pragma once

#include "platform/Platform.h"

class Map;

// The Full Preview command of `mapWindow`, a map window of `map`.
void StartPreview(Map& map, platform::WindowHandle mapWindow);
// One preview frame of the map; 0 when the user ended the preview.
int PreviewFrame(Map& map);
void StopPreview(Map& map);
