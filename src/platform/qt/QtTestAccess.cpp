// The Qt tests' look inside the backend's windows.
#include "platform/qt/QtTestAccess.h"

#include <QAction>

#include "platform/qt/QtInternal.h"

namespace platform::qt_test {

using detail::NativeOf;

// Resolves a window handle to its native Qt part and reads the widgets, the backing image or the
// menu actions straight from it. A handle that resolves to nothing gives null, 0 or false.
QWidget* TopWidget(WindowHandle window) { return detail::TopWidgetOf(window); }

QWidget* ClientWidget(WindowHandle window) {
    detail::QtWindow* native = NativeOf(window);
    return native ? native->client : nullptr;
}

uint32_t ClientPixel(WindowHandle window, int32_t x, int32_t y) {
    detail::QtWindow* native = NativeOf(window);
    if (!native || !native->client) return 0;
    const QImage& image = native->client->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
    // The mask drops the alpha byte: 0xFF102030 comes back as 0x00102030. Black inside the image
    // therefore gives 0 just as a point outside it does.
    return image.pixel(x, y) & 0x00FFFFFFu;
}

bool TriggerMenuItem(WindowHandle window, int32_t id) {
    detail::QtWindow* native = NativeOf(window);
    if (!native) return false;
    auto it = native->actions.find(id);
    if (it == native->actions.end()) return false;
    // One id can have several actions. The first enabled one is triggered and the loop is left at
    // once, so the list isn't touched again after the action's handlers ran.
    for (auto& action : it->second) {
        if (action && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

bool MenuItemEnabled(WindowHandle window, int32_t id) {
    detail::QtWindow* native = NativeOf(window);
    if (!native) return false;
    auto it = native->actions.find(id);
    if (it == native->actions.end()) return false;
    for (auto& action : it->second)
        if (action && action->isEnabled()) return true;
    return false;
}

bool MenuItemChecked(WindowHandle window, int32_t id) {
    detail::QtWindow* native = NativeOf(window);
    if (!native) return false;
    auto it = native->actions.find(id);
    if (it == native->actions.end()) return false;
    for (auto& action : it->second)
        if (action && action->isCheckable() && action->isChecked()) return true;
    return false;
}

QWidget* ControlWidget(WindowHandle dialog, int32_t id) {
    detail::QtWindow* native = NativeOf(dialog);
    detail::WindowRecord* record = detail::FindWindow(dialog);
    if (!native || !record) return nullptr;
    for (size_t index = 0; index < record->controls.size() && index < native->controls.size(); ++index)
        if (record->controls[index].desc.id == id) return native->controls[index].widget;
    return nullptr;
}

QWidget* StatusBarWidget(WindowHandle window) {
    detail::QtWindow* native = NativeOf(window);
    return native && native->frame ? native->frame->statusBar : nullptr;
}

}  // namespace platform::qt_test
