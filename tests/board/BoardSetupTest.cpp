// Set-up and teardown: the queries (and their injected failures), the one
// mode Open takes, Shutdown and opening again, and the fog table helper.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "BoardTestSupport.h"
#include "board/Board.h"
#include "board/Fog.h"

using namespace boardtest;

namespace {

// Does not call Init, and returns Open's result instead of asserting it, so a test can expect a
// refusal. The defaults are values Open accepts, which lets a test change one argument at a time.
bool OpenWith(board::Board& b, int32_t resolution, int32_t format = board::kColorFormatAbgr,
              int32_t origin = board::kOriginUpperLeft, int32_t buffers = 2) {
    return b.Open(resolution, board::kRefresh60Hz, format, origin, board::kSmoothingEnable, buffers);
}

TEST(BoardSetup, QueriesReportOneBoardWithItsTextureMemory) {
    board::Board b;
    board::HardwareConfig config;
    ASSERT_TRUE(b.QueryBoards(config));
    EXPECT_EQ(config.boardCount, 1);
    b.Init();
    ASSERT_TRUE(b.QueryHardware(config));
    EXPECT_EQ(config.textureMemoryBytes, static_cast<int32_t>(board::kTextureMemoryBytes));
    EXPECT_GE(board::kTextureMemoryBytes, 4u << 20);
}

// Each row sets one failure bit and gives the result expected of each of the three steps. The
// second row also shows that Open succeeds after a failed QueryHardware.
TEST(BoardSetup, InjectedFailuresFailTheirStepOnly) {
    struct Step {
        uint32_t failure;
        bool boards, hardware, open;
    };
    for (const Step& step :
         {Step{board::kFailQueryBoards, false, true, true}, Step{board::kFailQueryHardware, true, false, true},
          Step{board::kFailOpen, true, true, false}}) {
        // A new board for each row, so neither an open board nor an earlier failure bit carries
        // over.
        board::Board b;
        b.SetInjectedFailures(step.failure);
        board::HardwareConfig config;
        EXPECT_EQ(b.QueryBoards(config), step.boards) << step.failure;
        b.Init();
        EXPECT_EQ(b.QueryHardware(config), step.hardware) << step.failure;
        EXPECT_EQ(OpenWith(b, board::kResolution640x480), step.open) << step.failure;
    }
}

TEST(BoardSetup, FailuresAreNamedByWords) {
    using namespace board;
    EXPECT_EQ(ParseBoardFailures(nullptr), kFailNone);
    EXPECT_EQ(ParseBoardFailures(""), kFailNone);
    EXPECT_EQ(ParseBoardFailures("boards"), kFailQueryBoards);
    EXPECT_EQ(ParseBoardFailures("hardware,open"), kFailQueryHardware | kFailOpen);
    EXPECT_EQ(ParseBoardFailures("open boards"), kFailOpen | kFailQueryBoards);
    // Words must match whole: "bored" sets no bit, the empty entries are skipped, and "open" after
    // them still counts.
    EXPECT_EQ(ParseBoardFailures("bored,,open,"), kFailOpen);
}

TEST(BoardSetup, OpenTakesOnly640x480) {
    for (int32_t resolution = 0; resolution < 16; ++resolution) {
        // A new board for each code, because a board that is already open refuses a second Open
        // whatever the resolution.
        board::Board b;
        b.Init();
        EXPECT_EQ(OpenWith(b, resolution), resolution == board::kResolution640x480) << resolution;
    }
    board::Board b;
    b.Init();
    // Each of the next three calls departs from the accepted arguments in one place: format,
    // origin, then buffer count. None of these refusals uses up the Init, since the same board
    // opens below once board 0 is selected.
    EXPECT_FALSE(OpenWith(b, board::kResolution640x480, 0));
    EXPECT_FALSE(OpenWith(b, board::kResolution640x480, board::kColorFormatAbgr, 1));
    EXPECT_FALSE(OpenWith(b, board::kResolution640x480, board::kColorFormatAbgr, board::kOriginUpperLeft, 3));
    // The queries report one board, so index 1 selects none and Open fails until index 0 is chosen
    // again.
    b.SelectBoard(1);
    EXPECT_FALSE(OpenWith(b, board::kResolution640x480));
    b.SelectBoard(0);
    EXPECT_TRUE(OpenWith(b, board::kResolution640x480));
    EXPECT_FALSE(OpenWith(b, board::kResolution640x480)) << "already open";

    board::Board uninitialised;
    EXPECT_FALSE(OpenWith(uninitialised, board::kResolution640x480));
}

TEST(BoardSetup, ShutdownReleasesEverythingAndTheBoardOpensAgain) {
    board::Board b;
    b.SetThreadCount(4);
    // Three rounds, so opening also follows a Shutdown that itself came after a reopening. The
    // texture is loaded anew in each round, and its index 2 must come out as the palette's red.
    for (int round = 0; round < 3; ++round) {
        OpenBoard(b);
        EXPECT_TRUE(b.isOpen());
        LoadTexture(b, 2, 2, {2, 2, 2, 2});
        DrawRect(b, 0, 0, 4, 4, 0, 0, 256, 256);
        EXPECT_EQ(BackPixel(b, 1, 1), 0xFF0000u);
        b.Shutdown();
        EXPECT_FALSE(b.isOpen());
        EXPECT_EQ(b.FrontBuffer(), nullptr);
        EXPECT_EQ(b.LfbGetWritePtr(board::kBufferBackBuffer), nullptr);
    }
    // Open needs Init again after Shutdown.
    EXPECT_FALSE(OpenWith(b, board::kResolution640x480));
    // The thread count is a setting that outlives Shutdown: it was set once, before the first
    // round.
    EXPECT_EQ(b.threadCount(), 4);
}

TEST(BoardSetup, TheSharedBoardIsOneBoardAndTheEditorUsesUpToEightThreads) {
    // What is set on the shared board is what the next caller finds there,
    // and a board of one's own is another one.
    board::Board& shared = board::SharedBoard();
    const int32_t before = shared.threadCount();
    const int32_t other = before == 3 ? 5 : 3;
    shared.SetThreadCount(other);
    EXPECT_EQ(board::SharedBoard().threadCount(), other);
    board::Board own;
    EXPECT_EQ(own.threadCount(), 1);
    shared.SetThreadCount(before);
    EXPECT_EQ(board::SharedBoard().threadCount(), before);
    // The editor's count: the processor's cores, at least one, at most 8.
    const unsigned cores = std::thread::hardware_concurrency();
    const int32_t expected = cores == 0 ? 1 : cores > 8 ? 8 : static_cast<int32_t>(cores);
    EXPECT_EQ(board::EditorThreadCount(), expected);
    EXPECT_EQ(board::kMaxThreads, 8);
}

TEST(BoardFog, EntriesStandForTheirDocumentedDistances) {
    EXPECT_EQ(board::FogTableW(0), 1.0f);
    EXPECT_EQ(board::FogTableW(1), 8.0f / 7.0f);
    EXPECT_EQ(board::FogTableW(4), 2.0f);
    EXPECT_EQ(board::FogTableW(40), 1024.0f);
    EXPECT_EQ(board::FogTableW(63), 52428.8f);
    // Distances must rise strictly.
    for (int32_t i = 1; i < board::kFogTableSize; ++i) EXPECT_GT(board::FogTableW(i), board::FogTableW(i - 1)) << i;
    // A pixel at exactly an entry's distance reads that entry: 1/w(i) is
    // (8 - i mod 4) / 8 * 2^-(i div 4), exact in a float.
    for (int32_t i = 0; i < board::kFogTableSize; ++i) {
        // The argument is exact, so the position can be compared with EXPECT_EQ, while the
        // division 1/oow may round and gets a float tolerance. For i = 63 it is 5/8 * 2^-15, whose
        // reciprocal is 52428.8.
        const float oow = std::ldexp(static_cast<float>(8 - i % 4) / 8.0f, -(i / 4));
        EXPECT_FLOAT_EQ(1.0f / oow, board::FogTableW(i)) << i;
        EXPECT_EQ(board::FogPosition(oow), i * board::kFogSubSteps) << i;
    }
    // An oow of 2 means w = 0.5, nearer than entry 0, and is held at the first position. Zero and
    // negative oow are held at the last one, so the result stays a valid index.
    EXPECT_EQ(board::FogPosition(2.0f), 0);
    EXPECT_EQ(board::FogPosition(0.0f), board::kFogPositions - 1);
    EXPECT_EQ(board::FogPosition(-1.0f), board::kFogPositions - 1);
}

TEST(BoardFog, ExponentialTableGrowsAsOneMinusEToTheMinusDensityTimesW) {
    uint8_t table[board::kFogTableSize];
    board::Board::GenerateFogTableExp(table, 0.001f);
    // 255 (1 - e^(-0.001 w)) for w = 1, 512, 1024, 2048 and 52428.8.
    EXPECT_EQ(table[0], 0);
    // Entry 36 stands for w = 512: 255 * (1 - e^-0.512) is about 102.2, stored as 102.
    EXPECT_EQ(table[36], 102);
    EXPECT_EQ(table[40], 163);
    EXPECT_EQ(table[44], 222);
    EXPECT_EQ(table[63], 255);
    // Neighbours may be equal once cut to whole bytes, as with entries 0 and 1 here, which both
    // give 0; hence not less, rather than greater.
    for (int32_t i = 1; i < board::kFogTableSize; ++i) EXPECT_GE(table[i], table[i - 1]) << i;
    // With density 0 the exponent is 0 at every distance, so 255 * (1 - 1) leaves no fog anywhere.
    board::Board::GenerateFogTableExp(table, 0.0f);
    for (uint8_t entry : table) EXPECT_EQ(entry, 0);
}

TEST(BoardFog, BlendFactorsInterpolateBetweenEntries) {
    uint8_t table[board::kFogTableSize] = {};
    // A lone peak at entry 1 exercises both slopes: positions 0 to 16 climb from 0 to 160, and 16
    // to 32 fall back to 0, so 24 is again 80.
    table[1] = 160;
    table[63] = 255;
    std::vector<uint16_t> blend(board::kFogPositions);
    board::ExpandFogTable(table, blend.data());
    EXPECT_EQ(blend[0], 0);
    EXPECT_EQ(blend[8], 80);    // half-way to 160
    EXPECT_EQ(blend[16], 161);  // 160 + (160 >> 7)
    EXPECT_EQ(blend[24], 80);
    // 255 + (255 >> 7) = 256, so a full table entry becomes a whole factor of 256 and leaves
    // nothing of the pixel's own colour.
    EXPECT_EQ(blend[board::kFogPositions - 1], 256);
}

}  // namespace
