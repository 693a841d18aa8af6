// The record queue, its band lists and its helper threads.
//
// A band's list entries below its published count were written before that
// count was stored (release), and a band is drawn only by the thread that
// holds its busy flag, which reads both counts again once it holds it. A
// drain ends when every band's drawn count has reached its list, so when
// Drain returns no thread is drawing and the caller may write the queue.
#include "board/FrameQueue.h"

#include <chrono>
#include <cstring>

#if defined(__linux__)
#include <pthread.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/Futex.h"

namespace board {

namespace {

constexpr uint32_t kMaxRecords = 8192;  // band lists hold 16-bit record indices
constexpr uint32_t kMaxEdges = 65536;
static_assert(kMaxRecords <= 65536, "record indices fit the band lists");
// Helpers out of work look again this many times (a few microseconds)
// before they sleep or, while frames are drawn flat out, give up their
// time slice between looks for up to kEagerLookNanoseconds: the next batch
// is that close, and a wake would cost more than the wait.
constexpr int32_t kSpinsBeforeSleep = 128;
constexpr int64_t kEagerLookNanoseconds = 2000000;
// The draining caller, with nothing left to take, looks this many times
// for the last helpers to finish before it sleeps until they do.
constexpr int32_t kSpinsBeforeDrainerSleeps = 512;
// Work is estimated in pixels of the polygons' bounding boxes, a few
// nanoseconds of one thread each (a preview frame is 0.5 to 2.5 million).
// Drawn flat out, work is handed over to every helper once kBatchCost of it
// is listed. Paced by the retrace, all of a frame is handed over at its
// drain and a helper woken for each kPacedCostPerHelper (about four
// milliseconds of drawing): every thread more costs its wake and the caches
// it fills with the frame's textures and pixels, and the frame is not due
// before the next retrace.
constexpr int64_t kBatchCost = 96 * 1024;
constexpr int64_t kPacedCostPerHelper = 1024 * 1024;
// Clears and merges cost this fraction of a shaded pixel per pixel.
constexpr int64_t kFillCostDivisor = 16;

inline uint32_t CountOf(uint64_t tagged) { return static_cast<uint32_t>(tagged); }
inline uint64_t EpochOf(uint64_t tagged) { return tagged >> 32; }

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
    for (int32_t thread = 1; thread < count; ++thread) helpers_.emplace_back(&FrameQueue::HelperLoop, this, thread);
}

void FrameQueue::StopHelpers() {
    if (helpers_.empty()) return;
    stopping_.store(true);
    for (int32_t thread = 1; thread <= static_cast<int32_t>(helpers_.size()); ++thread) {
        helperState_[thread].wakes.fetch_add(1);
        FutexWake(helperState_[thread].wakes, 1);
    }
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
    if (eager_ && unpublishedCost_ >= kBatchCost) Publish();
}

void FrameQueue::Bin(const PolygonRecord& record, uint32_t index) {
    const int32_t rowBegin = record.rowBegin < 0 ? 0 : record.rowBegin;
    const int32_t rowEnd = record.rowEnd > kScreenHeight ? kScreenHeight : record.rowEnd;
    if (rowBegin >= rowEnd) return;
    int64_t width = record.columnEnd - record.columnBegin;
    if (record.isClear || record.mergesLfb) width /= kFillCostDivisor;
    for (int32_t band = rowBegin / kBandRows; band <= (rowEnd - 1) / kBandRows; ++band) {
        staged_[band][stagedCount_[band]++] = static_cast<uint16_t>(index);
        if (stagedCount_[band] == kStagedIndices) CopyStaged(band);
    }
    unpublishedCost_ += width * (rowEnd - rowBegin);
}

void FrameQueue::CopyStaged(int32_t band) {
    std::memcpy(&bandRecords_[static_cast<size_t>(band) * kMaxRecords + bandSize_[band]], staged_[band],
                sizeof(uint16_t) * stagedCount_[band]);
    bandSize_[band] += stagedCount_[band];
    stagedCount_[band] = 0;
}

void FrameQueue::Publish() {
    FenceStreams();
    for (int32_t band = 0; band < kBandCount; ++band) {
        if (stagedCount_[band] != 0) CopyStaged(band);
        if (bandSize_[band] == publishedSize_[band]) continue;
        publishedSize_[band] = bandSize_[band];
        bands_[band].published.store(epoch_ << 32 | bandSize_[band], std::memory_order_release);
    }
    // Flat out, every helper draws; paced, one per kPacedCostPerHelper.
    const int32_t threads = threadCount();
    int64_t active = eager_ ? threads : 1 + unpublishedCost_ / kPacedCostPerHelper;
    if (active > threads) active = threads;
    unpublishedCost_ = 0;
    activeThreads_.store(static_cast<int32_t>(active), std::memory_order_relaxed);
    for (int32_t thread = 1; thread < active; ++thread) {
        // Sequentially consistent with the helper's announcement that it
        // sleeps: either this sees it asleep, or it sees the new wake.
        Helper& helper = helperState_[thread];
        helper.wakes.fetch_add(1);
        if (helper.asleep.load()) {
            FutexWake(helper.wakes, 1);
            ++wakes_;
        }
    }
}

bool FrameQueue::DrawBand(int32_t band, int32_t thread) {
    Band& state = bands_[band];
    const uint64_t published = state.published.load(std::memory_order_acquire);
    const uint64_t drawn = state.drawn.load(std::memory_order_relaxed);
    const uint32_t first = EpochOf(drawn) == EpochOf(published) ? CountOf(drawn) : 0;
    const uint32_t end = CountOf(published);
    if (first >= end) return false;
    const uint16_t* const list = bandRecords_.get() + static_cast<size_t>(band) * kMaxRecords;
    const int32_t rowBegin = band * kBandRows;
    const int32_t rowEnd = rowBegin + kBandRows < kScreenHeight ? rowBegin + kBandRows : kScreenHeight;
    for (uint32_t i = first; i < end; ++i)
        DrawRecordRows(records_[list[i]], edges_.get(), rowBegin, rowEnd, targets_, reference_, scratch_[thread]);
    state.drawn.store(published, std::memory_order_release);
    return true;
}

bool FrameQueue::DrawAvailable(int32_t thread, int32_t firstBand) {
    bool drew = false;
    for (int32_t i = 0; i < kBandCount; ++i) {
        const int32_t band = (firstBand + i) % kBandCount;
        Band& state = bands_[band];
        if (state.published.load(std::memory_order_acquire) == state.drawn.load(std::memory_order_acquire)) continue;
        if (state.busy.load(std::memory_order_relaxed) || state.busy.exchange(true, std::memory_order_acquire))
            continue;
        const bool drewBand = DrawBand(band, thread);
        state.busy.store(false, std::memory_order_release);
        if (!drewBand) continue;
        drew = true;
        // Sequentially consistent with the draining caller's announcement
        // that it sleeps: either it sees this progress or this sees it asleep.
        progress_.fetch_add(1);
        if (drainerWaiting_.load()) FutexWake(progress_, 1);
    }
    return drew;
}

void FrameQueue::HelperLoop(int32_t thread) {
#if defined(__linux__)
    // Named, so that profilers and the process's task list tell them apart.
    pthread_setname_np(pthread_self(), "board helper");
#endif
    for (;;) {
        // Read before looking for work, so that a batch handed over while
        // this helper looks is never slept through.
        const uint32_t wakes = helperState_[thread].wakes.load();
        if (stopping_.load()) return;
        // The active threads share the bands out as their first choices,
        // so that each draws much the same rows from frame to frame.
        const int32_t active = activeThreads_.load(std::memory_order_relaxed);
        if (thread >= active || !DrawAvailable(thread, thread * kBandCount / active)) AwaitWake(thread, wakes);
    }
}

void FrameQueue::AwaitWake(int32_t thread, uint32_t wakes) {
    using Clock = std::chrono::steady_clock;
    Helper& helper = helperState_[thread];
    const bool eager = eagerHelpers_.load(std::memory_order_relaxed);
    const Clock::time_point lookUntil =
        eager ? Clock::now() + std::chrono::nanoseconds(kEagerLookNanoseconds) : Clock::time_point();
    for (int32_t spins = 0; helper.wakes.load(std::memory_order_acquire) == wakes; ++spins) {
        if (spins < kSpinsBeforeSleep) {
            Pause();
            continue;
        }
        if (eager && Clock::now() < lookUntil) {
            std::this_thread::yield();
            continue;
        }
        // Sequentially consistent with the caller's look at `asleep`:
        // either it sees this helper asleep and wakes it, or this sees the
        // new wake. The kernel checks the word once more.
        sleepers_.fetch_add(1);
        helper.asleep.store(true);
        if (helper.wakes.load() == wakes) FutexWait(helper.wakes, wakes);
        helper.asleep.store(false);
        sleepers_.fetch_sub(1);
    }
}

void FrameQueue::SetEager(bool eager) {
    Drain();
    eager_ = eager;
    eagerHelpers_.store(eager, std::memory_order_relaxed);
}

bool FrameQueue::AllDrawn() const {
    for (int32_t band = 0; band < kBandCount; ++band)
        if (bandSize_[band] != 0 &&
            bands_[band].drawn.load(std::memory_order_acquire) != (epoch_ << 32 | bandSize_[band]))
            return false;
    return true;
}

void FrameQueue::Drain() {
    if (recordCount_ == 0) return;
    if (helpers_.empty()) {
        FenceStreams();
        for (uint32_t i = 0; i < recordCount_; ++i)
            DrawRecordRows(records_[i], edges_.get(), 0, kScreenHeight, targets_, reference_, scratch_[0]);
        Restart();
        return;
    }
    Publish();
    for (int32_t spins = 0;; ++spins) {
        if (DrawAvailable(0, 0)) {
            spins = 0;
            continue;
        }
        if (AllDrawn()) break;
        if (spins < kSpinsBeforeDrainerSleeps) {
            Pause();
            continue;
        }
        const uint32_t progress = progress_.load();
        drainerWaiting_.store(1);
        if (!AllDrawn() && progress_.load() == progress) FutexWait(progress_, progress);
        drainerWaiting_.store(0);
    }
    Restart();
}

void FrameQueue::Restart() {
    ++epoch_;
    recordCount_ = edgeCount_ = 0;
    std::memset(bandSize_, 0, sizeof bandSize_);
    std::memset(publishedSize_, 0, sizeof publishedSize_);
    std::memset(stagedCount_, 0, sizeof stagedCount_);
    unpublishedCost_ = 0;
}

void FrameQueue::Release() {
    Drain();
    StopHelpers();
    SetEager(false);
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
