// The record queue, its band lists and its helper threads.
//
// A drain hands the helpers the band order and resets the claim counter
// (a release store after every record and list is written); each thread
// takes positions with one atomic increment per band and counts the bands
// it finished. A helper late from the last drain at most takes a band of
// this one, whose records it then sees through the same counter. The caller
// waits for the count to reach every band, asleep on it if that takes long.
#include "board/FrameQueue.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/Futex.h"

namespace board {

namespace {

constexpr uint32_t kMaxRecords = 8192;  // band lists hold 16-bit record indices
constexpr uint32_t kMaxEdges = 65536;
static_assert(kMaxRecords <= 65536, "record indices fit the band lists");
// Helpers look for a further drain this many times before they sleep (a
// few microseconds): a drain right after another is caught without a wake,
// and a helper with nothing to do costs nearly nothing.
constexpr int32_t kSpinsBeforeSleep = 128;
// The caller, done with its own bands, looks this many times for the last
// helpers to finish before it sleeps until they do.
constexpr int32_t kSpinsBeforeDrainerSleeps = 512;
// A helper is woken for each this many pixels of estimated work: fewer
// than that and the wake costs more than the helper saves.
constexpr int64_t kCostPerHelper = 24 * 1024;
// Clears and merges cost this fraction of a shaded pixel per pixel.
constexpr int64_t kFillCostDivisor = 16;

inline void Pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Copies 16-byte aligned blocks past the caches: the threads that draw the
// bands read the records from there, instead of taking each line from the
// cache of the thread that wrote it.
void StreamCopy(void* to, const void* from, size_t bytes) {
#if defined(__SSE2__)
    __m128i* out = static_cast<__m128i*>(to);
    const __m128i* in = static_cast<const __m128i*>(from);
    for (size_t i = 0; i < bytes / 16; ++i) _mm_stream_si128(out + i, _mm_load_si128(in + i));
#else
    std::memcpy(to, from, bytes);
#endif
}

// Streaming stores are not ordered with later stores: fence them before
// the records they wrote are handed over.
inline void FenceStreams() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace

FrameQueue::FrameQueue() = default;

FrameQueue::~FrameQueue() {
    Drain();
    StopHelpers();
}

void FrameQueue::SetThreadCount(int32_t count) {
    if (count < 1) count = 1;
    if (count > kMaxThreads) count = kMaxThreads;
    if (count == threadCount()) return;
    Drain();
    StopHelpers();
    // Helpers start from the drain count of now: one that starts running
    // only after a later drain (or the stop) still sees it.
    const uint32_t drains = drain_.load();
    for (int32_t thread = 1; thread < count; ++thread)
        helpers_.emplace_back(&FrameQueue::HelperLoop, this, thread, drains);
}

void FrameQueue::StopHelpers() {
    if (helpers_.empty()) return;
    stopping_.store(true);
    drain_.fetch_add(1);
    FutexWake(drain_, kMaxThreads);
    for (std::thread& helper : helpers_) helper.join();
    helpers_.clear();
    stopping_.store(false);
}

void FrameQueue::SetTargets(const Targets& targets) {
    Drain();
    targets_ = targets;
}

void FrameQueue::SetReference(bool reference) {
    Drain();
    reference_ = reference;
}

PolygonRecord& FrameQueue::NextRecord() {
    if (!records_) {
        records_.reset(new PolygonRecord[kMaxRecords]);
        edges_.reset(new EdgeRecord[kMaxEdges]);
        bandRecords_.reset(new uint16_t[static_cast<size_t>(kBandCount) * kMaxRecords]);
    }
    if (recordCount_ >= kMaxRecords || edgeCount_ + kMaxPolygonVertices > kMaxEdges) Drain();
    staging_ = PolygonRecord();
    return staging_;
}

EdgeRecord* FrameQueue::NextEdges() { return stagingEdges_; }

void FrameQueue::Commit() {
    staging_.firstEdge = static_cast<int32_t>(edgeCount_);
    StreamCopy(&records_[recordCount_], &staging_, sizeof staging_);
    StreamCopy(&edges_[edgeCount_], stagingEdges_, sizeof(EdgeRecord) * static_cast<size_t>(staging_.edgeCount));
    edgeCount_ += static_cast<uint32_t>(staging_.edgeCount);
    if (!helpers_.empty()) Bin(staging_, recordCount_);
    ++recordCount_;
}

void FrameQueue::Bin(const PolygonRecord& record, uint32_t index) {
    const int32_t rowBegin = record.rowBegin < 0 ? 0 : record.rowBegin;
    const int32_t rowEnd = record.rowEnd > kScreenHeight ? kScreenHeight : record.rowEnd;
    if (rowBegin >= rowEnd) return;
    int64_t width = record.columnEnd - record.columnBegin;
    if (record.isClear || record.mergesLfb) width /= kFillCostDivisor;
    for (int32_t band = rowBegin / kBandRows; band <= (rowEnd - 1) / kBandRows; ++band) {
        const int32_t top = band * kBandRows > rowBegin ? band * kBandRows : rowBegin;
        const int32_t bottom = (band + 1) * kBandRows < rowEnd ? (band + 1) * kBandRows : rowEnd;
        bandRecords_[static_cast<size_t>(band) * kMaxRecords + bandSize_[band]++] = static_cast<uint16_t>(index);
        bandCost_[band] += width * (bottom - top);
    }
    queuedCost_ += width * (rowEnd - rowBegin);
}

void FrameQueue::DrawBand(int32_t band, int32_t thread) {
    const uint16_t* const list = bandRecords_.get() + static_cast<size_t>(band) * kMaxRecords;
    const int32_t rowBegin = band * kBandRows;
    const int32_t rowEnd = rowBegin + kBandRows < kScreenHeight ? rowBegin + kBandRows : kScreenHeight;
    const uint32_t size = bandSize_[band];
    for (uint32_t i = 0; i < size; ++i)
        DrawRecordRows(records_[list[i]], edges_.get(), rowBegin, rowEnd, targets_, reference_, scratch_[thread]);
}

void FrameQueue::DrawClaimedBands(int32_t thread) {
    for (;;) {
        const uint32_t position = claim_.fetch_add(1, std::memory_order_acq_rel);
        if (position >= static_cast<uint32_t>(kBandCount)) return;
        DrawBand(order_[position], thread);
        // Sequentially consistent with the caller's announcement that it
        // sleeps: either it sees this band counted or this sees it asleep.
        finished_.fetch_add(1);
        if (drainerWaiting_.load()) FutexWake(finished_, 1);
    }
}

void FrameQueue::HelperLoop(int32_t thread, uint32_t seen) {
    for (;;) {
        for (int32_t spins = 0; drain_.load(std::memory_order_acquire) == seen; ++spins) {
            if (spins < kSpinsBeforeSleep) {
                Pause();
                continue;
            }
            // Sequentially consistent with the caller's count of sleepers:
            // either it sees this helper asleep and wakes it, or this sees
            // the new drain. The kernel checks the word once more.
            sleepers_.fetch_add(1);
            if (drain_.load() == seen) FutexWait(drain_, seen);
            sleepers_.fetch_sub(1);
        }
        seen = drain_.load(std::memory_order_acquire);
        if (stopping_.load()) return;
        DrawClaimedBands(thread);
    }
}

void FrameQueue::Drain() {
    if (recordCount_ == 0) return;
    FenceStreams();
    if (helpers_.empty()) {
        for (uint32_t i = 0; i < recordCount_; ++i)
            DrawRecordRows(records_[i], edges_.get(), 0, kScreenHeight, targets_, reference_, scratch_[0]);
        Restart();
        return;
    }
    // The costliest bands first, so that the last ones taken are short and
    // the threads finish close together.
    for (int32_t i = 0; i < kBandCount; ++i) {
        int32_t j = i;
        for (; j > 0 && bandCost_[order_[j - 1]] < bandCost_[i]; --j) order_[j] = order_[j - 1];
        order_[j] = static_cast<uint8_t>(i);
    }
    finishedTarget_ += kBandCount;
    claim_.store(0, std::memory_order_release);
    int64_t wanted = queuedCost_ / kCostPerHelper;
    if (wanted > static_cast<int64_t>(helpers_.size())) wanted = static_cast<int64_t>(helpers_.size());
    drain_.fetch_add(1);
    if (wanted > 0 && sleepers_.load() > 0) {
        FutexWake(drain_, static_cast<int32_t>(wanted));
        wakes_ += wanted;
    }
    DrawClaimedBands(0);
    WaitForBands();
    Restart();
}

void FrameQueue::WaitForBands() {
    for (int32_t spins = 0;; ++spins) {
        const uint32_t finished = finished_.load(std::memory_order_acquire);
        if (finished == finishedTarget_) return;
        if (spins < kSpinsBeforeDrainerSleeps) {
            Pause();
            continue;
        }
        drainerWaiting_.store(1);
        if (finished_.load() == finished) FutexWait(finished_, finished);
        drainerWaiting_.store(0);
    }
}

void FrameQueue::Restart() {
    recordCount_ = edgeCount_ = 0;
    std::memset(bandSize_, 0, sizeof bandSize_);
    std::memset(bandCost_, 0, sizeof bandCost_);
    queuedCost_ = 0;
}

void FrameQueue::Release() {
    Drain();
    StopHelpers();
    records_.reset();
    edges_.reset();
    bandRecords_.reset();
    targets_ = Targets();
}

int64_t FrameQueue::TakeFragments() {
    int64_t fragments = 0;
    for (RowScratch& scratch : scratch_) {
        fragments += scratch.fragments;
        scratch.fragments = 0;
    }
    return fragments;
}

}  // namespace board
