// One view onto the current map in one map window: camera, projection,
// render mode, scope, title and the 8-bit frame it draws into.
#pragma once

#include <cstdint>
#include <string>

#include "document/Scope.h"
#include "geometry/VectorMath.h"
#include "geometry/ViewAxes.h"
#include "platform/BitmapHeader.h"
#include "platform/Platform.h"
#include "view/FrameRecords.h"
#include "view/raster/RasterTarget.h"

class Map;
class MapObject;
class Entity;
struct Vertex;
struct Face;

// The frame line of the view that has the keyboard focus: pixels wide, colour.
constexpr int32_t kFocusLineWidth = 2;
constexpr uint8_t kFocusLineRgb[3] = {64, 160, 255};

struct ClientRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class MapView {
public:
    explicit MapView(platform::WindowHandle window);
    ~MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    void setKind(ViewKind kind);
    void setRenderMode(RenderMode mode);
    void setScope(Scope scope);
    // The same two without drawing, for a caller that draws once after
    // several changes.
    void applyRenderMode(RenderMode mode);
    void applyScope(Scope scope);
    void moveCamera(float right, float in, float up);
    void turnCamera(float dPitch, float dYaw, float dRoll);
    // Sets all three angles (degrees) whatever the kind; does not redraw.
    void setAngles(float newPitch, float newYaw, float newRoll);
    void onResize();
    void render();
    // Clears and draws the frame without copying it to the window; false
    // (nothing drawn) without a frame, or in a filled mode without a depth
    // buffer.
    bool renderFrame();
    // Copies the frame into the window, with the frame line of the focus
    // when the window has it (in the Mapper scheme).
    void present();
    void setHoverName(const char* name);
    void setMaximized(int32_t flag);

    // Mouse handling of the map window (MouseEditing.cpp)
    // `pixel`: where the button went down or up (client pixels), as the
    // message says; the cursor may have gone on since.
    void onLeftButton(int32_t down, platform::Point pixel);
    void onRightButton(int32_t down);
    void onMouseMove();
    // Middle drags pan; the wheel zooms a 2D view about `pixel` (client
    // pixels) and moves a perspective camera (view/CameraGestures.h).
    void onMiddleButton(int32_t down);
    void onMouseWheel(int32_t delta, platform::Point pixel);

    int32_t width() const { return client.right; }
    int32_t height() const { return client.bottom; }

    // Recomputes the cached cosines and sines, then the target point.
    void updateAngles();
    // The point 256 units along the line of sight.
    void updateTarget();
    void loadEditorPalette();
    // The texture library palette brightened by the configured Gamma.
    void loadTexturePalette();
    // Width x height floats (none for an empty frame); replaces any old one.
    void allocateDepthBuffer();
    // Reads the client size, forces the width to a multiple of 4 (shrinking
    // the window to match), and reallocates the frame and depth buffers.
    void applyFrameWidthRule();
    // The frame part of that rule for a given size: client rectangle, aspect
    // (unless the height is 0), frame and depth buffers, bitmap header. Also
    // used to draw frames without a window (command line, benchmarks).
    void setFrameSize(int32_t width, int32_t height);
    // Kind title and scope title, and the hover title when asked.
    void showTitle(bool withHover);
    // The frame, depth buffer, size and mode the rasterizer draws into.
    RasterTarget rasterTarget() const;

    float cosPitch = 1.0f, sinPitch = 0.0f, cosYaw = 1.0f, sinYaw = 0.0f, cosRoll = 1.0f, sinRoll = 0.0f;
    Vec3 position;
    float aspect = 1.0f;
    MapView* next = nullptr;
    MapView* prev = nullptr;
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    Vec3 target;
    platform::WindowHandle window = 0;
    ClientRect client;
    float zoom = 1.0f;
    RenderMode renderMode = RenderMode::Wireframe;
    ViewKind kind = ViewKind::ThreeD;
    Map* map = nullptr;
    BitmapHeader* bitmapHeader = nullptr;
    int32_t maximized = 0;
    Scope scope = Scope::Brushes;
    uint8_t* frameBuffer = nullptr;
    float* depthBuffer = nullptr;
    char kindTitle[64] = {};
    char scopeTitle[64] = {};
    char hoverTitle[80] = {};
    int32_t leftDragActive = 0;
    int32_t rightDragActive = 0;
    platform::Point leftDragAnchor;
    platform::Point rightDragAnchor;
    // A pan by grabbing (the Mapper scheme's right drag in 2D, the middle
    // drag): the cursor and the camera when it began, and the world units
    // a pixel moves the camera.
    int32_t middleDragActive = 0;
    platform::Point grabAnchor;
    Vec3 grabPosition;
    float grabUnitsPerPixel = 1.0f;
    // When the user last worked in the view (MapWindow.h, LastUsedView).
    uint64_t lastUsed = 0;
    // Whether frames show the grid (view/GridLines.h): map windows' views do,
    // pictures made without a window only when asked.
    bool showGrid = false;
    // Why the last edit asked for in this window was refused; the status bar
    // shows it in place of what lies under the cursor until the next key,
    // command or button press in the window.
    std::string statusNote;
    // What the latest frame projected, for picking (FrameRenderer.cpp, Picking.cpp).
    FrameRecords records;
};

// Projects one world point into a record (camera transform, then the mode's projection).
void ViewTransform(const MapView* view, const Vertex& point, ProjectedVertex& record);
void ViewTransform(const MapView* view, const Vec3& point, ProjectedVertex& record);

// Frame drawing (FrameRenderer.cpp)
void drawFrame(MapView* view);
// Clears the frame (to index 0, and the filled modes' depth buffer to 0) and
// draws it; the filled modes clear band by band on the frame threads.
void drawClearedFrame(MapView* view);
void drawObject(MapObject* object, MapView* view, uint8_t colour);
void drawEntity(Entity* entity, MapView* view, uint8_t colour);

// Picking and rectangle selection (Picking.cpp); points in client pixels.
// Where the view's latest frame drew a point, the pick takes it from that
// frame's records (FrameRecords.h), so that it finds what the picture shows.
struct VertexPick {
    Vertex* vertex = nullptr;
    ProjectedVertex projected;  // where the pick found the vertex
    MapObject* object = nullptr;
};
MapObject* pickObject(MapView* view, platform::Point point);
Entity* pickEntity(MapView* view, platform::Point point);
Face* pickFace(MapView* view, platform::Point point);
VertexPick pickVertex(MapView* view, platform::Point point);
void selectObjectsInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void selectFacesInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void selectEntitiesInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void selectVerticesInRect(MapView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Mouse editing (MouseEditing.cpp): clears the rubber band and press state
// that all views share.
void ResetMouseEditingState();
