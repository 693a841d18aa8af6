// Which of the desktop's display servers the editor's windows go to.
#pragma once

#include <string>

namespace platform {

// The Qt platform to ask for, from the environment's WAYLAND_DISPLAY,
// DISPLAY and QT_QPA_PLATFORM (empty when unset): on a Wayland session that
// also offers X (XWayland), "xcb;wayland", so that the windows go through X,
// where the preview's mouse look may warp the pointer (Wayland forbids it),
// with Wayland itself as the fallback. Empty, leaving Qt's own choice, when
// the user chose a platform or the session offers only one.
std::string PreferredQtPlatform(const std::string& waylandDisplay, const std::string& display,
                                const std::string& qtPlatform);

}  // namespace platform
