// How the preview reads the keyboard and the mouse buttons: through the
// asynchronous key state, as held or as pressed since the last check.
#pragma once

#include <cstdint>

// Held now. A key code of 0 (an unbound action) never is.
bool KeyDown(int32_t key);
// Pressed since this key was last examined (which this examines).
bool KeyPressed(int32_t key);
// Waits until the key reads neither held nor pressed since the last check.
void WaitForKeyRelease(int32_t key);
