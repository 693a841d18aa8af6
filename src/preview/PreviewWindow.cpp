// The preview's session: starting (or resuming) it from a map window, the
// full-screen preview window and its focus rules, and stopping it.
#include <functional>

#include "board/Board.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "platform/Services.h"
#include "preview/Preview.h"
#include "preview/PreviewInput.h"
#include "preview/PreviewRenderer.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/RenderModes.h"

using platform::Message;
using platform::MessageType;
using platform::WindowHandle;

namespace {

struct PreviewSession {
    PreviewState state;
    int32_t previewRunning = 0;
    // The preview window is being destroyed by StopPreview; its loss of the
    // focus is then no pause.
    int32_t shuttingDown = 0;
    bool cursorHidden = false;
    Map* map = nullptr;            // the map whose preview runs
    WindowHandle mapWindow = 0;    // the map window it was started from
    platform::Point cursorBefore;  // where the cursor was when the preview started
};

PreviewSession& Session() {
    static PreviewSession session;
    return session;
}

// The cursor counts shows and hides; the session keeps its own share even.
void HideCursor(bool hide) {
    PreviewSession& session = Session();
    if (session.cursorHidden == hide) return;
    platform::ShowCursorCounted(!hide);
    session.cursorHidden = hide;
}

// Drawing or paused; the map's undo history waits while frames are drawn.
void SetActive(Map& map, PreviewState& state, bool active) {
    state.previewActive = active ? 1 : 0;
    SetPreviewDrawing(map, active);
}

// A paused preview comes back where it stopped: the cursor, free while
// paused, goes back to its anchor, and the pause does not count as the time
// of a frame. Otherwise the first frames would turn the camera by the
// cursor's wandering and move it by the whole pause.
// An Escape pressed while the preview did not run (to empty a selection in a
// map window, say) was meant for another window: its press is read and
// dropped, so that only a press from now on ends the preview.
void DropEarlierEscape() { platform::GetAsyncKey(platform::vk::Escape); }

void TakeUpAfterPause(PreviewState& state) {
    platform::SetCursorPosition({state.cursorAnchorX, state.cursorAnchorY});
    state.lastTimestamp = platform::ReadTimeStamp();
    DropEarlierEscape();
}

// The window is the preview window of the current map's session.
bool IsCurrentPreviewWindow(WindowHandle window, Map*& map) {
    map = CurrentMap();
    const PreviewSession& session = Session();
    return map != nullptr && session.map == map && session.state.previewWindow == window;
}

void OnGainedFocus(WindowHandle window) {
    platform::ShowAppWindow(window, platform::ShowState::Normal);
    if (Renderer().glideActive) PreviewBoard().SetPassthruMode(1);
    Map* map = nullptr;
    PreviewState& state = Session().state;
    if (IsCurrentPreviewWindow(window, map) && !state.previewActive) {
        TakeUpAfterPause(state);
        SetActive(*map, state, true);
        HideCursor(true);
    }
}

void OnLostFocus(WindowHandle window) {
    if (Session().shuttingDown) return;
    // Paused: the window goes out of the way and the display shows the desktop.
    platform::ShowAppWindow(window, platform::ShowState::Minimized);
    if (Renderer().glideActive) PreviewBoard().SetPassthruMode(0);
    Map* map = nullptr;
    PreviewState& state = Session().state;
    if (IsCurrentPreviewWindow(window, map) && state.previewActive) {
        SetActive(*map, state, false);
        HideCursor(false);
    }
}

// The window went without StopPreview: with the map window it was started
// from (closed by the user, or with its map) or by itself (Alt+F4). A map
// that keeps that window's view lives on and gets the whole stop; a map
// being torn down only lets go of the board and of its scene.
void OnDestroyedUnasked() {
    PreviewSession& session = Session();
    Map* map = session.map;
    if (map && FindView(*map, session.mapWindow) != nullptr) {
        StopPreview(*map);
        return;
    }
    platform::ConfineCursor(nullptr);
    if (Renderer().glideActive) PreviewBoard().Shutdown();
    session.previewRunning = 0;
    session.map = nullptr;
    Renderer().glideActive = 0;
    Renderer().displayWindow = 0;
    HideCursor(false);
    PreviewState& state = session.state;
    state.previewWindow = 0;
    state.previewActive = 0;
    if (map) SetPreviewDrawing(*map, false);
    state.FreeScene();
}

int32_t PreviewWindowProc(WindowHandle window, const Message& message) {
    switch (message.type) {
        case MessageType::SetFocus: OnGainedFocus(window); return 0;
        case MessageType::KillFocus: OnLostFocus(window); return 0;
        case MessageType::Destroy:
            if (!Session().shuttingDown && Session().previewRunning) OnDestroyedUnasked();
            return 0;
        default: return platform::DefaultWindowProc(window, message);
    }
}

WindowHandle CreatePreviewWindow(WindowHandle owner) {
    Session().shuttingDown = 0;
    platform::WindowDesc desc;
    desc.className = kPreviewWindowClass;
    desc.title = kPreviewWindowClass;
    desc.style = platform::StyleVisible | platform::StyleFullScreen;
    // Its size is the screen's, whatever the settings say.
    const platform::Rect screen = platform::ScreenRect();
    desc.outer = {0, 0, screen.width(), screen.height()};
    desc.owner = owner;
    desc.proc = PreviewWindowProc;
    desc.show = platform::ShowState::Normal;
    const WindowHandle window = platform::CreateAppWindow(desc);
    platform::UpdateAppWindow(window);
    return window;
}

// A paused preview comes back: shown normally (which gives it the focus,
// and so hides the cursor) with the board's picture on the display.
void ResumePreview() {
    Map* map = Session().map;
    if (!map) return;
    PreviewState& state = Session().state;
    if (!state.previewActive) TakeUpAfterPause(state);
    platform::ShowAppWindow(state.previewWindow, platform::ShowState::Normal);
    platform::SetFocusWindow(state.previewWindow);
    if (Renderer().glideActive) PreviewBoard().SetPassthruMode(1);
    SetActive(*map, state, true);
    HideCursor(true);
}

}  // namespace

bool PreviewRunning() { return Session().previewRunning != 0; }

PreviewState& SessionState() { return Session().state; }

bool PreviewDrawing(const Map& map) {
    const PreviewSession& session = Session();
    return session.previewRunning && session.map == &map && session.state.previewActive;
}

Result StartPreview(Map& map, WindowHandle mapWindow) {
    PreviewSession& session = Session();
    if (session.previewRunning) {
        ResumePreview();
        return {};
    }
    MapView* view = FindView(map, mapWindow);
    if (!view) return {};
    if (Result opened = InitGlide(); !opened.ok()) return opened;
    PreviewRenderer& renderer = Renderer();
    renderer.aspect = kPreviewAspect;
    renderer.brightness = kPreviewBrightness;
    renderer.swapInterval = 1;

    PreviewState& state = session.state;
    state.cameraPosition = view->position;
    state.pitch = view->pitch;
    state.yaw = view->yaw;
    state.roll = view->roll;

    session.map = &map;
    session.mapWindow = mapWindow;
    state.previewWindow = CreatePreviewWindow(mapWindow);
    renderer.displayWindow = state.previewWindow;
    session.previewRunning = 1;
    state.previewActive = 1;
    // The cursor is put back at its anchor every frame; it is not shown
    // while the preview has the screen.
    HideCursor(true);

    state.cosPitch = state.sinPitch = state.cosYaw = state.sinYaw = state.cosRoll = state.sinRoll = 0.0f;
    state.faceCount = 0;
    state.vertexCount = 0;
    BuildPreviewScene(map, state);
    SetupPreviewTextures(state);

    // The mouse turns the camera by the cursor's offset from its anchor. A
    // cursor left at the screen's edge cannot move past it, so the anchor is
    // the middle of the screen, which the preview covers; the cursor goes
    // back where it was when the preview stops.
    session.cursorBefore = platform::GetCursorPosition();
    const platform::Rect screen = platform::ScreenRect();
    state.cursorAnchorX = screen.left + screen.width() / 2;
    state.cursorAnchorY = screen.top + screen.height() / 2;
    platform::SetCursorPosition({state.cursorAnchorX, state.cursorAnchorY});
    state.frameCount = 0;
    state.faceEditMode = 0;
    state.framesPerSecond = 0.0f;
    state.alignmentChangeCount = 0;
    state.lastTimestamp = platform::ReadTimeStamp();
    // The alignment the session writes into the map is one undo step.
    PreviewSessionStarted(map);
    SetPreviewDrawing(map, true);
    // A face_edit press that started the preview is not taken as a toggle.
    WaitForKeyRelease(GlobalConfig().keys.face_edit);
    DropEarlierEscape();
    return {};
}

void StopPreview(Map& map) {
    PreviewSession& session = Session();
    PreviewRenderer& renderer = Renderer();
    PreviewState& state = session.state;
    // A paused preview has given the cursor back to the user already.
    const bool hadTheCursor = state.previewActive != 0;
    platform::ConfineCursor(nullptr);
    if (renderer.glideActive) PreviewBoard().Shutdown();
    session.shuttingDown = 1;
    session.previewRunning = 0;
    renderer.glideActive = 0;
    renderer.displayWindow = 0;
    platform::DestroyAppWindow(state.previewWindow);
    state.previewWindow = 0;
    state.previewActive = 0;
    HideCursor(false);
    state.FreeScene();
    if (session.map == &map) {
        session.map = nullptr;
        if (hadTheCursor) platform::SetCursorPosition(session.cursorBefore);
    }

    // Alignment changed in the preview shows in the map views.
    for (MapObject* object = map.objects; object; object = object->next) object->Update();
    for (MapView* view = FirstView(map); view; view = view->next)
        if (view->renderMode == RenderMode::Textured) view->render();
    DiscardPendingKeys();
    PreviewSessionEnded(map);
}
