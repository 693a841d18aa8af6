// Edit > Properties: the entity properties window.
#pragma once

#include "platform/Platform.h"

void EditProperties(platform::WindowHandle window);
