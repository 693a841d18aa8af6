// The fast span routines: one specialisation per filter, fog, depth test,
// depth write and colour kind, so that the pixel loop holds no test that a
// polygon's state decides. They compute exactly what ReferenceSpan computes:
// the same float expressions for 1/w and the end points (so the same
// values), running integer sums where the reference multiplies (equal,
// since integer sums are exact), and the three colour channels of a
// bilinear sample or a grey modulation in the lanes of one 64-bit integer
// (PaletteLanes), where no lane ever carries into the next.
#include <array>
#include <utility>

#include "board/Fog.h"
#include "board/PixelMath.h"
#include "board/Raster.h"

namespace board {

namespace {

enum DepthKind { kDepthOff, kDepthLessWrite, kDepthLess, kDepthLessOrEqualWrite, kDepthLessOrEqual, kDepthKinds };

template <int kDepth>
inline bool Passes(float oow, float stored) {
    if (kDepth == kDepthOff) return true;
    if (kDepth == kDepthLessWrite || kDepth == kDepthLess) return oow > stored;
    return oow >= stored;
}

constexpr bool Writes(int depth) { return depth == kDepthLessWrite || depth == kDepthLessOrEqualWrite; }

inline uint32_t PackLanes(uint64_t lanes) {
    return static_cast<uint32_t>(((lanes >> 42) << 16) | (((lanes >> 21) & 0xFF) << 8) | (lanes & 0xFF));
}

template <bool kBilinear, bool kFog, int kDepth, bool kGrey>
void FastSpan(const PolygonRecord& p, const Targets& targets, int32_t row, int32_t xBegin, int32_t xEnd) {
    uint32_t* const colourRow = targets.colour + static_cast<size_t>(row) * kScreenWidth;
    float* const depthRow = targets.depth + static_cast<size_t>(row) * kScreenWidth;
    const float dy = (static_cast<float>(row) + 0.5f) - p.originY;
    const float oowRow = p.oow.base + p.oow.dy * dy;
    const float sRow = p.s.base + p.s.dy * dy;
    const float tRow = p.t.base + p.t.dy * dy;
    const float oowDx = p.oow.dx, sDx = p.s.dx, tDx = p.t.dx;
    const AttributePlane* const colourPlanes[3] = {&p.red, &p.green, &p.blue};
    float colourRowValue[3] = {0.0f, 0.0f, 0.0f};
    if (!kGrey && p.colourIterated)
        for (int c = 0; c < 3; ++c) colourRowValue[c] = colourPlanes[c]->base + colourPlanes[c]->dy * dy;

    const uint8_t* const texels = p.texture.texels;
    const uint64_t* const lanes = p.texture.paletteLanes;
    const uint32_t widthLog2 = static_cast<uint32_t>(p.texture.widthLog2);
    const uint32_t widthMask = (1u << p.texture.widthLog2) - 1;
    const uint32_t heightMask = (1u << p.texture.heightLog2) - 1;
    const uint16_t* const fogBlend = p.fogBlend;
    const uint64_t* const fogLanes = p.fogLanes;
    const int32_t greyFactor = ColourFactor(ClampChannel(p.constantColour[0]));
    const uint32_t fogChannel[3] = {(p.fogColour >> 16) & 0xFF, (p.fogColour >> 8) & 0xFF, p.fogColour & 0xFF};

    // End point a of the first segment.
    float dxA = (static_cast<float>(xBegin) + 0.5f) - p.originX;
    auto endPoint = [&](float dx, uint32_t& u, uint32_t& v, int32_t* colour) {
        const float w = SafeW(oowRow + oowDx * dx);
        u = ToFixed((sRow + sDx * dx) * w);
        v = ToFixed((tRow + tDx * dx) * w);
        if (!kGrey) {
            for (int c = 0; c < 3; ++c)
                colour[c] = p.colourIterated ? ColourFixed((colourRowValue[c] + colourPlanes[c]->dx * dx) * w)
                                             : p.constantColour[c];
        }
    };
    uint32_t uA, vA;
    int32_t colourA[3] = {0, 0, 0};
    endPoint(dxA, uA, vA, colourA);

    float dx = dxA;
    int32_t x = xBegin;
    while (x < xEnd) {
        const int32_t remaining = xEnd - x;
        const int32_t count = remaining > kSegmentPixels ? kSegmentPixels : remaining;
        const int32_t steps = remaining > kSegmentPixels ? kSegmentPixels : remaining - 1;
        const float dxB = dxA + static_cast<float>(steps);
        uint32_t uB, vB;
        int32_t colourB[3] = {0, 0, 0};
        endPoint(dxB, uB, vB, colourB);
        const uint32_t du = static_cast<uint32_t>(SegmentStep(uA, uB, steps));
        const uint32_t dv = static_cast<uint32_t>(SegmentStep(vA, vB, steps));
        int32_t colour[3] = {colourA[0], colourA[1], colourA[2]};
        int32_t colourStep[3] = {0, 0, 0};
        if (!kGrey)
            for (int c = 0; c < 3; ++c)
                colourStep[c] = SegmentStep(static_cast<uint32_t>(colourA[c]), static_cast<uint32_t>(colourB[c]), steps);

        uint32_t u = uA, v = vA;
        const int32_t end = x + count;
        for (; x < end; ++x) {
            const float oow = oowRow + oowDx * dx;
            dx += 1.0f;
            if (Passes<kDepth>(oow, depthRow[x])) {
                if (Writes(kDepth)) depthRow[x] = oow;
                uint64_t texel;
                if (kBilinear) {
                    const uint32_t us = u - 0x8000, vs = v - 0x8000;
                    const uint32_t x0 = (us >> 16) & widthMask, x1 = (x0 + 1) & widthMask;
                    const uint8_t* const row0 = texels + ((((vs >> 16) & heightMask)) << widthLog2);
                    const uint8_t* const row1 = texels + (((((vs >> 16) + 1) & heightMask)) << widthLog2);
                    const uint32_t fx = (us >> 10) & 63, fy = (vs >> 10) & 63;
                    const uint32_t w11 = fx * fy;
                    const uint32_t w10 = (fx << 6) - w11;
                    const uint32_t w01 = (fy << 6) - w11;
                    const uint32_t w00 = 4096 - (fx << 6) - (fy << 6) + w11;
                    const uint64_t sum = lanes[row0[x0]] * w00 + lanes[row0[x1]] * w10 + lanes[row1[x0]] * w01 +
                                         lanes[row1[x1]] * w11;
                    texel = (sum >> 12) & kLaneByteMask;
                } else {
                    texel = lanes[texels[((((v >> 16) & heightMask)) << widthLog2) + ((u >> 16) & widthMask)]];
                }
                const int32_t fog = kFog ? fogBlend[FogPosition(oow)] : 0;
                if (kGrey) {
                    uint64_t mixed;
                    if (kFog)
                        mixed = texel * static_cast<uint64_t>((greyFactor * (256 - fog)) >> 8) + fogLanes[fog];
                    else
                        mixed = texel * static_cast<uint64_t>(greyFactor);
                    colourRow[x] = PackLanes((mixed >> 8) & kLaneByteMask);
                } else {
                    const uint32_t r = CombineChannel(static_cast<uint32_t>(texel >> 42),
                                                      ColourFactor(ClampChannel(colour[0])), fog, fogChannel[0]);
                    const uint32_t g = CombineChannel(static_cast<uint32_t>((texel >> 21) & 0xFF),
                                                      ColourFactor(ClampChannel(colour[1])), fog, fogChannel[1]);
                    const uint32_t b = CombineChannel(static_cast<uint32_t>(texel & 0xFF),
                                                      ColourFactor(ClampChannel(colour[2])), fog, fogChannel[2]);
                    colourRow[x] = (r << 16) | (g << 8) | b;
                }
            }
            u += du;
            v += dv;
            if (!kGrey)
                for (int c = 0; c < 3; ++c) colour[c] += colourStep[c];
        }
        uA = uB;
        vA = vB;
        for (int c = 0; c < 3; ++c) colourA[c] = colourB[c];
        dxA = dxB;
    }
}

// Table index: ((bilinear * 2 + fog) * kDepthKinds + depth) * 2 + grey.
constexpr int kSpanKinds = 2 * 2 * kDepthKinds * 2;

template <int kIndex>
constexpr SpanFunction SpanAt() {
    constexpr bool grey = kIndex % 2 != 0;
    constexpr int depth = kIndex / 2 % kDepthKinds;
    constexpr bool fog = kIndex / (2 * kDepthKinds) % 2 != 0;
    constexpr bool bilinear = kIndex / (4 * kDepthKinds) != 0;
    return &FastSpan<bilinear, fog, depth, grey>;
}

template <int... kIndices>
constexpr std::array<SpanFunction, sizeof...(kIndices)> MakeTable(std::integer_sequence<int, kIndices...>) {
    return {SpanAt<kIndices>()...};
}

}  // namespace

SpanFunction SelectFastSpan(const PolygonRecord& record) {
    static constexpr std::array<SpanFunction, kSpanKinds> kTable = MakeTable(std::make_integer_sequence<int, kSpanKinds>());
    int depth = kDepthOff;
    if (record.depthTest == DepthTest::Less) depth = record.depthWrite ? kDepthLessWrite : kDepthLess;
    if (record.depthTest == DepthTest::LessOrEqual) depth = record.depthWrite ? kDepthLessOrEqualWrite : kDepthLessOrEqual;
    const int red = ClampChannel(record.constantColour[0]);
    const bool grey = !record.colourIterated && red == ClampChannel(record.constantColour[1]) &&
                      red == ClampChannel(record.constantColour[2]);
    const int index = ((record.bilinear ? 2 : 0) + (record.fog ? 1 : 0)) * kDepthKinds * 2 + depth * 2 + (grey ? 1 : 0);
    return kTable[index];
}

}  // namespace board
