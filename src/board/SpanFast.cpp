// The fast span routines: one specialisation per filter, fog, depth test,
// depth write and colour kind, so that the pixel loop holds no test that a
// polygon's state decides. Each 16-pixel segment is depth-tested first, four
// pixels at a time; a segment with no pixel left costs no division and no
// texel, and only the pixels that passed are shaded. They compute exactly
// what ReferenceSpan computes: the same float expressions for 1/w and the
// end points (so the same values), and the three colour channels of a
// bilinear sample or a grey modulation in the lanes of one 64-bit integer
// (PaletteLanes), where no lane ever carries into the next. Where the
// processor has AVX2 the depth test and the shading of a segment are done
// eight pixels at a time instead (SpanAvx2.cpp), with the same arithmetic.
#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/Fog.h"
#include "board/PixelMath.h"
#include "board/Raster.h"
#include "board/SpanAvx2.h"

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

// The depth stage of one segment of up to 16 pixels starting at x: 1/w of
// each pixel into `oows`, the depth test, the depth writes of the pixels
// that pass, and a mask of those pixels (bit k for pixel x + k). Four
// pixels at a time where SSE2 is there: the same single-precision multiply
// and add per lane as the scalar form, so the same values.
template <int kDepth, bool kNeedOow>
inline uint32_t DepthStage(float oowRow, float oowDx, float dx, float* depth, int32_t count, float* oows) {
    if (kDepth == kDepthOff && !kNeedOow) return (1u << count) - 1;
    uint32_t mask = 0;
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128 row = _mm_set1_ps(oowRow), slope = _mm_set1_ps(oowDx);
    __m128 position = _mm_add_ps(_mm_set1_ps(dx), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
    const __m128 four = _mm_set1_ps(4.0f);
    for (; k + 4 <= count; k += 4) {
        const __m128 oow = _mm_add_ps(row, _mm_mul_ps(slope, position));
        position = _mm_add_ps(position, four);
        _mm_storeu_ps(oows + k, oow);
        if (kDepth == kDepthOff) {
            mask |= 15u << k;
            continue;
        }
        const __m128 stored = _mm_loadu_ps(depth + k);
        const __m128 pass =
            (kDepth == kDepthLessWrite || kDepth == kDepthLess) ? _mm_cmpgt_ps(oow, stored) : _mm_cmpge_ps(oow, stored);
        const uint32_t bits = static_cast<uint32_t>(_mm_movemask_ps(pass));
        if (Writes(kDepth) && bits)
            _mm_storeu_ps(depth + k, _mm_or_ps(_mm_and_ps(pass, oow), _mm_andnot_ps(pass, stored)));
        mask |= bits << k;
    }
    dx += static_cast<float>(k);
#endif
    for (; k < count; ++k, dx += 1.0f) {
        const float oow = oowRow + oowDx * dx;
        oows[k] = oow;
        if (!Passes<kDepth>(oow, depth[k])) continue;
        if (Writes(kDepth)) depth[k] = oow;
        mask |= 1u << k;
    }
    return mask;
}

template <bool kBilinear, bool kFog, int kDepth, bool kGrey, bool kAvx2>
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
    const FogShade* const fogShades = p.fogShades;
    const int32_t greyFactor = ColourFactor(ClampChannel(p.constantColour[0]));
    const uint32_t fogChannel[3] = {(p.fogColour >> 16) & 0xFF, (p.fogColour >> 8) & 0xFF, p.fogColour & 0xFF};
    ShadeSource source;
    if (kAvx2) {
        source.texels = texels;
        source.colours = p.texture.colours;
        source.widthLog2 = widthLog2;
        source.widthMask = widthMask;
        source.heightMask = heightMask;
        source.fogBlend = fogBlend;
        source.greyFactor = greyFactor;
        source.fogColour = p.fogColour;
    }

    // The values at a segment end point, divided by 1/w there.
    struct EndPoint {
        uint32_t u, v;
        int32_t colour[3];
    };
    auto endPoint = [&](float dx, EndPoint& e) {
        const float w = SafeW(oowRow + oowDx * dx);
        e.u = ToFixed((sRow + sDx * dx) * w);
        e.v = ToFixed((tRow + tDx * dx) * w);
        if (!kGrey) {
            for (int c = 0; c < 3; ++c)
                e.colour[c] = p.colourIterated ? ColourFixed((colourRowValue[c] + colourPlanes[c]->dx * dx) * w)
                                               : p.constantColour[c];
        }
    };

    EndPoint a, b;
    bool haveA = false;  // a is computed only for segments with a pixel to shade
    float dxA = (static_cast<float>(xBegin) + 0.5f) - p.originX;
    float oows[kSegmentPixels];
    for (int32_t x = xBegin; x < xEnd;) {
        const int32_t remaining = xEnd - x;
        const int32_t count = remaining > kSegmentPixels ? kSegmentPixels : remaining;
        const int32_t steps = remaining > kSegmentPixels ? kSegmentPixels : remaining - 1;
        const float dxB = dxA + static_cast<float>(steps);
        uint32_t mask;
#if defined(VASP_SPAN_AVX2)
        constexpr bool kOrEqual = kDepth == kDepthLessOrEqualWrite || kDepth == kDepthLessOrEqual;
        if (kAvx2 && kDepth != kDepthOff)
            mask = DepthStageAvx2<kOrEqual, Writes(kDepth)>(oowRow, oowDx, dxA, depthRow + x, count, oows);
        else
#endif
            mask = DepthStage<kDepth, kFog>(oowRow, oowDx, dxA, depthRow + x, count, oows);
        if (mask == 0) {
            haveA = false;
        } else {
            if (!haveA) endPoint(dxA, a);
            endPoint(dxB, b);
            const uint32_t du = static_cast<uint32_t>(SegmentStep(a.u, b.u, steps));
            const uint32_t dv = static_cast<uint32_t>(SegmentStep(a.v, b.v, steps));
            int32_t colourStep[3] = {0, 0, 0};
            if (!kGrey)
                for (int c = 0; c < 3; ++c)
                    colourStep[c] =
                        SegmentStep(static_cast<uint32_t>(a.colour[c]), static_cast<uint32_t>(b.colour[c]), steps);
            uint32_t* const out = colourRow + x;
#if defined(VASP_SPAN_AVX2)
            if constexpr (kAvx2) {
                ShadeRun run;
                run.u = a.u;
                run.v = a.v;
                run.du = du;
                run.dv = dv;
                if (!kGrey)
                    for (int c = 0; c < 3; ++c) {
                        run.colour[c] = a.colour[c];
                        run.colourStep[c] = colourStep[c];
                    }
                run.oows = oows;
                run.mask = mask;
                run.out = out;
                ShadeSegmentAvx2<kBilinear, kFog, kGrey>(source, run);
            } else
#endif
            {
                auto shade = [&](uint32_t k, uint32_t u, uint32_t v) __attribute__((always_inline)) {
                    uint64_t texel;
                    if (kBilinear) {
                        const uint32_t us = u - 0x8000, vs = v - 0x8000;
                        const uint32_t x0 = (us >> 16) & widthMask, x1 = (x0 + 1) & widthMask;
                        const uint8_t* const row0 = texels + (((vs >> 16) & heightMask) << widthLog2);
                        const uint8_t* const row1 = texels + ((((vs >> 16) + 1) & heightMask) << widthLog2);
                        const uint32_t fx = (us >> 10) & 63, fy = (vs >> 10) & 63;
                        const uint32_t w11 = fx * fy;
                        const uint32_t w10 = (fx << 6) - w11;
                        const uint32_t w01 = (fy << 6) - w11;
                        const uint32_t w00 = 4096 - (fx << 6) - (fy << 6) + w11;
                        const uint64_t sum = lanes[row0[x0]] * w00 + lanes[row0[x1]] * w10 + lanes[row1[x0]] * w01 +
                                             lanes[row1[x1]] * w11;
                        texel = (sum >> 12) & kLaneByteMask;
                    } else {
                        texel = lanes[texels[(((v >> 16) & heightMask) << widthLog2) + ((u >> 16) & widthMask)]];
                    }
                    if (kGrey) {
                        uint64_t mixed;
                        if (kFog) {
                            const FogShade& fogShade = fogShades[FogPosition(oows[k])];
                            mixed = texel * fogShade.modulate + fogShade.fogTerm;
                        } else {
                            mixed = texel * static_cast<uint64_t>(greyFactor);
                        }
                        out[k] = PackLanes((mixed >> 8) & kLaneByteMask);
                    } else {
                        const int32_t fog = kFog ? fogBlend[FogPosition(oows[k])] : 0;
                        const int32_t ki = static_cast<int32_t>(k);
                        const uint32_t r = CombineChannel(static_cast<uint32_t>(texel >> 42),
                                                          ColourFactor(ClampChannel(a.colour[0] + ki * colourStep[0])),
                                                          fog, fogChannel[0]);
                        const uint32_t g = CombineChannel(static_cast<uint32_t>((texel >> 21) & 0xFF),
                                                          ColourFactor(ClampChannel(a.colour[1] + ki * colourStep[1])),
                                                          fog, fogChannel[1]);
                        const uint32_t bl = CombineChannel(static_cast<uint32_t>(texel & 0xFF),
                                                           ColourFactor(ClampChannel(a.colour[2] + ki * colourStep[2])),
                                                           fog, fogChannel[2]);
                        out[k] = (r << 16) | (g << 8) | bl;
                    }
                };
                if (mask == (1u << count) - 1) {
                    // Every pixel passed: walk them with running sums.
                    uint32_t u = a.u, v = a.v;
                    for (uint32_t k = 0; k < static_cast<uint32_t>(count); ++k, u += du, v += dv) shade(k, u, v);
                } else {
                    do {
                        const uint32_t k = static_cast<uint32_t>(__builtin_ctz(mask));
                        mask &= mask - 1;
                        shade(k, a.u + k * du, a.v + k * dv);
                    } while (mask);
                }
            }
            a = b;
            haveA = true;
        }
        x += count;
        dxA = dxB;
    }
}

// Table index: ((bilinear * 2 + fog) * kDepthKinds + depth) * 2 + grey.
constexpr int kSpanKinds = 2 * 2 * kDepthKinds * 2;

template <int kIndex, bool kAvx2>
constexpr SpanFunction SpanAt() {
    constexpr bool grey = kIndex % 2 != 0;
    constexpr int depth = kIndex / 2 % kDepthKinds;
    constexpr bool fog = kIndex / (2 * kDepthKinds) % 2 != 0;
    constexpr bool bilinear = kIndex / (4 * kDepthKinds) != 0;
    return &FastSpan<bilinear, fog, depth, grey, kAvx2>;
}

template <bool kAvx2, int... kIndices>
constexpr std::array<SpanFunction, sizeof...(kIndices)> MakeTable(std::integer_sequence<int, kIndices...>) {
    return {SpanAt<kIndices, kAvx2>()...};
}

}  // namespace

bool IsGrey(const PolygonRecord& record) {
    const int red = ClampChannel(record.constantColour[0]);
    return !record.colourIterated && red == ClampChannel(record.constantColour[1]) &&
           red == ClampChannel(record.constantColour[2]);
}

SpanFunction SelectFastSpan(const PolygonRecord& record) {
    static constexpr std::array<SpanFunction, kSpanKinds> kTable =
        MakeTable<false>(std::make_integer_sequence<int, kSpanKinds>());
#if defined(VASP_SPAN_AVX2)
    static constexpr std::array<SpanFunction, kSpanKinds> kAvx2Table =
        MakeTable<true>(std::make_integer_sequence<int, kSpanKinds>());
#endif
    int depth = kDepthOff;
    if (record.depthTest == DepthTest::Less) depth = record.depthWrite ? kDepthLessWrite : kDepthLess;
    if (record.depthTest == DepthTest::LessOrEqual)
        depth = record.depthWrite ? kDepthLessOrEqualWrite : kDepthLessOrEqual;
    const int index =
        ((record.bilinear ? 2 : 0) + (record.fog ? 1 : 0)) * kDepthKinds * 2 + depth * 2 + (IsGrey(record) ? 1 : 0);
#if defined(VASP_SPAN_AVX2)
    if (Avx2SpansInUse()) return kAvx2Table[index];
#endif
    return kTable[index];
}

}  // namespace board
