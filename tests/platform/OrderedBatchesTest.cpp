// Work built in batches on the worker threads: every batch built once, kept
// in the order read, the same whatever the thread count, and no worker left
// running when the batches go.
#include "platform/OrderedBatches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Batch {
    std::vector<int> items;
    std::vector<int> squares;  // what building yields
    int builds = 0;
    std::thread::id builtOn;
};

void Build(Batch& batch) {
    for (int item : batch.items) batch.squares.push_back(item * item);
    ++batch.builds;
    batch.builtOn = std::this_thread::get_id();
}

// Reads 0 .. count - 1 in batches of `size` on `threads` threads; the
// batches as read and built.
std::vector<std::vector<int>> ReadAndBuild(int count, size_t size, int32_t threads, std::thread::id* lastBuiltOn) {
    SetWorkerThreadCount(threads);
    OrderedBatches<Batch> batches(Build, 2);
    for (int item = 0; item < count; ++item) {
        Batch& batch = batches.Current();
        batch.items.push_back(item);
        if (batch.items.size() >= size) batches.Hand();
    }
    batches.Finish();
    SetWorkerThreadCount(0);
    std::vector<std::vector<int>> built;
    for (const auto& batch : batches.batches()) {
        EXPECT_EQ(batch->builds, 1);
        EXPECT_EQ(batch->squares.size(), batch->items.size());
        built.push_back(batch->squares);
    }
    if (lastBuiltOn && !batches.batches().empty()) *lastBuiltOn = batches.batches().back()->builtOn;
    return built;
}

}  // namespace

TEST(OrderedBatches, EveryBatchIsBuiltOnceInTheOrderReadOnAnyThreadCount) {
    std::vector<std::vector<int>> expected;
    for (int first = 0; first < 1000; first += 7) {
        std::vector<int> squares;
        for (int item = first; item < first + 7 && item < 1000; ++item) squares.push_back(item * item);
        expected.push_back(squares);
    }
    for (int32_t threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        std::thread::id lastBuiltOn;
        EXPECT_EQ(ReadAndBuild(1000, 7, threads, &lastBuiltOn), expected);
        // The batch still being filled at the end is built by the reader.
        EXPECT_EQ(lastBuiltOn, std::this_thread::get_id());
    }
}

TEST(OrderedBatches, NothingReadBuildsNothing) {
    OrderedBatches<Batch> batches(Build, 2);
    EXPECT_EQ(batches.Filling(), nullptr);
    batches.Hand();  // nothing to hand
    batches.Finish();
    EXPECT_TRUE(batches.batches().empty());
    EXPECT_TRUE(ReadAndBuild(0, 4, 8, nullptr).empty());
}

// A reader that stops early (a damaged file) drops the batches unfinished:
// the workers are waited for before the batches go.
TEST(OrderedBatches, BatchesHandedAndNotFinishedAreBuiltBeforeTheyGo) {
    static std::atomic<int> built{0};
    built = 0;
    SetWorkerThreadCount(8);
    {
        OrderedBatches<Batch> batches(
            [](Batch& batch) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                Build(batch);
                ++built;
            },
            2);
        for (int i = 0; i < 6; ++i) {
            batches.Current().items = {i};
            batches.Hand();
        }
        Batch* filling = &batches.Current();
        EXPECT_EQ(batches.Filling(), filling);
    }
    SetWorkerThreadCount(0);
    EXPECT_EQ(built.load(), 6);
}
