// The modeless Map Information dialog: the map's counts and name as they were
// when the dialog opened.
#include "view/MapInfoDialog.h"

#include <algorithm>
#include <array>
#include <string>

#include "document/Map.h"
#include "platform/Services.h"

namespace {

// The most recently opened information dialog; opening another replaces it.
platform::WindowHandle infoDialog = 0;

constexpr int32_t kInfoTextX = 16;
constexpr int32_t kInfoTextY[4] = {12, 26, 40, 56};
constexpr int32_t kInfoWidth = 187, kInfoOkLeft = 67, kInfoOkWidth = 50;

// The dialog's width in dialog units (1.5 pixels across): its usual width,
// or wider for a long map name, at a little more than the dialog font's
// width for the characters of a path, so that the name is not cut off.
int32_t InfoWidth(const std::array<std::string, 4>& lines) {
    constexpr int32_t kCharPixels = 8;
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int64_t pixels = 2 * int64_t{kInfoTextX} + static_cast<int64_t>(longest) * kCharPixels;
    return static_cast<int32_t>(std::max<int64_t>(kInfoWidth, (pixels * 2 + 2) / 3));
}

}  // namespace

platform::WindowHandle MapInfoDialog() { return infoDialog; }

void ShowMapInfo(const Map& map) {
    const std::array<std::string, 4> lines = MapInfoLines(map);

    platform::DialogDesc desc;
    desc.caption = "Map Information";
    desc.width = InfoWidth(lines);
    desc.height = 96;
    desc.owner = MainWindow();
    platform::DialogControl ok;
    ok.kind = platform::ControlKind::DefaultButton;
    ok.text = "OK";
    ok.id = 1;
    // In the middle, as in the dialog of the usual width.
    const int32_t okLeft = kInfoOkLeft + (desc.width - kInfoWidth) / 2;
    ok.bounds = {okLeft, 74, okLeft + kInfoOkWidth, 74 + 14};
    desc.controls.push_back(ok);

    auto proc = [lines](platform::WindowHandle dialog, const platform::Message& message) -> int32_t {
        switch (message.type) {
            case platform::MessageType::Paint:
                for (int i = 0; i < 4; ++i) platform::DrawTextAt(dialog, kInfoTextX, kInfoTextY[i], lines[i]);
                return platform::DefaultWindowProc(dialog, message);
            case platform::MessageType::Command:
                if (message.param == 1 || message.param == 2) {
                    platform::DestroyAppWindow(dialog);
                    return 0;
                }
                return platform::DefaultWindowProc(dialog, message);
            default: return platform::DefaultWindowProc(dialog, message);
        }
    };
    infoDialog = platform::CreateModelessDialog(desc, proc);
}
