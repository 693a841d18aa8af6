// Band threads: started once, woken per frame, joined when the count changes.
#include "board/BandWorkers.h"

namespace board {

// Run publishes a job under the mutex, raises generation_ to wake the helpers, then works beside
// them as thread 0, with band numbers claimed from one atomic counter. It returns once
// busyHelpers_ has been counted down to zero. helpers_ is read and changed without the lock, so
// Run and SetThreadCount must not overlap.
BandWorkers::~BandWorkers() { StopHelpers(); }

void BandWorkers::SetThreadCount(int32_t count) {
    if (count < 1) count = 1;
    if (count > kMaxThreads) count = kMaxThreads;
    if (count == threadCount()) return;
    StopHelpers();
    for (int32_t thread = 1; thread < count; ++thread) helpers_.emplace_back(&BandWorkers::HelperLoop, this, thread);
}

void BandWorkers::StopHelpers() {
    {
        // Setting the flag under the lock keeps a helper from missing it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
    helpers_.clear();
    // Reset only after the joins; left set, it would make the next helpers exit at once.
    stopping_ = false;
}

void BandWorkers::TakeBands(int32_t thread) {
    for (;;) {
        // Each fetch_add gives out a different number, so no band is drawn twice; with 3 bands, 3
        // and above end the loop.
        const int32_t band = nextBand_.fetch_add(1, std::memory_order_relaxed);
        if (band >= bandCount_) return;
        (*job_)(band, thread);
    }
}

void BandWorkers::HelperLoop(int32_t thread) {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        TakeBands(thread);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busyHelpers_ == 0) done_.notify_one();
        }
    }
}

void BandWorkers::Run(int32_t bandCount, const std::function<void(int32_t, int32_t)>& job) {
    if (helpers_.empty()) {
        for (int32_t band = 0; band < bandCount; ++band) job(band, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        bandCount_ = bandCount;
        nextBand_.store(0, std::memory_order_relaxed);
        busyHelpers_ = static_cast<int32_t>(helpers_.size());
        ++generation_;
    }
    start_.notify_all();
    TakeBands(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busyHelpers_ == 0; });
    job_ = nullptr;
}

}  // namespace board
