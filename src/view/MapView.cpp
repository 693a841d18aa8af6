// One view onto the map: camera, projection into its window, render mode,
// scope and title, and the bottom-up 8-bit frame it draws into.
#include "view/MapView.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/FrameMemory.h"
#include "texture/TextureLibrary.h"
#include "view/StatusBar.h"

namespace {

struct KindPreset {
    const char* title;
    float pitch, yaw, roll;
    RenderMode mode;
};

// Indexed by the value of ViewKind in setKind, so the rows must stay in the order of that
// enumeration.
const KindPreset kKindPresets[4] = {
    {"Top - ", 90.0f, 0.0f, 0.0f, RenderMode::TwoD},
    {"Front - ", 0.0f, 0.0f, 0.0f, RenderMode::TwoD},
    {"Side - ", 0.0f, 90.0f, 0.0f, RenderMode::TwoD},
    {"3D - ", 0.0f, 0.0f, 0.0f, RenderMode::Wireframe},
};

const char* const kScopeTitles[3] = {"Brushes", "Entities ", "Faces "};

// Set while the view shrinks its own window to a width that is a multiple of
// 4: the size notification that follows must not resize the frame again.
bool gShrinkingWindow = false;

// Cuts a long title to size - 1 characters and always ends it with a zero. The size must be at
// least 1, as the terminator is written regardless.
void CopyTitle(char* destination, const char* source, size_t size) {
    size_t i = 0;
    for (; i + 1 < size && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

// Rounds the point to whole units, moves it relative to the camera, then turns it by roll, yaw and
// pitch. With all angles 0, an offset of (10, 20, 30) gives x = 10, y = -30 * aspect and depth z =
// 20, so world up is negative y.
void ProjectCameraPoint(const MapView* view, float px, float py, float pz, ProjectedVertex& record) {
    const float dx = std::nearbyint(px) - view->position.x;
    const float dy = std::nearbyint(py) - view->position.y;
    const float dz = std::nearbyint(pz) - view->position.z;
    const float a = dx * view->cosRoll + dz * view->sinRoll;
    const float b = dx * view->sinRoll - dz * view->cosRoll;
    const float c = dy * view->cosYaw - a * view->sinYaw;
    const float x = a * view->cosYaw + dy * view->sinYaw;
    float y = (b * view->cosPitch - c * view->sinPitch) * view->aspect;
    const float z = b * view->sinPitch + c * view->cosPitch;
    record.x = x;
    record.z = z;
    const float w = static_cast<float>(view->client.right);
    const float h = static_cast<float>(view->client.bottom);
    if (!ProjectsInPerspective(view->renderMode)) {
        // The aspect factor serves only the perspective planes, so the flat projection takes it
        // out again before scaling.
        y = y / view->aspect;
        record.y = y;
        // Both axes scale by the width, which keeps the map undistorted in a window that is not
        // square. With w = 402 and zoom 1, one unit is one pixel: x = 100 lands at 100 + 201 =
        // 301.
        const float sx = (w - 2.0f) * view->zoom * x * 0.0025f + w * 0.5f;
        const float sy = (w - 2.0f) * y * view->zoom * 0.0025f + h * 0.5f;
        record.screenX = sx;
        record.screenY = sy;
        uint8_t code = 0;
        if (sx < 0.0f) code |= 0x01;
        if (sx >= w) code |= 0x02;
        if (sy < 0.0f) code |= 0x04;
        if (sy >= h) code |= 0x08;
        record.outcode = code;
        record.needsProjection = 0;
        return;
    }
    record.y = y;
    record.outcode = PerspectiveOutcode(x, y, z);
    if (record.outcode == 0) {
        ProjectPerspective(view->client.right, view->client.bottom, record);
    } else {
        // The screen position is not written for a point outside the frustum; whoever clips the
        // edge or face must project the points it ends up with.
        record.needsProjection = 1;
    }
}

}  // namespace

void ViewTransform(const MapView* view, const Vertex& point, ProjectedVertex& record) {
    ProjectCameraPoint(view, point.x, point.y, point.z, record);
}

void ViewTransform(const MapView* view, const Vec3& point, ProjectedVertex& record) {
    ProjectCameraPoint(view, point.x, point.y, point.z, record);
}

// The frame is sized before the bitmap header exists, so setFrameSize skips the header and its
// size is filled in here. The palette comes last because loading it does nothing without a header.
MapView::MapView(platform::WindowHandle w) : window(w) {
    updateAngles();
    applyFrameWidthRule();
    bitmapHeader = new BitmapHeader;
    bitmapHeader->width = client.right;
    bitmapHeader->height = client.bottom;
    loadEditorPalette();
}

MapView::~MapView() {
    FreeFrameMemory(frameBuffer);
    FreeFrameMemory(depthBuffer);
    delete bitmapHeader;
    // Destroying the window reports back through the window procedure, so the view must be out of
    // the map's list by now, or have its handle set to 0.
    if (window != 0 && platform::IsWindowAlive(window)) platform::DestroyAppWindow(window);
}

// The projection uses only these cached values, so each change of pitch, yaw or roll must be
// followed by this call.
void MapView::updateAngles() {
    const float p = pitch * kDegToRad;
    const float y = yaw * kDegToRad;
    const float r = roll * kDegToRad;
    cosPitch = std::cos(p);
    sinPitch = std::sin(p);
    cosYaw = std::cos(y);
    sinYaw = std::sin(y);
    cosRoll = std::cos(r);
    sinRoll = std::sin(r);
    updateTarget();
}

// The target lies 256 units straight ahead: along the direction that the
// camera transform below maps onto its depth axis, so that a new primitive
// or a relative paste lands in front of the camera however it is turned.
void MapView::updateTarget() {
    // With all angles 0 the direction is (0, 1, 0), so the target is 256 units along +y. The Top
    // preset's pitch of 90 gives (0, 0, -1), straight down.
    const float fx = sinPitch * sinRoll - cosPitch * cosRoll * sinYaw;
    const float fy = cosPitch * cosYaw;
    const float fz = -sinPitch * cosRoll - cosPitch * sinRoll * sinYaw;
    target.x = position.x + 256.0f * fx;
    target.y = position.y + 256.0f * fy;
    target.z = position.z + 256.0f * fz;
}

void MapView::loadEditorPalette() {
    if (bitmapHeader) std::memcpy(bitmapHeader->colours, EditorPalette(), sizeof bitmapHeader->colours);
}

void MapView::loadTexturePalette() {
    if (bitmapHeader)
        BuildBrightenedColourTable(GlobalTextureLibrary().palette, GlobalConfig().Gamma, &bitmapHeader->colours[0][0]);
}

void MapView::allocateDepthBuffer() {
    FreeFrameMemory(depthBuffer);
    depthBuffer = nullptr;
    // Multiplied in 64 bits so that a large frame cannot overflow. An empty frame leaves the
    // pointer null, which renderFrame checks in the filled modes.
    const int64_t pixels = static_cast<int64_t>(client.right) * client.bottom;
    if (pixels > 0) depthBuffer = AllocateFrameArray<float>(static_cast<size_t>(pixels));
}

void MapView::applyFrameWidthRule() {
    const platform::Rect clientRect = platform::GetClientRect(window);
    int32_t width = clientRect.width() > 0 ? clientRect.width() : 0;
    const int32_t height = clientRect.height() > 0 ? clientRect.height() : 0;
    bool shrunk = false;
    platform::Rect outer;
    int32_t border = 0;
    // The window must shrink by what the frame loses. A client width of 803 in an outer width of
    // 819 gives a border of 16, a frame of 800 and a new outer width of 816.
    if (width % 4 != 0) {
        outer = platform::GetWindowRect(window);
        border = outer.width() - width;
        width -= width % 4;
        shrunk = true;
    }
    setFrameSize(width, height);
    if (shrunk && window != 0) {
        platform::Rect resized = outer;
        resized.right = outer.left + width + border;
        gShrinkingWindow = true;
        platform::MoveAppWindow(window, resized);
        gShrinkingWindow = false;
    }
}

void MapView::setFrameSize(int32_t width, int32_t height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    client.left = 0;
    client.top = 0;
    client.right = width;
    client.bottom = height;
    // With height 0 the previous aspect is kept, which avoids a division by zero.
    if (height != 0) aspect = static_cast<float>(width) / static_cast<float>(height);

    // The buffers are replaced even when the size is unchanged, so a RasterTarget obtained earlier
    // must not be used after this call.
    FreeFrameMemory(frameBuffer);
    frameBuffer = nullptr;
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (pixels > 0) frameBuffer = AllocateFrameArray<uint8_t>(static_cast<size_t>(pixels));
    if (FillsFaces(renderMode)) {
        allocateDepthBuffer();
    } else {
        // A depth buffer is only kept in the modes that use it; one left over
        // would have the old size.
        FreeFrameMemory(depthBuffer);
        depthBuffer = nullptr;
    }
    if (bitmapHeader) {
        bitmapHeader->width = width;
        bitmapHeader->height = height;
    }
}

void MapView::showTitle(bool withHover) {
    std::string title;
    // The Mapper scheme's windows say which map they show, by its file name.
    if (MapperControls() && map && map->name[0] != '\0') {
        const char* name = map->name;
        for (const char* c = map->name; *c; ++c)
            if (*c == '/') name = c + 1;
        if (*name) title = std::string(name) + " - ";
    }
    title += kindTitle;
    title += scopeTitle;
    if (withHover) title += hoverTitle;
    if (window != 0) platform::SetWindowTitle(window, title);
}

// Resets the angles and the render mode to the preset and does not redraw. A value outside the
// table is ignored. This path never allocates a depth buffer, so a preset must use a mode that
// does not fill faces.
void MapView::setKind(ViewKind k) {
    const int32_t index = static_cast<int32_t>(k);
    if (index < 0 || index > 3) return;
    kind = k;
    const KindPreset& preset = kKindPresets[index];
    const RenderMode mode = preset.mode;
    if (FillsFaces(renderMode) && !FillsFaces(mode)) {
        FreeFrameMemory(depthBuffer);
        depthBuffer = nullptr;
        loadEditorPalette();
    }
    renderMode = mode;
    pitch = preset.pitch;
    yaw = preset.yaw;
    roll = preset.roll;
    updateAngles();
    CopyTitle(kindTitle, preset.title, sizeof kindTitle);
    showTitle(false);
}

void MapView::setRenderMode(RenderMode mode) {
    applyRenderMode(mode);
    render();
}

// Entering a filled mode needs both a depth buffer of the current size and the texture palette;
// leaving one releases the buffer and restores the editor palette. Between two unfilled modes only
// the mode itself changes.
void MapView::applyRenderMode(RenderMode mode) {
    if (FillsFaces(renderMode) && !FillsFaces(mode)) {
        FreeFrameMemory(depthBuffer);
        depthBuffer = nullptr;
        loadEditorPalette();
        renderMode = mode;
    } else if (!FillsFaces(mode)) {
        renderMode = mode;
    } else {
        allocateDepthBuffer();
        loadTexturePalette();
        renderMode = mode;
    }
}

void MapView::setScope(Scope s) {
    applyScope(s);
    render();
}

void MapView::applyScope(Scope s) {
    scope = s;
    const int32_t index = static_cast<int32_t>(s);
    if (index >= 0 && index <= 2) CopyTitle(scopeTitle, kScopeTitles[index], sizeof scopeTitle);
    showTitle(false);
}

void MapView::moveCamera(float right, float in, float up) {
    const Vec3 d = WorldOffset(kind, right, in, up);
    position.x += d.x;
    position.y += d.y;
    position.z += d.z;
    updateTarget();
    if (!ProjectsInPerspective(renderMode)) {
        if (in > 0.0f) zoom *= 1.1f;
        else if (in < 0.0f) zoom *= 0.9f;
    }
}

void MapView::turnCamera(float dPitch, float dYaw, float dRoll) {
    // The flat views keep their preset angles, so the kind must be set before a turn can take
    // effect. setAngles has no such test.
    if (kind != ViewKind::ThreeD) return;
    pitch += dPitch;
    yaw += dYaw;
    roll += dRoll;
    updateAngles();
}

void MapView::setAngles(float newPitch, float newYaw, float newRoll) {
    pitch = newPitch;
    yaw = newYaw;
    roll = newRoll;
    updateAngles();
}

void MapView::onResize() {
    if (gShrinkingWindow) return;
    applyFrameWidthRule();
    render();
}

void MapView::render() {
    if (renderFrame()) present();
    // Whatever made a new frame (an edit, the camera, the mode) may have
    // changed what the status bar says.
    UpdateStatusBar(*this);
}

bool MapView::renderFrame() {
    if (FillsFaces(renderMode) && !depthBuffer) return false;
    if (!frameBuffer) return false;
    drawClearedFrame(this);
    return true;
}

void MapView::present() {
    if (window == 0) return;
    if (frameBuffer && bitmapHeader) {
        platform::IndexedImage image;
        image.pixels = frameBuffer;
        image.width = client.right;
        image.height = client.bottom;
        image.stride = client.right;
        image.bottomUp = true;
        image.colours = &bitmapHeader->colours[0][0];
        platform::BlitIndexed(window, 0, 0, image);
        // In the Mapper scheme the view the keys go to wears a frame line,
        // over its picture (never in the frame itself, which the picks and
        // pictures read); the Classic scheme shows the frame alone.
        if (MapperControls() && platform::GetFocusWindow() == window) {
            const int32_t w = client.right, h = client.bottom, t = kFocusLineWidth;
            const uint8_t* c = kFocusLineRgb;
            platform::FillClientRect(window, {0, 0, w, t}, c[0], c[1], c[2]);
            platform::FillClientRect(window, {0, h - t, w, h}, c[0], c[1], c[2]);
            platform::FillClientRect(window, {0, 0, t, h}, c[0], c[1], c[2]);
            platform::FillClientRect(window, {w - t, 0, w, h}, c[0], c[1], c[2]);
        }
    }
    platform::ValidateWindow(window);
}

void MapView::setHoverName(const char* name) {
    std::string text = "- ";
    if (name) text += name;
    CopyTitle(hoverTitle, text.c_str(), sizeof hoverTitle);
    showTitle(true);
}

void MapView::setMaximized(int32_t flag) { maximized = flag; }

// The pointers are borrowed from the view and become stale as soon as its buffers are reallocated
// or freed.
RasterTarget MapView::rasterTarget() const {
    RasterTarget raster;
    raster.width = client.right;
    raster.height = client.bottom;
    raster.frame = frameBuffer;
    raster.depth = depthBuffer;
    raster.mode = renderMode;
    return raster;
}
