// The entity and world properties windows: their layout, what they show of
// the pairs and of the class's definition, and how the user's changes to
// their controls become document edits. A window remembers what its
// controls show, so that following the map after every edit changes only
// what changed.
#include "view/PropertiesWindow.h"

#include <memory>
#include <string>
#include <vector>

#include "document/Entity.h"
#include "document/EntityDefinitions.h"
#include "document/EntityEdits.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "platform/Services.h"
#include "view/MapWindow.h"
#include "view/MapWindowCommands.h"
#include "view/WadListChanges.h"

using platform::ControlKind;
using platform::DialogControl;
using platform::Message;
using platform::MessageType;
using platform::WindowHandle;

namespace {

// Dialog units (1.5 pixels across, 1.625 down): the table shows about twelve
// pairs at the first size.
constexpr int32_t kWidth = 300, kHeight = 358, kMargin = 7;
constexpr int32_t kRight = kWidth - kMargin;
constexpr int32_t kFlagColumns = 3, kFlagRowHeight = 11, kFlagsTop = 271;
// Descriptions are broken into lines that fit the text boxes' fixed-pitch
// font at the window's first width.
constexpr size_t kWrapColumns = 52;

struct PropertiesWindow {
    WindowHandle handle = 0;
    Map* map = nullptr;
    Entity* entity = nullptr;  // null: the world
    uint64_t serial = 0;
    // What the controls show.
    std::vector<KeyValue> pairs;
    bool classShown = false;
    std::string className;
    std::string keyText;
    std::vector<uint32_t> flagBits;         // one per check box shown
    std::vector<std::string> choiceItems;   // the drop-down's items
    std::vector<std::string> choiceValues;  // the value of each
};

// Each window is its own allocation, so that one stays put while another
// is closed.
std::vector<std::unique_ptr<PropertiesWindow>>& Windows() {
    static std::vector<std::unique_ptr<PropertiesWindow>> windows;
    return windows;
}

PropertiesWindow* Find(WindowHandle handle) {
    for (const auto& window : Windows())
        if (window->handle == handle) return window.get();
    return nullptr;
}

void Forget(WindowHandle handle) {
    std::vector<std::unique_ptr<PropertiesWindow>>& windows = Windows();
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->handle != handle) continue;
        windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

const char* Caption(const PropertiesWindow& window) {
    return window.entity ? kEntityPropertiesTitle : kWorldPropertiesTitle;
}

const char* ClassNameOf(const PropertiesWindow& window) {
    return window.entity ? window.entity->classname : "worldspawn";
}

// The entity is still in the map: the same object, not a new one at its address.
bool StillThere(const PropertiesWindow& window) {
    if (!window.entity) return true;
    for (const Entity* entity = window.map->entities; entity; entity = entity->next)
        if (entity == window.entity) return entity->serial == window.serial;
    return false;
}

// Lines of at most kWrapColumns characters where the text has blanks to break at.
std::string Wrapped(const std::string& text) {
    std::string result, line, word;
    auto endWord = [&] {
        if (word.empty()) return;
        if (!line.empty() && line.size() + 1 + word.size() > kWrapColumns) {
            result += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            endWord();
        } else if (c == '\n') {
            endWord();
            result += line + "\n";
            line.clear();
        } else {
            word += c;
        }
    }
    endWord();
    return result + line;
}

std::string ClassText(const PropertiesWindow& window, const EntityClassDefinition* definition) {
    const std::string name = ClassNameOf(window);
    if (!definition) return name + ": no definition of this class is loaded";
    const char* kind = !window.entity ? "the world" : definition->IsSolid() ? "brush entity" : "point entity";
    std::string text = name + " (" + kind + ")";
    if (!definition->description.empty()) text += ": " + definition->description;
    return Wrapped(text);
}

std::string KeyText(const EntityClassDefinition* definition, const std::string& key) {
    if (key.empty()) return {};
    const EntityKeyDefinition* found = definition ? definition->FindKey(key) : nullptr;
    // The two keys every entity has, which definitions seldom describe.
    if (!found && key == "classname")
        return Wrapped(key + ": the entity's class; another class brings its own colour, box and spawnflags.");
    if (!found && key == "origin") return Wrapped(key + ": where the entity stands, X Y Z in world units.");
    if (!found) return key + ": not a key of the class's definition";
    std::string text = key;
    if (!found->label.empty() && found->label != key) text += " (" + found->label + ")";
    text += ", " + found->typeName;
    if (!found->defaultValue.empty()) text += ", default " + found->defaultValue;
    if (!found->description.empty()) text += ": " + found->description;
    return Wrapped(text);
}

platform::DialogDesc WindowDesc(const char* title) {
    using namespace platform;
    DialogDesc desc;
    desc.caption = title;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.owner = MainWindow();
    desc.sizingBorder = true;
    const uint32_t acrossTop = AnchorLeft | AnchorTop | AnchorRight;
    const uint32_t acrossBottom = AnchorLeft | AnchorRight | AnchorBottom;
    const uint32_t bottomLeft = AnchorLeft | AnchorBottom;
    const uint32_t bottomRight = AnchorRight | AnchorBottom;
    // The descriptions are read from their first line, scrolled for the rest.
    DialogControl classText(ControlKind::TextArea, "", kPropertiesClassText, {kMargin, kMargin, kRight, 45}, acrossTop);
    classText.showsStart = true;
    desc.controls.push_back(classText);
    DialogControl table(ControlKind::Table, "", kPropertiesTable, {kMargin, 49, kRight, 221}, AnchorAll);
    table.items = {"Key", "Value"};
    table.widths = {90, 0};
    table.editableColumns = 3;
    desc.controls.push_back(table);
    DialogControl keyText(ControlKind::TextArea, "", kPropertiesKeyText, {kMargin, 225, kRight, 251}, acrossBottom);
    keyText.showsStart = true;
    desc.controls.push_back(keyText);
    desc.controls.emplace_back(ControlKind::Text, "Choices:", kPropertiesChoicesLabel, Rect{kMargin, 257, 46, 267},
                               bottomLeft);
    desc.controls.emplace_back(ControlKind::DropDown, "", kPropertiesChoices, Rect{48, 255, kRight, 269}, acrossBottom);
    desc.controls.emplace_back(ControlKind::GroupBox, "Spawnflags", kPropertiesFlagsGroup,
                               Rect{kMargin, kFlagsTop, kRight, kFlagsTop + 59}, acrossBottom);
    const int32_t columnWidth = (kRight - kMargin - 12) / kFlagColumns;
    for (int32_t i = 0; i < kPropertiesFlagCount; ++i) {
        const int32_t x = kMargin + 6 + (i % kFlagColumns) * columnWidth;
        const int32_t y = kFlagsTop + 11 + (i / kFlagColumns) * kFlagRowHeight;
        desc.controls.emplace_back(ControlKind::CheckBox, "", kPropertiesFirstFlag + i,
                                   Rect{x, y, x + columnWidth - 2, y + 10}, bottomLeft);
    }
    const int32_t top = kHeight - kMargin - 14, bottom = kHeight - kMargin;
    desc.controls.emplace_back(ControlKind::Text, "Key", 0, Rect{kMargin, top + 3, 24, bottom}, bottomLeft);
    desc.controls.emplace_back(ControlKind::Edit, "", kPropertiesNewKey, Rect{26, top, 96, bottom}, bottomLeft);
    desc.controls.emplace_back(ControlKind::Text, "Value", 0, Rect{100, top + 3, 122, bottom}, bottomLeft);
    desc.controls.emplace_back(ControlKind::Edit, "", kPropertiesNewValue, Rect{124, top, 203, bottom}, acrossBottom);
    desc.controls.emplace_back(ControlKind::Button, "Set", kPropertiesSet, Rect{207, top, 247, bottom}, bottomRight);
    desc.controls.emplace_back(ControlKind::Button, "Delete", kPropertiesDelete, Rect{251, top, kRight, bottom},
                               bottomRight);
    return desc;
}

int32_t SelectedRow(const PropertiesWindow& window) {
    const int32_t row = platform::GetControlSelection(window.handle, kPropertiesTable);
    return row >= 0 && static_cast<size_t>(row) < window.pairs.size() ? row : -1;
}

// The selected key's description and, for a key with choices, the drop-down.
void ShowSelectedKey(PropertiesWindow& window, const EntityClassDefinition* definition) {
    const WindowHandle dialog = window.handle;
    const int32_t row = SelectedRow(window);
    const KeyValue* pair = row >= 0 ? &window.pairs[static_cast<size_t>(row)] : nullptr;
    const std::string text = KeyText(definition, pair ? pair->key : std::string());
    if (text != window.keyText) {
        platform::SetControlText(dialog, kPropertiesKeyText, text);
        window.keyText = text;
    }
    const EntityKeyDefinition* key = pair && definition ? definition->FindKey(pair->key) : nullptr;
    const bool choices = key && key->type == EntityKeyType::Choices && !key->choices.empty();
    platform::ShowControl(dialog, kPropertiesChoicesLabel, choices);
    platform::ShowControl(dialog, kPropertiesChoices, choices);
    if (!choices) return;
    std::vector<std::string> items, values;
    for (const EntityChoice& choice : key->choices) {
        items.push_back(choice.label.empty() ? choice.value : choice.value + ": " + choice.label);
        values.push_back(choice.value);
    }
    if (items != window.choiceItems) {
        platform::SetControlItems(dialog, kPropertiesChoices, items);
        window.choiceItems = std::move(items);
    }
    window.choiceValues = std::move(values);
    int32_t chosen = -1;
    for (size_t i = 0; i < window.choiceValues.size() && chosen < 0; ++i)
        if (window.choiceValues[i] == pair->value) chosen = static_cast<int32_t>(i);
    platform::SetControlSelection(dialog, kPropertiesChoices, chosen);
}

void ShowFlags(PropertiesWindow& window, const EntityClassDefinition* definition) {
    const WindowHandle dialog = window.handle;
    window.flagBits.clear();
    if (window.entity && definition)
        for (const EntitySpawnflag& flag : definition->spawnflags) {
            if (window.flagBits.size() == static_cast<size_t>(kPropertiesFlagCount)) break;
            window.flagBits.push_back(flag.bit);
        }
    platform::ShowControl(dialog, kPropertiesFlagsGroup, !window.flagBits.empty());
    for (int32_t i = 0; i < kPropertiesFlagCount; ++i) {
        const bool shown = static_cast<size_t>(i) < window.flagBits.size();
        if (shown) {
            const EntitySpawnflag& flag = definition->spawnflags[static_cast<size_t>(i)];
            platform::SetControlText(dialog, kPropertiesFirstFlag + i,
                                     flag.label.empty() ? "Flag " + std::to_string(flag.bit) : flag.label);
        }
        platform::ShowControl(dialog, kPropertiesFirstFlag + i, shown);
    }
}

// Everything the window shows, from the map as it is now.
void Refresh(PropertiesWindow& window) {
    const WindowHandle dialog = window.handle;
    std::vector<KeyValue> pairs = ListPairs(*window.map, window.entity);
    if (pairs != window.pairs) {
        std::vector<std::vector<std::string>> rows;
        rows.reserve(pairs.size());
        for (const KeyValue& pair : pairs) rows.push_back({pair.key, pair.value});
        platform::SetTableRows(dialog, kPropertiesTable, rows);
        window.pairs = std::move(pairs);
    }
    const std::string name = ClassNameOf(window);
    const EntityClassDefinition* definition = FindEntityDefinition(name);
    if (!window.classShown || name != window.className) {
        platform::SetControlText(dialog, kPropertiesClassText, ClassText(window, definition));
        ShowFlags(window, definition);
        window.className = name;
        window.classShown = true;
    }
    const uint32_t flags = window.entity ? EntitySpawnflags(*window.entity) : 0;
    for (size_t i = 0; i < window.flagBits.size(); ++i)
        platform::SetControlChecked(dialog, kPropertiesFirstFlag + static_cast<int32_t>(i),
                                    (flags & window.flagBits[i]) != 0);
    ShowSelectedKey(window, definition);
}

// After an edit the views are drawn again, and every window follows.
void EditDone(Map& map) { RedrawViews(map); }

// A refused change: the message in a box above the window.
void Refuse(const PropertiesWindow& window, const std::string& problem) {
    platform::ShowMessageBox(window.handle, problem, Caption(window));
}

void OnCellEdited(PropertiesWindow& window, int32_t row, int32_t column) {
    if (row < 0 || static_cast<size_t>(row) >= window.pairs.size() || column < 0 || column > 1) return;
    const std::string text = platform::GetTableCell(window.handle, kPropertiesTable, row, column);
    Map& map = *window.map;
    const std::string problem =
        column == 1 ? SetPairValue(map, window.entity, row, text) : RenamePairKey(map, window.entity, row, text);
    if (!problem.empty()) {
        const KeyValue& pair = window.pairs[static_cast<size_t>(row)];
        platform::SetTableCell(window.handle, kPropertiesTable, row, column, column == 1 ? pair.value : pair.key);
        Refuse(window, problem);
        return;
    }
    EditDone(map);
}

void OnChoice(PropertiesWindow& window, int32_t index) {
    const int32_t row = SelectedRow(window);
    if (row < 0 || index < 0 || static_cast<size_t>(index) >= window.choiceValues.size()) return;
    Map& map = *window.map;
    const std::string problem = SetPairValue(map, window.entity, row, window.choiceValues[static_cast<size_t>(index)]);
    if (!problem.empty()) {
        Refuse(window, problem);
        return;
    }
    EditDone(map);
}

void OnFlag(PropertiesWindow& window, int32_t box, bool checked) {
    if (!window.entity || box < 0 || static_cast<size_t>(box) >= window.flagBits.size()) return;
    Map& map = *window.map;
    const std::string problem = SetSpawnflag(map, *window.entity, window.flagBits[static_cast<size_t>(box)], checked);
    if (!problem.empty()) {
        platform::SetControlChecked(window.handle, kPropertiesFirstFlag + box, !checked);
        Refuse(window, problem);
        return;
    }
    EditDone(map);
}

// The key and value typed below the table: the first pair of the key gets
// the value, or a pair is added; the pair is then the selected row.
void OnSet(PropertiesWindow& window) {
    const WindowHandle dialog = window.handle;
    const std::string key = platform::GetControlText(dialog, kPropertiesNewKey);
    const std::string value = platform::GetControlText(dialog, kPropertiesNewValue);
    if (key.empty()) {
        platform::FocusControl(dialog, kPropertiesNewKey);
        return;
    }
    Map& map = *window.map;
    const std::string problem = SetKeyValue(map, window.entity, key, value);
    if (!problem.empty()) {
        Refuse(window, problem);
        return;
    }
    EditDone(map);
    PropertiesWindow* after = Find(dialog);
    if (!after) return;
    platform::SetControlText(dialog, kPropertiesNewKey, "");
    platform::SetControlText(dialog, kPropertiesNewValue, "");
    for (size_t i = 0; i < after->pairs.size(); ++i) {
        if (after->pairs[i].key != key) continue;
        platform::SetControlSelection(dialog, kPropertiesTable, static_cast<int32_t>(i));
        ShowSelectedKey(*after, FindEntityDefinition(ClassNameOf(*after)));
        break;
    }
}

void OnDelete(PropertiesWindow& window) {
    const int32_t row = SelectedRow(window);
    if (row < 0) {
        platform::Beep();
        return;
    }
    Map& map = *window.map;
    const std::string problem = DeletePair(map, window.entity, row);
    if (!problem.empty()) {
        Refuse(window, problem);
        return;
    }
    EditDone(map);
}

// True when the command was the window's.
bool OnCommand(PropertiesWindow& window, int32_t id) {
    Map& map = *window.map;
    switch (id) {
        case kPropertiesSet:
        case kPropertiesNewKey:
        case kPropertiesNewValue: OnSet(window); return true;
        case kPropertiesDelete:
        case CmdDelete:  // the Delete key, on the table
            OnDelete(window);
            return true;
        case kPropertiesTable:
            return true;  // a row's Enter: its cells are edited in place
        // The editor's undo keys work here as in the map windows.
        case CmdUndo:
            if (Undo(map)) EditDone(map);
            return true;
        case CmdRedo:
            if (Redo(map)) EditDone(map);
            return true;
        default: return false;
    }
}

int32_t PropertiesProc(WindowHandle dialog, const Message& message) {
    PropertiesWindow* window = Find(dialog);
    switch (message.type) {
        case MessageType::Destroy: Forget(dialog); break;
        case MessageType::CellEdited:
            if (window && message.param == kPropertiesTable) OnCellEdited(*window, message.x, message.y);
            return 0;
        case MessageType::ControlChanged:
            if (!window) return 0;
            if (message.param == kPropertiesTable) {
                ShowSelectedKey(*window, FindEntityDefinition(ClassNameOf(*window)));
            } else if (message.param == kPropertiesChoices) {
                OnChoice(*window, message.x);
            } else if (message.param >= kPropertiesFirstFlag &&
                       message.param < kPropertiesFirstFlag + kPropertiesFlagCount) {
                OnFlag(*window, message.param - kPropertiesFirstFlag, message.x != 0);
            }
            return 0;
        case MessageType::Command:
            if (window && OnCommand(*window, message.param)) return 0;
            break;
        default: break;
    }
    return platform::DefaultWindowProc(dialog, message);
}

WindowHandle OpenWindow(Map& map, Entity* entity) {
    for (const auto& open : Windows()) {
        if (open->map != &map || open->entity != entity || !StillThere(*open)) continue;
        platform::ShowAppWindow(open->handle, platform::ShowState::Normal);
        platform::SetFocusWindow(open->handle);
        return open->handle;
    }
    // A change of the world's WAD list made here is told from the list as it stands now.
    if (!entity) FollowWadList(map);
    const WindowHandle handle = platform::CreateModelessDialog(
        WindowDesc(entity ? kEntityPropertiesTitle : kWorldPropertiesTitle), PropertiesProc);
    if (handle == 0) return 0;
    // The window's place is the top left corner of the screen.
    const platform::Rect outer = platform::GetWindowRect(handle);
    platform::MoveAppWindow(handle, {0, 0, outer.width(), outer.height()});
    auto window = std::make_unique<PropertiesWindow>();
    window->handle = handle;
    window->map = &map;
    window->entity = entity;
    window->serial = entity ? entity->serial : 0;
    PropertiesWindow& opened = *window;
    Windows().push_back(std::move(window));
    Refresh(opened);
    if (!opened.pairs.empty()) {
        platform::SetControlSelection(handle, kPropertiesTable, 0);
        ShowSelectedKey(opened, FindEntityDefinition(ClassNameOf(opened)));
    }
    platform::FocusControl(handle, kPropertiesTable);
    return handle;
}

std::vector<WindowHandle> HandlesOf(const Map& map) {
    std::vector<WindowHandle> handles;
    for (const auto& window : Windows())
        if (window->map == &map) handles.push_back(window->handle);
    return handles;
}

}  // namespace

WindowHandle OpenEntityPropertiesWindow(Map& map, Entity& entity) { return OpenWindow(map, &entity); }

WindowHandle OpenWorldPropertiesWindow(Map& map) { return OpenWindow(map, nullptr); }

void RefreshPropertiesWindows(Map& map) {
    // Closing a window changes the list: each is looked up afresh.
    for (WindowHandle handle : HandlesOf(map)) {
        PropertiesWindow* window = Find(handle);
        if (!window) continue;
        if (!StillThere(*window)) platform::DestroyAppWindow(handle);
        else Refresh(*window);
    }
}

void ClosePropertiesWindows(const Map& map) {
    for (WindowHandle handle : HandlesOf(map)) platform::DestroyAppWindow(handle);
}

int32_t PropertiesWindowCount(const Map& map) { return static_cast<int32_t>(HandlesOf(map).size()); }
