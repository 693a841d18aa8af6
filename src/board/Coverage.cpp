// Which pixels of each row a polygon covers, and the clear command.
//
// For an edge from (x0, y0) down to (x1, y1) in 1/16 pixel, D = y1 - y0 > 0,
// the crossing with row j's sample line Y = 16 j + 8 is
//     X = x0 + (Y - y0) (x1 - x0) / D,
// and the first pixel whose centre 16 i + 8 is at or right of it is
//     e(j) = ceil((X - 8) / 16) = floor((N(j) + 16 D - 1) / (16 D)),
//     N(j) = (x0 - 8) D + (Y - y0) (x1 - x0).
// A left edge starts the span at e(j), a right edge ends it before e(j), so
// a centre on an edge belongs to the polygon on its right. N(j) grows by
// 16 (x1 - x0) per row, which the stepper adds as quotient and remainder:
// every row's value is exactly the one a direct division gives.
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/PixelMath.h"
#include "board/Raster.h"

namespace board {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

int64_t Numerator(const EdgeRecord& edge, int32_t row) {
    const int64_t divisor = static_cast<int64_t>(edge.y1 - edge.y0);
    const int64_t dx = static_cast<int64_t>(edge.x1) - edge.x0;
    const int64_t y = 16 * static_cast<int64_t>(row) + 8;
    return (static_cast<int64_t>(edge.x0) - 8) * divisor + (y - edge.y0) * dx + 16 * divisor - 1;
}

// e(j) by direct division, for the reference form.
int64_t EdgePixel(const EdgeRecord& edge, int32_t row) {
    return FloorDiv(Numerator(edge, row), 16 * static_cast<int64_t>(edge.y1 - edge.y0));
}

void StartStepper(const EdgeRecord& edge, int32_t row, EdgeStepper& stepper) {
    const int64_t divisor = 16 * static_cast<int64_t>(edge.y1 - edge.y0);
    const int64_t numerator = Numerator(edge, row);
    stepper.divisor = divisor;
    stepper.quotient = FloorDiv(numerator, divisor);
    stepper.remainder = numerator - stepper.quotient * divisor;
    const int64_t step = 16 * (static_cast<int64_t>(edge.x1) - edge.x0);
    stepper.quotientStep = FloorDiv(step, divisor);
    stepper.remainderStep = step - stepper.quotientStep * divisor;
    stepper.rowBegin = edge.rowBegin;
    stepper.rowEnd = edge.rowEnd;
    stepper.left = edge.left;
}

inline void Advance(EdgeStepper& stepper) {
    stepper.quotient += stepper.quotientStep;
    stepper.remainder += stepper.remainderStep;
    if (stepper.remainder >= stepper.divisor) {
        stepper.remainder -= stepper.divisor;
        ++stepper.quotient;
    }
}

// Fills 32-bit words, sixteen at a time where SSE2 is there (the compiler
// leaves the plain loop scalar, and a clear is a tenth of a frame's work).
template <typename Word>
void FillWords(Word* to, size_t count, Word value) {
    size_t i = 0;
#if defined(__SSE2__)
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const __m128i four = _mm_set1_epi32(static_cast<int32_t>(bits));
    for (; i + 16 <= count; i += 16) {
        __m128i* const out = reinterpret_cast<__m128i*>(to + i);
        _mm_storeu_si128(out, four);
        _mm_storeu_si128(out + 1, four);
        _mm_storeu_si128(out + 2, four);
        _mm_storeu_si128(out + 3, four);
    }
#endif
    for (; i < count; ++i) to[i] = value;
}

void ClearRows(const PolygonRecord& clear, int32_t rowBegin, int32_t rowEnd, const Targets& targets) {
    const size_t first = static_cast<size_t>(rowBegin) * kScreenWidth;
    const size_t count = static_cast<size_t>(rowEnd - rowBegin) * kScreenWidth;
    FillWords(targets.colour + first, count, clear.clearColour);
    FillWords(targets.depth + first, count, clear.clearDepth);
}

void FillSpan(const PolygonRecord& record, const Targets& targets, int32_t row, int64_t left, int64_t right,
              bool reference, RowScratch& scratch) {
    if (left < 0) left = 0;
    if (right > kScreenWidth) right = kScreenWidth;
    if (left >= right) return;
    scratch.fragments += right - left;
    const int32_t xBegin = static_cast<int32_t>(left), xEnd = static_cast<int32_t>(right);
    if (reference) ReferenceSpan(record, targets, row, xBegin, xEnd);
    else record.span(record, targets, row, xBegin, xEnd);
}

void DrawRowsByDivision(const PolygonRecord& record, const EdgeRecord* edges, int32_t rowBegin, int32_t rowEnd,
                        const Targets& targets, RowScratch& scratch) {
    for (int32_t row = rowBegin; row < rowEnd; ++row) {
        int64_t left = INT64_MIN, right = INT64_MAX;
        bool haveLeft = false, haveRight = false;
        for (int32_t i = 0; i < record.edgeCount; ++i) {
            const EdgeRecord& edge = edges[i];
            if (row < edge.rowBegin || row >= edge.rowEnd) continue;
            const int64_t pixel = EdgePixel(edge, row);
            if (edge.left) {
                left = std::max(left, pixel);
                haveLeft = true;
            } else {
                right = std::min(right, pixel);
                haveRight = true;
            }
        }
        if (haveLeft && haveRight) FillSpan(record, targets, row, left, right, true, scratch);
    }
}

}  // namespace

void DrawRecordRows(const PolygonRecord& record, const EdgeRecord* allEdges, int32_t rowBegin, int32_t rowEnd,
                    const Targets& targets, bool reference, RowScratch& scratch) {
    rowBegin = std::max(rowBegin, record.rowBegin);
    rowEnd = std::min(rowEnd, record.rowEnd);
    if (rowBegin >= rowEnd) return;
    if (record.isClear) {
        ClearRows(record, rowBegin, rowEnd, targets);
        return;
    }
    if (record.mergesLfb) {
        MergeLfbRows(targets, rowBegin, rowEnd);
        return;
    }
    const EdgeRecord* edges = allEdges + record.firstEdge;
    if (reference) {
        DrawRowsByDivision(record, edges, rowBegin, rowEnd, targets, scratch);
        return;
    }

    // Steppers for the edges that reach into these rows, started at their
    // first row here.
    std::vector<EdgeStepper>& steppers = scratch.steppers;
    steppers.clear();
    for (int32_t i = 0; i < record.edgeCount; ++i) {
        const EdgeRecord& edge = edges[i];
        if (edge.rowEnd <= rowBegin || edge.rowBegin >= rowEnd) continue;
        steppers.emplace_back();
        StartStepper(edge, std::max(rowBegin, edge.rowBegin), steppers.back());
    }
    for (int32_t row = rowBegin; row < rowEnd; ++row) {
        int64_t left = INT64_MIN, right = INT64_MAX;
        bool haveLeft = false, haveRight = false;
        for (EdgeStepper& stepper : steppers) {
            if (row < stepper.rowBegin || row >= stepper.rowEnd) continue;
            if (stepper.left) {
                left = std::max(left, stepper.quotient);
                haveLeft = true;
            } else {
                right = std::min(right, stepper.quotient);
                haveRight = true;
            }
            Advance(stepper);
        }
        if (haveLeft && haveRight) FillSpan(record, targets, row, left, right, false, scratch);
    }
}

}  // namespace board
