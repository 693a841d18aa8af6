// The queue of clears, polygons and linear frame buffer merges not yet
// drawn, and the threads that draw them.
//
// With one thread, the records are drawn over the whole frame in commit
// order when the queue is drained (before a swap, a texture change, a read
// of the back buffer, ...). With more, the frame is cut into bands of
// kBandRows rows and every record is listed, at commit, in the bands its
// rows reach. The lists are handed to the helper threads in batches (while
// the caller goes on submitting, or all at the drain: see SetEager), and a
// drain makes the caller help until every band has drawn its whole list.
// Each band draws its list in commit order and is only ever drawn by one
// thread at a time, so the picture is the same for every thread count.
// Helpers with nothing to draw sleep in the kernel, each on a word of its
// own, and a batch wakes only as many as its work is worth.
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
    // Eager: frames are drawn flat out, so work is handed over while the
    // caller submits and idle helpers keep looking for it a while. Not
    // eager (the default): frames are paced by the retrace, so all of a
    // frame is handed over at its drain to as few helpers as it needs, and
    // idle helpers sleep at once. Drains first; the picture is the same.
    void SetEager(bool eager);

    // The slot for the next record and room for kMaxPolygonVertices edges
    // (draining first when the queue is full); Commit queues what was filled
    // in, with record.edgeCount edges.
    PolygonRecord& NextRecord();
    EdgeRecord* NextEdges();
    void Commit();

    // Draws everything committed; returns when it is drawn.
    void Drain();
    // Draws what is queued, stops the helpers and frees the queue's memory;
    // the next record allocates it again and SetThreadCount restarts helpers.
    // The queue is no longer eager.
    void Release();
    // Pixels rasterized since the last call.
    int64_t TakeFragments();
    // Helpers asleep for want of work (they all are, soon after a drain).
    int32_t sleepingHelpers() const { return sleepers_.load(); }
    // Helpers woken so far (a measure of what waiting costs).
    int64_t helperWakeCount() const { return wakes_; }

private:
    // A band's progress: its list entries handed over and drawn, each with
    // the queue's epoch in its top 32 bits (a count of an older epoch is no
    // entry of this one), so the queue restarts without writing a counter a
    // helper may be reading.
    struct alignas(64) Band {
        std::atomic<uint64_t> published{0};
        std::atomic<uint64_t> drawn{0};
        std::atomic<bool> busy{false};
    };

    void StopHelpers();
    void HelperLoop(int32_t thread);
    // Returns once the helper's wake count has moved on from `wakes`.
    void AwaitWake(int32_t thread, uint32_t wakes);
    void Bin(const PolygonRecord& record, uint32_t index);
    void CopyStaged(int32_t band);
    // Hands every listed entry to the helpers and wakes those the batch needs.
    void Publish();
    // Claims and draws the bands with entries left; true when any was drawn.
    bool DrawAvailable(int32_t thread, int32_t firstBand);
    // Draws what a claimed band has left; true when that was anything.
    bool DrawBand(int32_t band, int32_t thread);
    bool AllDrawn() const;
    void Restart();

    PolygonRecord staging_;
    EdgeRecord stagingEdges_[kMaxPolygonVertices];
    std::unique_ptr<PolygonRecord[]> records_;
    std::unique_ptr<EdgeRecord[]> edges_;
    uint32_t recordCount_ = 0;  // the caller's own counts
    uint32_t edgeCount_ = 0;
    uint64_t epoch_ = 0;

    // Per band, kept by the caller: the indices of the records reaching it,
    // in commit order (kMaxRecords slots per band), how many of them are
    // listed and handed over, and the newest few, gathered here and copied
    // to the list a cache line at a time: helpers read the list, and a line
    // written index by index would travel between the caches at each one.
    // The work not handed over yet, in pixels.
    static constexpr uint32_t kStagedIndices = 32;
    std::unique_ptr<uint16_t[]> bandRecords_;
    uint32_t bandSize_[kBandCount] = {};
    uint32_t publishedSize_[kBandCount] = {};
    alignas(64) uint16_t staged_[kBandCount][kStagedIndices] = {};
    uint32_t stagedCount_[kBandCount] = {};
    int64_t unpublishedCost_ = 0;

    Targets targets_;
    bool reference_ = false;
    bool eager_ = false;
    std::atomic<bool> eagerHelpers_{false};
    std::vector<std::thread> helpers_;
    RowScratch scratch_[kMaxThreads];
    int64_t wakes_ = 0;

    Band bands_[kBandCount];
    // Each helper sleeps on a word of its own, so that a batch wakes the
    // same few helpers every frame (their caches still hold the bands and
    // textures of the last one) and the others sleep on.
    struct alignas(64) Helper {
        std::atomic<uint32_t> wakes{0};
        std::atomic<bool> asleep{false};
    };
    Helper helperState_[kMaxThreads];
    std::atomic<int32_t> activeThreads_{1};  // threads drawing the latest batch, the caller's included
    std::atomic<int32_t> sleepers_{0};
    std::atomic<bool> stopping_{false};
    alignas(64) std::atomic<uint32_t> progress_{0};  // band draws finished; a draining caller sleeps on it
    std::atomic<uint32_t> drainerWaiting_{0};
};

}  // namespace board
