// Edit > Properties: the entity properties window of the one selected entity.
#pragma once

#include "platform/Platform.h"

void EditProperties(platform::WindowHandle window);
