// Dialog controls as both backends share them: their state, the program's
// calls that change it, what the user's input does to it (and which message
// tells the procedure), the list chooser's filter and the anchored layout.
#include <algorithm>
#include <cctype>

#include "platform/Core.h"

namespace platform {
namespace detail {
namespace {

// Dialog units to pixels: 1.5 pixels across, 1.625 down.
Rect PixelsOf(const Rect& units) {
    return {units.left * 3 / 2, units.top * 13 / 8, units.right * 3 / 2, units.bottom * 13 / 8};
}

bool Takes(const ControlState& control) { return control.shown && control.enabled; }

// A modal dialog's procedure runs inside its own loop, so it is called at
// once; a modeless one hears of its controls through the queue. The dialog
// may be gone when a sent message returns: callers touch nothing after it.
void Notify(const WindowRecord& dialog, MessageType type, int32_t param, int32_t x = 0, int32_t y = 0) {
    Message message;
    message.window = dialog.handle;
    message.type = type;
    message.param = param;
    message.x = x;
    message.y = y;
    if (dialog.modal) SendAppMessage(message);
    else PostAppMessage(message);
}

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool ChooserShows(const ControlState& chooser, int32_t index) {
    std::vector<int32_t> visible = VisibleChooserItems(chooser);
    return std::find(visible.begin(), visible.end(), index) != visible.end();
}

// A chooser's selection is always an item its filter shows: the first one
// shown takes over from one the filter hides.
void KeepChooserSelectionShown(ControlState& chooser) {
    if (chooser.selection < 0 || ChooserShows(chooser, chooser.selection)) return;
    std::vector<int32_t> visible = VisibleChooserItems(chooser);
    chooser.selection = visible.empty() ? -1 : visible.front();
}

// A drop-down one cannot type into shows its selected item as its text.
void SyncDropDownText(ControlState& dropDown) {
    if (dropDown.desc.kind != ControlKind::DropDown || dropDown.desc.editable) return;
    bool valid = dropDown.selection >= 0 && dropDown.selection < static_cast<int32_t>(dropDown.items.size());
    dropDown.text = valid ? dropDown.items[static_cast<size_t>(dropDown.selection)] : std::string();
}

int32_t Count(const std::vector<std::string>& items) { return static_cast<int32_t>(items.size()); }

int32_t SelectableCount(const ControlState& control) {
    switch (control.desc.kind) {
        case ControlKind::Table: return static_cast<int32_t>(control.rows.size());
        case ControlKind::DropDown:
        case ControlKind::ListChooser: return Count(control.items);
        default: return 0;
    }
}

size_t ColumnCount(const ControlState& table) { return std::max<size_t>(1, table.desc.items.size()); }

struct Found {
    WindowRecord* dialog = nullptr;
    ControlState* control = nullptr;
    explicit operator bool() const { return control != nullptr; }
};

Found Find(WindowHandle handle, int32_t id) {
    WindowRecord* dialog = FindWindow(handle);
    if (!dialog || !dialog->dialog || dialog->destroying) return {};
    ControlState* control = FindControl(*dialog, id);
    return control ? Found{dialog, control} : Found{};
}

Found FindKind(WindowHandle handle, int32_t id, std::initializer_list<ControlKind> kinds) {
    Found found = Find(handle, id);
    if (!found) return {};
    for (ControlKind kind : kinds)
        if (found.control->desc.kind == kind) return found;
    return {};
}

void Changed(Found& found, ControlChange what, int32_t row = 0, int32_t column = 0) {
    ControlUpdate update;
    update.what = what;
    update.row = row;
    update.column = column;
    ActiveBackend().ControlChanged(*found.dialog, *found.control, update);
}

}  // namespace

void BuildControlStates(WindowRecord& dialog) {
    dialog.controls.clear();
    if (!dialog.dialog) return;
    for (const DialogControl& desc : dialog.dialog->controls) {
        ControlState control;
        control.desc = desc;
        control.designed = PixelsOf(desc.bounds);
        control.placed = control.designed;
        control.text = desc.text;
        switch (desc.kind) {
            case ControlKind::DropDown:
                control.items = desc.items;
                if (!desc.editable) {
                    control.selection = desc.items.empty() ? -1 : 0;
                    SyncDropDownText(control);
                }
                break;
            case ControlKind::ListChooser:
                control.items = desc.items;
                control.descriptions.assign(desc.items.size(), std::string());
                control.text.clear();  // the filter starts empty
                control.selection = desc.items.empty() ? -1 : 0;
                break;
            case ControlKind::Table:
                if (control.desc.items.empty()) control.desc.items.push_back(std::string());
                break;
            default: break;
        }
        // The default button has the focus at first, as a dialog opens.
        if (desc.kind == ControlKind::DefaultButton && dialog.focusedControl == 0) dialog.focusedControl = desc.id;
        dialog.controls.push_back(std::move(control));
    }
}

Rect AnchoredRect(const ControlState& control, int32_t dx, int32_t dy) {
    const uint32_t anchors = control.desc.anchors;
    Rect placed = control.designed;
    if (anchors & AnchorRight) {
        placed.right += dx;
        if (!(anchors & AnchorLeft)) placed.left += dx;
    }
    if (anchors & AnchorBottom) {
        placed.bottom += dy;
        if (!(anchors & AnchorTop)) placed.top += dy;
    }
    // A dialog made smaller than it was designed squeezes, never turns over.
    if (placed.right < placed.left) placed.right = placed.left;
    if (placed.bottom < placed.top) placed.bottom = placed.top;
    return placed;
}

void PlaceControls(WindowRecord& dialog) {
    const int32_t dx = dialog.clientWidth - dialog.designedWidth;
    const int32_t dy = dialog.clientHeight - dialog.designedHeight;
    for (ControlState& control : dialog.controls) {
        const Rect placed = AnchoredRect(control, dx, dy);
        if (placed.left == control.placed.left && placed.top == control.placed.top &&
            placed.right == control.placed.right && placed.bottom == control.placed.bottom)
            continue;
        control.placed = placed;
        ControlUpdate update;
        update.what = ControlChange::Placed;
        ActiveBackend().ControlChanged(dialog, control, update);
    }
}

ControlState* FindControl(WindowRecord& dialog, int32_t id) {
    for (ControlState& control : dialog.controls)
        if (control.desc.id == id) return &control;
    return nullptr;
}

std::vector<int32_t> VisibleChooserItems(const ControlState& chooser) {
    std::vector<int32_t> visible;
    const std::string filter = Lower(chooser.text);
    for (size_t i = 0; i < chooser.items.size(); ++i)
        if (filter.empty() || Lower(chooser.items[i]).find(filter) != std::string::npos)
            visible.push_back(static_cast<int32_t>(i));
    return visible;
}

// ---- the user's input ----------------------------------------------------

bool UserTypedText(WindowHandle handle, int32_t id, const std::string& text) {
    Found found = FindKind(handle, id, {ControlKind::Edit, ControlKind::DropDown, ControlKind::ListChooser});
    if (!found || !Takes(*found.control)) return false;
    ControlState& control = *found.control;
    if (control.desc.kind == ControlKind::DropDown && !control.desc.editable) return false;
    found.dialog->focusedControl = id;
    if (control.text == text) return true;
    control.text = text;
    if (control.desc.kind == ControlKind::ListChooser) {
        const int32_t before = control.selection;
        KeepChooserSelectionShown(control);
        if (control.selection < 0) {
            std::vector<int32_t> visible = VisibleChooserItems(control);
            if (!visible.empty()) control.selection = visible.front();
        }
        if (control.selection != before) Notify(*found.dialog, MessageType::ControlChanged, id, control.selection);
        return true;
    }
    if (control.desc.kind == ControlKind::DropDown) {
        // Typing an item's exact text is choosing it.
        auto match = std::find(control.items.begin(), control.items.end(), text);
        control.selection = match == control.items.end() ? -1 : static_cast<int32_t>(match - control.items.begin());
    }
    Notify(*found.dialog, MessageType::ControlChanged, id, control.selection);
    return true;
}

bool UserSelected(WindowHandle handle, int32_t id, int32_t index) {
    Found found = FindKind(handle, id, {ControlKind::Table, ControlKind::DropDown, ControlKind::ListChooser});
    if (!found || !Takes(*found.control)) return false;
    ControlState& control = *found.control;
    if (index < -1 || index >= SelectableCount(control)) return false;
    if (control.desc.kind == ControlKind::ListChooser && index >= 0 && !ChooserShows(control, index)) return false;
    if (control.desc.kind == ControlKind::DropDown && index < 0) return false;
    found.dialog->focusedControl = id;
    if (control.selection == index) return true;
    control.selection = index;
    if (control.desc.kind == ControlKind::DropDown) control.text = control.items[static_cast<size_t>(index)];
    Notify(*found.dialog, MessageType::ControlChanged, id, index);
    return true;
}

bool UserChecked(WindowHandle handle, int32_t id, bool checked) {
    Found found = FindKind(handle, id, {ControlKind::CheckBox});
    if (!found || !Takes(*found.control)) return false;
    found.dialog->focusedControl = id;
    if (found.control->checked == checked) return true;
    found.control->checked = checked;
    Notify(*found.dialog, MessageType::ControlChanged, id, checked ? 1 : 0);
    return true;
}

bool UserActivated(WindowHandle handle, int32_t id) {
    Found found = Find(handle, id);
    if (!found || !Takes(*found.control)) return false;
    const ControlState& control = *found.control;
    switch (control.desc.kind) {
        case ControlKind::Edit:
        case ControlKind::Button:
        case ControlKind::DefaultButton: Notify(*found.dialog, MessageType::Command, id); return true;
        case ControlKind::Table:
            if (control.selection < 0) return false;
            Notify(*found.dialog, MessageType::Command, id, control.selection);
            return true;
        case ControlKind::ListChooser:
            if (control.selection < 0) return false;
            Notify(*found.dialog, MessageType::Command, 1, control.selection);
            return true;
        default: return false;
    }
}

bool UserEditedCell(WindowHandle handle, int32_t id, int32_t row, int32_t column, const std::string& text) {
    Found found = FindKind(handle, id, {ControlKind::Table});
    if (!found || !Takes(*found.control)) return false;
    ControlState& table = *found.control;
    if (row < 0 || row >= static_cast<int32_t>(table.rows.size()) || column < 0 || column >= 32 ||
        static_cast<size_t>(column) >= ColumnCount(table) || !(table.desc.editableColumns & (1u << column)))
        return false;
    found.dialog->focusedControl = id;
    std::string& cell = table.rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (cell == text) return true;
    cell = text;
    Notify(*found.dialog, MessageType::CellEdited, id, row, column);
    return true;
}

bool UserClicked(WindowHandle handle, int32_t id) {
    Found found = Find(handle, id);
    if (!found || !Takes(*found.control)) return false;
    if (found.control->desc.kind == ControlKind::CheckBox) return UserChecked(handle, id, !found.control->checked);
    if (found.control->desc.kind != ControlKind::Button && found.control->desc.kind != ControlKind::DefaultButton)
        return false;
    Notify(*found.dialog, MessageType::Command, id);
    return true;
}

void UserFocusedControl(WindowHandle handle, int32_t id) {
    if (Found found = Find(handle, id)) found.dialog->focusedControl = id;
}

}  // namespace detail

using detail::ControlChange;
using detail::Found;

// ---- the program's calls -------------------------------------------------

void SetControlText(WindowHandle dialog, int32_t id, const std::string& text) {
    Found found = detail::Find(dialog, id);
    if (!found) return;
    detail::ControlState& control = *found.control;
    switch (control.desc.kind) {
        case ControlKind::Table:
        case ControlKind::Icon:
        case ControlKind::Progress: return;
        case ControlKind::DropDown:
            if (!control.desc.editable) {
                auto match = std::find(control.items.begin(), control.items.end(), text);
                control.selection =
                    match == control.items.end() ? -1 : static_cast<int32_t>(match - control.items.begin());
                detail::SyncDropDownText(control);
                detail::Changed(found, ControlChange::Selection);
                return;
            }
            break;
        default: break;
    }
    control.text = text;
    if (control.desc.kind == ControlKind::ListChooser) {
        detail::KeepChooserSelectionShown(control);
        detail::Changed(found, ControlChange::Items);  // what the list shows changed
        return;
    }
    detail::Changed(found, ControlChange::Text);
}

std::string GetControlText(WindowHandle dialog, int32_t id) {
    Found found = detail::Find(dialog, id);
    return found ? found.control->text : std::string();
}

void AppendControlText(WindowHandle dialog, int32_t id, const std::string& text) {
    Found found = detail::FindKind(dialog, id, {ControlKind::TextArea});
    if (!found || text.empty()) return;
    found.control->text += text;
    detail::ControlUpdate update;
    update.what = ControlChange::Appended;
    update.appended = text;
    detail::ActiveBackend().ControlChanged(*found.dialog, *found.control, update);
}

void ShowControl(WindowHandle dialog, int32_t id, bool shown) {
    Found found = detail::Find(dialog, id);
    if (!found || found.control->shown == shown) return;
    found.control->shown = shown;
    detail::Changed(found, ControlChange::Shown);
}

void EnableControl(WindowHandle dialog, int32_t id, bool enabled) {
    Found found = detail::Find(dialog, id);
    if (!found || found.control->enabled == enabled) return;
    found.control->enabled = enabled;
    detail::Changed(found, ControlChange::Enabled);
}

bool IsControlShown(WindowHandle dialog, int32_t id) {
    Found found = detail::Find(dialog, id);
    return found && found.control->shown;
}

bool IsControlEnabled(WindowHandle dialog, int32_t id) {
    Found found = detail::Find(dialog, id);
    return found && found.control->enabled;
}

void FocusControl(WindowHandle dialog, int32_t id) {
    Found found = detail::Find(dialog, id);
    if (!found) return;
    found.dialog->focusedControl = id;
    detail::Changed(found, ControlChange::Focus);
}

void SetControlChecked(WindowHandle dialog, int32_t id, bool checked) {
    Found found = detail::FindKind(dialog, id, {ControlKind::CheckBox});
    if (!found || found.control->checked == checked) return;
    found.control->checked = checked;
    detail::Changed(found, ControlChange::Checked);
}

bool IsControlChecked(WindowHandle dialog, int32_t id) {
    Found found = detail::FindKind(dialog, id, {ControlKind::CheckBox});
    return found && found.control->checked;
}

void SetChooserItems(WindowHandle dialog, int32_t id, const std::vector<ChooserItem>& items) {
    Found found = detail::FindKind(dialog, id, {ControlKind::DropDown, ControlKind::ListChooser});
    if (!found) return;
    detail::ControlState& control = *found.control;
    control.items.clear();
    control.descriptions.clear();
    for (const ChooserItem& item : items) {
        control.items.push_back(item.name);
        control.descriptions.push_back(item.description);
    }
    if (control.selection >= detail::Count(control.items)) control.selection = -1;
    if (control.desc.kind == ControlKind::ListChooser) detail::KeepChooserSelectionShown(control);
    detail::SyncDropDownText(control);
    detail::Changed(found, ControlChange::Items);
}

void SetControlItems(WindowHandle dialog, int32_t id, const std::vector<std::string>& items) {
    std::vector<ChooserItem> plain;
    plain.reserve(items.size());
    for (const std::string& item : items) plain.push_back({item, std::string()});
    SetChooserItems(dialog, id, plain);
}

void SetControlSelection(WindowHandle dialog, int32_t id, int32_t index) {
    Found found = detail::FindKind(dialog, id, {ControlKind::Table, ControlKind::DropDown, ControlKind::ListChooser});
    if (!found) return;
    detail::ControlState& control = *found.control;
    if (index < 0 || index >= detail::SelectableCount(control)) index = -1;
    bool filterCleared = false;
    if (control.desc.kind == ControlKind::ListChooser && index >= 0 && !detail::ChooserShows(control, index)) {
        control.text.clear();
        filterCleared = true;
    }
    if (control.selection == index && !filterCleared) return;
    control.selection = index;
    if (control.desc.kind == ControlKind::DropDown) {
        if (control.desc.editable) {
            if (index >= 0) control.text = control.items[static_cast<size_t>(index)];
            detail::Changed(found, ControlChange::Text);
        } else {
            detail::SyncDropDownText(control);
        }
    }
    detail::Changed(found, filterCleared ? ControlChange::Items : ControlChange::Selection);
}

int32_t GetControlSelection(WindowHandle dialog, int32_t id) {
    Found found = detail::FindKind(dialog, id, {ControlKind::Table, ControlKind::DropDown, ControlKind::ListChooser});
    return found ? found.control->selection : -1;
}

void SetTableRows(WindowHandle dialog, int32_t id, const std::vector<std::vector<std::string>>& rows) {
    Found found = detail::FindKind(dialog, id, {ControlKind::Table});
    if (!found) return;
    detail::ControlState& table = *found.control;
    const size_t columns = detail::ColumnCount(table);
    table.rows.resize(rows.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        std::vector<std::string>& cells = table.rows[row];
        cells.assign(columns, std::string());
        for (size_t column = 0; column < columns && column < rows[row].size(); ++column)
            cells[column] = rows[row][column];
    }
    const int32_t count = static_cast<int32_t>(table.rows.size());
    if (table.selection >= count) table.selection = count - 1;
    detail::Changed(found, ControlChange::Rows);
}

void SetTableCell(WindowHandle dialog, int32_t id, int32_t row, int32_t column, const std::string& text) {
    Found found = detail::FindKind(dialog, id, {ControlKind::Table});
    if (!found) return;
    detail::ControlState& table = *found.control;
    if (row < 0 || row >= static_cast<int32_t>(table.rows.size()) || column < 0 ||
        static_cast<size_t>(column) >= detail::ColumnCount(table))
        return;
    table.rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
    detail::Changed(found, ControlChange::Cell, row, column);
}

std::string GetTableCell(WindowHandle dialog, int32_t id, int32_t row, int32_t column) {
    Found found = detail::FindKind(dialog, id, {ControlKind::Table});
    if (!found) return std::string();
    const detail::ControlState& table = *found.control;
    if (row < 0 || row >= static_cast<int32_t>(table.rows.size()) || column < 0 ||
        static_cast<size_t>(column) >= detail::ColumnCount(table))
        return std::string();
    return table.rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

int32_t GetTableRowCount(WindowHandle dialog, int32_t id) {
    Found found = detail::FindKind(dialog, id, {ControlKind::Table});
    return found ? static_cast<int32_t>(found.control->rows.size()) : 0;
}

void SetProgressRange(WindowHandle dialog, int32_t id, int32_t minimum, int32_t maximum) {
    Found found = detail::FindKind(dialog, id, {ControlKind::Progress});
    if (!found) return;
    detail::ControlState& bar = *found.control;
    bar.progressMin = minimum;
    bar.progressMax = maximum < minimum ? minimum : maximum;
    bar.progressValue = std::clamp(bar.progressValue, bar.progressMin, bar.progressMax);
    detail::Changed(found, ControlChange::Progress);
}

void SetProgressValue(WindowHandle dialog, int32_t id, int32_t value) {
    Found found = detail::FindKind(dialog, id, {ControlKind::Progress});
    if (!found) return;
    detail::ControlState& bar = *found.control;
    value = std::clamp(value, bar.progressMin, bar.progressMax);
    if (bar.progressValue == value) return;
    bar.progressValue = value;
    detail::Changed(found, ControlChange::Progress);
}

}  // namespace platform
