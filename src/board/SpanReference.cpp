// The plain span routine: every pixel computed on its own from the
// polygon's planes, with no lane packing, templates or running sums. The fast
// routines in SpanFast.cpp must give exactly these pixels.
#include "board/Fog.h"
#include "board/PixelMath.h"
#include "board/Raster.h"

namespace board {

namespace {

struct Channels {
    uint32_t r, g, b;
};

Channels PaletteColour(const BoundTexture& texture, uint32_t index) {
    const uint64_t lanes = texture.paletteLanes[index];
    return {static_cast<uint32_t>((lanes >> 42) & 0xFF), static_cast<uint32_t>((lanes >> 21) & 0xFF),
            static_cast<uint32_t>(lanes & 0xFF)};
}

uint32_t Texel(const BoundTexture& texture, uint32_t x, uint32_t y) {
    return texture.texels[(y << texture.widthLog2) + x];
}

// Point sampling takes the texel the coordinate falls in. Bilinear takes the
// four texels around it (texel centres at +1/2), wrapping at the edges, with
// weights in 1/64 texel: (64 - fx)(64 - fy), fx (64 - fy), (64 - fx) fy, fx fy.
Channels Sample(const BoundTexture& texture, bool bilinear, uint32_t u, uint32_t v) {
    const uint32_t widthMask = (1u << texture.widthLog2) - 1;
    const uint32_t heightMask = (1u << texture.heightLog2) - 1;
    if (!bilinear) return PaletteColour(texture, Texel(texture, (u >> 16) & widthMask, (v >> 16) & heightMask));
    u -= 0x8000;
    v -= 0x8000;
    const uint32_t x0 = (u >> 16) & widthMask, x1 = (x0 + 1) & widthMask;
    const uint32_t y0 = (v >> 16) & heightMask, y1 = (y0 + 1) & heightMask;
    const uint32_t fx = (u >> 10) & 63, fy = (v >> 10) & 63;
    const Channels c00 = PaletteColour(texture, Texel(texture, x0, y0));
    const Channels c10 = PaletteColour(texture, Texel(texture, x1, y0));
    const Channels c01 = PaletteColour(texture, Texel(texture, x0, y1));
    const Channels c11 = PaletteColour(texture, Texel(texture, x1, y1));
    const uint32_t w00 = (64 - fx) * (64 - fy), w10 = fx * (64 - fy), w01 = (64 - fx) * fy, w11 = fx * fy;
    return {(c00.r * w00 + c10.r * w10 + c01.r * w01 + c11.r * w11) >> 12,
            (c00.g * w00 + c10.g * w10 + c01.g * w01 + c11.g * w11) >> 12,
            (c00.b * w00 + c10.b * w10 + c01.b * w01 + c11.b * w11) >> 12};
}

// The values divided by 1/w at one segment end point.
struct EndPoint {
    uint32_t u = 0, v = 0;
    int32_t colour[3] = {0, 0, 0};
};

EndPoint EvaluateEndPoint(const PolygonRecord& p, float dy, int32_t x) {
    const float dx = (static_cast<float>(x) + 0.5f) - p.originX;
    const float oow = (p.oow.base + p.oow.dy * dy) + p.oow.dx * dx;
    const float w = SafeW(oow);
    EndPoint e;
    e.u = ToFixed(((p.s.base + p.s.dy * dy) + p.s.dx * dx) * w);
    e.v = ToFixed(((p.t.base + p.t.dy * dy) + p.t.dx * dx) * w);
    if (p.colourIterated) {
        const AttributePlane* planes[3] = {&p.red, &p.green, &p.blue};
        for (int c = 0; c < 3; ++c)
            e.colour[c] = ColourFixed(((planes[c]->base + planes[c]->dy * dy) + planes[c]->dx * dx) * w);
    } else {
        for (int c = 0; c < 3; ++c) e.colour[c] = p.constantColour[c];
    }
    return e;
}

bool DepthPasses(DepthTest test, float oow, float stored) {
    switch (test) {
        case DepthTest::Less: return oow > stored;  // smaller w, larger 1/w
        case DepthTest::LessOrEqual: return oow >= stored;
        case DepthTest::Off:
        default: return true;
    }
}

}  // namespace

void ReferenceSpan(const PolygonRecord& p, const Targets& targets, int32_t row, int32_t xBegin, int32_t xEnd) {
    uint32_t* colourRow = targets.colour + static_cast<size_t>(row) * kScreenWidth;
    float* depthRow = targets.depth + static_cast<size_t>(row) * kScreenWidth;
    const float dy = (static_cast<float>(row) + 0.5f) - p.originY;
    for (int32_t x = xBegin; x < xEnd; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) - p.originX;
        const float oow = (p.oow.base + p.oow.dy * dy) + p.oow.dx * dx;
        if (!DepthPasses(p.depthTest, oow, depthRow[x])) continue;
        if (p.depthWrite) depthRow[x] = oow;

        // This pixel's segment: it starts at a multiple of 16 pixels from the
        // span's start and ends 16 pixels on, or at the span's last pixel.
        const int32_t segmentStart = xBegin + (x - xBegin) / kSegmentPixels * kSegmentPixels;
        const int32_t remaining = xEnd - segmentStart;
        const int32_t steps = remaining > kSegmentPixels ? kSegmentPixels : remaining - 1;
        const EndPoint a = EvaluateEndPoint(p, dy, segmentStart);
        const EndPoint z = EvaluateEndPoint(p, dy, segmentStart + steps);
        const uint32_t k = static_cast<uint32_t>(x - segmentStart);
        const uint32_t u = a.u + k * static_cast<uint32_t>(SegmentStep(a.u, z.u, steps));
        const uint32_t v = a.v + k * static_cast<uint32_t>(SegmentStep(a.v, z.v, steps));
        int32_t factor[3];
        for (int c = 0; c < 3; ++c) {
            const int32_t step =
                SegmentStep(static_cast<uint32_t>(a.colour[c]), static_cast<uint32_t>(z.colour[c]), steps);
            factor[c] = ColourFactor(ClampChannel(a.colour[c] + static_cast<int32_t>(k) * step));
        }

        const Channels texel = Sample(p.texture, p.bilinear, u, v);
        const int32_t fog = p.fog ? p.fogBlend[FogPosition(oow)] : 0;
        const uint32_t r = CombineChannel(texel.r, factor[0], fog, (p.fogColour >> 16) & 0xFF);
        const uint32_t g = CombineChannel(texel.g, factor[1], fog, (p.fogColour >> 8) & 0xFF);
        const uint32_t b = CombineChannel(texel.b, factor[2], fog, p.fogColour & 0xFF);
        colourRow[x] = (r << 16) | (g << 8) | b;
    }
}

}  // namespace board
