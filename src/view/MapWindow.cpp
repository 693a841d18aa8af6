// Map windows: the map's view bookkeeping (opening, finding, closing and
// redrawing views) and the map window procedure that routes a window's input
// to its view and to the editing commands.
#include "view/MapWindow.h"

#include <vector>

#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "document/TextureLock.h"
#include "geometry/MapObject.h"
#include "platform/IntrusiveList.h"
#include "platform/Services.h"
#include "view/BoxDrag.h"
#include "view/CameraGestures.h"
#include "view/ClickSelect.h"
#include "view/ClipTool.h"
#include "view/EditCommands.h"
#include "view/EntityCommands.h"
#include "view/EntityProperties.h"
#include "view/LeakNavigation.h"
#include "view/MapView.h"
#include "view/PropertiesWindow.h"
#include "view/RenderModes.h"
#include "view/StatusBar.h"
#include "view/ToolCommands.h"
#include "view/WadListChanges.h"

using platform::Message;
using platform::MessageType;
using platform::WindowHandle;

namespace {

CurrentMapSource gCurrentMapSource = nullptr;
FullPreviewHandler gFullPreviewHandler = nullptr;

constexpr const char* kMapWindowClass = "Map Window";
constexpr int32_t kSingleViewSize = 256;
// Camera keys move the camera by this many units, whatever BMoveStep says.
constexpr float kCameraKeyStep = 16.0f;
// The two factors are reciprocal, 1.25 * 0.8 = 1, so one step up followed by one step down
// restores the nominal size.
constexpr float kScaleUpFactor = 1.25f;
constexpr float kScaleDownFactor = 0.8f;

// The views of one map, newest first, linked through the views' own links.
// The map knows nothing of them: the lists are kept here, by map.
struct ViewList {
    const Map* map = nullptr;
    MapView* head = nullptr;
    int32_t count = 0;
};

std::vector<ViewList>& ViewLists() {
    static std::vector<ViewList> lists;
    return lists;
}

// The map's list; null when it has no views.
ViewList* FindList(const Map& map) {
    for (ViewList& list : ViewLists())
        if (list.map == &map) return &list;
    return nullptr;
}

ViewList& ListOf(const Map& map) {
    if (ViewList* list = FindList(map)) return *list;
    ViewLists().push_back({&map, nullptr, 0});
    return ViewLists().back();
}

// A list with no views left goes, so that a map made later at the same
// address starts without any.
void DropListIfEmpty(const Map& map) {
    std::vector<ViewList>& lists = ViewLists();
    for (size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].map != &map || lists[i].head || lists[i].count > 0) continue;
        lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// Builds a view on a new map window and links it into the map's list, the
// way every map window is opened.
MapView* OpenViewAt(Map& map, const platform::Rect& outer, ViewKind kind, bool applyStartYaw) {
    WindowHandle window = CreateMapWindow(outer);
    if (window == 0) return nullptr;
    MapView* view = new MapView(window);
    PrepareMapView(*view, map, kind, applyStartYaw);
    LinkAtHead(ListOf(map).head, view);
    view->showGrid = true;
    view->render();
    ++ListOf(map).count;
    return view;
}

bool Held(int32_t key) { return platform::GetAsyncKey(key).held; }

// The order in which the user last worked in views, for LastUsedView.
uint64_t gUseCount = 0;

void HandleKeyDown(MapView& view, int32_t key) {
    namespace vk = platform::vk;
    const Config& config = GlobalConfig();
    // Escape puts the clip tool away first, then lets go of the whole
    // selection, whatever is held.
    if (key == vk::Escape) {
        if (ClipToolOn()) {
            ToggleClipTool(view);
            return;
        }
        ForgetLastClick();
        if (view.map && SelectionSize(*view.map) > 0) {
            ClearSelection(*view.map);
            RedrawViews(*view.map);
        }
        return;
    }
    // Shift is tested before Ctrl, so Ctrl+Shift+arrow rotates or scales.
    if (Held(vk::Shift)) {
        switch (key) {
            case vk::Left: RotateSelection(view, -config.AngleStep); break;
            case vk::Right: RotateSelection(view, config.AngleStep); break;
            case vk::Up: ScaleSelection(view, kScaleUpFactor); break;
            case vk::Down: ScaleSelection(view, kScaleDownFactor); break;
            default: break;
        }
        return;
    }
    if (Held(vk::Control)) {
        switch (key) {
            case vk::Left: MoveSelection(view, -1.0f, 0.0f, 0.0f); break;
            case vk::Right: MoveSelection(view, 1.0f, 0.0f, 0.0f); break;
            case vk::Up: MoveSelection(view, 0.0f, 0.0f, 1.0f); break;
            case vk::Down: MoveSelection(view, 0.0f, 0.0f, -1.0f); break;
            case 'A': MoveSelection(view, 0.0f, 1.0f, 0.0f); break;
            case 'Z': MoveSelection(view, 0.0f, -1.0f, 0.0f); break;
            default: break;
        }
        return;
    }
    const KeyMap& keys = config.keys;
    struct CameraKey {
        int32_t code;
        float right, in, up;
    };
    const CameraKey cameraKeys[] = {
        {keys.camera_in, 0.0f, kCameraKeyStep, 0.0f},    {keys.camera_out, 0.0f, -kCameraKeyStep, 0.0f},
        {keys.camera_left, -kCameraKeyStep, 0.0f, 0.0f}, {keys.camera_right, kCameraKeyStep, 0.0f, 0.0f},
        {keys.camera_up, 0.0f, 0.0f, kCameraKeyStep},    {keys.camera_down, 0.0f, 0.0f, -kCameraKeyStep},
    };
    // The Mapper scheme moves a 3D camera along the way it faces.
    const bool alongView = MapperControls() && view.kind == ViewKind::ThreeD;
    for (const CameraKey& binding : cameraKeys) {
        if (binding.code == 0 || binding.code != key) continue;
        if (alongView) MoveCameraAlongView(view, binding.right, binding.in, binding.up);
        else view.moveCamera(binding.right, binding.in, binding.up);
        view.render();
        return;
    }
}

// The lock is the process's; every map window shows it.
void ToggleTextureLock() {
    SetTextureLock(!TextureLockOn());
    for (const ViewList& list : ViewLists())
        for (const MapView* view = list.head; view; view = view->next)
            platform::SetMenuItemChecked(view->window, CmdTextureLock, TextureLockOn());
}

// The View menu's render modes, by the table.
bool SelectRenderMode(MapView& view, int32_t id) {
    for (const RenderModeInfo& mode : kRenderModes) {
        if (mode.command != id) continue;
        view.setRenderMode(mode.mode);
        return true;
    }
    return false;
}

void HandleCommand(Map& map, MapView& view, WindowHandle window, int32_t id) {
    if (SelectRenderMode(view, id)) return;
    switch (id) {
        case CmdCube: NewPrimitive(view, kPrimitiveCube); break;
        case CmdStraightRun: NewPrimitive(view, kPrimitiveStraightRun); break;
        case CmdCurve:
        case CmdRamp: break;  // menu entries without an action
        case CmdHideSelected: HideSelected(view); break;
        case CmdHideUnselected: HideUnselected(view); break;
        case CmdShowAll: ShowAll(view); break;
        case CmdCopy: CopySelection(view); break;
        case CmdPasteAbsolute: PasteAbsolute(view); break;
        case CmdPasteRelative: PasteRelative(view); break;
        case CmdDelete: DeleteSelection(view); break;
        case CmdProperties: EditProperties(window); break;
        case CmdApplyTexture: ApplyTexture(view); break;
        case CmdNewEntity: NewEntityCommand(view); break;
        case CmdTieToEntity: TieToEntityCommand(view); break;
        case CmdMoveToWorld: MoveToWorldCommand(view); break;
        case CmdFullPreview:
            if (gFullPreviewHandler) gFullPreviewHandler(map, window);
            break;
        case CmdScopeBrushes: view.setScope(Scope::Brushes); break;
        case CmdScopeEntities: view.setScope(Scope::Entities); break;
        case CmdScopeFaces: view.setScope(Scope::Faces); break;
        case CmdBuildBSP: BuildBSP(map); break;
        case CmdTextureLock: ToggleTextureLock(); break;
        case CmdSubtract: SubtractSelection(view); break;
        case CmdMerge: MergeSelection(view); break;
        case CmdHollow: HollowSelection(view); break;
        case CmdClipTool: ToggleClipTool(view); break;
        case CmdClipSide: NextClipSide(view); break;
        case CmdApplyClip: ApplyClip(view); break;
        case CmdGridFiner: ChangeGrid(view, true); break;
        case CmdGridCoarser: ChangeGrid(view, false); break;
        case CmdUndo:
            if (Undo(map)) RedrawViews(map);
            break;
        case CmdRedo:
            if (Redo(map)) RedrawViews(map);
            break;
        case CmdNextLeakPoint: LeakPointCommand(map, 1, window); break;
        case CmdPreviousLeakPoint: LeakPointCommand(map, -1, window); break;
        default: {
            // A key of the shell's own (File > Export Again) pressed in a map
            // window is the main window's command.
            platform::Message command;
            command.window = MainWindow();
            command.type = MessageType::Command;
            command.param = id;
            if (command.window != 0 && command.window != window) platform::SendAppMessage(command);
            break;
        }
    }
}

}  // namespace

// ---- the map's view bookkeeping -------------------------------------------

CurrentMapSource SetCurrentMapSource(CurrentMapSource source) {
    // The previous source is handed back so that a caller can put it back later.
    const CurrentMapSource previous = gCurrentMapSource;
    gCurrentMapSource = source;
    return previous;
}

// Null when no source is set or the source has no map; callers must test for it.
Map* CurrentMap() { return gCurrentMapSource ? gCurrentMapSource() : nullptr; }

FullPreviewHandler SetFullPreviewHandler(FullPreviewHandler handler) {
    const FullPreviewHandler previous = gFullPreviewHandler;
    gFullPreviewHandler = handler;
    return previous;
}

void OpenView(Map& map, ViewKind kind) { OpenView(map, kind, {0, 0, kSingleViewSize, kSingleViewSize}); }

MapView* OpenView(Map& map, ViewKind kind, const platform::Rect& outer) { return OpenViewAt(map, outer, kind, false); }

// The order matters. The position comes first because setKind derives the target point from it,
// and the turn comes after setKind, which resets the angles and sets the kind that turnCamera
// tests. Nothing is drawn here.
void PrepareMapView(MapView& view, Map& map, ViewKind kind, bool applyStartYaw) {
    view.map = &map;
    view.position = map.startPosition;
    view.setKind(kind);
    // The yaw turn only affects a 3D view.
    if (applyStartYaw) view.turnCamera(0.0f, map.startYaw, 0.0f);
    // Applying the scope the view already has fills in the scope part of its title.
    view.applyScope(view.scope);
}

namespace {

// The windows the Standard 4-View laid out last, with the rectangles given
// them, so that they can follow the main window's client area while they
// stand where they were put (the window manager framing the main window
// after they opened moves its client area below its menu bar).
//
// Each window keeps every rectangle it was given since the layout, not only
// the last: the window system confirms a placement some time after it was
// asked for, so a window can still report the rectangle of an earlier
// placement when the main window moves again. That window stands where the
// program put it, not where the user did, and goes on following.
constexpr size_t kPlacementsKept = 8;
struct StandardTiles {
    platform::Point origin;
    platform::Rect client;
    WindowHandle windows[4] = {};
    std::vector<platform::Rect> placed[4];  // oldest first
};

StandardTiles& LastTiles() {
    static StandardTiles tiles;
    return tiles;
}

// The four tiles of the main window's client area, Top, Side, Front, 3D.
void TileRects(platform::Point origin, const platform::Rect& client, platform::Rect (&rects)[4]) {
    const int32_t w = client.width() / 2;
    const int32_t h = client.height() / 2;
    const platform::Point corners[4] = {
        {origin.x, origin.y}, {origin.x + w, origin.y}, {origin.x, origin.y + h}, {origin.x + w, origin.y + h}};
    for (int i = 0; i < 4; ++i) rects[i] = {corners[i].x, corners[i].y, corners[i].x + w, corners[i].y + h};
}

bool SameRect(const platform::Rect& a, const platform::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool GivenRect(const std::vector<platform::Rect>& placed, const platform::Rect& rect) {
    for (const platform::Rect& given : placed)
        if (SameRect(given, rect)) return true;
    return false;
}

void NotePlacement(std::vector<platform::Rect>& placed, const platform::Rect& rect) {
    if (!placed.empty() && SameRect(placed.back(), rect)) return;
    if (placed.size() == kPlacementsKept) placed.erase(placed.begin());
    placed.push_back(rect);
}

}  // namespace

void OpenStandardViews(Map& map) {
    WindowHandle main = MainWindow();
    StandardTiles tiles;
    tiles.client = platform::GetClientRect(main);
    tiles.origin = platform::ClientToScreen(main, {0, 0});
    platform::Rect rects[4];
    TileRects(tiles.origin, tiles.client, rects);
    const ViewKind kinds[4] = {ViewKind::Top, ViewKind::Side, ViewKind::Front, ViewKind::ThreeD};
    for (int i = 0; i < 4; ++i) {
        MapView* view = OpenViewAt(map, rects[i], kinds[i], true);
        tiles.windows[i] = view ? view->window : 0;
        if (view) NotePlacement(tiles.placed[i], platform::GetWindowRect(view->window));
    }
    LastTiles() = tiles;
}

void FollowMainClientArea() {
    StandardTiles& tiles = LastTiles();
    const WindowHandle main = MainWindow();
    if (main == 0) return;
    const platform::Rect client = platform::GetClientRect(main);
    const platform::Point origin = platform::ClientToScreen(main, {0, 0});
    if (origin.x == tiles.origin.x && origin.y == tiles.origin.y && SameRect(client, tiles.client)) return;
    tiles.origin = origin;
    tiles.client = client;
    platform::Rect rects[4];
    TileRects(origin, client, rects);
    for (int i = 0; i < 4; ++i) {
        const WindowHandle window = tiles.windows[i];
        // A window the user moved, resized or closed is left where it is.
        if (!platform::IsWindowAlive(window) || !GivenRect(tiles.placed[i], platform::GetWindowRect(window))) {
            tiles.windows[i] = 0;
            continue;
        }
        platform::MoveAppWindow(window, rects[i]);
        NotePlacement(tiles.placed[i], platform::GetWindowRect(window));
    }
}

MapView* FirstView(const Map& map) {
    const ViewList* list = FindList(map);
    return list ? list->head : nullptr;
}

int32_t ViewCount(const Map& map) {
    const ViewList* list = FindList(map);
    return list ? list->count : 0;
}

MapView* FindView(const Map& map, WindowHandle window) {
    if (window == 0) return nullptr;
    for (MapView* view = FirstView(map); view; view = view->next)
        if (view->window == window) return view;
    return nullptr;
}

void CloseView(Map& map, WindowHandle window) {
    if (ViewCount(map) == 0) {
        ShowError("Tried to delete a window when none exist", "Error");
        return;
    }
    MapView* view = FindView(map, window);
    if (!view) return;
    // A drag that its window's end cuts short is one step all the same.
    if (view->leftDragActive) EndGesture(map);
    ViewList& list = ListOf(map);
    Unlink(list.head, view);
    --list.count;
    // The window is already on its way out; the view must not destroy it again.
    view->window = 0;
    delete view;
    DropListIfEmpty(map);
}

void CloseAllViews(Map& map) {
    // Each destroyed window reports its destruction to CloseView, which must
    // neither find the view (it is unlinked first) nor see a count of 0.
    // Whatever a window's end does, the list is looked up afresh.
    while (MapView* view = FirstView(map)) {
        Unlink(ListOf(map).head, view);
        delete view;
    }
    if (ViewList* list = FindList(map)) list->count = 0;
    DropListIfEmpty(map);
}

void DestroyMap(Map* map) {
    if (!map) return;
    // The tools hold nothing of a map that goes.
    ResetBoxDrags();
    if (ClipToolOn()) SetClipToolOn(true);
    ClosePropertiesWindows(*map);
    CloseAllViews(*map);
    ForgetWadList(*map);
    delete map;
}

void RedrawViews(Map& map) {
    MapView* maximized = nullptr;
    for (MapView* view = FirstView(map); view && !maximized; view = view->next)
        if (view->maximized) maximized = view;
    if (maximized) {
        maximized->render();
    } else {
        for (MapView* view = FirstView(map); view; view = view->next) view->render();
    }
    // The properties windows show the map too.
    RefreshPropertiesWindows(map);
    FollowWadList(map);
}

// ---- map windows ---------------------------------------------------------

WindowHandle CreateMapWindow(const platform::Rect& outer) {
    platform::WindowDesc desc;
    desc.className = kMapWindowClass;
    desc.title = "Map Window";
    desc.style = platform::StyleOverlapped | platform::StyleVisible | platform::StyleStatusBar;
    desc.outer = outer;
    desc.owner = MainWindow();
    desc.menu = &MapWindowMenu();
    desc.proc = MapWindowProc;
    desc.show = platform::ShowState::Normal;
    const WindowHandle window = platform::CreateAppWindow(desc);
    if (window != 0) platform::SetStatusParts(window, StatusPartWidths(platform::GetClientRect(window).width()));
    if (window != 0) platform::SetMenuItemChecked(window, CmdTextureLock, TextureLockOn());
    if (window != 0) platform::SetMenuItemChecked(window, CmdClipTool, ClipToolOn());
    return window;
}

MapView* LastUsedView(const Map& map, bool twoD) {
    MapView* last = nullptr;
    for (MapView* view = FirstView(map); view; view = view->next) {
        if (twoD && (view->kind == ViewKind::ThreeD || ProjectsInPerspective(view->renderMode))) continue;
        if (!last || view->lastUsed > last->lastUsed) last = view;
    }
    return last && last->lastUsed > 0 ? last : nullptr;
}

int32_t MapWindowProc(WindowHandle window, const Message& message) {
    Map* map = CurrentMap();
    MapView* view = map ? FindView(*map, window) : nullptr;
    switch (message.type) {
        case MessageType::KeyDown:
        case MessageType::Command:
        case MessageType::LeftButtonDown:
        case MessageType::RightButtonDown:
        case MessageType::MiddleButtonDown:
        case MessageType::MouseWheel:
            if (view) view->lastUsed = ++gUseCount;
            break;
        default: break;
    }
    // A click in a view makes it the one the keys go to, whatever the
    // window manager did with the click (the frame line follows, in the
    // Mapper scheme).
    if (view && (message.type == MessageType::LeftButtonDown || message.type == MessageType::RightButtonDown ||
                 message.type == MessageType::MiddleButtonDown))
        platform::SetFocusWindow(window);
    // A refusal's note stays up until the user does the next thing there.
    if (view && !view->statusNote.empty()) {
        switch (message.type) {
            case MessageType::KeyDown:
            case MessageType::Command:
            case MessageType::LeftButtonDown:
            case MessageType::RightButtonDown:
            case MessageType::MiddleButtonDown:
                view->statusNote.clear();
                UpdateStatusBar(*view);
                break;
            default: break;
        }
    }
    switch (message.type) {
        case MessageType::Size:
            platform::SetStatusParts(window, StatusPartWidths(message.x));
            if (view) view->onResize();
            return 0;
        case MessageType::Paint:
            if (view) view->present();
            else platform::ValidateWindow(window);  // nothing to show; do not ask again
            return 0;
        case MessageType::SetFocus:
        case MessageType::KillFocus:
            // The frame line of the focus follows it.
            if (view) view->present();
            return 0;
        case MessageType::Destroy:
            if (map) {
                CloseView(*map, window);
                platform::SetFocusWindow(MainWindow());
            }
            return 0;
        case MessageType::KeyDown:
            if (view) HandleKeyDown(*view, message.param);
            return 0;
        case MessageType::Command:
            if (view) HandleCommand(*map, *view, window, message.param);
            return 0;
        case MessageType::SysCommand:
            if (view) {
                if (message.param == platform::SysMinimize || message.param == platform::SysRestore) {
                    view->setMaximized(0);
                    RedrawViews(*map);
                } else if (message.param == platform::SysMaximize) {
                    // The resize that follows renders the view.
                    view->setMaximized(1);
                }
            }
            return platform::DefaultWindowProc(window, message);
        case MessageType::MouseMove:
            if (view) {
                view->onMouseMove();
                // The status bar follows the cursor without a new frame.
                UpdateStatusBar(*view, {message.x, message.y});
            }
            return 0;
        case MessageType::MouseLeave:
            // What was under the cursor is no longer: the parts that follow
            // it are emptied (a 3D view keeps its camera's place).
            if (view) UpdateStatusBar(*view, {-1, -1});
            return 0;
        case MessageType::LeftButtonDown:
        case MessageType::LeftButtonUp:
            if (view) view->onLeftButton(message.type == MessageType::LeftButtonDown ? 1 : 0, {message.x, message.y});
            return 0;
        case MessageType::RightButtonDown:
        case MessageType::RightButtonUp:
            if (view) view->onRightButton(message.type == MessageType::RightButtonDown ? 1 : 0);
            return 0;
        case MessageType::MiddleButtonDown:
        case MessageType::MiddleButtonUp:
            if (view) view->onMiddleButton(message.type == MessageType::MiddleButtonDown ? 1 : 0);
            return 0;
        case MessageType::MouseWheel:
            if (view) {
                view->onMouseWheel(message.param, {message.x, message.y});
                UpdateStatusBar(*view, {message.x, message.y});
            }
            return 0;
        default: return platform::DefaultWindowProc(window, message);
    }
}
