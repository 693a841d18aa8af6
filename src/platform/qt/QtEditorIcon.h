// The editor's icon, drawn in code: on every window, in the About box, and
// rendered to PNG files at build time for the desktop entry.
#pragma once

#include <QImage>

namespace platform {
// The icon at `side` x `side` pixels: a white wireframe box on black with an
// orange "V" in front of it. Needs no application object.
QImage DrawEditorIcon(int side);
}  // namespace platform
