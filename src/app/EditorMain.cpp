// The editor program: the Qt backend and the editor's main loop. `vasp`
// starts it when no command is given; it is the only program that links Qt.
#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "document/FileReplacement.h"
#include "document/Map.h"
#include "platform/RuntimeFiles.h"
#include "platform/qt/QtBackend.h"

int main(int argc, char** argv) {
    InitRuntimeFolders(VASP_DATA_FROM_PROGRAM);
    // A save cut short by a signal leaves no partial file beside the map.
    FileReplacement::RemoveTemporariesOnSignals();
    // Qt takes its own options (-platform, -display ...) out of the arguments.
    if (!platform::UseQtBackend(argc, argv)) {
        std::fprintf(stderr,
                     "vasp: cannot open a display; the editor needs a graphical session "
                     "(is DISPLAY or WAYLAND_DISPLAY set?). See vasp --help for the commands "
                     "that run without one.\n");
        return 1;
    }
    if (argc > 2) {
        std::fprintf(stderr, "usage: vasp [FILE.vsp|FILE.map]\n");
        return 2;
    }
    const char* mapFile = argc == 2 ? argv[1] : nullptr;
    // A map's name is kept in its name field (kMapNameSize), as a chosen path is.
    if (mapFile != nullptr && (*mapFile == 0 || std::strlen(mapFile) >= static_cast<size_t>(kMapNameSize))) {
        std::fprintf(stderr, "vasp: %s: a map path must be 1 to %d characters long\n", mapFile, kMapNameSize - 1);
        return 2;
    }
    return RunEditor(mapFile);
}
