// The worker threads of the steps that split their work over the cores (the
// Quake import, the map file reader): how many there are, a parallel loop
// and a group of tasks. With one thread everything runs on the calling
// thread, in order; results never depend on the number of threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// VASP_THREADS when it is set to a positive number, otherwise the number of
// processors (at most 64); 1 keeps every step on the calling thread.
int32_t WorkerThreadCount();
// Tests and benchmarks: a count of its own; 0 goes back to the default.
void SetWorkerThreadCount(int32_t count);

// Calls body(begin, end) over consecutive ranges that cover 0 to count, each
// at most `grain` long, on up to WorkerThreadCount() threads (the calling
// one among them), and returns when every range is done.
void ParallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body);

// Tasks run by worker threads while the thread that adds them goes on; Wait
// returns when all have run. A worker thread is started only when a task
// finds none idle, up to WorkerThreadCount(); with a count of one a task runs
// at once, inside Run. Tasks must not throw.
class TaskGroup {
public:
    TaskGroup();
    ~TaskGroup();  // waits
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void Run(std::function<void()> task);
    // The same, but while more than `waiting` tasks wait for a thread, the
    // calling thread runs the oldest of them itself: what waits stays bounded.
    void Run(std::function<void()> task, size_t waiting);
    void Wait();

private:
    void Work();

    size_t limit_ = 0;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> queue_;
    size_t running_ = 0;
    size_t idle_ = 0;
    bool stopping_ = false;
};
