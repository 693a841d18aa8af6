// The fast spans' depth and shading stages with AVX2, eight pixels at a
// time. Texel colours (from the coloured copy of texture memory,
// BoundTexture::colours) and fog factors are fetched by single loads; the
// bilinear taps and the fog and colour combination are done per channel in
// 16- and 32-bit lanes. Every step is exact integer
// arithmetic equal to the scalar form's (SpanFast.cpp, PixelMath.h):
//   bilinear: floor(sum of colour x weight / 4096), weights (64 - fx)(64 - fy),
//             fx (64 - fy), (64 - fx) fy, fx fy, taken as rows across then down;
//   combine:  (texel x ((A x (256 - F)) >> 8) + fog x F) >> 8 per channel.
// Channels of a pixel sit in four 32-bit lanes (blue, green, red, 0) of a
// 128-bit half; a half holds pixels (0, 4), (1, 5), (2, 6) or (3, 7) of the
// eight, which the final packs put back in order.
#include "board/SpanAvx2.h"

#include <atomic>
#include <cstring>

#include "board/Fog.h"

#if defined(VASP_SPAN_AVX2)
#include <immintrin.h>
#endif

namespace board {

#if defined(VASP_SPAN_AVX2)

namespace {

using Quad = __m256i[4];  // channel lanes of pixels (0, 4), (1, 5), (2, 6), (3, 7)

// The texel colours of eight pixels are fetched by single loads, not
// gathers, which is faster on the processors we measured, into arrays (`Taps`) that
// are read back as vectors only after the other half of the segment has
// been fetched too, so that the loads wait for no recent store.
struct alignas(32) Taps {
    uint32_t colour[8];    // point sampling
    uint64_t pairs[2][8];  // bilinear: the colours of x0 (low half) and x1, in rows y0 and y1
    int32_t fog[8];        // the blend factors, with fog
};

// Point sampling: the texel each coordinate falls in.
__attribute__((target("avx2"), always_inline)) inline void FetchPoint(const ShadeSource& s, __m256i u, __m256i v,
                                                                      Taps& taps) {
    const __m128i widthLog2 = _mm_cvtsi32_si128(static_cast<int>(s.widthLog2));
    const __m256i x = _mm256_and_si256(_mm256_srli_epi32(u, 16), _mm256_set1_epi32(static_cast<int>(s.widthMask)));
    const __m256i y = _mm256_and_si256(_mm256_srli_epi32(v, 16), _mm256_set1_epi32(static_cast<int>(s.heightMask)));
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(_mm256_sll_epi32(y, widthLog2), x));
    for (int i = 0; i < 8; ++i) taps.colour[i] = s.colours[at[i]];
}

// The colours of two neighbouring texels in one 64-bit load.
inline uint64_t Pair(const uint32_t* at) {
    uint64_t pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

// Bilinear sampling's four texels around each coordinate (texel centres at
// +1/2), as a pair of colours per row. Unless a pair wraps at the texture's
// edge, one 64-bit load gives it (and reads nothing past the row's last
// texel).
__attribute__((target("avx2"), always_inline)) inline void FetchBilinear(const ShadeSource& s, __m256i u, __m256i v,
                                                                         Taps& taps) {
    const __m128i widthLog2 = _mm_cvtsi32_si128(static_cast<int>(s.widthLog2));
    const __m256i widthMask = _mm256_set1_epi32(static_cast<int>(s.widthMask));
    const __m256i heightMask = _mm256_set1_epi32(static_cast<int>(s.heightMask));
    const __m256i one = _mm256_set1_epi32(1), half = _mm256_set1_epi32(0x8000);
    const __m256i us = _mm256_sub_epi32(u, half), vs = _mm256_sub_epi32(v, half);
    const __m256i x0 = _mm256_and_si256(_mm256_srli_epi32(us, 16), widthMask);
    const __m256i step = _mm256_sub_epi32(_mm256_and_si256(_mm256_add_epi32(x0, one), widthMask), x0);
    const __m256i y0 = _mm256_and_si256(_mm256_srli_epi32(vs, 16), heightMask);
    const __m256i row0 = _mm256_sll_epi32(y0, widthLog2);
    const __m256i row1 = _mm256_sll_epi32(_mm256_and_si256(_mm256_add_epi32(y0, one), heightMask), widthLog2);
    alignas(32) int32_t at[3][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at[0]), _mm256_add_epi32(row0, x0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at[1]), _mm256_add_epi32(row1, x0));
    const uint32_t* const c = s.colours;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(step, one)) == -1) {
        for (int i = 0; i < 8; ++i) {
            taps.pairs[0][i] = Pair(c + at[0][i]);
            taps.pairs[1][i] = Pair(c + at[1][i]);
        }
    } else {
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[2]), step);
        for (int i = 0; i < 8; ++i)
            for (int r = 0; r < 2; ++r)
                taps.pairs[r][i] = c[at[r][i]] | static_cast<uint64_t>(c[at[r][i] + at[2][i]]) << 32;
    }
}

// Pairs of pixels `first`, first + 1 and first + 4, first + 5 of one row,
// their bytes interleaved (x0's and x1's channel by channel) as the
// multiply-add across wants them.
__attribute__((target("avx2"), always_inline)) inline __m256i InterleavedPairs(const uint64_t* pairs, int first) {
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                                                3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i both =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(pairs + first))),
                                _mm_load_si128(reinterpret_cast<const __m128i*>(pairs + first + 4)), 1);
    return _mm256_shuffle_epi8(both, interleave);
}

// A point sample's channels in the lanes of Quad.
__attribute__((target("avx2"), always_inline)) inline void PointTexels(const Taps& taps, Quad out) {
    const __m256i colour = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps.colour));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_unpacklo_epi8(colour, zero), high = _mm256_unpackhi_epi8(colour, zero);
    out[0] = _mm256_unpacklo_epi16(low, zero);
    out[1] = _mm256_unpackhi_epi16(low, zero);
    out[2] = _mm256_unpacklo_epi16(high, zero);
    out[3] = _mm256_unpackhi_epi16(high, zero);
}

// The bilinear filter of the four taps, in the lanes of Quad.
// Across: a byte multiply-add of each channel pair with (64 - fx, fx), at
// most 255 x 64 in a 16-bit lane; down: a 16-bit multiply-add of the two
// rows with (64 - fy, fy) into 32 bits. Both are exact.
__attribute__((target("avx2"), always_inline)) inline void BilinearTexels(const Taps& taps, __m256i u, __m256i v,
                                                                          Quad out) {
    const __m256i half = _mm256_set1_epi32(0x8000), sixtyThree = _mm256_set1_epi32(63);
    const __m256i sixtyFour = _mm256_set1_epi32(64);
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(_mm256_sub_epi32(u, half), 10), sixtyThree);
    const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(_mm256_sub_epi32(v, half), 10), sixtyThree);

    // Bytes (64 - fx, fx) twice per pixel, then per pixel pair as
    // InterleavedPairs lays the pixels out.
    __m256i across = _mm256_or_si256(_mm256_sub_epi32(sixtyFour, fx), _mm256_slli_epi32(fx, 8));
    across = _mm256_or_si256(across, _mm256_slli_epi32(across, 16));
    const __m256i acrossLow = _mm256_unpacklo_epi32(across, across);
    const __m256i acrossHigh = _mm256_unpackhi_epi32(across, across);
    const __m256i topLow = _mm256_maddubs_epi16(InterleavedPairs(taps.pairs[0], 0), acrossLow);
    const __m256i topHigh = _mm256_maddubs_epi16(InterleavedPairs(taps.pairs[0], 2), acrossHigh);
    const __m256i bottomLow = _mm256_maddubs_epi16(InterleavedPairs(taps.pairs[1], 0), acrossLow);
    const __m256i bottomHigh = _mm256_maddubs_epi16(InterleavedPairs(taps.pairs[1], 2), acrossHigh);

    // 16-bit (64 - fy, fy) per pixel, spread to the lanes of its pixel.
    const __m256i down = _mm256_or_si256(_mm256_sub_epi32(sixtyFour, fy), _mm256_slli_epi32(fy, 16));
    out[0] = _mm256_srli_epi32(
        _mm256_madd_epi16(_mm256_unpacklo_epi16(topLow, bottomLow), _mm256_shuffle_epi32(down, 0x00)), 12);
    out[1] = _mm256_srli_epi32(
        _mm256_madd_epi16(_mm256_unpackhi_epi16(topLow, bottomLow), _mm256_shuffle_epi32(down, 0x55)), 12);
    out[2] = _mm256_srli_epi32(
        _mm256_madd_epi16(_mm256_unpacklo_epi16(topHigh, bottomHigh), _mm256_shuffle_epi32(down, 0xAA)), 12);
    out[3] = _mm256_srli_epi32(
        _mm256_madd_epi16(_mm256_unpackhi_epi16(topHigh, bottomHigh), _mm256_shuffle_epi32(down, 0xFF)), 12);
}

// Texture coordinates at pixels first..first+7 of the segment: start +
// k x step modulo 2^32, as the scalar form.
__attribute__((target("avx2"), always_inline)) inline void Coordinates(const ShadeRun& run, int32_t first, __m256i& u,
                                                                       __m256i& v) {
    const __m256i k = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(first));
    u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(run.u)),
                         _mm256_mullo_epi32(k, _mm256_set1_epi32(static_cast<int>(run.du))));
    v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(run.v)),
                         _mm256_mullo_epi32(k, _mm256_set1_epi32(static_cast<int>(run.dv))));
}

// All lanes' bits set where bit i of `bits` is set, for lanes 0..7.
__attribute__((target("avx2"), always_inline)) inline __m256i Wanted(uint32_t bits) {
    const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits & 0xFF)), laneBits), laneBits);
}

// FogPosition for eight 1/w.
__attribute__((target("avx2"), always_inline)) inline __m256i FogPositions(__m256 oow) {
    const __m256i bits = _mm256_max_epi32(_mm256_castps_si256(oow), _mm256_setzero_si256());
    const __m256i position = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_set1_epi32(kFloatBitsOfOne), bits), 17);
    return _mm256_min_epi32(_mm256_max_epi32(position, _mm256_setzero_si256()), _mm256_set1_epi32(kFogPositions - 1));
}

// ColourFactor(ClampChannel(fixed88)) for eight colours.
__attribute__((target("avx2"), always_inline)) inline __m256i ColourFactors(__m256i fixed88) {
    const __m256i channel = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(fixed88, 8), _mm256_setzero_si256()),
                                             _mm256_set1_epi32(255));
    return _mm256_add_epi32(channel, _mm256_srli_epi32(channel, 7));
}

// Per channel modulate = (A x (256 - F)) >> 8 with F beside it in the upper
// 16 bits, for the multiply-add with (texel, fog channel); A alone without fog.
template <bool kFog>
__attribute__((target("avx2"), always_inline)) inline __m256i Weight(__m256i factor, __m256i fog) {
    if (!kFog) return factor;
    const __m256i modulate =
        _mm256_srli_epi32(_mm256_mullo_epi32(factor, _mm256_sub_epi32(_mm256_set1_epi32(256), fog)), 8);
    return _mm256_or_si256(modulate, _mm256_slli_epi32(fog, 16));
}

}  // namespace

template <bool kOrEqual, bool kWrite>
__attribute__((target("avx2"))) uint32_t DepthStageAvx2(float oowRow, float oowDx, float dx, float* depth,
                                                        int32_t count, float* oows) {
    // The same single-precision multiply and add per pixel as the scalar
    // form: dx + k is exact (dx is a multiple of 1/16 well below 2^19), so
    // are the positions here. `oows` has room for 16; the depth buffer is
    // touched only at the segment's pixels, and the writes of a short
    // segment's last pixels are done one by one, as masked stores are slow
    // on some processors.
    const __m256 row = _mm256_set1_ps(oowRow), slope = _mm256_set1_ps(oowDx);
    const __m256 steps = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    uint32_t mask = 0;
    for (int32_t k = 0; k < count; k += 8) {
        const __m256 position = _mm256_add_ps(_mm256_set1_ps(dx + static_cast<float>(k)), steps);
        const __m256 oow = _mm256_add_ps(row, _mm256_mul_ps(slope, position));
        _mm256_storeu_ps(oows + k, oow);
        if (k + 8 <= count) {
            const __m256 stored = _mm256_loadu_ps(depth + k);
            const __m256 pass = _mm256_cmp_ps(oow, stored, kOrEqual ? _CMP_GE_OQ : _CMP_GT_OQ);
            const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_ps(pass));
            if (kWrite && bits) _mm256_storeu_ps(depth + k, _mm256_blendv_ps(stored, oow, pass));
            mask |= bits << k;
        } else {
            const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - k), lanes);
            const __m256 stored = _mm256_maskload_ps(depth + k, inside);
            const __m256 pass = _mm256_and_ps(_mm256_cmp_ps(oow, stored, kOrEqual ? _CMP_GE_OQ : _CMP_GT_OQ),
                                              _mm256_castsi256_ps(inside));
            const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_ps(pass));
            if (kWrite)
                for (uint32_t left = bits; left; left &= left - 1) {
                    const int32_t i = k + __builtin_ctz(left);
                    depth[i] = oows[i];
                }
            mask |= bits << k;
        }
    }
    return mask;
}

template uint32_t DepthStageAvx2<false, false>(float, float, float, float*, int32_t, float*);
template uint32_t DepthStageAvx2<false, true>(float, float, float, float*, int32_t, float*);
template uint32_t DepthStageAvx2<true, false>(float, float, float, float*, int32_t, float*);
template uint32_t DepthStageAvx2<true, true>(float, float, float, float*, int32_t, float*);

template <bool kBilinear, bool kFog, bool kGrey>
__attribute__((target("avx2"))) void ShadeSegmentAvx2(const ShadeSource& s, const ShadeRun& run) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i zero = _mm256_setzero_si256();
    // Fog colour channels in the upper 16 bits of the blue, green and red
    // lanes: ORed onto the texel they pair it with fog x F in one multiply-add.
    const int fogBlue = static_cast<int>((s.fogColour & 0xFF) << 16);
    const int fogGreen = static_cast<int>((s.fogColour & 0xFF00) << 8);
    const int fogRed = static_cast<int>(s.fogColour & 0xFF0000);
    const __m256i fogChannels =
        kFog ? _mm256_setr_epi32(fogBlue, fogGreen, fogRed, 0, fogBlue, fogGreen, fogRed, 0) : zero;
    Taps taps[2];
    for (int32_t first = 0; first < 16; first += 8) {
        if (((run.mask >> first) & 0xFF) == 0) continue;
        __m256i u, v;
        Coordinates(run, first, u, v);
        if (kBilinear) FetchBilinear(s, u, v, taps[first / 8]);
        else FetchPoint(s, u, v, taps[first / 8]);
        // The blend factor F of each pixel; pixels not shaded read no 1/w
        // and take the farthest position.
        if (kFog) {
            const __m256 oow = _mm256_maskload_ps(run.oows + first, Wanted(run.mask >> first));
            alignas(32) int32_t positions[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(positions), FogPositions(oow));
            for (int i = 0; i < 8; ++i) taps[first / 8].fog[i] = s.fogBlend[positions[i]];
        }
    }
    for (int32_t first = 0; first < 16; first += 8) {
        const uint32_t bits = (run.mask >> first) & 0xFF;
        if (bits == 0) continue;
        const __m256i k = _mm256_add_epi32(lanes, _mm256_set1_epi32(first));
        __m256i u, v;
        Coordinates(run, first, u, v);
        Quad texel;
        if (kBilinear) BilinearTexels(taps[first / 8], u, v, texel);
        else PointTexels(taps[first / 8], texel);

        const __m256i fog = kFog ? _mm256_load_si256(reinterpret_cast<const __m256i*>(taps[first / 8].fog)) : zero;
        Quad weights;
        if (kGrey) {
            const __m256i w = Weight<kFog>(_mm256_set1_epi32(s.greyFactor), fog);
            weights[0] = _mm256_shuffle_epi32(w, 0x00);
            weights[1] = _mm256_shuffle_epi32(w, 0x55);
            weights[2] = _mm256_shuffle_epi32(w, 0xAA);
            weights[3] = _mm256_shuffle_epi32(w, 0xFF);
        } else {
            __m256i channel[3];
            for (int c = 0; c < 3; ++c)
                channel[c] = Weight<kFog>(
                    ColourFactors(_mm256_add_epi32(_mm256_set1_epi32(run.colour[c]),
                                                   _mm256_mullo_epi32(k, _mm256_set1_epi32(run.colourStep[c])))),
                    fog);
            // Eight pixels' (red, green, blue) to the lane order of the texels.
            const __m256i blueGreenLow = _mm256_unpacklo_epi32(channel[2], channel[1]);
            const __m256i blueGreenHigh = _mm256_unpackhi_epi32(channel[2], channel[1]);
            const __m256i redLow = _mm256_unpacklo_epi32(channel[0], zero);
            const __m256i redHigh = _mm256_unpackhi_epi32(channel[0], zero);
            weights[0] = _mm256_unpacklo_epi64(blueGreenLow, redLow);
            weights[1] = _mm256_unpackhi_epi64(blueGreenLow, redLow);
            weights[2] = _mm256_unpacklo_epi64(blueGreenHigh, redHigh);
            weights[3] = _mm256_unpackhi_epi64(blueGreenHigh, redHigh);
        }
        __m256i shaded[4];
        for (int q = 0; q < 4; ++q)
            shaded[q] = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_or_si256(texel[q], fogChannels), weights[q]), 8);
        // Channels are 0..255, so the packs do not saturate; the pixel order
        // comes back as 0..3 in the low half and 4..7 in the high one.
        const __m256i pixels =
            _mm256_packus_epi16(_mm256_packus_epi32(shaded[0], shaded[1]), _mm256_packus_epi32(shaded[2], shaded[3]));
        // Masked stores are slow on some processors: a full store, or the
        // pixels one by one.
        if (bits == 0xFF) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(run.out + first), pixels);
        } else {
            alignas(32) uint32_t shadedPixels[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(shadedPixels), pixels);
            for (uint32_t left = bits; left; left &= left - 1) {
                const int32_t i = __builtin_ctz(left);
                run.out[first + i] = shadedPixels[i];
            }
        }
    }
}

template void ShadeSegmentAvx2<false, false, false>(const ShadeSource&, const ShadeRun&);
template void ShadeSegmentAvx2<false, false, true>(const ShadeSource&, const ShadeRun&);
template void ShadeSegmentAvx2<false, true, false>(const ShadeSource&, const ShadeRun&);
template void ShadeSegmentAvx2<false, true, true>(const ShadeSource&, const ShadeRun&);
template void ShadeSegmentAvx2<true, false, false>(const ShadeSource&, const ShadeRun&);
template void ShadeSegmentAvx2<true, false, true>(const ShadeSource&, const ShadeRun&);
template void ShadeSegmentAvx2<true, true, false>(const ShadeSource&, const ShadeRun&);
template void ShadeSegmentAvx2<true, true, true>(const ShadeSource&, const ShadeRun&);

namespace {

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

std::atomic<bool>& Avx2Switch() {
    static std::atomic<bool> use{ProcessorHasAvx2()};
    return use;
}

}  // namespace

bool Avx2SpansInUse() { return Avx2Switch().load(std::memory_order_relaxed); }

namespace detail {
bool UseAvx2Spans(bool wanted) {
    Avx2Switch().store(wanted && ProcessorHasAvx2(), std::memory_order_relaxed);
    return Avx2SpansInUse();
}
}  // namespace detail

#else

bool Avx2SpansInUse() { return false; }

namespace detail {
bool UseAvx2Spans(bool) { return false; }
}  // namespace detail

#endif

}  // namespace board
