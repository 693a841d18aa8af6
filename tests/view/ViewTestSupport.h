// Views for tests: a MapView without a window whose frame (and depth buffer)
// the test sizes, a look at its pixels in screen coordinates, and the map
// the map windows route to.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "texture/TextureLibrary.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace viewtest {

// Stands in for the shell's current map while it lives: the map windows and
// their commands route to the map given to Set (none at first); the source
// that was installed before comes back at the end.
class CurrentMapScope {
public:
    CurrentMapScope() : previous_(SetCurrentMapSource(&CurrentMapScope::Held)) {}
    ~CurrentMapScope() {
        SetCurrentMapSource(previous_);
        Slot() = nullptr;
    }
    CurrentMapScope(const CurrentMapScope&) = delete;
    CurrentMapScope& operator=(const CurrentMapScope&) = delete;

    void Set(Map* map) { Slot() = map; }

private:
    static Map*& Slot() {
        static Map* map = nullptr;
        return map;
    }
    static Map* Held() { return Slot(); }
    CurrentMapSource previous_;
};

// Puts a window-less view in the mode and sizes its frame (and the mode's
// depth buffer) as the frame width rule does.
inline void SizeFrame(MapView& view, int32_t width, int32_t height, RenderMode mode) {
    view.renderMode = mode;
    view.setFrameSize(width, height);
}

inline uint8_t Pixel(const MapView& view, int32_t x, int32_t y) {
    return view.frameBuffer[(view.client.bottom - 1 - y) * view.client.right + x];
}

inline float Depth(const MapView& view, int32_t x, int32_t y) {
    return view.depthBuffer[(view.client.bottom - 1 - y) * view.client.right + x];
}

// Screen positions (x, y) of every pixel that is not 0.
struct Pixel2 {
    int32_t x, y;
    uint8_t colour;
    bool operator==(const Pixel2& o) const { return x == o.x && y == o.y && colour == o.colour; }
};
inline std::vector<Pixel2> SetPixels(const MapView& view) {
    std::vector<Pixel2> out;
    for (int32_t y = 0; y < view.client.bottom; ++y)
        for (int32_t x = 0; x < view.client.right; ++x)
            if (Pixel(view, x, y) != 0) out.push_back({x, y, Pixel(view, x, y)});
    return out;
}

inline void ClearFrame(MapView& view) {
    std::memset(view.frameBuffer, 0, static_cast<size_t>(view.client.right) * view.client.bottom);
    if (view.depthBuffer)
        std::memset(view.depthBuffer, 0, sizeof(float) * static_cast<size_t>(view.client.right) * view.client.bottom);
}

// A record already projected to the given screen position.
inline ProjectedVertex ScreenCorner(float x, float y, float inverseDepth = 0.5f, float s = 0.0f, float t = 0.0f) {
    ProjectedVertex v;
    v.screenX = x;
    v.screenY = y;
    v.inverseDepth = inverseDepth;
    v.z = 1.0f / inverseDepth;
    v.s = s;
    v.t = t;
    return v;
}

// A texture of one colour (or a pattern the test fills in).
struct TestTexture {
    Texture texture;
    TestTexture(int32_t width, int32_t height, uint8_t colour) {
        texture.width = texture.sourceWidth = width;
        texture.height = texture.sourceHeight = height;
        texture.pixels = new uint8_t[static_cast<size_t>(width) * height];
        std::memset(texture.pixels, colour, static_cast<size_t>(width) * height);
    }
};

}  // namespace viewtest
