// Finding the editor program beside `vasp` or where it is installed, and
// starting it in this process's place.
#include "app/EditorProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/RuntimeFiles.h"

int StartEditorProgram(char** argv) {
#ifdef VASP_EDITOR_FROM_PROGRAM
    const std::string folder = ProgramFolder();
    const std::string candidates[] = {JoinPath(folder, "vasp-editor"), JoinPath(folder, VASP_EDITOR_FROM_PROGRAM)};
    int error = ENOENT;
    for (const std::string& program : candidates) {
        if (folder.empty() || ::access(program.c_str(), X_OK) != 0) continue;
        ::execv(program.c_str(), argv);
        error = errno;
    }
    std::fprintf(stderr, "vasp: cannot start the editor program %s: %s\n", candidates[1].c_str(), std::strerror(error));
#else
    (void)argv;
    std::fprintf(stderr,
                 "vasp: cannot open a display: this build has no graphical backend "
                 "(configured with VASP_WITH_QT=OFF); see vasp --help for the commands that run without one.\n");
#endif
    return 1;
}
