// The vasp executable: the editor, or a headless subcommand.
#include <cstdio>

#include "app/App.h"
#include "app/Cli.h"
#ifdef VASP_HAVE_QT
#include "platform/qt/QtBackend.h"
#endif

int main(int argc, char** argv) {
    if (IsCommandLineRequest(argc, argv)) return RunCommandLine(argc, argv);
#ifdef VASP_HAVE_QT
    if (!platform::UseQtBackend(argc, argv)) {
        std::fprintf(stderr,
                     "vasp: cannot open a display; the editor needs a graphical session "
                     "(is DISPLAY or WAYLAND_DISPLAY set?). See vasp --help for the commands "
                     "that run without one.\n");
        return 1;
    }
    return RunEditor();
#else
    std::fprintf(stderr,
                 "vasp: cannot open a display: this build has no graphical backend "
                 "(configured with VASP_WITH_QT=OFF); see vasp --help for the commands that run without one.\n");
    return 1;
#endif
}
