// Menu items that show the keys which choose them: a key stroke of an
// accelerator table written as the desktop writes it ("Ctrl+Shift+Z"), and
// a menu whose items take their key text from a table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace platform {

// "Ctrl+", "Alt+" and "Shift+" in that order, then the key's name: a letter
// or digit as itself, the named keys by name ("Backspace", "Insert", "Left",
// "F5", "Num +"); a key without a name as "Key N".
std::string KeyStrokeText(uint32_t modifiers, int32_t key);
// Gives every item of the menu (and its submenus) that shows no key yet the
// key of the first accelerator in the table with its command.
void ShowAcceleratorKeys(MenuBar& menu, const AcceleratorTable& table);

}  // namespace platform
