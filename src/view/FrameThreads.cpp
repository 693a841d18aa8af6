// A small pool of helper threads that run the bands of a frame with the
// calling thread: started when a frame first asks for them, asleep between
// frames, stopped when the thread count changes and at exit.
#include "view/FrameThreads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace raster {
namespace {

// 0 until set: the default, found when first asked for.
std::atomic<int32_t> gThreadCount{0};

class BandPool {
public:
    BandPool() = default;
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;
    ~BandPool() { stopHelpers(); }

    void run(int32_t bandCount, BandJob job, void* context, int32_t threads) {
        std::lock_guard<std::mutex> batch(batchMutex_);
        // The helpers stay as many as the thread count asks, whatever the
        // band count; those that find no band left simply go back to sleep.
        if (threads <= 1 || bandCount == 1) {
            for (int32_t band = 0; band < bandCount; ++band) job(context, band);
            return;
        }
        if (static_cast<int32_t>(helpers_.size()) != threads - 1) {
            stopHelpers();
            for (int32_t i = 1; i < threads; ++i) helpers_.emplace_back(&BandPool::helperLoop, this, generation_);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            context_ = context;
            bandCount_ = bandCount;
            nextBand_.store(0, std::memory_order_relaxed);
            busyHelpers_ = static_cast<int32_t>(helpers_.size());
            ++generation_;
        }
        wake_.notify_all();
        runClaimedBands();
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return busyHelpers_ == 0; });
    }

private:
    // Bands go to whichever thread asks next, so that a thread that drew
    // cheap bands takes more of them.
    void runClaimedBands() {
        for (;;) {
            const int32_t band = nextBand_.fetch_add(1, std::memory_order_relaxed);
            if (band >= bandCount_) return;
            job_(context_, band);
        }
    }

    void helperLoop(uint64_t seen) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
            }
            runClaimedBands();
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busyHelpers_ == 0) finished_.notify_one();
        }
    }

    void stopHelpers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& helper : helpers_) helper.join();
        helpers_.clear();
        stopping_ = false;
    }

    std::mutex batchMutex_;  // one batch at a time
    std::mutex mutex_;       // guards what follows, up to the band counter
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<std::thread> helpers_;
    uint64_t generation_ = 0;  // one more for every batch
    int32_t busyHelpers_ = 0;  // helpers still at the current batch
    bool stopping_ = false;
    BandJob job_ = nullptr;
    void* context_ = nullptr;
    int32_t bandCount_ = 0;
    std::atomic<int32_t> nextBand_{0};
};

BandPool& Pool() {
    static BandPool pool;
    return pool;
}

}  // namespace

int32_t DefaultFrameThreadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 1) return 1;
    return cores < static_cast<unsigned>(kMaxFrameThreads) ? static_cast<int32_t>(cores) : kMaxFrameThreads;
}

void SetFrameThreadCount(int32_t count) {
    gThreadCount.store(count < 1 ? 1 : (count > kMaxFrameThreads ? kMaxFrameThreads : count));
}

int32_t FrameThreadCount() {
    const int32_t count = gThreadCount.load();
    return count > 0 ? count : DefaultFrameThreadCount();
}

void RunBands(int32_t bandCount, BandJob job, void* context) {
    if (bandCount <= 0 || !job) return;
    Pool().run(bandCount, job, context, FrameThreadCount());
}

}  // namespace raster
