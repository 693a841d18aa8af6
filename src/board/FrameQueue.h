// The queue of clears and polygons not yet drawn, and the threads that draw
// them. With one thread, everything queued is drawn over the whole frame
// when the queue is drained. With more, the frame is cut into bands of 16
// rows and helper threads draw each band's share of a record as soon as it
// is committed, while the caller goes on submitting; draining makes the
// caller help until every band has drawn every record. Each band draws the
// records in commit order, and one band is only ever drawn by one thread at
// a time, so the picture is the same for every thread count.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/Raster.h"

namespace board {

constexpr int32_t kMaxThreads = 8;

class FrameQueue {
public:
    FrameQueue();
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // 1 to kMaxThreads threads in all, the caller's included; drains first.
    void SetThreadCount(int32_t count);
    int32_t threadCount() const { return static_cast<int32_t>(helpers_.size()) + 1; }
    // What records are drawn into, and how; both drain first.
    void SetTargets(const Targets& targets);
    void SetReference(bool reference);

    // The slot for the next record and room for kMaxPolygonVertices edges
    // (draining first when the queue is full); Commit queues what was filled
    // in, with record.edgeCount edges.
    PolygonRecord& NextRecord();
    EdgeRecord* NextEdges();
    void Commit();

    // Returns when everything committed has been drawn.
    void Drain();
    // Draws what is queued, stops the helpers and frees the queue's memory;
    // the next record allocates it again and SetThreadCount restarts helpers.
    void Release();
    // Pixels rasterized since the last call.
    int64_t TakeFragments();
    // Helpers asleep for want of work (they all are, soon after a drain).
    int32_t sleepingHelpers() const { return sleepers_.load(); }

private:
    struct alignas(64) Band {
        std::atomic<uint64_t> done{0};  // epoch << 32 | records drawn
        std::atomic<bool> busy{false};
    };

    void StopHelpers();
    void HelperLoop(int32_t thread);
    // Claims and draws bands with records left; true when any was drawn.
    bool DrawAvailable(int32_t thread, int32_t firstBand);
    // Draws what the band has left; true when that was anything.
    bool DrawBand(int32_t band, int32_t thread);
    void Publish();
    void Restart();

    PolygonRecord staging_;
    EdgeRecord stagingEdges_[kMaxPolygonVertices];
    std::unique_ptr<PolygonRecord[]> records_;
    std::unique_ptr<EdgeRecord[]> edges_;
    uint32_t recordCount_ = 0;  // written by the caller only
    uint32_t edgeCount_ = 0;
    uint32_t publishedCount_ = 0;
    uint64_t epoch_ = 0;
    std::atomic<uint64_t> published_{0};  // epoch << 32 | records committed

    Targets targets_;
    bool reference_ = false;
    std::vector<std::thread> helpers_;
    Band bands_[(kScreenHeight + 15) / 16];
    RowScratch scratch_[kMaxThreads];

    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<int32_t> sleepers_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace board
