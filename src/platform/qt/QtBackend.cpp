// Placeholder definitions until the Qt backend lands.
#include "platform/qt/QtBackend.h"

namespace platform {
bool UseQtBackend(int&, char**) { return false; }
}  // namespace platform
