// The vasp command: a headless subcommand, or the editor, which it hands over
// to the editor program so that the windowing libraries load only for it.
#include "app/Cli.h"
#include "app/EditorProgram.h"
#include "platform/RuntimeFiles.h"

int main(int argc, char** argv) {
    InitRuntimeFolders(VASP_DATA_FROM_PROGRAM);
    if (IsCommandLineRequest(argc, argv)) return RunCommandLine(argc, argv);
    return StartEditorProgram(argv);
}
