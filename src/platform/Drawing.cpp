// Client-area drawing: the indexed and true-colour blits, fills, polylines
// and text, all clipped to the client area of the window's surface, and the
// scaled picture that the backend shows over a whole client area.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/PixelOps.h"

namespace platform {
namespace detail {
namespace {

Rect Union(const Rect& a, const Rect& b) {
    if (a.width() <= 0 || a.height() <= 0) return b;
    if (b.width() <= 0 || b.height() <= 0) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// Clips first and then copies without further bounds checks. Returns the client area written, or
// an empty rectangle if the input is unusable or nothing is visible.
Rect BlitIndexedInto(const Surface& surface, int32_t x, int32_t y, const IndexedImage& image, int32_t srcX) {
    if (!surface.pixels || !image.pixels || !image.colours) return {};
    if (image.width <= 0 || image.height <= 0 || image.stride < image.width) return {};
    // Source column srcX + k lands on client column x + k; both must exist.
    int64_t kBegin = std::max<int64_t>({0, -static_cast<int64_t>(srcX), -static_cast<int64_t>(x)});
    // For a 64-pixel-wide image at x = -10 with srcX = 0 on a 320-pixel surface, k runs from 10 to
    // 64 (exclusive), filling client columns 0 to 53. The 64-bit arithmetic keeps extreme
    // positions from overflowing.
    int64_t kEnd = std::min<int64_t>(static_cast<int64_t>(image.width) - srcX, static_cast<int64_t>(surface.width) - x);
    int64_t rBegin = std::max<int64_t>(0, -static_cast<int64_t>(y));
    int64_t rEnd = std::min<int64_t>(image.height, static_cast<int64_t>(surface.height) - y);
    if (kBegin >= kEnd || rBegin >= rEnd) return {};

    // Converting the palette once leaves a single lookup per pixel. With 256 entries, every
    // possible source byte is a valid index.
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = image.colours + 4 * i;  // blue, green, red, reserved
        table[i] = surface.opaque | (uint32_t(entry[2]) << 16) | (uint32_t(entry[1]) << 8) | uint32_t(entry[0]);
    }
    const int32_t columns = static_cast<int32_t>(kEnd - kBegin);
    for (int64_t r = rBegin; r < rEnd; ++r) {
        // Bottom-up images store their last row first: in an image 64 high, row 0 on screen comes
        // from stored row 63.
        int64_t sourceRow = image.bottomUp ? image.height - 1 - r : r;
        const uint8_t* source = image.pixels + sourceRow * image.stride + srcX + kBegin;
        uint32_t* target = surface.pixels + (y + r) * surface.stride + x + kBegin;
        for (int32_t k = 0; k < columns; ++k) target[k] = table[source[k]];
    }
    return {static_cast<int32_t>(x + kBegin), static_cast<int32_t>(y + rBegin), static_cast<int32_t>(x + kEnd),
            static_cast<int32_t>(y + rEnd)};
}

// Clips like BlitIndexedInto, but has no source offset. Steps through the source by stride, which
// may exceed the width.
Rect BlitRgbInto(const Surface& surface, int32_t x, int32_t y, const uint32_t* pixels, int32_t width, int32_t height,
                 int32_t stride) {
    if (!surface.pixels || !pixels || width <= 0 || height <= 0 || stride < width) return {};
    int64_t cBegin = std::max<int64_t>(0, -static_cast<int64_t>(x));
    int64_t cEnd = std::min<int64_t>(width, static_cast<int64_t>(surface.width) - x);
    int64_t rBegin = std::max<int64_t>(0, -static_cast<int64_t>(y));
    int64_t rEnd = std::min<int64_t>(height, static_cast<int64_t>(surface.height) - y);
    if (cBegin >= cEnd || rBegin >= rEnd) return {};
    const int32_t columns = static_cast<int32_t>(cEnd - cBegin);
    for (int64_t r = rBegin; r < rEnd; ++r) {
        const uint32_t* source = pixels + r * stride + cBegin;
        uint32_t* target = surface.pixels + (y + r) * surface.stride + x + cBegin;
        // The top byte of the source is discarded and replaced by the surface's own: 0x12345678
        // becomes 0xFF345678 when opaque is 0xFF000000.
        for (int32_t k = 0; k < columns; ++k) target[k] = surface.opaque | (source[k] & 0x00FFFFFFu);
    }
    return {static_cast<int32_t>(x + cBegin), static_cast<int32_t>(y + rBegin), static_cast<int32_t>(x + cEnd),
            static_cast<int32_t>(y + rEnd)};
}

// The colour is not masked here, so its top byte must be zero, as Rgb delivers it.
Rect FillInto(const Surface& surface, const Rect& rect, uint32_t rgb) {
    if (!surface.pixels) return {};
    int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    int32_t right = std::min(rect.right, surface.width), bottom = std::min(rect.bottom, surface.height);
    // Also catches inverted rectangles, not just those outside the surface.
    if (left >= right || top >= bottom) return {};
    uint32_t value = surface.opaque | rgb;
    for (int32_t row = top; row < bottom; ++row)
        std::fill(surface.pixels + row * surface.stride + left, surface.pixels + row * surface.stride + right, value);
    return {left, top, right, bottom};
}

namespace {

// Cuts a segment to a rectangle (Liang-Barsky); false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right, double bottom) {
    double t0 = 0.0, t1 = 1.0;
    double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    double ox = x0, oy = y0;
    x0 = ox + t0 * dx;
    y0 = oy + t0 * dy;
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
    return true;
}

// Bresenham between two points, both end points drawn, pixels outside the
// surface skipped.
Rect LineInto(const Surface& surface, Point a, Point b, uint32_t value) {
    // 64-bit copies, because the difference of two 32-bit coordinates may not fit in 32 bits.
    int64_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    // Both ends beyond the same side means no pixel can be visible. Other segments may still miss
    // the surface and are sorted out pixel by pixel.
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= surface.width && x1 >= surface.width) ||
        (y0 >= surface.height && y1 >= surface.height))
        return {};
    if (std::max(std::llabs(x1 - x0), std::llabs(y1 - y0)) > 65536) {
        // A very long segment is first cut to a margin around the surface so
        // that far-away end points do not cost billions of steps.
        double fx0 = double(x0), fy0 = double(y0), fx1 = double(x1), fy1 = double(y1);
        // The margin puts the cut ends just outside the surface, so that rounding them does not
        // shorten the visible part.
        if (!ClipSegment(fx0, fy0, fx1, fy1, -2.0, -2.0, surface.width + 1.0, surface.height + 1.0)) return {};
        x0 = std::llround(fx0);
        y0 = std::llround(fy0);
        x1 = std::llround(fx1);
        y1 = std::llround(fy1);
    }
    // dy is kept negative so that one error term serves all directions. From (0,0) to (3,1), dx is
    // 3, dy is -1 and the error starts at 2, which draws (0,0), (1,0), (2,1) and (3,1).
    int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t error = dx + dy;
    Rect changed{};
    bool any = false;
    // Each step moves at least along the longer axis, so this count reaches the end point and also
    // bounds the loop.
    int64_t steps = std::max(dx, -dy);
    for (int64_t i = 0; i <= steps; ++i) {
        if (x0 >= 0 && y0 >= 0 && x0 < surface.width && y0 < surface.height) {
            surface.pixels[y0 * surface.stride + x0] = value;
            Rect pixel{int32_t(x0), int32_t(y0), int32_t(x0 + 1), int32_t(y0 + 1)};
            changed = any ? Union(changed, pixel) : pixel;
            any = true;
        }
        if (x0 == x1 && y0 == y1) break;
        // Taken once before both tests, since the first may change the error. When both hold, the
        // step is diagonal.
        int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
    return changed;
}

}  // namespace

Rect PolylineInto(const Surface& surface, const Point* points, int32_t count, uint32_t rgb) {
    if (!surface.pixels || !points || count <= 0) return {};
    uint32_t value = surface.opaque | rgb;
    if (count == 1) return LineInto(surface, points[0], points[0], value);
    Rect changed{};
    for (int32_t i = 0; i + 1 < count; ++i)
        changed = Union(changed, LineInto(surface, points[i], points[i + 1], value));
    return changed;
}

}  // namespace detail

using detail::FindWindow;
using detail::WindowRecord;

namespace {
// Leaves the top byte zero, as the surface's opaque bits are added when the pixels are written.
uint32_t Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

void Changed(WindowRecord& window, const Rect& area) {
    // A drawing call that was clipped away entirely does not bother the backend.
    if (area.width() > 0 && area.height() > 0) detail::ActiveBackend().SurfaceChanged(window, area);
}
}  // namespace

void BlitIndexed(WindowHandle handle, int32_t x, int32_t y, const IndexedImage& image, int32_t srcX) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    // The surface is fetched anew for each call and not kept, as is done in the other drawing
    // calls that write pixels.
    detail::Surface surface = detail::ActiveBackend().ClientSurface(*window);
    // The blit is an argument, so the pixels are written before the backend hears of the change.
    Changed(*window, detail::BlitIndexedInto(surface, x, y, image, srcX));
}

void BlitRgb(WindowHandle handle, int32_t x, int32_t y, const uint32_t* pixels, int32_t width, int32_t height,
             int32_t stride) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    detail::Surface surface = detail::ActiveBackend().ClientSurface(*window);
    Changed(*window, detail::BlitRgbInto(surface, x, y, pixels, width, height, stride));
}

// Bypasses the client surface: nothing is clipped or reported as changed here, and the scaling is
// left to the backend.
void PresentScaledRgb(WindowHandle handle, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
    WindowRecord* window = FindWindow(handle);
    // PresentPicture expects a checked picture, so unusable sizes and null pixels must stop here.
    if (!window || !pixels || width <= 0 || height <= 0 || stride < width) return;
    detail::ActiveBackend().PresentPicture(*window, pixels, width, height, stride);
}

// The rectangle is in client coordinates and may reach past the client area, as FillInto cuts it.
void FillClientRect(WindowHandle handle, const Rect& rect, uint8_t red, uint8_t green, uint8_t blue) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    detail::Surface surface = detail::ActiveBackend().ClientSurface(*window);
    Changed(*window, detail::FillInto(surface, rect, Rgb(red, green, blue)));
}

void DrawPolyline(WindowHandle handle, const Point* points, int32_t count, uint8_t red, uint8_t green, uint8_t blue) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    detail::Surface surface = detail::ActiveBackend().ClientSurface(*window);
    Changed(*window, detail::PolylineInto(surface, points, count, Rgb(red, green, blue)));
}

void DrawTextAt(WindowHandle handle, int32_t x, int32_t y, const std::string& text) {
    WindowRecord* window = FindWindow(handle);
    if (!window) return;
    // The backend draws the text itself, so no changed area is reported from here.
    detail::ActiveBackend().DrawText(*window, x, y, text);
}

}  // namespace platform
