// The names of key strokes and the key text of menu items.
#include "platform/MenuKeys.h"

namespace platform {
namespace {

struct NamedKey {
    int32_t key;
    const char* name;
};

const NamedKey kKeyNames[] = {
    {vk::Back, "Backspace"}, {vk::Tab, "Tab"},       {vk::Return, "Enter"},   {vk::Escape, "Esc"},
    {vk::Space, "Space"},    {vk::PageUp, "PgUp"},   {vk::PageDown, "PgDn"},  {vk::End, "End"},
    {vk::Home, "Home"},      {vk::Left, "Left"},     {vk::Up, "Up"},          {vk::Right, "Right"},
    {vk::Down, "Down"},      {vk::Insert, "Insert"}, {vk::Delete, "Delete"},  {vk::Add, "Num +"},
    {vk::Subtract, "Num -"}, {vk::OpenBracket, "["}, {vk::CloseBracket, "]"},
};

std::string KeyName(int32_t key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    // The function keys are numbered from F1 on.
    if (key >= vk::F1 && key < vk::F1 + 24) return "F" + std::to_string(key - vk::F1 + 1);
    for (const auto& named : kKeyNames)
        if (named.key == key) return named.name;
    return "Key " + std::to_string(key);
}

void ShowKeys(std::vector<MenuItem>& items, const AcceleratorTable& table) {
    for (MenuItem& item : items) {
        if (!item.children.empty()) {
            ShowKeys(item.children, table);
            continue;
        }
        if (item.id == 0 || !item.shortcut.empty()) continue;
        for (const Accelerator& accelerator : table) {
            if (accelerator.command != item.id) continue;
            item.shortcut = KeyStrokeText(accelerator.modifiers, accelerator.key);
            break;
        }
    }
}

}  // namespace

std::string KeyStrokeText(uint32_t modifiers, int32_t key) {
    std::string text;
    if (modifiers & ModControl) text += "Ctrl+";
    if (modifiers & ModAlt) text += "Alt+";
    if (modifiers & ModShift) text += "Shift+";
    return text + KeyName(key);
}

void ShowAcceleratorKeys(MenuBar& menu, const AcceleratorTable& table) { ShowKeys(menu, table); }

}  // namespace platform
