// The map window's menu bar and the editor's accelerator table, as data:
// one of each for each control scheme, the menu showing the keys of its
// scheme's table.
#include "platform/Config.h"
#include "platform/MenuKeys.h"
#include "view/MapWindow.h"

using platform::Accelerator;
using platform::AcceleratorTable;
using platform::MenuBar;
using platform::MenuItem;

namespace {

// Makes a leaf entry: children stay empty and the id is what ties it to a command. Entries are
// enabled unless the caller passes true for grayed.
MenuItem Item(const char* label, int32_t id, bool grayed = false) {
    MenuItem item;
    item.label = label;
    item.id = id;
    item.grayed = grayed;
    return item;
}

// A separator is a MenuItem left at its defaults, so a change to those defaults changes what this
// yields.
MenuItem Separator() { return MenuItem{}; }

// An item with a check mark, which the command sets.
MenuItem Toggle(const char* label, int32_t id, const char* shortcut) {
    MenuItem item = Item(label, id);
    item.shortcut = shortcut;
    item.checkable = true;
    return item;
}

// Sets no id, since a popup only holds other entries. Taking the children by value lets nested
// lists be written inline and then moved into the item.
MenuItem Popup(const char* label, std::vector<MenuItem> children) {
    MenuItem item;
    item.label = label;
    item.children = std::move(children);
    return item;
}

MenuBar BuildMapWindowMenu() {
    return {
        Popup("New", {Popup("Primitive Object", {Item("&Cube", CmdCube)}),
                      Popup("Track Segment", {Item("&Straight Run", CmdStraightRun), Item("&Curve", CmdCurve),
                                              Item("&Ramp", CmdRamp)})}),
        Popup("Edit", {Item("&Undo", CmdUndo),
                       Item("&Redo", CmdRedo),
                       Separator(),
                       Item("&Hide Selected", CmdHideSelected),
                       Item("Hide &Unselected", CmdHideUnselected),
                       Item("&Show All", CmdShowAll),
                       Item("&Copy", CmdCopy),
                       Item("&Paste Absolute", CmdPasteAbsolute),
                       Item("&Paste Relative", CmdPasteRelative),
                       Item("&Delete", CmdDelete),
                       Item("&Properties", CmdProperties),
                       Item("&Apply Texture", CmdApplyTexture),
                       Separator(),
                       MenuItem("New &Entity...", CmdNewEntity, false, {}, "Ctrl+Shift+N"),
                       Item("&Tie to Entity...", CmdTieToEntity),
                       Item("Move to &World", CmdMoveToWorld),
                       Separator(),
                       Toggle("Texture &Lock", CmdTextureLock, "Alt+L"),
                       Separator(),
                       Item("Su&btract", CmdSubtract),
                       Item("&Merge", CmdMerge),
                       Item("H&ollow", CmdHollow),
                       Toggle("Cl&ip Tool", CmdClipTool, ""),
                       Item("Clip Si&de", CmdClipSide),
                       Item("Apply Cli&p", CmdApplyClip)}),
        Popup("View", {Item("&Wireframe", CmdWireframe), Item("&Solid", CmdSolid), Item("&Textured", CmdTextured),
                       Item("&Full Preview", CmdFullPreview), Item("&2D", Cmd2D), Separator(),
                       Item("&Finer Grid", CmdGridFiner), Item("&Coarser Grid", CmdGridCoarser)}),
        Popup("Scope",
              {Item("&Brushes", CmdScopeBrushes), Item("&Entities", CmdScopeEntities), Item("&Faces", CmdScopeFaces)}),
        // The tree build is reachable through its command id only; the item stays grayed.
        Popup("Preprocessing", {Item("&Build BSP Tree", CmdBuildBSP, true)}),
    };
}

AcceleratorTable BuildAccelerators(Controls scheme) {
    using namespace platform;
    AcceleratorTable table;
    if (scheme == Controls::Mapper) {
        // The desktop's undo and redo keys come first, so that the menu shows
        // them; the Classic scheme's Ctrl+Z moves the selection instead.
        table.push_back({ModControl, 'Z', CmdUndo});
        table.push_back({ModControl | ModShift, 'Z', CmdRedo});
    }
    const AcceleratorTable common = {
        {ModAlt, '2', Cmd2D},
        {ModAlt, '3', CmdWireframe},
        {ModAlt, 'S', CmdSolid},
        {ModAlt, 'T', CmdTextured},
        {ModAlt, 'F', CmdFullPreview},
        {ModControl, 'B', CmdScopeBrushes},
        {ModControl, 'E', CmdScopeEntities},
        {ModControl, 'F', CmdScopeFaces},
        {ModControl, 'C', CmdCopy},
        {ModControl, vk::Insert, CmdCopy},
        {ModControl, 'V', CmdPasteAbsolute},
        {ModShift, vk::Insert, CmdPasteAbsolute},
        {0, vk::Delete, CmdDelete},
        {ModControl, 'T', CmdApplyTexture},
        {ModAlt, 'L', CmdTextureLock},
        // Undo and redo on the desktop's long-standing alternates (Ctrl+Z
        // moves the selection away from the camera); Ctrl+Y is free.
        {ModAlt, vk::Back, CmdUndo},
        {ModAlt | ModShift, vk::Back, CmdRedo},
        {ModControl, 'Y', CmdRedo},
        // A new point entity under the cursor.
        {ModControl | ModShift, 'N', CmdNewEntity},
        // Walking the leak trail, from any window.
        {ModControl, 'L', CmdNextLeakPoint},
        {ModControl | ModShift, 'L', CmdPreviousLeakPoint},
        // The brush tools; Ctrl+Shift with their initials, the clip tool on
        // X (a key no other command and no camera key of the key map has).
        {ModControl | ModShift, 'S', CmdSubtract},
        {ModControl | ModShift, 'M', CmdMerge},
        {ModControl | ModShift, 'H', CmdHollow},
        {0, 'X', CmdClipTool},
        {ModShift, 'X', CmdClipSide},
        {0, vk::Return, CmdApplyClip},
        // The grid, halved and doubled.
        {0, vk::OpenBracket, CmdGridFiner},
        {0, vk::CloseBracket, CmdGridCoarser},
    };
    table.insert(table.end(), common.begin(), common.end());
    return table;
}

MenuBar BuildMenuWithKeys(Controls scheme) {
    MenuBar menu = BuildMapWindowMenu();
    platform::ShowAcceleratorKeys(menu, EditorAccelerators(scheme));
    return menu;
}

}  // namespace

const MenuBar& MapWindowMenu() {
    static const MenuBar classic = BuildMenuWithKeys(Controls::Classic);
    static const MenuBar mapper = BuildMenuWithKeys(Controls::Mapper);
    return MapperControls() ? mapper : classic;
}

const AcceleratorTable& EditorAccelerators(Controls scheme) {
    static const AcceleratorTable classic = BuildAccelerators(Controls::Classic);
    static const AcceleratorTable mapper = BuildAccelerators(Controls::Mapper);
    return scheme == Controls::Mapper ? mapper : classic;
}

const AcceleratorTable& EditorAccelerators() { return EditorAccelerators(GlobalConfig().ControlScheme); }
