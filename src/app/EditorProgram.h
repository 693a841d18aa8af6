// Handing `vasp` over to the editor program, which alone links the windowing
// libraries, so that the headless commands start without them.
#pragma once

// Replaces the process with the editor program, passing `argv` on (the
// program is found beside this one, as in the build tree, or at
// VASP_EDITOR_FROM_PROGRAM relative to it, as installed). Returns only when
// it cannot: 1 after a message on stderr.
int StartEditorProgram(char** argv);
