// Switches the platform layer to its Qt 6 Widgets backend.
#pragma once

namespace platform {
// Starts Qt; false when no display can be opened.
bool UseQtBackend(int& argc, char** argv);
}  // namespace platform
