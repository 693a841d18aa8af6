// The threads that draw a frame's bands: the calling thread and up to seven
// helpers, each taking the next undrawn band until none is left.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace board {

constexpr int32_t kMaxThreads = 8;

class BandWorkers {
public:
    BandWorkers() = default;
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // 1 to kMaxThreads threads in all, the caller's included (clamped).
    void SetThreadCount(int32_t count);
    int32_t threadCount() const { return static_cast<int32_t>(helpers_.size()) + 1; }

    // Calls job(band, thread) once for every band 0..bandCount-1, spread
    // over the threads (thread 0 is the caller); returns when all are done.
    void Run(int32_t bandCount, const std::function<void(int32_t band, int32_t thread)>& job);

private:
    void StopHelpers();
    void HelperLoop(int32_t thread);
    void TakeBands(int32_t thread);

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    uint64_t generation_ = 0;
    int32_t busyHelpers_ = 0;
    bool stopping_ = false;
    const std::function<void(int32_t, int32_t)>* job_ = nullptr;
    int32_t bandCount_ = 0;
    std::atomic<int32_t> nextBand_{0};
};

}  // namespace board
