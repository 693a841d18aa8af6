// Dialog controls through the headless backend: what the program sets, what
// the user's input does to them and which messages tell the procedure.
#include <string>
#include <vector>

#include "PlatformTestSupport.h"

namespace platform_test {
namespace {

constexpr int32_t kTable = 100, kEdit = 101, kLog = 102, kChoices = 103, kCombo = 104, kFlag = 105;
constexpr int32_t kChooser = 106, kProgress = 107, kApply = 108, kLabel = 109;

DialogControl Make(ControlKind kind, int32_t id, Rect bounds, std::vector<std::string> items = {},
                   uint32_t anchors = AnchorLeft | AnchorTop) {
    DialogControl control(kind, "", id, bounds, anchors);
    control.items = std::move(items);
    return control;
}

// One dialog holding one control of every kind.
DialogDesc EveryControl(bool sizing = false) {
    DialogDesc desc;
    desc.caption = "Entity Properties";
    desc.width = 200;
    desc.height = 200;
    desc.sizingBorder = sizing;
    DialogControl table = Make(ControlKind::Table, kTable, {5, 5, 195, 80}, {"Key", "Value"}, AnchorAll);
    table.editableColumns = 1u << 1;
    DialogControl combo = Make(ControlKind::DropDown, kCombo, {5, 110, 95, 122}, {"base", "metal"});
    combo.editable = true;
    DialogControl flag = Make(ControlKind::CheckBox, kFlag, {100, 110, 195, 122});
    flag.text = "Start Open";
    desc.controls = {
        table,
        Make(ControlKind::Edit, kEdit, {5, 85, 195, 97}, {}, AnchorLeft | AnchorRight | AnchorBottom),
        Make(ControlKind::TextArea, kLog, {5, 125, 195, 150}),
        Make(ControlKind::DropDown, kChoices, {5, 98, 95, 108}, {"Low", "Medium", "High"}),
        combo,
        flag,
        Make(ControlKind::ListChooser, kChooser, {5, 152, 150, 185}),
        Make(ControlKind::Progress, kProgress, {5, 188, 150, 195}, {}, AnchorLeft | AnchorRight | AnchorBottom),
        DialogControl(ControlKind::Button, "Apply", kApply, {155, 185, 195, 198}, AnchorRight | AnchorBottom),
        DialogControl(ControlKind::Text, "Class:", kLabel, {155, 152, 195, 160}),
    };
    return desc;
}

class ControlsTest : public PlatformTest {
protected:
    // A modeless dialog whose procedure logs every message; notifications
    // of a modeless dialog arrive through the queue.
    WindowHandle Open(const DialogDesc& desc) {
        dialog = CreateModelessDialog(desc, [this](WindowHandle window, const Message& message) {
            log.push_back({window, message});
            return DefaultWindowProc(window, message);
        });
        headless::PumpPending();
        log.clear();
        return dialog;
    }

    // The notifications that arrived since the last call, pumped first.
    std::vector<Message> Heard() {
        headless::PumpPending();
        std::vector<Message> heard;
        for (const Logged& entry : log)
            if (entry.message.type == MessageType::ControlChanged || entry.message.type == MessageType::CellEdited ||
                entry.message.type == MessageType::Command)
                heard.push_back(entry.message);
        log.clear();
        return heard;
    }

    WindowHandle dialog = 0;
};

void ExpectMessage(const std::vector<Message>& heard, size_t index, MessageType type, int32_t param, int32_t x = 0,
                   int32_t y = 0) {
    ASSERT_GT(heard.size(), index);
    EXPECT_EQ(heard[index].type, type) << "message " << index;
    EXPECT_EQ(heard[index].param, param) << "message " << index;
    EXPECT_EQ(heard[index].x, x) << "message " << index;
    EXPECT_EQ(heard[index].y, y) << "message " << index;
}

TEST_F(ControlsTest, TableRowsUpdateInPlaceAndKeepTheirSelection) {
    Open(EveryControl());
    EXPECT_EQ(headless::Control(dialog, kTable).columns, (std::vector<std::string>{"Key", "Value"}));
    EXPECT_EQ(GetControlSelection(dialog, kTable), -1);
    // Missing cells are empty, extra ones dropped.
    SetTableRows(dialog, kTable, {{"classname", "light"}, {"origin"}, {"light", "300", "extra"}});
    EXPECT_EQ(GetTableRowCount(dialog, kTable), 3);
    EXPECT_EQ(GetTableCell(dialog, kTable, 1, 1), "");
    EXPECT_EQ(headless::Control(dialog, kTable).rows[2], (std::vector<std::string>{"light", "300"}));
    EXPECT_EQ(GetTableCell(dialog, kTable, 3, 0), "");
    EXPECT_EQ(GetTableCell(dialog, kTable, 0, 2), "");

    SetControlSelection(dialog, kTable, 2);
    SetTableRows(dialog, kTable, {{"classname", "light"}, {"origin", "0 0 0"}, {"light", "200"}, {"style", "1"}});
    EXPECT_EQ(GetControlSelection(dialog, kTable), 2) << "the selected row still exists";
    SetTableRows(dialog, kTable, {{"classname", "light"}});
    EXPECT_EQ(GetControlSelection(dialog, kTable), 0) << "its row is gone: the last row";
    SetTableRows(dialog, kTable, {});
    EXPECT_EQ(GetControlSelection(dialog, kTable), -1) << "no row left";
    SetControlSelection(dialog, kTable, 5);
    EXPECT_EQ(GetControlSelection(dialog, kTable), -1);

    SetTableRows(dialog, kTable, {{"a", "1"}, {"b", "2"}});
    SetTableCell(dialog, kTable, 1, 1, "3");
    SetTableCell(dialog, kTable, 7, 1, "ignored");
    EXPECT_EQ(GetTableCell(dialog, kTable, 1, 1), "3");
    EXPECT_TRUE(Heard().empty()) << "the program's own changes notify nothing";
}

TEST_F(ControlsTest, TableSelectionActivationAndEditsInPlaceNotify) {
    Open(EveryControl());
    SetTableRows(dialog, kTable, {{"classname", "func_door"}, {"speed", "100"}});
    EXPECT_FALSE(headless::PressEnter(dialog, kTable)) << "no row selected";
    EXPECT_TRUE(headless::SelectItem(dialog, kTable, 1));
    EXPECT_TRUE(headless::SelectItem(dialog, kTable, 1));  // the same row again: nothing to tell
    EXPECT_TRUE(headless::PressEnter(dialog, kTable));
    EXPECT_FALSE(headless::SelectItem(dialog, kTable, 2));
    std::vector<Message> heard = Heard();
    ASSERT_EQ(heard.size(), 2u);
    ExpectMessage(heard, 0, MessageType::ControlChanged, kTable, 1);
    ExpectMessage(heard, 1, MessageType::Command, kTable, 1);

    // Only the value column is edited in place.
    EXPECT_TRUE(headless::EditCell(dialog, kTable, 1, 1, "250"));
    EXPECT_TRUE(headless::EditCell(dialog, kTable, 1, 1, "250"));  // unchanged: no message
    EXPECT_FALSE(headless::EditCell(dialog, kTable, 1, 0, "spd"));
    EXPECT_FALSE(headless::EditCell(dialog, kTable, 2, 1, "x"));
    EXPECT_EQ(GetTableCell(dialog, kTable, 1, 1), "250");
    EXPECT_EQ(GetTableCell(dialog, kTable, 1, 0), "speed");
    heard = Heard();
    ASSERT_EQ(heard.size(), 1u);
    ExpectMessage(heard, 0, MessageType::CellEdited, kTable, 1, 1);

    EXPECT_TRUE(headless::DoubleClick(dialog, kTable, 0));
    heard = Heard();
    ASSERT_EQ(heard.size(), 2u);
    ExpectMessage(heard, 0, MessageType::ControlChanged, kTable, 0);
    ExpectMessage(heard, 1, MessageType::Command, kTable, 0);
    EXPECT_TRUE(headless::SelectItem(dialog, kTable, -1));
    heard = Heard();
    ASSERT_EQ(heard.size(), 1u);
    ExpectMessage(heard, 0, MessageType::ControlChanged, kTable, -1);
}

TEST_F(ControlsTest, EditBoxTypingNotifiesAndEnterSendsItsCommand) {
    Open(EveryControl());
    SetControlText(dialog, kEdit, "300");
    EXPECT_EQ(GetControlText(dialog, kEdit), "300");
    EXPECT_TRUE(headless::TypeText(dialog, kEdit, "3000"));
    EXPECT_TRUE(headless::Control(dialog, kEdit).focused) << "typing goes where the focus is";
    EXPECT_TRUE(headless::PressEnter(dialog, kEdit));
    std::vector<Message> heard = Heard();
    ASSERT_EQ(heard.size(), 2u);
    ExpectMessage(heard, 0, MessageType::ControlChanged, kEdit, -1);
    ExpectMessage(heard, 1, MessageType::Command, kEdit);
    EXPECT_EQ(GetControlText(dialog, kEdit), "3000");
}

TEST_F(ControlsTest, HiddenOrDisabledControlsTakeNoInput) {
    Open(EveryControl());
    struct Case {
        const char* what;
        std::function<bool()> input;
    };
    const Case cases[] = {
        {"type", [this] { return headless::TypeText(dialog, kEdit, "x"); }},
        {"enter", [this] { return headless::PressEnter(dialog, kEdit); }},
        {"click", [this] { return headless::Click(dialog, kApply); }},
        {"check", [this] { return headless::Click(dialog, kFlag); }},
        {"select", [this] { return headless::SelectItem(dialog, kChoices, 1); }},
    };
    const int32_t ids[] = {kEdit, kEdit, kApply, kFlag, kChoices};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EnableControl(dialog, ids[i], false);
        EXPECT_FALSE(IsControlEnabled(dialog, ids[i]));
        EXPECT_FALSE(cases[i].input()) << cases[i].what << " while disabled";
        EnableControl(dialog, ids[i], true);
        ShowControl(dialog, ids[i], false);
        EXPECT_FALSE(IsControlShown(dialog, ids[i]));
        EXPECT_FALSE(cases[i].input()) << cases[i].what << " while hidden";
        ShowControl(dialog, ids[i], true);
        EXPECT_TRUE(cases[i].input()) << cases[i].what;
    }
    // Controls that are not there, or of another kind, neither take input nor change.
    EXPECT_FALSE(headless::TypeText(dialog, 999, "x"));
    EXPECT_FALSE(headless::TypeText(dialog, kLog, "x"));
    EXPECT_FALSE(headless::TypeText(dialog, kChoices, "High")) << "a drop-down one cannot type into";
    EXPECT_FALSE(headless::Click(dialog, kEdit));
    EXPECT_FALSE(headless::EditCell(dialog, kEdit, 0, 0, "x"));
    EXPECT_FALSE(headless::TypeText(9999, kEdit, "x"));
    SetControlChecked(dialog, kEdit, true);
    EXPECT_FALSE(IsControlChecked(dialog, kEdit));
    EXPECT_EQ(GetControlText(dialog, 999), "");
    EXPECT_EQ(GetControlSelection(dialog, kEdit), -1);
    EXPECT_FALSE(IsControlShown(dialog, 999));
}

TEST_F(ControlsTest, TextAreaAppendsAndIsReadOnly) {
    Open(EveryControl());
    AppendControlText(dialog, kLog, "qbsp e1m1.map\n");
    AppendControlText(dialog, kLog, "");
    AppendControlText(dialog, kLog, "leak");
    AppendControlText(dialog, kLog, "ed\n");
    EXPECT_EQ(GetControlText(dialog, kLog), "qbsp e1m1.map\nleaked\n");
    SetControlText(dialog, kLog, "vis\n");
    EXPECT_EQ(GetControlText(dialog, kLog), "vis\n");
    AppendControlText(dialog, kEdit, "not a text area");
    EXPECT_EQ(GetControlText(dialog, kEdit), "");
    EXPECT_FALSE(headless::TypeText(dialog, kLog, "typed"));
}

TEST_F(ControlsTest, DropDownsChooseAndEditableOnesTakeText) {
    Open(EveryControl());
    // One that cannot be typed into starts on its first item and shows it.
    EXPECT_EQ(GetControlSelection(dialog, kChoices), 0);
    EXPECT_EQ(GetControlText(dialog, kChoices), "Low");
    EXPECT_TRUE(headless::SelectItem(dialog, kChoices, 2));
    EXPECT_EQ(GetControlText(dialog, kChoices), "High");
    EXPECT_FALSE(headless::SelectItem(dialog, kChoices, 3));
    EXPECT_FALSE(headless::SelectItem(dialog, kChoices, -1));
    SetControlText(dialog, kChoices, "Medium");
    EXPECT_EQ(GetControlSelection(dialog, kChoices), 1);
    SetControlText(dialog, kChoices, "Nothing like it");
    EXPECT_EQ(GetControlSelection(dialog, kChoices), -1);
    EXPECT_EQ(GetControlText(dialog, kChoices), "");
    SetControlItems(dialog, kChoices, {"A", "B"});
    SetControlSelection(dialog, kChoices, 1);
    SetControlItems(dialog, kChoices, {"C", "D", "E"});
    EXPECT_EQ(GetControlSelection(dialog, kChoices), 1) << "the index still exists";
    EXPECT_EQ(GetControlText(dialog, kChoices), "D");
    SetControlItems(dialog, kChoices, {"F"});
    EXPECT_EQ(GetControlSelection(dialog, kChoices), -1);

    // An editable one: typing an item's text chooses it, other text none.
    EXPECT_EQ(GetControlSelection(dialog, kCombo), -1);
    EXPECT_TRUE(headless::TypeText(dialog, kCombo, "metal"));
    EXPECT_EQ(GetControlSelection(dialog, kCombo), 1);
    EXPECT_TRUE(headless::TypeText(dialog, kCombo, "metal5_2"));
    EXPECT_EQ(GetControlSelection(dialog, kCombo), -1);
    EXPECT_TRUE(headless::SelectItem(dialog, kCombo, 0));
    EXPECT_EQ(GetControlText(dialog, kCombo), "base");
    SetControlSelection(dialog, kCombo, 1);
    EXPECT_EQ(GetControlText(dialog, kCombo), "metal");
    std::vector<Message> heard = Heard();
    ASSERT_EQ(heard.size(), 4u);
    ExpectMessage(heard, 0, MessageType::ControlChanged, kChoices, 2);
    ExpectMessage(heard, 1, MessageType::ControlChanged, kCombo, 1);
    ExpectMessage(heard, 2, MessageType::ControlChanged, kCombo, -1);
    ExpectMessage(heard, 3, MessageType::ControlChanged, kCombo, 0);
}

TEST_F(ControlsTest, CheckBoxesToggleOnClick) {
    Open(EveryControl());
    EXPECT_EQ(GetControlText(dialog, kFlag), "Start Open");
    EXPECT_FALSE(IsControlChecked(dialog, kFlag));
    EXPECT_TRUE(headless::Click(dialog, kFlag));
    EXPECT_TRUE(IsControlChecked(dialog, kFlag));
    SetControlChecked(dialog, kFlag, false);
    EXPECT_TRUE(headless::Click(dialog, kFlag));
    std::vector<Message> heard = Heard();
    ASSERT_EQ(heard.size(), 2u);
    ExpectMessage(heard, 0, MessageType::ControlChanged, kFlag, 1);
    ExpectMessage(heard, 1, MessageType::ControlChanged, kFlag, 1);
}

TEST_F(ControlsTest, ListChooserFiltersAndDescribesItsSelection) {
    Open(EveryControl());
    SetChooserItems(dialog, kChooser,
                    {{"light", "Non-displayed light"},
                     {"light_flame_large_yellow", "Large yellow flame"},
                     {"monster_army", "Grunt"},
                     {"info_player_start", "Where the player starts"}});
    EXPECT_EQ(GetControlSelection(dialog, kChooser), -1);
    SetControlSelection(dialog, kChooser, 2);
    EXPECT_EQ(headless::Control(dialog, kChooser).description, "Grunt");

    struct Case {
        const char* filter;
        std::vector<int32_t> shown;
        int32_t selection;  // afterwards
    };
    const Case cases[] = {
        {"LIGHT", {0, 1}, 0},                          // ignoring case; the hidden selection moves to the first shown
        {"flame", {1}, 1},                             // again
        {"", {0, 1, 2, 3}, 1},                         // everything: the selection stays
        {"player_start", {3}, 3}, {"zombie", {}, -1},  // nothing shown, nothing selected
        {"_", {1, 2, 3}, 1},                           // shown again: the first one
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(headless::TypeText(dialog, kChooser, c.filter));
        headless::ControlInfo info = headless::Control(dialog, kChooser);
        EXPECT_EQ(info.visibleItems, c.shown) << c.filter;
        EXPECT_EQ(info.selection, c.selection) << c.filter;
        EXPECT_EQ(GetControlText(dialog, kChooser), c.filter);
    }
    EXPECT_FALSE(headless::SelectItem(dialog, kChooser, 0)) << "hidden by the filter";
    EXPECT_TRUE(headless::SelectItem(dialog, kChooser, 2));
    EXPECT_EQ(headless::Control(dialog, kChooser).description, "Grunt");
    Heard();
    // Enter is OK, with the selected item.
    EXPECT_TRUE(headless::PressEnter(dialog, kChooser));
    std::vector<Message> heard = Heard();
    EXPECT_FALSE(IsWindowAlive(dialog)) << "default handling of OK ends the dialog";
    ASSERT_FALSE(heard.empty());
    ExpectMessage(heard, 0, MessageType::Command, 1, 2);
}

TEST_F(ControlsTest, ListChooserSelectionTheProgramAsksForClearsTheFilter) {
    Open(EveryControl());
    SetControlItems(dialog, kChooser, {"trigger_once", "trigger_multiple", "func_door"});
    EXPECT_TRUE(headless::TypeText(dialog, kChooser, "trigger"));
    SetControlSelection(dialog, kChooser, 2);
    EXPECT_EQ(GetControlText(dialog, kChooser), "");
    EXPECT_EQ(GetControlSelection(dialog, kChooser), 2);
    // Typing that hides everything leaves nothing for Enter or a double-click.
    EXPECT_TRUE(headless::TypeText(dialog, kChooser, "monster"));
    EXPECT_FALSE(headless::PressEnter(dialog, kChooser));
    EXPECT_FALSE(headless::DoubleClick(dialog, kChooser, 0));
    EXPECT_TRUE(IsWindowAlive(dialog));
    // New items keep the selection on an item the filter shows.
    SetControlText(dialog, kChooser, "door");
    SetControlItems(dialog, kChooser, {"func_door", "func_door_secret", "func_plat"});
    EXPECT_EQ(headless::Control(dialog, kChooser).visibleItems, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(GetControlSelection(dialog, kChooser), -1);
    EXPECT_TRUE(headless::DoubleClick(dialog, kChooser, 1));
    headless::PumpPending();
    EXPECT_FALSE(IsWindowAlive(dialog));
}

TEST_F(ControlsTest, ProgressBarsClampTheirValue) {
    Open(EveryControl());
    headless::ControlInfo bar = headless::Control(dialog, kProgress);
    EXPECT_EQ(bar.progressMin, 0);
    EXPECT_EQ(bar.progressMax, 100);
    EXPECT_EQ(bar.progressValue, 0);
    SetProgressRange(dialog, kProgress, 0, 3);
    SetProgressValue(dialog, kProgress, 2);
    EXPECT_EQ(headless::Control(dialog, kProgress).progressValue, 2);
    SetProgressValue(dialog, kProgress, 7);
    EXPECT_EQ(headless::Control(dialog, kProgress).progressValue, 3);
    SetProgressRange(dialog, kProgress, 5, 1);  // reversed: only the minimum
    bar = headless::Control(dialog, kProgress);
    EXPECT_EQ(bar.progressMax, 5);
    EXPECT_EQ(bar.progressValue, 5);
}

TEST_F(ControlsTest, ControlsFollowTheirAnchorsWhenTheDialogIsResized) {
    Open(EveryControl(true));
    const headless::WindowInfo info = headless::Info(dialog);
    EXPECT_TRUE(info.style & StyleSizingBorder);
    EXPECT_EQ(info.client.width(), 300);  // 200 dialog units
    EXPECT_EQ(info.client.height(), 325);
    struct Case {
        int32_t id;
        Rect before;
        Rect after;  // with the dialog 100 pixels wider and 50 taller
    };
    const Case cases[] = {
        {kTable, {7, 8, 292, 130}, {7, 8, 392, 180}},          // all four: grows both ways
        {kEdit, {7, 138, 292, 157}, {7, 188, 392, 207}},       // left, right, bottom: wider, moves down
        {kLog, {7, 203, 292, 243}, {7, 203, 292, 243}},        // left, top: stays
        {kApply, {232, 300, 292, 321}, {332, 350, 392, 371}},  // right, bottom: moves
    };
    for (const Case& c : cases) {
        Rect bounds = headless::Control(dialog, c.id).bounds;
        EXPECT_EQ(bounds.left, c.before.left) << c.id;
        EXPECT_EQ(bounds.top, c.before.top) << c.id;
        EXPECT_EQ(bounds.right, c.before.right) << c.id;
        EXPECT_EQ(bounds.bottom, c.before.bottom) << c.id;
    }
    Rect outer = GetWindowRect(dialog);
    MoveAppWindow(dialog, {outer.left, outer.top, outer.right + 100, outer.bottom + 50});
    headless::PumpPending();
    EXPECT_EQ(GetClientRect(dialog).width(), 400);
    ASSERT_FALSE(log.empty());
    bool sized = false;
    for (const Logged& entry : log)
        if (entry.message.type == MessageType::Size) sized = entry.message.x == 400 && entry.message.y == 375;
    EXPECT_TRUE(sized) << "the procedure hears of the new size";
    for (const Case& c : cases) {
        Rect bounds = headless::Control(dialog, c.id).bounds;
        EXPECT_EQ(bounds.left, c.after.left) << c.id;
        EXPECT_EQ(bounds.top, c.after.top) << c.id;
        EXPECT_EQ(bounds.right, c.after.right) << c.id;
        EXPECT_EQ(bounds.bottom, c.after.bottom) << c.id;
    }
    // Far smaller than designed: squeezed to nothing, never turned over.
    MoveAppWindow(dialog, {outer.left, outer.top, outer.left + 50, outer.top + 60});
    Rect squeezed = headless::Control(dialog, kTable).bounds;
    EXPECT_GE(squeezed.width(), 0);
    EXPECT_GE(squeezed.height(), 0);
    EXPECT_FALSE(headless::Info(CreateModelessDialog(EveryControl(), DefaultWindowProc)).style & StyleSizingBorder);
}

TEST_F(ControlsTest, ModalDialogsAreFilledOnInitAndDrivenByQueuedSteps) {
    std::vector<MessageType> order;
    std::string name;
    auto proc = [&](WindowHandle window, const Message& message) -> int32_t {
        order.push_back(message.type);
        switch (message.type) {
            case MessageType::InitDialog:
                SetTableRows(window, kTable, {{"classname", "light"}});
                SetControlText(window, kEdit, "light");
                return 0;
            case MessageType::Command:
                if (message.param == kEdit) {
                    name = GetControlText(window, kEdit);
                    EndModalDialog(window, 5);
                }
                return 0;
            default: return DefaultWindowProc(window, message);
        }
    };
    headless::QueueModalStep([](WindowHandle window) {
        EXPECT_EQ(GetTableCell(window, kTable, 0, 1), "light") << "filled before the first step";
        EXPECT_TRUE(headless::TypeText(window, kEdit, "light_torch_small_walltorch"));
    });
    headless::QueueModalStep([](WindowHandle window) { EXPECT_TRUE(headless::PressEnter(window, kEdit)); });
    EXPECT_EQ(RunModalDialog(EveryControl(), proc), 5);
    EXPECT_EQ(name, "light_torch_small_walltorch");
    // Size, then InitDialog, then the notifications, sent as they happen.
    std::vector<MessageType> expected = {MessageType::Size, MessageType::InitDialog, MessageType::ControlChanged,
                                         MessageType::Command};
    std::vector<MessageType> seen;
    for (MessageType type : order)
        if (type != MessageType::Paint && type != MessageType::SetFocus && type != MessageType::KillFocus &&
            type != MessageType::Destroy)
            seen.push_back(type);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(headless::PendingMessageCount(), 0u);
}

TEST_F(ControlsTest, ButtonsSendTheirIdAndStaticControlsTakeText) {
    Open(EveryControl());
    EXPECT_TRUE(headless::Click(dialog, kApply));
    std::vector<Message> heard = Heard();
    ASSERT_EQ(heard.size(), 1u);
    ExpectMessage(heard, 0, MessageType::Command, kApply);
    SetControlText(dialog, kLabel, "Class: light");
    EXPECT_EQ(GetControlText(dialog, kLabel), "Class: light");
    EXPECT_FALSE(headless::PressEnter(dialog, kLabel));
    FocusControl(dialog, kEdit);
    EXPECT_TRUE(headless::Control(dialog, kEdit).focused);
    EXPECT_FALSE(headless::Control(dialog, kApply).focused);
}

}  // namespace
}  // namespace platform_test
