// The fills' fast path: finding, without walking it, a span that lies wholly
// behind what the depth buffer already holds. Most spans of a map view do
// (the map is drawn in object order, not front to back), and such a span
// changes no pixel, so it need not be walked at all.
#include <cmath>

#include "view/raster/RasterizerInternal.h"

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace raster {

// The span walk sets d(0) = inverseDepth and d(k) = fl(d(k - 1) + step),
// pixel k at column xl + k, and a pixel passes when d(k) >= depth. Each sum
// is rounded to nearest (a sum in the subnormal range is exact), so with
// u = 2^-24, N the last index (at most 2 * 65536 + 1, so N u < 2^-6) and
// A = |d(0)| + N |step|, which bounds the exact line d(0) + k step:
//   |d(k) - (d(0) + k step)| <= N u (M + |step|) = E, where
//   M = max |d(j)| <= (A + N u |step|) / (1 - N u) <= 1.04 (A + |step|),
// so E <= 1.04 N u (A + |step|). The test computes
// lin(k) = fl(fl(k step) + d(0)), within 2.1 u A of the line (and 2^-149 for
// a subnormal product), then ub(k) = fl(lin(k) + D): with
// D >= 2 (E + 3 u A) + 2^-126, ub(k) >= d(k) for every k, so a pixel whose
// depth exceeds ub(k) cannot pass. D below is that bound with room for the
// roundings of its own float arithmetic.
bool SpanHidden(const float* depth, int32_t xl, int32_t first, int32_t last, float inverseDepth, float step) {
    if (last <= first) return true;
    const float n = static_cast<float>(last - 1 - xl);
    const float absStep = std::fabs(step);
    const float a = std::fabs(inverseDepth) + n * absStep;
    // Far from overflow (which also refuses infinities and NaN), and narrow
    // enough for the bound.
    if (!(a < 1e30f) || !(n <= 140000.0f)) return false;
    const float margin = (2.2f * n + 8.0f) * 0x1p-24f * (a + absStep) + 0x1p-126f;
    int32_t x = first;
#if defined(__SSE2__) || defined(__x86_64__)
    const __m128 startDepth = _mm_set1_ps(inverseDepth);
    const __m128 steps = _mm_set1_ps(step);
    const __m128 margins = _mm_set1_ps(margin);
    const __m128 eight = _mm_set1_ps(8.0f);
    const float k0 = static_cast<float>(first - xl);
    __m128 k = _mm_setr_ps(k0, k0 + 1.0f, k0 + 2.0f, k0 + 3.0f);
    __m128 k4 = _mm_add_ps(k, _mm_set1_ps(4.0f));
    // Eight pixels a round; a pixel not below the depth buffer (or a NaN
    // there) may pass.
    for (; x + 8 <= last; x += 8) {
        const __m128 upper = _mm_add_ps(_mm_add_ps(_mm_mul_ps(k, steps), startDepth), margins);
        const __m128 upper4 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(k4, steps), startDepth), margins);
        const __m128 mayPass = _mm_or_ps(_mm_cmpnlt_ps(upper, _mm_loadu_ps(depth + x)),
                                         _mm_cmpnlt_ps(upper4, _mm_loadu_ps(depth + x + 4)));
        if (_mm_movemask_ps(mayPass) != 0) return false;
        k = _mm_add_ps(k, eight);
        k4 = _mm_add_ps(k4, eight);
    }
#endif
    for (; x < last; ++x) {
        const float upper = static_cast<float>(x - xl) * step + inverseDepth + margin;
        if (!(upper < depth[x])) return false;
    }
    return true;
}

}  // namespace raster
