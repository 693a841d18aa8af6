// Help > About: the modal About box.
#include "app/App.h"

namespace {

constexpr int32_t kOkButton = 1;
// No control in AboutBoxDesc has this id; AboutBoxProc accepts it as a second command that ends
// the box.
constexpr int32_t kCloseBox = 2;

int32_t AboutBoxProc(platform::WindowHandle dialog, const platform::Message& message) {
    if (message.type == platform::MessageType::Command && (message.param == kOkButton || message.param == kCloseBox)) {
        platform::EndModalDialog(dialog, message.param);
        return 1;
    }
    // The dialog manager sets the initial focus and handles the rest.
    return 0;
}

}  // namespace

platform::DialogDesc AboutBoxDesc() {
    using platform::ControlKind;
    platform::DialogDesc desc;
    desc.caption = "Vasp - About";
    desc.width = 160;
    desc.height = 76;
    desc.centred = true;
    desc.owner = MainWindow();
    // Each rectangle is left, top, right, bottom: OK runs from 55 to 105, so its middle is 80,
    // half the width of 160.
    desc.controls = {
        {ControlKind::GroupBox, "Vasp alpha 17", -1, {7, 5, 153, 48}},
        {ControlKind::Icon, "", -1, {16, 18, 36, 38}},
        {ControlKind::Text, "Vasp World Editor", -1, {48, 23, 146, 33}},
        {ControlKind::DefaultButton, "OK", kOkButton, {55, 55, 105, 69}},
    };
    return desc;
}

void ShowAboutBox() { platform::RunModalDialog(AboutBoxDesc(), AboutBoxProc); }
