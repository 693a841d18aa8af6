// The fills and markers of a filled frame, recorded in drawing order while
// the frame is walked and drawn in bands of rows by the frame threads while
// the recording goes on. Every band draws every item that reaches its rows,
// in recorded order, with the edge walk of a fill drawn at once, and one
// band is only ever drawn by one thread at a time: the frame is the same
// whatever the thread count.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "view/raster/RasterizerInternal.h"

namespace raster {

class FillList {
public:
    // Rows of one band.
    static constexpr int32_t kBandRows = 32;
    // What the list holds before it is drawn out and started again; a
    // clipped polygon has at most kPolygonCapacity corners, so it always fits.
    static constexpr int32_t kMaxItems = 16384;
    static constexpr int32_t kMaxCorners = 65536;

    FillList() = default;
    FillList(const FillList&) = delete;
    FillList& operator=(const FillList&) = delete;

    // Starts a frame of the target (which has a frame and a depth buffer).
    // With `clear`, each band's rows of both are set to 0 before anything is
    // drawn into them, as a view clears its frame before drawing it.
    void begin(const RasterTarget& target, bool clear);
    // A clipped, projected polygon to be filled, flat or textured; prepared
    // as a fill drawn at once is (its screen positions rounded in place),
    // and not recorded when that fill would draw nothing.
    void addPolygon(ProjectedVertex* polygon, int32_t count, const Texture* texture, bool textured);
    // A marker already found to lie inside the frame (the plus around x, y).
    void addMarker(int32_t x, int32_t y, uint8_t colour);
    // Draws what is left (and clears what was not yet cleared), waits for
    // the helpers and ends the frame: the target is complete.
    void finish();

private:
    struct Item {
        const Texture* texture;    // null for a marker
        int32_t first;             // first corner; a marker's x
        int32_t count;             // corners; a marker's y
        int32_t top;               // index of the top corner
        int32_t rowBegin, rowEnd;  // the screen rows the item may set
        bool textured;
        uint8_t colour;  // a marker's
    };
    struct alignas(64) Band {
        std::atomic<int32_t> drawn{-1};  // items drawn into it; -1 before it is first visited
        std::atomic<bool> busy{false};
    };

    static void Help(void* context, int32_t helper);
    void help(int32_t helper);
    // Room for one more item of `corners` corners, drawing the list out
    // first when it is full.
    bool reserve(int32_t corners);
    // Hands the items recorded so far to the helpers, in batches.
    void publish(bool now);
    // Draws the new items of every band that is not busy, starting at
    // `firstBand`; true when anything was drawn.
    bool drawAvailable(int32_t firstBand);
    void drawItems(int32_t from, int32_t to, int32_t rowBegin, int32_t rowEnd) const;
    bool allDrawn() const;

    RasterTarget target_;
    bool clear_ = false;
    std::unique_ptr<Item[]> items_;
    std::unique_ptr<FillCorner[]> corners_;
    int32_t itemCount_ = 0;  // written by the recording thread only
    int32_t cornerCount_ = 0;
    int32_t publishedCount_ = 0;
    int32_t wokenCount_ = 0;  // items published when the sleepers were last woken
    std::unique_ptr<Band[]> bands_;
    int32_t bandCount_ = 0;
    int32_t bandCapacity_ = 0;
    int32_t helpers_ = 0;

    std::atomic<int32_t> published_{0};  // items the helpers may draw
    std::atomic<bool> finishing_{false};
    std::atomic<int32_t> sleepers_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace raster
