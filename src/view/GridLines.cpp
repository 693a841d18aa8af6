// Drawing the grid into a 2D view's frame: whole rows and columns of the
// frame, placed where the view projects the grid's world coordinates, so
// that an edge on the grid lies on its line.
#include "view/GridLines.h"

#include <cmath>
#include <cstring>

#include "texture/TextureLibrary.h"
#include "view/MapView.h"
#include "view/ScreenAxes.h"
#include "view/raster/RasterizerInternal.h"

namespace {

// Lines along one world axis: the multiples of `step` that the frame shows,
// each handed to `draw` as the pixel column (or row) where the view
// projects it, with whether it is a strong line. Plain lines come only when
// they are far enough apart; strong lines likewise; the axis always.
template <typename Draw>
void EachLine(const MapView& view, int32_t axis, bool alongX, float step, Draw draw) {
    const float pixelsPerUnit = (static_cast<float>(view.client.right) - 2.0f) * view.zoom * 0.0025f;
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) return;
    const bool plain = step * pixelsPerUnit >= kGridLineSpacing;
    const bool strong = step * static_cast<float>(kGridMajorEvery) * pixelsPerUnit >= kGridLineSpacing;
    const float extent = static_cast<float>(alongX ? view.client.right : view.client.bottom);
    const float centre = Component(view.position, axis);
    const float reach = (extent * 0.5f + 2.0f) / pixelsPerUnit;
    // The multiples within reach, counted in whole steps, or in strong
    // steps when the plain lines are left out (a few hundred at the most).
    const double unit = static_cast<double>(step) * (plain ? 1.0 : static_cast<double>(kGridMajorEvery));
    const double first = std::ceil(static_cast<double>(centre - reach) / unit);
    const double last = std::floor(static_cast<double>(centre + reach) / unit);
    auto place = [&](float value) {
        Vec3 point = view.position;
        SetComponent(point, axis, value);
        ProjectedVertex record;
        ViewTransform(&view, point, record);
        return raster::TruncToInt(alongX ? record.screenX : record.screenY);
    };
    if (plain || strong) {
        for (double k = first; k <= last; k += 1.0) {
            const bool isStrong = !plain || std::fmod(k, static_cast<double>(kGridMajorEvery)) == 0.0;
            draw(place(static_cast<float>(k * unit)), isStrong);
        }
    }
    if (centre - reach <= 0.0f && centre + reach >= 0.0f) draw(place(0.0f), true);
}

}  // namespace

bool ShowsGridLines(const MapView& view) {
    if (FillsFaces(view.renderMode) || ProjectsInPerspective(view.renderMode)) return false;
    ScreenAxes axes;
    return ScreenAxesOf(view, axes);
}

void DrawGridLines(const MapView& view, const RasterTarget& target, float step) {
    if (!(step > 0.0f) || !target.frame || !ShowsGridLines(view)) return;
    ScreenAxes axes;
    ScreenAxesOf(view, axes);
    const int32_t w = target.width, h = target.height;
    uint8_t* frame = target.frame;
    auto column = [&](int32_t x, uint8_t colour) {
        if (x < 0 || x >= w) return;
        for (int32_t row = 0; row < h; ++row) frame[static_cast<size_t>(row) * static_cast<size_t>(w) + x] = colour;
    };
    auto row = [&](int32_t y, uint8_t colour) {
        if (y < 0 || y >= h) return;
        std::memset(frame + static_cast<size_t>(raster::PixelIndex(w, h, 0, y)), colour, static_cast<size_t>(w));
    };
    // The plain lines first, so that the strong ones lie over their crossings.
    for (const bool strongPass : {false, true}) {
        const uint8_t colour = strongPass ? kGridMajorColour : kGridColour;
        EachLine(view, axes.across, true, step, [&](int32_t x, bool strong) {
            if (strong == strongPass) column(x, colour);
        });
        EachLine(view, axes.upward, false, step, [&](int32_t y, bool strong) {
            if (strong == strongPass) row(y, colour);
        });
    }
}
