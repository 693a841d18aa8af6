// The board's frame: clear, swap with retrace pacing, the linear frame
// buffer view of the back buffer, and the display switch.
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/Board.h"

namespace board {

namespace {

// A 16-bit w in 4.12 floating point to the 1/w the depth buffer holds.
float DepthFromW16(uint16_t value) {
    const int32_t exponent = value >> 12;
    const float mantissa = 1.0f + static_cast<float>(value & 0xFFF) / 4096.0f;
    return 1.0f / std::ldexp(mantissa, exponent);
}

// 5 bits to 8 by repeating the top bits, so 31 becomes 255 and 0 stays 0.
inline uint32_t Expand5(uint32_t five) { return (five << 3) | (five >> 2); }

inline uint32_t From555(uint16_t pixel) {
    return (Expand5((pixel >> 10) & 31) << 16) | (Expand5((pixel >> 5) & 31) << 8) | Expand5(pixel & 31);
}

}  // namespace

void Board::BufferClear(uint32_t abgr, uint8_t, uint16_t depth) {
    if (!open_) return;
    PolygonRecord& clear = queue_.NextRecord();
    clear.isClear = true;
    clear.rowBegin = 0;
    clear.rowEnd = kScreenHeight;
    clear.clearColour = ColourFromAbgr(abgr);
    clear.clearDepth = DepthFromW16(depth);
    queue_.Commit();
}

int32_t Board::BufferNumPending() const { return 0; }

void Board::BufferSwap(int32_t interval) {
    if (!open_) return;
    if (lfbOpen_) MergeLfb();
    Flush();
    if (interval > 0) {
        // Retraces fall at whole multiples of 1/60 s of the clock; the swap
        // waits for the interval-th one after now.
        const int64_t now = clock_();
        const int64_t retrace = now / kRetraceNanoseconds + interval;
        sleeper_(retrace * kRetraceNanoseconds);
    }
    front_ = 1 - front_;
    queue_.SetTargets(Targets{back(), depth_.get(), lfb_.get()});
    // A swap that waits for no retrace asks for frames as fast as they come.
    queue_.SetEager(interval <= 0);
    ++swaps_;
}

void Board::LfbBegin() {
    if (!open_) return;
    // A merge still queued would take this bracket's pixels at its own
    // place in the drawing order.
    if (lfbMergeQueued_) Flush();
    lfbOpen_ = true;
}

void Board::LfbEnd() {
    if (!open_ || !lfbOpen_) return;
    MergeLfb();
    lfbOpen_ = false;
}

void Board::LfbBypassMode(int32_t mode) { lfbBypass_ = mode; }

void Board::LfbWriteMode(int32_t mode) {
    // 5-5-5 is the one write format; the call is kept for completeness.
    lfbWriteMode_ = mode;
}

uint16_t* Board::LfbGetWritePtr(int32_t buffer) {
    if (!open_ || buffer != kBufferBackBuffer) return nullptr;
    return lfb_.get();
}

// The merge is drawn in order with the polygons, band by band.
void Board::MergeLfb() {
    PolygonRecord& merge = queue_.NextRecord();
    merge.mergesLfb = true;
    merge.rowBegin = 0;
    merge.rowEnd = kScreenHeight;
    queue_.Commit();
    lfbMergeQueued_ = true;
}

// Nearly all of the view is untouched: eight pixels are compared at a time
// and only groups holding a written pixel are looked at one by one.
void MergeLfbRows(const Targets& targets, int32_t rowBegin, int32_t rowEnd) {
    for (int32_t y = rowBegin; y < rowEnd; ++y) {
        uint16_t* const row = targets.lfb + static_cast<size_t>(y) * kLfbStridePixels;
        uint32_t* const pixels = targets.colour + static_cast<size_t>(y) * kScreenWidth;
        static_assert(kScreenWidth % 8 == 0, "rows are whole groups of eight");
        for (int32_t x = 0; x < kScreenWidth; x += 8) {
#if defined(__SSE2__)
            const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i untouched = _mm_cmpeq_epi16(group, _mm_set1_epi16(static_cast<int16_t>(kLfbUntouched)));
            if (_mm_movemask_epi8(untouched) == 0xFFFF) continue;
#else
            uint64_t four[2];
            std::memcpy(four, row + x, sizeof four);
            constexpr uint64_t kUntouched4 = 0x0001000100010001ull * kLfbUntouched;
            if (four[0] == kUntouched4 && four[1] == kUntouched4) continue;
#endif
            for (int32_t i = x; i < x + 8; ++i) {
                if (row[i] == kLfbUntouched) continue;
                pixels[i] = From555(row[i]);
                row[i] = kLfbUntouched;
            }
        }
    }
}

void Board::SetPassthruMode(int32_t on) { passthru_ = on != 0; }

const uint32_t* Board::FrontBuffer() const { return open_ ? colour_[front_].get() : nullptr; }

const uint32_t* Board::BackBuffer() {
    if (!open_) return nullptr;
    Flush();
    return back();
}

}  // namespace board
