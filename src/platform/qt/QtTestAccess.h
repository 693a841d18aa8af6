// A look inside the Qt backend's windows for the Qt tests.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

class QWidget;

namespace platform::qt_test {

QWidget* TopWidget(WindowHandle window);
QWidget* ClientWidget(WindowHandle window);
// A pixel of the window's backing image as 0x00RRGGBB; 0 outside it.
uint32_t ClientPixel(WindowHandle window, int32_t x, int32_t y);
// Triggers the menu item with this id, as a click would; false when the
// window has no enabled item with it.
bool TriggerMenuItem(WindowHandle window, int32_t id);
bool MenuItemEnabled(WindowHandle window, int32_t id);
// Whether the item shows a check mark.
bool MenuItemChecked(WindowHandle window, int32_t id);
// The widget that stands for a dialog's control (a list chooser's holds its
// filter line, list and description); nullptr when there is none.
QWidget* ControlWidget(WindowHandle dialog, int32_t id);
// The window's status bar widget; nullptr without one.
QWidget* StatusBarWidget(WindowHandle window);

}  // namespace platform::qt_test
