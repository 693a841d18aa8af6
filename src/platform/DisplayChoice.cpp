// The choice between X and Wayland when a session offers both.
#include "platform/DisplayChoice.h"

namespace platform {

std::string PreferredQtPlatform(const std::string& waylandDisplay, const std::string& display,
                                const std::string& qtPlatform) {
    if (!qtPlatform.empty()) return std::string();
    if (waylandDisplay.empty() || display.empty()) return std::string();
    return "xcb;wayland";
}

}  // namespace platform
