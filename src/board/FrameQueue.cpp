// The record queue and its band threads.
//
// Counters carry an epoch in their top 32 bits: draining starts a new epoch
// with an empty queue, and a band whose count belongs to an older epoch has
// drawn nothing of the new one. So the queue restarts without ever writing
// a counter that a helper might be reading at that moment.
#include "board/FrameQueue.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace board {

namespace {

constexpr uint32_t kMaxRecords = 8192;
constexpr uint32_t kMaxEdges = 65536;
constexpr int32_t kBandRows = 16;
constexpr int32_t kBandCount = (kScreenHeight + kBandRows - 1) / kBandRows;
// Helpers out of work look again this many times before they sleep (a few
// microseconds), since the next batch is usually that close; not longer, so
// that a busy machine does not lose whole cores to waiting.
constexpr int32_t kSpinsBeforeSleep = 256;
// The caller waiting for a helper to finish a band gives up its time slice
// after this many looks, in case that helper is waiting for a core.
constexpr int32_t kSpinsBeforeYield = 64;
// Records handed to the helpers at a time.
constexpr uint32_t kRecordsPerBatch = 16;

inline uint32_t CountOf(uint64_t tagged) { return static_cast<uint32_t>(tagged); }
inline uint64_t EpochOf(uint64_t tagged) { return tagged >> 32; }

inline void Pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Copies 16-byte aligned blocks past the caches. The helpers read records
// soon after and keep them, so ordinary stores would first have to take
// every line back from them; streaming stores need no line at all.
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
    stopping_.store(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_.notify_all();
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
    ++recordCount_;
    Publish();
}

void FrameQueue::Publish() {
    // Records are handed over in batches: every store to the shared count
    // takes its cache line from every helper that is watching it.
    if (helpers_.empty() || recordCount_ - publishedCount_ < kRecordsPerBatch) return;
    publishedCount_ = recordCount_;
    FenceStreams();
    published_.store(epoch_ << 32 | recordCount_);
    // Sequentially consistent with the helpers' count of sleepers: either
    // this sees a helper that went to sleep, or that helper sees the records.
    if (sleepers_.load() > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_.notify_all();
    }
}

bool FrameQueue::DrawBand(int32_t band, int32_t thread) {
    const uint64_t published = published_.load(std::memory_order_acquire);
    const uint64_t done = bands_[band].done.load(std::memory_order_relaxed);
    const uint32_t first = EpochOf(done) == EpochOf(published) ? CountOf(done) : 0;
    const uint32_t end = CountOf(published);
    const int32_t rowBegin = band * kBandRows;
    const int32_t rowEnd = rowBegin + kBandRows < kScreenHeight ? rowBegin + kBandRows : kScreenHeight;
    for (uint32_t i = first; i < end; ++i)
        DrawRecordRows(records_[i], edges_.get(), rowBegin, rowEnd, targets_, reference_, scratch_[thread]);
    // Stored even when there was nothing to draw, so that a band of an
    // older epoch counts as caught up with the new, empty one.
    bands_[band].done.store(published, std::memory_order_release);
    return first < end;
}

bool FrameQueue::DrawAvailable(int32_t thread, int32_t firstBand) {
    bool drew = false;
    for (int32_t i = 0; i < kBandCount; ++i) {
        const int32_t band = (firstBand + i) % kBandCount;
        const uint64_t published = published_.load(std::memory_order_acquire);
        if (bands_[band].done.load(std::memory_order_acquire) == published) continue;
        if (bands_[band].busy.exchange(true, std::memory_order_acquire)) continue;
        drew |= DrawBand(band, thread);
        bands_[band].busy.store(false, std::memory_order_release);
    }
    return drew;
}

void FrameQueue::HelperLoop(int32_t thread) {
    // Helpers start at different bands, so that they rarely meet.
    const int32_t firstBand = thread * kBandCount / kMaxThreads;
    int32_t spins = 0;
    while (!stopping_.load(std::memory_order_relaxed)) {
        if (DrawAvailable(thread, firstBand)) {
            spins = 0;
            continue;
        }
        if (++spins < kSpinsBeforeSleep) {
            Pause();
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        sleepers_.fetch_add(1);
        wake_.wait(lock, [&] {
            if (stopping_.load()) return true;
            const uint64_t published = published_.load();
            for (const Band& band : bands_)
                if (band.done.load() != published) return true;
            return false;
        });
        sleepers_.fetch_sub(1);
        spins = 0;
    }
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
    const uint64_t published = epoch_ << 32 | recordCount_;
    publishedCount_ = recordCount_;
    FenceStreams();
    published_.store(published);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_.notify_all();
    }
    // Help until every band has drawn every record and no helper is still
    // inside a band.
    for (int32_t spins = 0;; ++spins) {
        DrawAvailable(0, 0);
        bool finished = true;
        for (const Band& band : bands_)
            if (band.done.load(std::memory_order_acquire) != published || band.busy.load(std::memory_order_acquire))
                finished = false;
        if (finished) break;
        if (spins < kSpinsBeforeYield) Pause();
        else std::this_thread::yield();
    }
    Restart();
}

void FrameQueue::Restart() {
    ++epoch_;
    recordCount_ = edgeCount_ = publishedCount_ = 0;
    published_.store(epoch_ << 32);
}

void FrameQueue::Release() {
    // Whatever helpers may already be drawing must finish first; the rest
    // is drawn too, which costs one frame's work at most.
    Drain();
    StopHelpers();
    records_.reset();
    edges_.reset();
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
