// Bilinear picture scaling in fixed point: the plain form, an SSE2 form, and
// SSSE3 and AVX2 forms (multiply-adds of byte pairs) chosen when the
// processor has them; all compute the same pixels.
#include "platform/PictureScale.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// The SSSE3 and AVX2 forms carry their own target attributes, so they are built even when the rest
// of the code may assume no more than SSE2. ProcessorLevel then decides at run time whether they
// may be called.
#define VASP_SCALE_SSSE3 1
#endif

namespace platform::detail {

namespace {

// The top byte of a pixel, set on finished output only: the intermediate rows keep whatever
// blended value that byte has.
constexpr uint32_t kOpaque = 0xFF000000u;
// Weights are in 1/64: a weight and its complement fit the signed bytes of
// the SSSE3 multiply-add, and their products with a channel a 16-bit lane.
constexpr int32_t kOne = 64;
// The base-2 logarithm of kOne. The two must change together, or the weights no longer sum to what
// the shift divides by.
constexpr int32_t kShift = 6;

// (a (64 - w) + b w + 32) >> 6 on each of the four bytes.
inline uint32_t Blend(uint32_t a, uint32_t b, int32_t w) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // With weights 0 to 64 the sum is at most 255 * 64 + 32 = 16352, so a result never passes
        // 255 and never spills into the next byte. For 100 and 200 at w = 16: (4800 + 3200 + 32)
        // >> 6 = 125. The vector forms must round in just this way to give equal pixels.
        const uint32_t c = (ca * static_cast<uint32_t>(kOne - w) + cb * static_cast<uint32_t>(w) + kOne / 2) >> kShift;
        out |= c << shift;
    }
    return out;
}

// Strides count pixels, not bytes, and may exceed the width. Sizes of zero or less are refused
// here, so Taps never divides by zero and the row code can rely on at least one source pixel.
bool Usable(const ScaleSource& from, const ScaleTarget& to) {
    return from.pixels && to.pixels && from.width > 0 && from.height > 0 && from.stride >= from.width && to.width > 0 &&
           to.height > 0 && to.stride >= to.width;
}

#if defined(__SSE2__)

// Two output pixels from the source pixel pairs at `pairA` and `pairB` with
// their weights (four of 64 - w, then four of w, as 16-bit lanes).
inline __m128i BlendPairsSse2(const uint32_t* pairA, const uint32_t* pairB, __m128i weightsA, __m128i weightsB) {
    const __m128i zero = _mm_setzero_si128();
    // After widening, the left source pixel fills the low four lanes and the right one the high
    // four, which matches the weight order. Each half of the product is thus one pixel's share.
    const __m128i a =
        _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairA)), zero), weightsA);
    const __m128i b =
        _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairB)), zero), weightsB);
    // The unpacks put the left shares of both outputs in one register and the right shares in the
    // other, so a single addition finishes output A in the low half and output B in the high half.
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), _mm_set1_epi16(kOne / 2));
    return _mm_packus_epi16(_mm_srli_epi16(sum, kShift), zero);
}

// Four output pixels between two rows.
inline __m128i BlendRowsSse2(__m128i top, __m128i bottom, __m128i topWeight, __m128i bottomWeight) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(kOne / 2);
    const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), topWeight),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), bottomWeight)),
                                      half);
    const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), topWeight),
                                                     _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), bottomWeight)),
                                       half);
    return _mm_packus_epi16(_mm_srli_epi16(low, kShift), _mm_srli_epi16(high, kShift));
}

#endif

#if defined(VASP_SCALE_SSSE3)

// The widest form the processor has: 2 AVX2, 1 SSSE3, 0 SSE2 only.
int32_t ProcessorLevel() {
    // Worked out on the first call and kept, since ScaledRow and Scale ask again for every row.
    // The forms for a level must not run below it: the processor would meet instructions it does
    // not have.
    static const int32_t level = __builtin_cpu_supports("avx2") ? 2 : (__builtin_cpu_supports("ssse3") ? 1 : 0);
    return level;
}

// Channel bytes of a pixel pair side by side, (a0 b0 a1 b1 a2 b2 a3 b3), for
// two pairs: one multiply-add of byte pairs then blends each channel.
__attribute__((target("ssse3"))) void ScaleRowSsse3(const uint32_t* in, const int32_t* indices,
                                                    const uint8_t* pairWeights, uint32_t* out, int32_t count) {
    const __m128i interleave = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m128i half = _mm_set1_epi16(kOne / 2);
    // An odd last pixel is left unwritten, and no count is returned; the caller works out where
    // this stopped.
    for (int32_t x = 0; x + 2 <= count; x += 2) {
        const __m128i pairs =
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + indices[x])),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + indices[x + 1])));
        const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairWeights + 8 * x));
        // The multiply-add takes its first operand as unsigned bytes and its second as signed, so
        // the pixels must come first and the weights second. Its sums reach at most 16320, far
        // from the saturation limit of 32767.
        const __m128i sum = _mm_add_epi16(_mm_maddubs_epi16(_mm_shuffle_epi8(pairs, interleave), weights), half);
        // Only the low 8 bytes are stored, so the second operand of the pack is filler.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(_mm_srli_epi16(sum, kShift), sum));
    }
}

// Blends whole groups of four and returns how many pixels were written; the caller finishes the
// rest.
__attribute__((target("ssse3"))) int32_t BlendRowsSsse3(const uint32_t* top, const uint32_t* bottom, int32_t w,
                                                        uint32_t* out, int32_t count) {
    // Each lane holds 64 - w in its low byte and w in its high byte, matching the unpacks below,
    // which put the top row's byte before the bottom row's. For w = 16 the lane is 0x1030: 48 for
    // the top, 16 for the bottom.
    const __m128i weights = _mm_set1_epi16(static_cast<int16_t>(w << 8 | (kOne - w)));
    const __m128i half = _mm_set1_epi16(kOne / 2), opaque = _mm_set1_epi32(static_cast<int32_t>(kOpaque));
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
        const __m128i low = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), weights), half);
        const __m128i high = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), weights), half);
        const __m128i pixels = _mm_packus_epi16(_mm_srli_epi16(low, kShift), _mm_srli_epi16(high, kShift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(pixels, opaque));
    }
    return x;
}

// The same four and eight pixels at a time. Byte shuffles, multiply-adds
// and packs work within each 128-bit half, so the halves hold pixels in order.
__attribute__((target("avx2"))) int32_t ScaleRowAvx2(const uint32_t* in, const int32_t* indices,
                                                     const uint8_t* pairWeights, uint32_t* out, int32_t count) {
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                                                3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i half = _mm256_set1_epi16(kOne / 2);
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        auto pairs = [&](int32_t first) {
            return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + indices[first])),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + indices[first + 1])));
        };
        // Pixels x and x + 1 go in the low half and x + 2 and x + 3 in the high half, the order in
        // which their weights lie in memory.
        const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(pairs(x)), pairs(x + 2), 1);
        const __m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairWeights + 8 * x));
        const __m256i sum =
            _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(both, interleave), weights), half);
        const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(sum, kShift), sum);
        // Pixels 0, 1 in the low half's first 8 bytes, 2, 3 in the high half's.
        const __m256i ordered = _mm256_permute4x64_epi64(packed, 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(ordered));
    }
    return x;
}

// Whole groups of eight, with the count returned as in the SSSE3 form. No reordering is needed at
// the end: the unpacks leave pixels 0, 1, 4, 5 in `low` and 2, 3, 6, 7 in `high`, and the pack,
// working by halves too, restores 0 to 7.
__attribute__((target("avx2"))) int32_t BlendRowsAvx2(const uint32_t* top, const uint32_t* bottom, int32_t w,
                                                      uint32_t* out, int32_t count) {
    const __m256i weights = _mm256_set1_epi16(static_cast<int16_t>(w << 8 | (kOne - w)));
    const __m256i half = _mm256_set1_epi16(kOne / 2), opaque = _mm256_set1_epi32(static_cast<int32_t>(kOpaque));
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + x));
        const __m256i low = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights), half);
        const __m256i high = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights), half);
        const __m256i pixels = _mm256_packus_epi16(_mm256_srli_epi16(low, kShift), _mm256_srli_epi16(high, kShift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(pixels, opaque));
    }
    return x;
}

#endif

}  // namespace

// The lower of what the processor offers and maxLevel_, so the limit can force a narrower form but
// never enable one the processor lacks. Level 0 still uses the SSE2 loops where they are built.
int32_t PictureScaler::Level() const {
#if defined(VASP_SCALE_SSSE3)
    return ProcessorLevel() < maxLevel_ ? ProcessorLevel() : maxLevel_;
#else
    return 0;
#endif
}

// For each target pixel, the first of two neighbouring source pixels and the weight of the second.
// Source 2 to target 4 gives positions -16, 16, 48 and 80, clamped to 0, 16, 48 and 64: index 0
// throughout, with weights 0, 16, 48 and 64.
std::vector<PictureScaler::Tap> PictureScaler::Taps(int32_t source, int32_t target) {
    std::vector<Tap> taps(static_cast<size_t>(target));
    const int64_t last = (static_cast<int64_t>(source) - 1) * kOne;
    for (int32_t i = 0; i < target; ++i) {
        // (i + 1/2) source / target - 1/2 in 1/64 pixel, rounded down.
        int64_t position =
            (static_cast<int64_t>(2 * i + 1) * source * kOne) / (2 * static_cast<int64_t>(target)) - kOne / 2;
        if (position < 0) position = 0;
        if (position > last) position = last;
        Tap& tap = taps[static_cast<size_t>(i)];
        // Pairs of neighbours: the last pixel is the second of the last pair.
        tap.index = static_cast<int32_t>(position / kOne);
        // Keeps index + 1 inside the source, which the 8-byte pair loads depend on. A position on
        // the last pixel moves back one index and gets weight 64, so weights run from 0 to 64
        // inclusive.
        if (tap.index > source - 2) tap.index = source >= 2 ? source - 2 : 0;
        // A source of one pixel has no second neighbour, so weight 0 makes the result that pixel
        // alone.
        tap.weight = source >= 2 ? static_cast<int32_t>(position - int64_t{tap.index} * kOne) : 0;
    }
    return taps;
}

// The plain form without cached rows or vector code, for comparison with Scale. It blends across
// first and then down, rounding to bytes after each step; Scale must keep that order to match it.
void PictureScaler::ScaleReference(const ScaleSource& from, const ScaleTarget& to) {
    if (!Usable(from, to)) return;
    const std::vector<Tap> columns = Taps(from.width, to.width), rows = Taps(from.height, to.height);
    auto at = [&](int32_t x, int32_t y) {
        // Taps keeps index + 1 in range except for a source one pixel wide or high, where the
        // neighbour becomes the pixel itself.
        if (x >= from.width) x = from.width - 1;
        if (y >= from.height) y = from.height - 1;
        return from.pixels[static_cast<size_t>(y) * static_cast<size_t>(from.stride) + static_cast<size_t>(x)];
    };
    for (int32_t y = 0; y < to.height; ++y) {
        const Tap& row = rows[static_cast<size_t>(y)];
        uint32_t* out = to.pixels + static_cast<size_t>(y) * static_cast<size_t>(to.stride);
        for (int32_t x = 0; x < to.width; ++x) {
            const Tap& column = columns[static_cast<size_t>(x)];
            const uint32_t top = Blend(at(column.index, row.index), at(column.index + 1, row.index), column.weight);
            const uint32_t bottom =
                Blend(at(column.index, row.index + 1), at(column.index + 1, row.index + 1), column.weight);
            out[x] = Blend(top, bottom, row.weight) | kOpaque;
        }
    }
}

// Must run before ScaledRow, which relies on the column tables, the row buffers and toWidth_ set
// here.
void PictureScaler::Prepare(const ScaleSource& from, const ScaleTarget& to) {
    // The picture is new even when its size is not.
    scaledRow_[0] = scaledRow_[1] = -1;
    // The tables depend on the four sizes alone, so pictures of an unchanged size reuse them.
    if (from.width == fromWidth_ && from.height == fromHeight_ && to.width == toWidth_ && to.height == toHeight_)
        return;
    fromWidth_ = from.width;
    fromHeight_ = from.height;
    toWidth_ = to.width;
    toHeight_ = to.height;
    columns_ = Taps(from.width, to.width);
    rows_ = Taps(from.height, to.height);
    columnIndices_.resize(columns_.size());
    // Eight 16-bit weights per output pixel, one full SSE2 register; pairWeights_ holds the same
    // weights as eight alternating bytes for the multiply-add forms.
    columnWeights_.resize(columns_.size() * 8);
    pairWeights_.resize(columns_.size() * 8);
    for (size_t x = 0; x < columns_.size(); ++x) {
        const int32_t w = columns_[x].weight;
        columnIndices_[x] = columns_[x].index;
        for (size_t k = 0; k < 4; ++k) {
            columnWeights_[8 * x + k] = static_cast<uint16_t>(kOne - w);
            columnWeights_[8 * x + 4 + k] = static_cast<uint16_t>(w);
            pairWeights_[8 * x + 2 * k] = static_cast<uint8_t>(kOne - w);
            pairWeights_[8 * x + 2 * k + 1] = static_cast<uint8_t>(w);
        }
    }
    for (std::vector<uint32_t>& row : scaled_) row.assign(static_cast<size_t>(to.width), 0);
}

// Returns source row `row` scaled to the target width, from one of two cached slots. `keep` is the
// other row the current output line needs, and its slot is not overwritten. The pointer holds good
// until its slot is refilled.
const uint32_t* PictureScaler::ScaledRow(const ScaleSource& from, int32_t row, int32_t keep) {
    for (int32_t slot = 0; slot < 2; ++slot)
        if (scaledRow_[slot] == row) return scaled_[slot].data();
    // Going from source rows 3 and 4 to 4 and 5, row 4 is found in its slot and row 5 replaces row
    // 3. Since row indices never fall, each source row is scaled at most once per picture.
    const int32_t slot = scaledRow_[0] == keep ? 1 : 0;
    scaledRow_[slot] = row;
    uint32_t* out = scaled_[slot].data();
    const uint32_t* in = from.pixels + static_cast<size_t>(row) * static_cast<size_t>(from.stride);
    int32_t x = 0;
    // The vector forms read each pair as one 8-byte load: two source pixels.
    if (from.width >= 2) {
#if defined(VASP_SCALE_SSSE3)
        const int32_t level = Level();
        if (level >= 2) x = ScaleRowAvx2(in, columnIndices_.data(), pairWeights_.data(), out, toWidth_);
        if (level >= 1) {
            // The indices count from the start of the source row, so `in` stays put while the
            // tables and the output move on by x.
            ScaleRowSsse3(in + 0, columnIndices_.data() + x, pairWeights_.data() + 8 * x, out + x, toWidth_ - x);
            // The AVX2 form stops at a multiple of 4, so the SSSE3 form ends at the even part of
            // the width. A width of 7 at level 2 splits into 4, 2 and 1, the last done by the
            // plain loop.
            x = toWidth_ & ~1;
        }
#endif
#if defined(__SSE2__)
        const __m128i* weights = reinterpret_cast<const __m128i*>(columnWeights_.data());
        // Each output pixel owns one register of weights, so `weights + x` steps by pixels. After
        // a wider form no pair is left and this loop does nothing.
        for (; x + 2 <= toWidth_; x += 2)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x),
                             BlendPairsSse2(in + columnIndices_[x], in + columnIndices_[x + 1],
                                            _mm_loadu_si128(weights + x), _mm_loadu_si128(weights + x + 1)));
#endif
    }
    for (; x < toWidth_; ++x) {
        const Tap& column = columns_[static_cast<size_t>(x)];
        const int32_t next = column.index + 1 < from.width ? column.index + 1 : column.index;
        out[x] = Blend(in[column.index], in[next], column.weight);
    }
    return out;
}

void PictureScaler::Scale(const ScaleSource& from, const ScaleTarget& to) {
    if (!Usable(from, to)) return;
    Prepare(from, to);
    for (int32_t y = 0; y < to.height; ++y) {
        const Tap& row = rows_[static_cast<size_t>(y)];
        const int32_t second = row.index + 1 < from.height ? row.index + 1 : row.index;
        const uint32_t* top = ScaledRow(from, row.index, second);
        // With weight 0 the second row has no effect, so it is not scaled. Otherwise passing
        // row.index as `keep` stops this call from overwriting the row `top` points to.
        const uint32_t* bottom = row.weight == 0 ? top : ScaledRow(from, second, row.index);
        uint32_t* out = to.pixels + static_cast<size_t>(y) * static_cast<size_t>(to.stride);
        const int32_t w = row.weight;
        int32_t x = 0;
        if (w == 0) {
            // Blend with w = 0 gives (64 a + 32) >> 6 = a, so copying yields the same pixels as
            // the full calculation.
            for (; x < to.width; ++x) out[x] = top[x] | kOpaque;
            continue;
        }
#if defined(VASP_SCALE_SSSE3)
        const int32_t level = Level();
        if (level >= 2) x = BlendRowsAvx2(top, bottom, w, out, to.width);
        // Takes up at most one group of four after the AVX2 form: a width of 15 at level 2 goes as
        // 8, 4 and then 3 in the plain loop.
        if (level >= 1) x += BlendRowsSsse3(top + x, bottom + x, w, out + x, to.width - x);
#endif
#if defined(__SSE2__)
        const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(kOpaque));
        const __m128i topWeight = _mm_set1_epi16(static_cast<int16_t>(kOne - w));
        const __m128i bottomWeight = _mm_set1_epi16(static_cast<int16_t>(w));
        for (; x + 4 <= to.width; x += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_or_si128(BlendRowsSse2(a, b, topWeight, bottomWeight), opaque));
        }
#endif
        // Finishes the last pixels of a line, or the whole line where no vector form is built.
        for (; x < to.width; ++x) out[x] = Blend(top[x], bottom[x], w) | kOpaque;
    }
}

}  // namespace platform::detail
