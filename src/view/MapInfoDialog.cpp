// The modeless Map Information dialog: the map's counts and name as they were
// when the dialog opened.
#include "view/MapInfoDialog.h"

#include <array>
#include <string>

#include "document/Map.h"
#include "platform/Services.h"

namespace {

// The most recently opened information dialog; opening another replaces it.
platform::WindowHandle infoDialog = 0;

constexpr int32_t kInfoTextX = 16;
constexpr int32_t kInfoTextY[4] = {12, 26, 40, 56};

}  // namespace

platform::WindowHandle MapInfoDialog() { return infoDialog; }

void ShowMapInfo(const Map& map) {
    const std::array<std::string, 4> lines = MapInfoLines(map);

    platform::DialogDesc desc;
    desc.caption = "Map Information";
    desc.width = 187;
    desc.height = 96;
    desc.owner = MainWindow();
    platform::DialogControl ok;
    ok.kind = platform::ControlKind::DefaultButton;
    ok.text = "OK";
    ok.id = 1;
    ok.bounds = {67, 74, 67 + 50, 74 + 14};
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
