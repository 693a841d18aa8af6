// One-pixel lines: the frustum clip of perspective edges, the window clip of
// 2D edges, and the integer line itself.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "view/raster/RasterizerInternal.h"

namespace raster {
namespace {

// Both line clips give up on a line that is not resolved in this many rounds.
constexpr int kClipRounds = 9;

uint8_t FirstPlane(uint8_t outcode) {
    static const uint8_t kOrder[5] = {kOutsideXPlus, kOutsideXMinus, kOutsideYPlus, kOutsideYMinus, kOutsideNear};
    for (uint8_t plane : kOrder)
        if (outcode & plane) return plane;
    return 0;
}

uint8_t WindowCode(float x, float y, float width, float height) {
    uint8_t code = 0;
    if (x < 0.0f) code |= 0x01;
    if (x >= width) code |= 0x02;
    if (y < 0.0f) code |= 0x04;
    if (y >= height) code |= 0x08;
    return code;
}

// Endpoints further than this outside the frame are not drawn at all; every
// line the clips hand over lies inside it.
constexpr int32_t kLineReach = 1 << 16;

template <bool kChecked>
void PlotLine(const RasterTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    const int32_t width = target.width;
    const int32_t height = target.height;
    uint8_t* frame = target.frame;
    auto plot = [&](int32_t x, int32_t y) {
        if (kChecked && (x < 0 || x >= width || y < 0 || y >= height)) return;
        frame[PixelIndex(width, height, x, y)] = colour;
    };
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int32_t dx = std::abs(x2 - x1);
    const int32_t sx = x2 < x1 ? -1 : 1;
    const int32_t dy = y2 - y1;
    if (dy == 0) {
        int32_t start = x1 < x2 ? x1 : x2;
        int32_t end = start + dx;
        if (kChecked) {
            if (y1 < 0 || y1 >= height) return;
            if (start < 0) start = 0;
            if (end > width) end = width;
        }
        if (end > start)
            std::memset(frame + PixelIndex(width, height, start, y1), colour, static_cast<size_t>(end - start));
        return;
    }
    if (dx == 0) {
        for (int32_t y = y1; y < y2; ++y) plot(x1, y);
        return;
    }
    int32_t x = x1, y = y1;
    if (dx > dy) {
        int32_t e = 2 * dy - dx;
        plot(x, y);
        while (x != x2) {
            if (e > 0) {
                e += 2 * (dy - dx);
                ++y;
            } else {
                e += 2 * dy;
            }
            plot(x, y);
            x += sx;
        }
    } else {
        int32_t e = 2 * dx - dy;
        plot(x, y);
        for (int32_t i = 0; i < dy; ++i) {
            if (e > 0) {
                e += 2 * (dx - dy);
                x += sx;
            } else {
                e += 2 * dx;
            }
            plot(x, y);
            ++y;
        }
    }
}

}  // namespace

void DrawPerspectiveEdge(const RasterTarget& target, const ProjectedVertex& from, const ProjectedVertex& to,
                         uint8_t colour) {
    ProjectedVertex p = from, q = to;
    bool movedP = false, movedQ = false;
    bool accepted = false;
    for (int round = 0; round < kClipRounds; ++round) {
        if (p.outcode & q.outcode) return;
        if (p.outcode == 0 && q.outcode == 0) {
            accepted = true;
            break;
        }
        // The crossing is always measured from P towards Q, whichever end moves.
        const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        if (p.outcode != 0) {
            const float u = CrossingParameter(FirstPlane(p.outcode), p, dx, dy, dz);
            const ProjectedVertex start = p;
            InterpolateCorner(start, q, u, PerspectiveOutcode, p);
            movedP = true;
        } else {
            const float u = CrossingParameter(FirstPlane(q.outcode), p, dx, dy, dz);
            const ProjectedVertex end = q;
            InterpolateCorner(p, end, u, PerspectiveOutcode, q);
            movedQ = true;
        }
    }
    if (!accepted) return;
    if (movedP) ProjectPerspective(target.width, target.height, p);
    if (movedQ) ProjectPerspective(target.width, target.height, q);
    drawLine(target, TruncToInt(p.screenX), TruncToInt(p.screenY), TruncToInt(q.screenX), TruncToInt(q.screenY),
             colour);
}

void DrawWindowEdge(const RasterTarget& target, const ProjectedVertex& from, const ProjectedVertex& to,
                    uint8_t colour) {
    const float width = static_cast<float>(target.width);
    const float height = static_cast<float>(target.height);
    float px = from.screenX, py = from.screenY, qx = to.screenX, qy = to.screenY;
    for (int round = 0; round < kClipRounds; ++round) {
        const uint8_t cp = WindowCode(px, py, width, height);
        const uint8_t cq = WindowCode(qx, qy, width, height);
        if (cp & cq) return;
        if (cp == 0 && cq == 0) {
            drawLine(target, TruncToInt(px), TruncToInt(py), TruncToInt(qx), TruncToInt(qy), colour);
            return;
        }
        const bool moveP = cp != 0;
        float& mx = moveP ? px : qx;
        float& my = moveP ? py : qy;
        const float fx = moveP ? qx : px;
        const float fy = moveP ? qy : py;
        const uint8_t code = moveP ? cp : cq;
        // The codes share no bit, so the far end lies across the boundary and
        // the divisor is never zero.
        if (code & 0x01) {
            my = my + (fy - my) * (0.0f - mx) / (fx - mx);
            mx = 0.0f;
        } else if (code & 0x02) {
            my = my + (fy - my) * ((width - 1.0f) - mx) / (fx - mx);
            mx = width - 1.0f;
        } else if (code & 0x04) {
            mx = mx + (fx - mx) * (0.0f - my) / (fy - my);
            my = 0.0f;
        } else {
            mx = mx + (fx - mx) * ((height - 1.0f) - my) / (fy - my);
            my = height - 1.0f;
        }
    }
}

}  // namespace raster

void drawLine(const RasterTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    if (!target.frame) return;
    const int32_t width = target.width;
    const int32_t height = target.height;
    auto inside = [&](int32_t x, int32_t y) { return x >= 0 && x < width && y >= 0 && y < height; };
    // A line's pixels stay inside the box of its ends, so two ends in the
    // frame need no further checks.
    if (inside(x1, y1) && inside(x2, y2)) {
        raster::PlotLine<false>(target, x1, y1, x2, y2, colour);
        return;
    }
    auto near = [](int32_t v) { return v > -raster::kLineReach && v < raster::kLineReach; };
    if (!near(x1) || !near(y1) || !near(x2) || !near(y2)) return;
    raster::PlotLine<true>(target, x1, y1, x2, y2, colour);
}
