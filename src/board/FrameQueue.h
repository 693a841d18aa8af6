// The queue of clears, polygons and linear frame buffer merges not yet
// drawn, and the threads that draw them.
//
// Records are only queued while the caller submits; they are drawn when the
// queue is drained (before a swap, a texture change, a read of the back
// buffer, ...), and Drain returns when everything is drawn, so the helper
// threads never run beside the caller's own code. With one thread, each
// record is drawn over the whole frame in commit order. With more, the
// frame is cut into bands of kBandRows rows: every record is listed, at
// commit, in the bands its rows reach, and at a drain the caller and the
// helpers take whole bands, the costliest first, each band drawing its list
// in commit order. A band is drawn by one thread, so the picture is the same
// for every thread count. Helpers sleep in the kernel between drains and
// only as many are woken as the queued work is worth.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "board/Raster.h"

namespace board {

constexpr int32_t kMaxThreads = 8;
constexpr int32_t kBandRows = 16;
constexpr int32_t kBandCount = (kScreenHeight + kBandRows - 1) / kBandRows;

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
    bool empty() const { return recordCount_ == 0; }

    // Draws everything committed; returns when it is drawn.
    void Drain();
    // Draws what is queued, stops the helpers and frees the queue's memory;
    // the next record allocates it again and SetThreadCount restarts helpers.
    void Release();
    // Pixels rasterized since the last call.
    int64_t TakeFragments();
    // Helpers asleep for want of work (they all are, soon after a drain).
    int32_t sleepingHelpers() const { return sleepers_.load(); }
    // Helpers woken by drains so far (a measure of what waiting costs).
    int64_t helperWakeCount() const { return wakes_; }

private:
    void StopHelpers();
    void HelperLoop(int32_t thread, uint32_t seen);
    void Bin(const PolygonRecord& record, uint32_t index);
    // Takes bands until none is left, drawing each one's list.
    void DrawClaimedBands(int32_t thread);
    void DrawBand(int32_t band, int32_t thread);
    void WaitForBands();
    void Restart();

    PolygonRecord staging_;
    EdgeRecord stagingEdges_[kMaxPolygonVertices];
    std::unique_ptr<PolygonRecord[]> records_;
    std::unique_ptr<EdgeRecord[]> edges_;
    uint32_t recordCount_ = 0;
    uint32_t edgeCount_ = 0;

    // Per band: the indices of the records reaching it, in commit order
    // (kMaxRecords slots per band), and a guess of its work in pixels.
    std::unique_ptr<uint16_t[]> bandRecords_;
    uint32_t bandSize_[kBandCount] = {};
    int64_t bandCost_[kBandCount] = {};
    int64_t queuedCost_ = 0;
    uint8_t order_[kBandCount] = {};  // bands in the order they are taken

    Targets targets_;
    bool reference_ = false;
    std::vector<std::thread> helpers_;
    RowScratch scratch_[kMaxThreads];
    uint32_t finishedTarget_ = 0;
    int64_t wakes_ = 0;

    // Words the threads share, each on a cache line of its own.
    alignas(64) std::atomic<uint32_t> claim_{kBandCount};  // next position in order_
    alignas(64) std::atomic<uint32_t> finished_{0};        // bands drawn, ever (wraps)
    std::atomic<uint32_t> drainerWaiting_{0};
    alignas(64) std::atomic<uint32_t> drain_{0};  // counts drains handed to the helpers
    std::atomic<int32_t> sleepers_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace board
