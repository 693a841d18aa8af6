// The record queue on its own: every band draws every record, in order,
// with any number of threads, paced or eager, and idle helpers go to sleep
// instead of spinning once everything is drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "board/FrameQueue.h"

namespace {

struct Frame {
    std::vector<uint32_t> colour = std::vector<uint32_t>(board::kScreenWidth * board::kScreenHeight, 0);
    std::vector<float> depth = std::vector<float>(board::kScreenWidth * board::kScreenHeight, 0.0f);
    board::Targets targets() { return board::Targets{colour.data(), depth.data()}; }
};

// Clears of one row each: record i (from 1) clears row i mod 480 to colour
// i, so each row must end up with the last record that reached it.
void QueueRowClears(board::FrameQueue& queue, uint32_t count) {
    for (uint32_t i = 1; i <= count; ++i) {
        board::PolygonRecord& clear = queue.NextRecord();
        clear.isClear = true;
        clear.rowBegin = static_cast<int32_t>(i % board::kScreenHeight);
        clear.rowEnd = clear.rowBegin + 1;
        clear.clearColour = i;
        clear.clearDepth = static_cast<float>(i);
        queue.Commit();
    }
}

TEST(FrameQueue, EveryBandDrawsEveryRecordInOrder) {
    for (const bool eager : {false, true})
        for (int32_t threads : {1, 2, 8}) {
            board::FrameQueue queue;
            queue.SetThreadCount(threads);
            queue.SetEager(eager);
            Frame frame;
            queue.SetTargets(frame.targets());
            // Within one batch, over several, and more records than the queue
            // holds at once (it draws what it has and starts again).
            for (uint32_t count : {5u, 1000u, 9000u}) {
                QueueRowClears(queue, count);
                queue.Drain();
                for (uint32_t row = 0; row < static_cast<uint32_t>(board::kScreenHeight); ++row) {
                    uint32_t last = row;
                    while (last + board::kScreenHeight <= count) last += board::kScreenHeight;
                    if (last == 0 || last > count) continue;  // not reached this time
                    const size_t pixel = static_cast<size_t>(row) * board::kScreenWidth + row % board::kScreenWidth;
                    ASSERT_EQ(frame.colour[pixel], last)
                        << threads << " threads, eager " << eager << ", " << count << " records, row " << row;
                    ASSERT_EQ(frame.depth[pixel], static_cast<float>(last));
                }
            }
        }
}

// Waits up to two seconds for `count` helpers to be asleep.
bool HelpersFallAsleep(const board::FrameQueue& queue, int32_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (queue.sleepingHelpers() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return queue.sleepingHelpers() == count;
}

TEST(FrameQueue, IdleHelpersSleepPacedOrEager) {
    for (const bool eager : {false, true}) {
        board::FrameQueue queue;
        queue.SetThreadCount(4);
        queue.SetEager(eager);
        Frame frame;
        queue.SetTargets(frame.targets());
        QueueRowClears(queue, 40);
        queue.Drain();
        EXPECT_TRUE(HelpersFallAsleep(queue, 3)) << "eager " << eager;
        // And they wake for the next frame.
        QueueRowClears(queue, 6000);
        queue.Drain();
        EXPECT_EQ(frame.colour[40 * board::kScreenWidth + 7], 5800u);
        EXPECT_TRUE(HelpersFallAsleep(queue, 3)) << "eager " << eager;
    }
}

TEST(FrameQueue, PacedFramesWakeHelpersOnlyForWorkWorthIt) {
    board::FrameQueue queue;
    queue.SetThreadCount(8);
    Frame frame;
    queue.SetTargets(frame.targets());
    ASSERT_TRUE(HelpersFallAsleep(queue, 7));
    // A few rows are drawn by the caller alone.
    QueueRowClears(queue, 40);
    queue.Drain();
    EXPECT_EQ(queue.helperWakeCount(), 0);
    // Screen-sized polygons' worth of work brings helpers in, not more than there are.
    for (int32_t i = 0; i < 64; ++i) {
        board::PolygonRecord& record = queue.NextRecord();
        record.isClear = true;  // drawn as a clear, counted as work of its bounds
        record.rowBegin = 0;
        record.rowEnd = board::kScreenHeight;
        record.clearColour = static_cast<uint32_t>(i);
        queue.Commit();
    }
    queue.Drain();
    EXPECT_GT(queue.helperWakeCount(), 0);
    EXPECT_LE(queue.helperWakeCount(), 7);
    EXPECT_EQ(frame.colour[123], 63u);
}

}  // namespace
