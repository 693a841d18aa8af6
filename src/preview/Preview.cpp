// The full-screen preview's entry points. The preview itself is not part of
// this build yet: the command is accepted and starts nothing, so no map
// ever has a preview running and the frame and stop hooks keep the loop's
// shape only.
#include "preview/Preview.h"

#include "document/Map.h"

void StartPreview(Map&, platform::WindowHandle) {}

int PreviewFrame(Map&) { return 1; }

void StopPreview(Map& map) { map.preview.previewActive = 0; }
