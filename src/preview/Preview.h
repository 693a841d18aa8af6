// The full-screen preview of a map: started by a map window's Full Preview
// command, then driven one frame per loop turn by the shell's idle hook.
#pragma once

#include "platform/Error.h"
#include "platform/Platform.h"

class Map;
struct Face;
struct PreviewState;

// The Full Preview command of `mapWindow`, a map window of `map`: starts a
// preview from that window's view, or resumes a paused one. Fails as
// InitGlide does when the board does not open; the map window shows that.
Result StartPreview(Map& map, platform::WindowHandle mapWindow);
// One preview frame of the map; 0 when the user ended the preview.
int PreviewFrame(Map& map);
// Frames of the map's preview are being drawn: it runs and is not paused.
// The shell's idle hook calls PreviewFrame while this holds.
bool PreviewDrawing(const Map& map);
// Ends the preview: releases the board and the scene, brings the map's
// solids up to date and redraws its textured views. A session, from its
// start to its stop, is one undo step of the map (MapHistory.h).
void StopPreview(Map& map);
// The preview face under the centre of the screen among those drawn in the
// latest frame, or null.
Face* PickFace(PreviewState& state);
// A preview has been started and not stopped (it may be paused).
bool PreviewRunning();
// The state of the preview session (only one map is previewed at a time):
// its camera, clock, window and scene; the scene is empty while none runs.
PreviewState& SessionState();

// The window class and title of the preview window.
constexpr const char* kPreviewWindowClass = "PreviewWindow";
