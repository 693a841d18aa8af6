// The frame: clear and swap, retrace pacing on the board's clock, the linear
// frame buffer's 16-bit 5-5-5 layout with its 2048-byte rows, passthru.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "board/Board.h"

using namespace boardtest;

namespace {

constexpr int64_t kPeriod = board::Board::kRetraceNanoseconds;

TEST(BoardFrame, SwapShowsTheBackBufferAndHandsBackTheOldFront) {
    board::Board b;
    OpenBoard(b);
    b.BufferClear(0x000000FF, 0, 0xFFFF);  // red, given as 0xAABBGGRR
    b.BufferSwap(0);
    EXPECT_EQ(b.FrontBuffer()[0], 0xFF0000u);
    b.BufferClear(0x00FF0000, 0, 0xFFFF);  // blue
    EXPECT_EQ(b.FrontBuffer()[0], 0xFF0000u) << "drawing goes to the back buffer";
    b.BufferSwap(0);
    EXPECT_EQ(b.FrontBuffer()[639 + 479 * 640], 0x0000FFu);
    EXPECT_EQ(BackPixel(b, 0, 0), 0xFF0000u);
    EXPECT_EQ(b.BufferNumPending(), 0);
    EXPECT_EQ(b.swapCount(), 2);
}

struct FakeClock {
    int64_t now = 0;
    std::vector<int64_t> waits;
    void Attach(board::Board& b) {
        b.SetClock([this] { return now; },
                   [this](int64_t until) {
                       waits.push_back(until);
                       if (until > now) now = until;
                   });
    }
};

TEST(BoardFrame, SwapIntervalOneWaitsForTheNextRetraceAndZeroDoesNotWait) {
    board::Board b;
    OpenBoard(b);
    FakeClock clock;
    clock.Attach(b);
    clock.now = kPeriod * 10 + kPeriod / 2;
    b.BufferSwap(1);
    ASSERT_EQ(clock.waits.size(), 1u);
    EXPECT_EQ(clock.waits[0], kPeriod * 11);
    // Right at a retrace, the next one is a whole period away.
    b.BufferSwap(1);
    EXPECT_EQ(clock.waits.back(), kPeriod * 12);
    b.BufferSwap(2);
    EXPECT_EQ(clock.waits.back(), kPeriod * 14);
    b.BufferSwap(0);
    EXPECT_EQ(clock.waits.size(), 3u);
    EXPECT_EQ(b.swapCount(), 4);
}

void WritePair(uint16_t* lfb, int32_t x, int32_t y, uint32_t word) {
    std::memcpy(reinterpret_cast<uint8_t*>(lfb) + y * 2048 + x * 2, &word, sizeof word);
}

TEST(BoardFrame, LinearFrameBufferPairsLandOnTheirPixelsAndShowAfterTheSwap) {
    board::Board b;
    OpenBoard(b, 0x808080);
    b.LfbBegin();
    b.LfbBypassMode(board::kLfbBypassEnable);
    uint16_t* lfb = b.LfbGetWritePtr(board::kBufferBackBuffer);
    ASSERT_NE(lfb, nullptr);
    WritePair(lfb, 10, 5, 0x0000FFFF);     // left white, right black
    WritePair(lfb, 20, 5, 0xFFFF0000);     // left black, right white
    WritePair(lfb, 636, 479, 0xFFFFFFFF);  // the last visible pair
    WritePair(lfb, 640, 7, 0xFFFFFFFF);    // beyond the visible width: not shown
    lfb[3 * 1024 + 0] = 0x7C00;            // 5-5-5 red
    lfb[3 * 1024 + 1] = 0x03E0;            // green
    lfb[3 * 1024 + 2] = 0x001F;            // blue
    lfb[3 * 1024 + 3] = 0x4210;            // 16 of 31 per channel: 132
    b.LfbEnd();
    b.LfbBypassMode(board::kLfbBypassDisable);
    b.BufferSwap(0);
    const uint32_t* front = b.FrontBuffer();
    auto at = [&](int32_t x, int32_t y) { return front[y * 640 + x]; };
    EXPECT_EQ(at(9, 5), 0x808080u);
    EXPECT_EQ(at(10, 5), 0xFFFFFFu);
    EXPECT_EQ(at(11, 5), 0x000000u);
    EXPECT_EQ(at(12, 5), 0x808080u);
    EXPECT_EQ(at(20, 5), 0x000000u);
    EXPECT_EQ(at(21, 5), 0xFFFFFFu);
    EXPECT_EQ(at(10, 4), 0x808080u);
    EXPECT_EQ(at(10, 6), 0x808080u);
    EXPECT_EQ(at(636, 479), 0xFFFFFFu);
    EXPECT_EQ(at(637, 479), 0xFFFFFFu);
    EXPECT_EQ(at(0, 8), 0x808080u) << "a write past column 639 wraps onto no row";
    EXPECT_EQ(at(0, 3), 0xFF0000u);
    EXPECT_EQ(at(1, 3), 0x00FF00u);
    EXPECT_EQ(at(2, 3), 0x0000FFu);
    EXPECT_EQ(at(3, 3), 0x848484u);
    EXPECT_EQ(at(4, 3), 0x808080u);

    // The next frame starts from the scene alone: written pixels are not kept.
    b.BufferClear(0, 0, 0xFFFF);
    b.LfbBegin();
    b.LfbEnd();
    b.BufferSwap(0);
    EXPECT_EQ(b.FrontBuffer()[5 * 640 + 10], 0u);
}

TEST(BoardFrame, LinearFrameBufferWritesGoOverPolygonsDrawnBeforeTheBracket) {
    board::Board b;
    OpenBoard(b);
    DrawRect(b, 0, 0, 8, 8, 0, 0, 0, 0);  // white
    b.LfbBegin();
    uint16_t* lfb = b.LfbGetWritePtr(board::kBufferBackBuffer);
    WritePair(lfb, 2, 2, 0x0000FFFF);
    b.LfbEnd();
    EXPECT_EQ(BackPixel(b, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(BackPixel(b, 3, 2), 0x000000u);
    EXPECT_EQ(BackPixel(b, 4, 2), 0xFFFFFFu);
}

TEST(BoardFrame, LinearFrameBufferBracketsKeepTheirPlaceAmongPolygons) {
    // Paced and eager, with one thread and with helpers: a bracket goes over
    // what was drawn before it and under what is drawn after it, two
    // brackets in a row both show, and a swap inside a bracket shows it.
    for (const bool eager : {false, true})
        for (const int32_t threads : {1, 4}) {
            board::Board b;
            b.SetThreadCount(threads);
            OpenBoard(b);
            if (eager) b.BufferSwap(0);
            // Both textures downloaded first: a download draws what is queued.
            const std::vector<uint8_t> red = {2};
            LoadTexture(b, 1, 1, red, 64);
            LoadTexture(b, 1, 1, {1}, 0);
            b.BufferClear(0, 0, 0xFFFF);
            DrawRect(b, 0, 0, 640, 480, 0, 0, 0, 0);  // white, enough work to be handed over at once
            b.LfbBegin();
            uint16_t* lfb = b.LfbGetWritePtr(board::kBufferBackBuffer);
            lfb[2 * 1024 + 2] = 0;  // black
            lfb[2 * 1024 + 6] = 0;
            b.LfbEnd();
            b.TexSource(board::kTmu0, 64, board::kMipMapLevelMaskBoth, TextureInfoFor(1, 1, red.data()));
            DrawRect(b, 5, 0, 640, 8, 0, 0, 0, 0);  // red over the second black pixel
            b.LfbBegin();
            lfb[2 * 1024 + 7] = 0x03E0;  // green over the red
            b.LfbEnd();
            b.LfbBegin();
            lfb[2 * 1024 + 8] = 0x001F;  // blue
            b.LfbEnd();
            b.LfbBegin();
            lfb[2 * 1024 + 9] = 0x7C00;  // red, shown by the swap inside the bracket
            b.BufferSwap(0);
            b.LfbEnd();
            const uint32_t* front = b.FrontBuffer();
            const std::string where = "eager " + std::to_string(eager) + ", " + std::to_string(threads) + " threads";
            EXPECT_EQ(front[2 * 640 + 2], 0x000000u) << where;
            EXPECT_EQ(front[2 * 640 + 6], 0xFF0000u) << where;
            EXPECT_EQ(front[2 * 640 + 7], 0x00FF00u) << where;
            EXPECT_EQ(front[2 * 640 + 8], 0x0000FFu) << where;
            EXPECT_EQ(front[2 * 640 + 9], 0xFF0000u) << where;
            EXPECT_EQ(front[2 * 640 + 10], 0xFF0000u) << where;
            EXPECT_EQ(front[2 * 640 + 3], 0xFFFFFFu) << where;
            EXPECT_EQ(front[300 * 640 + 300], 0xFFFFFFu) << where;
        }
}

TEST(BoardFrame, OnlyTheBackBufferOfAnOpenBoardHasAWritePointer) {
    board::Board b;
    EXPECT_EQ(b.LfbGetWritePtr(board::kBufferBackBuffer), nullptr);
    OpenBoard(b);
    EXPECT_EQ(b.LfbGetWritePtr(0), nullptr);
    EXPECT_EQ(b.LfbGetWritePtr(2), nullptr);
    EXPECT_NE(b.LfbGetWritePtr(board::kBufferBackBuffer), nullptr);
}

TEST(BoardFrame, PassthruIsOnWhileOpenUntilSwitchedAndOffAfterShutdown) {
    board::Board b;
    EXPECT_FALSE(b.passthru());
    OpenBoard(b);
    EXPECT_TRUE(b.passthru());
    b.SetPassthruMode(0);
    EXPECT_FALSE(b.passthru());
    b.SetPassthruMode(1);
    EXPECT_TRUE(b.passthru());
    b.Shutdown();
    EXPECT_FALSE(b.passthru());
}

TEST(BoardFrame, ClearResetsDepthSoTheNextFrameDrawsAgain) {
    board::Board b;
    OpenBoard(b);
    b.SetDepthBufferMode(board::kDepthBufferWBuffer);
    b.SetDepthFunction(board::kCompareLess);
    DrawRect(b, 0, 0, 4, 4, 0, 0, 0, 0, 0.5f, 255.0f);
    b.BufferSwap(0);
    b.BufferClear(0, 0, 0xFFFF);
    DrawRect(b, 0, 0, 4, 4, 0, 0, 0, 0, 0.25f, 100.0f);  // farther than last frame's square
    EXPECT_EQ(BackPixel(b, 1, 1), 0x636363u);
}

}  // namespace
