// Recording the fills and markers of a filled frame, and drawing them band
// by band on the frame threads while the recording goes on.
#include "view/raster/FillList.h"

#include <cstring>
#include <thread>

#include "view/raster/FrameThreads.h"

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace raster {
namespace {

// Items handed to the helpers at a time: each hand-over takes the shared
// count's cache line from every helper that is watching it.
constexpr int32_t kItemsPerBatch = 16;
// Sleeping helpers are woken only when this many items have come since they
// were last woken (or at the end): waking them for every batch made the
// recording thread wait for the lock they fought over.
constexpr int32_t kItemsPerWake = 256;
// Rounds a helper waits for new items before it sleeps (some tens of
// microseconds).
constexpr int32_t kSpinsBeforeSleep = 2048;
// Frames smaller than this are drawn by the recording thread alone: helpers
// would cost more than they draw.
constexpr int64_t kMinPixelsForHelpers = 256 * 256;

void Pause() {
#if defined(__SSE2__) || defined(__x86_64__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

void FillList::begin(const RasterTarget& target, bool clear) {
    target_ = target;
    target_.fills = nullptr;
    clear_ = clear;
    itemCount_ = 0;
    cornerCount_ = 0;
    publishedCount_ = 0;
    published_.store(0);
    finishing_.store(false);
    bandCount_ = target.height > 0 ? (target.height + kBandRows - 1) / kBandRows : 0;
    if (bandCount_ > bandCapacity_) {
        bands_.reset(new Band[bandCount_]);
        bandCapacity_ = bandCount_;
    }
    for (int32_t b = 0; b < bandCount_; ++b) {
        bands_[b].drawn.store(-1, std::memory_order_relaxed);
        bands_[b].busy.store(false, std::memory_order_relaxed);
    }
    // The helpers clear their bands at once and then follow the recording.
    const int64_t pixels = static_cast<int64_t>(target.width) * target.height;
    wokenCount_ = 0;
    helpers_ = pixels < kMinPixelsForHelpers ? 0 : StartHelpers(&FillList::Help, this, bandCount_ - 1);
}

bool FillList::reserve(int32_t corners) {
    if (corners > kMaxCorners) return false;
    if (!items_) {
        items_.reset(new Item[kMaxItems]);
        corners_.reset(new FillCorner[kMaxCorners]);
    }
    if (itemCount_ >= kMaxItems || cornerCount_ + corners > kMaxCorners) {
        // Everything recorded is drawn (and every band cleared) before the
        // list starts again.
        finish();
        begin(target_, false);
    }
    return true;
}

void FillList::addPolygon(ProjectedVertex* polygon, int32_t count, const Texture* texture, bool textured) {
    if (count <= 0 || !reserve(count)) return;
    FillCorner* corners = &corners_[cornerCount_];
    int32_t top = 0;
    if (!PrepareFill(target_, polygon, count, texture, corners, top)) return;
    // Rows are drawn from the top corner's down to the lowest corner's, that
    // one excluded.
    int32_t bottom = corners[top].row;
    for (int32_t i = 0; i < count; ++i)
        if (corners[i].row > bottom) bottom = corners[i].row;
    Item& item = items_[itemCount_];
    item.texture = texture;
    item.first = cornerCount_;
    item.count = count;
    item.top = top;
    item.rowBegin = corners[top].row;
    item.rowEnd = bottom;
    item.textured = textured;
    item.colour = 0;
    cornerCount_ += count;
    ++itemCount_;
    publish(false);
}

void FillList::addMarker(int32_t x, int32_t y, uint8_t colour) {
    if (!reserve(0)) return;
    Item& item = items_[itemCount_];
    item.texture = nullptr;
    item.first = x;
    item.count = y;
    item.top = 0;
    item.rowBegin = y - 1;
    item.rowEnd = y + 2;
    item.textured = false;
    item.colour = colour;
    ++itemCount_;
    publish(false);
}

void FillList::publish(bool now) {
    if (helpers_ == 0 || (!now && itemCount_ - publishedCount_ < kItemsPerBatch)) return;
    publishedCount_ = itemCount_;
    published_.store(itemCount_);
    // Sequentially consistent with a helper's count of sleepers: either this
    // sees the helper that is going to sleep, or the helper sees the items.
    if ((now || itemCount_ - wokenCount_ >= kItemsPerWake) && sleepers_.load() > 0) {
        wokenCount_ = itemCount_;
        std::lock_guard<std::mutex> lock(mutex_);
        wake_.notify_all();
    }
}

void FillList::drawItems(int32_t from, int32_t to, int32_t rowBegin, int32_t rowEnd) const {
    const RasterTarget& target = target_;
    const int32_t width = target.width;
    const int32_t height = target.height;
    for (int32_t i = from; i < to; ++i) {
        const Item& item = items_[i];
        if (item.rowEnd <= rowBegin || item.rowBegin >= rowEnd) continue;
        if (item.texture) {
            FillRows(target, &corners_[item.first], item.count, item.top, item.texture, item.textured, rowBegin,
                     rowEnd);
            continue;
        }
        const int32_t x = item.first, y = item.count;
        uint8_t* frame = target.frame;
        for (int32_t row = y - 1; row <= y + 1; ++row) {
            if (row < rowBegin || row >= rowEnd) continue;
            if (row == y) {
                frame[PixelIndex(width, height, x - 1, y)] = item.colour;
                frame[PixelIndex(width, height, x, y)] = item.colour;
                frame[PixelIndex(width, height, x + 1, y)] = item.colour;
            } else {
                frame[PixelIndex(width, height, x, row)] = item.colour;
            }
        }
    }
}

bool FillList::drawAvailable(int32_t firstBand) {
    bool drew = false;
    for (int32_t i = 0; i < bandCount_; ++i) {
        const int32_t b = (firstBand + i) % bandCount_;
        Band& band = bands_[b];
        const int32_t ready = published_.load(std::memory_order_acquire);
        const int32_t drawn = band.drawn.load(std::memory_order_relaxed);
        if (drawn >= 0 && drawn >= ready) continue;
        if (band.busy.exchange(true, std::memory_order_acquire)) continue;
        int32_t from = band.drawn.load(std::memory_order_relaxed);
        const int32_t to = published_.load(std::memory_order_acquire);
        if (from < 0 || from < to) {
            const int32_t rowBegin = b * kBandRows;
            const int32_t rowEnd = rowBegin + kBandRows < target_.height ? rowBegin + kBandRows : target_.height;
            if (from < 0 && clear_) {
                // Screen rows run bottom-up in the buffers: the band's lowest
                // row comes first.
                const size_t first = static_cast<size_t>(PixelIndex(target_.width, target_.height, 0, rowEnd - 1));
                const size_t pixels = static_cast<size_t>(rowEnd - rowBegin) * static_cast<size_t>(target_.width);
                std::memset(target_.frame + first, 0, pixels);
                std::memset(target_.depth + first, 0, pixels * sizeof(float));
            }
            drawItems(from < 0 ? 0 : from, to, rowBegin, rowEnd);
            band.drawn.store(to, std::memory_order_release);
            drew = true;
        }
        band.busy.store(false, std::memory_order_release);
    }
    return drew;
}

bool FillList::allDrawn() const {
    const int32_t total = published_.load(std::memory_order_acquire);
    for (int32_t b = 0; b < bandCount_; ++b)
        if (bands_[b].drawn.load(std::memory_order_acquire) != total) return false;
    return true;
}

void FillList::Help(void* context, int32_t helper) { static_cast<FillList*>(context)->help(helper); }

void FillList::help(int32_t helper) {
    // Helpers start at different bands, so that they rarely meet.
    const int32_t firstBand = bandCount_ > 0 ? helper * bandCount_ / (helpers_ + 1) : 0;
    for (;;) {
        const int32_t seen = published_.load();
        drawAvailable(firstBand);
        if (finishing_.load()) {
            if (allDrawn()) return;
            // Bands still busy in other threads; new ones are no longer coming.
            Pause();
            continue;
        }
        // Waits for new items: a while watching the count, then asleep.
        int32_t spins = 0;
        while (published_.load(std::memory_order_relaxed) == seen && !finishing_.load(std::memory_order_relaxed) &&
               ++spins < kSpinsBeforeSleep)
            Pause();
        if (spins < kSpinsBeforeSleep) continue;
        std::unique_lock<std::mutex> lock(mutex_);
        sleepers_.fetch_add(1);
        wake_.wait(lock, [&] { return finishing_.load() || published_.load() != seen; });
        sleepers_.fetch_sub(1);
    }
}

void FillList::finish() {
    if (helpers_ > 0) {
        publish(true);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finishing_.store(true);
        }
        wake_.notify_all();
    } else {
        published_.store(itemCount_);
        finishing_.store(true);
    }
    // This thread draws too, until every band has every item.
    while (!allDrawn())
        if (!drawAvailable(0)) Pause();
    JoinHelpers();
    helpers_ = 0;
    itemCount_ = 0;
    cornerCount_ = 0;
    publishedCount_ = 0;
    published_.store(0);
    bandCount_ = 0;
}

}  // namespace raster
