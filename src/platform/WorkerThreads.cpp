// The worker thread count, the parallel loop and task groups, on std::thread.
#include "platform/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

namespace {

constexpr int32_t kMaxThreads = 64;

// 0 means that no count was chosen and the default applies. Relaxed access is enough because the
// number guards no other data.
std::atomic<int32_t> chosenCount{0};

int32_t DefaultCount() {
    if (const char* text = std::getenv("VASP_THREADS")) {
        // Text that does not start with a number gives 0 and falls through to the processor count;
        // "200" gives 64.
        const long value = std::strtol(text, nullptr, 10);
        if (value > 0) return static_cast<int32_t>(std::min<long>(value, kMaxThreads));
    }
    const unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; one thread is used then.
    return processors == 0 ? 1 : static_cast<int32_t>(std::min<unsigned>(processors, kMaxThreads));
}

}  // namespace

int32_t WorkerThreadCount() {
    const int32_t chosen = chosenCount.load(std::memory_order_relaxed);
    if (chosen > 0) return chosen;
    // Worked out once, on the first call that needs it; later changes to the environment variable
    // are not seen.
    static const int32_t fallback = DefaultCount();
    return fallback;
}

void SetWorkerThreadCount(int32_t count) {
    chosenCount.store(count > 0 ? std::min(count, kMaxThreads) : 0, std::memory_order_relaxed);
}

void ParallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body) {
    if (count == 0) return;
    if (grain == 0) grain = 1;
    // Rounded up so that the rest gets a range too: count 10 and grain 4 give 3 ranges, 0-4, 4-8
    // and 8-10.
    const size_t ranges = (count + grain - 1) / grain;
    const size_t threads = std::min<size_t>(static_cast<size_t>(WorkerThreadCount()), ranges);
    if (threads <= 1) {
        for (size_t begin = 0; begin < count; begin += grain) body(begin, std::min(count, begin + grain));
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&]() {
        // The atomic increment hands each range to exactly one thread; which thread gets it, and
        // when, is not fixed.
        for (size_t range = next++; range < ranges; range = next++) {
            const size_t begin = range * grain;
            body(begin, std::min(count, begin + grain));
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
    // The helpers use next, body and the other locals by reference, so they must end before this
    // function returns.
    for (std::thread& helper : helpers) helper.join();
}

TaskGroup::TaskGroup() {
    const int32_t count = WorkerThreadCount();
    limit_ = count <= 1 ? 0 : static_cast<size_t>(count);
}

TaskGroup::~TaskGroup() {
    Wait();
    {
        // Changed under the mutex, so a worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void TaskGroup::Run(std::function<void()> task) {
    if (limit_ == 0) {
        task();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
    if (idle_ == 0 && threads_.size() < limit_) {
        threads_.emplace_back([this] { Work(); });
    } else {
        lock.unlock();
        wake_.notify_one();
    }
}

void TaskGroup::Run(std::function<void()> task, size_t waiting) {
    Run(std::move(task));
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (queue_.size() <= waiting) return;
        std::function<void()> oldest = std::move(queue_.front());
        queue_.pop_front();
        // Counted like a worker's task, so Wait on another thread does not return while it runs.
        ++running_;
        lock.unlock();
        oldest();
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0) done_.notify_all();
    }
}

void TaskGroup::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void TaskGroup::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        // The queue is tested, not stopping_, so tasks still queued at shutdown are run first.
        if (queue_.empty()) return;  // stopping, nothing left
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        // Released while the task runs, so other threads can add and take tasks.
        lock.unlock();
        task();
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0) done_.notify_all();
    }
}
