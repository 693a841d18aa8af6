// The vasp executable: the editor, or a headless subcommand.
#include "app/App.h"

int main() { return RunEditor(); }
