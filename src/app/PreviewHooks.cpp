// The hardware preview's frame and stop hooks as the idle hook calls them.
// The preview itself is not part of this build yet: no map ever starts one,
// so these only keep the loop's shape.
#include "app/App.h"

#include "document/Map.h"

int PreviewFrame(Map&) { return 1; }
void StopPreview(Map& map) { map.preview.previewActive = 0; }
