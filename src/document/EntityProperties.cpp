// Placeholder definitions until the entity properties window lands.
#include "document/EntityProperties.h"

void EditProperties(platform::WindowHandle) {}
