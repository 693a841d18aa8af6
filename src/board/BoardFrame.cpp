// The board's frame: clear, swap with retrace pacing, the linear frame
// buffer view of the back buffer, and the display switch.
#include <cmath>
#include <cstring>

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
    Flush();
    if (lfbOpen_) MergeLfb();
    if (interval > 0) {
        // Retraces fall at whole multiples of 1/60 s of the clock; the swap
        // waits for the interval-th one after now.
        const int64_t now = clock_();
        const int64_t retrace = now / kRetraceNanoseconds + interval;
        sleeper_(retrace * kRetraceNanoseconds);
    }
    front_ = 1 - front_;
    queue_.SetTargets(Targets{back(), depth_.get()});
    ++swaps_;
}

void Board::LfbBegin() {
    if (!open_) return;
    Flush();
    lfbOpen_ = true;
}

void Board::LfbEnd() {
    if (!open_ || !lfbOpen_) return;
    Flush();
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

// Copies every written pixel of the visible 640 columns into the back
// buffer and marks it untouched again. Four pixels are compared at a time,
// since nearly all of the view is untouched.
void Board::MergeLfb() {
    uint32_t* const target = back();
    constexpr uint64_t kUntouched4 = 0x0001000100010001ull * kLfbUntouched;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        uint16_t* const row = lfb_.get() + static_cast<size_t>(y) * kLfbStridePixels;
        uint32_t* const pixels = target + static_cast<size_t>(y) * kScreenWidth;
        for (int32_t x = 0; x < kScreenWidth; x += 4) {
            uint64_t four;
            std::memcpy(&four, row + x, sizeof four);
            if (four == kUntouched4) continue;
            for (int32_t i = x; i < x + 4; ++i) {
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
