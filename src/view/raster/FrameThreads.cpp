// A small pool of helper threads: started when a frame first asks for them,
// asleep between jobs, restarted when the thread count changes and stopped
// at exit.
#include "view/raster/FrameThreads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/WorkerThreads.h"

namespace raster {
namespace {

// 0 until set: the default, found when first asked for.
std::atomic<int32_t> gThreadCount{0};

class HelperPool {
public:
    HelperPool() = default;
    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;
    ~HelperPool() {
        join();
        stopHelpers();
    }

    int32_t start(HelperJob job, void* context, int32_t threads, int32_t wanted) {
        join();
        if (threads <= 1 || wanted <= 0) return 0;
        if (static_cast<int32_t>(helpers_.size()) != threads - 1 && threads != failedCount_) {
            stopHelpers();
            try {
                for (int32_t helper = 1; helper < threads; ++helper)
                    helpers_.emplace_back(&HelperPool::helperLoop, this, helper, generation_);
            } catch (const std::system_error&) {
                // No more threads to be had: the ones started do the work,
                // and this count is not tried again.
                failedCount_ = threads;
            }
        }
        const int32_t available = static_cast<int32_t>(helpers_.size());
        const int32_t started = wanted < available ? wanted : available;
        if (started <= 0) return 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            context_ = context;
            jobHelpers_ = started;
            busyHelpers_ = started;
            ++generation_;
        }
        wake_.notify_all();
        return started;
    }

    void join() {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return busyHelpers_ == 0; });
    }

private:
    void helperLoop(int32_t helper, uint64_t seen) {
        for (;;) {
            HelperJob job;
            void* context;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
                if (helper > jobHelpers_) continue;  // not needed for this job
                job = job_;
                context = context_;
            }
            job(context, helper);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busyHelpers_ == 0) finished_.notify_all();
        }
    }

    // Only between jobs.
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

    std::mutex mutex_;  // guards what follows
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<std::thread> helpers_;
    uint64_t generation_ = 0;  // one more for every job
    int32_t jobHelpers_ = 0;   // helpers 1 to this run the current job
    int32_t busyHelpers_ = 0;  // of those, the ones not yet back from it
    bool stopping_ = false;
    int32_t failedCount_ = 0;  // a thread count whose helpers could not all be started
    HelperJob job_ = nullptr;
    void* context_ = nullptr;
};

HelperPool& Pool() {
    static HelperPool pool;
    return pool;
}

}  // namespace

int32_t DefaultFrameThreadCount() {
    const int32_t workers = WorkerThreadCount();
    if (workers < 1) return 1;
    return workers < kMaxFrameThreads ? workers : kMaxFrameThreads;
}

void SetFrameThreadCount(int32_t count) {
    gThreadCount.store(count < 1 ? 1 : (count > kMaxFrameThreads ? kMaxFrameThreads : count));
}

int32_t FrameThreadCount() {
    const int32_t count = gThreadCount.load();
    return count > 0 ? count : DefaultFrameThreadCount();
}

int32_t StartHelpers(HelperJob job, void* context, int32_t wanted) {
    if (!job) return 0;
    return Pool().start(job, context, FrameThreadCount(), wanted);
}

void JoinHelpers() { Pool().join(); }

}  // namespace raster
