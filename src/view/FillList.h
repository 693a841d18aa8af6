// The fills and markers of a filled frame, recorded in drawing order while
// the frame is walked and then drawn in bands of rows on several threads.
// Every band draws every item that reaches its rows, in recorded order, with
// the same edge walk as a fill drawn at once, so the frame is the same
// whatever the thread count.
#pragma once

#include <cstdint>
#include <memory>

#include "view/RasterizerInternal.h"

namespace raster {

class FillList {
public:
    // Rows of one band; a thread draws a band whole.
    static constexpr int32_t kBandRows = 32;
    // What the list holds before it is drawn out and started again; a
    // clipped polygon has at most kPolygonCapacity corners, so it always fits.
    static constexpr int32_t kMaxItems = 16384;
    static constexpr int32_t kMaxCorners = 65536;

    FillList() = default;
    FillList(const FillList&) = delete;
    FillList& operator=(const FillList&) = delete;

    // A clipped, projected polygon to be filled into the target, flat or
    // textured; prepared as a fill drawn at once is (its screen positions
    // rounded in place), and not recorded when that fill would draw nothing.
    void addPolygon(const RasterTarget& target, ProjectedVertex* polygon, int32_t count, const Texture* texture,
                    bool textured);
    // A marker already found to lie inside the frame (the plus around x, y).
    void addMarker(const RasterTarget& target, int32_t x, int32_t y, uint8_t colour);
    // Starts a frame; with `clear` the next drawing of the list first sets
    // each band's rows of the frame and the depth buffer to 0, as a view
    // clears its frame before drawing it.
    void begin(bool clear);
    // Draws everything recorded into the target, in bands, and empties the
    // list (clearing first when asked, even with nothing recorded).
    void draw(const RasterTarget& target);
    bool empty() const { return itemCount_ == 0; }

    // The band's share of the drawing: screen rows rowBegin to rowEnd - 1.
    void drawRows(const RasterTarget& target, int32_t rowBegin, int32_t rowEnd) const;

private:
    struct Item {
        const Texture* texture;  // null for a marker
        int32_t first;           // first corner; a marker's x
        int32_t count;           // corners; a marker's y
        int32_t top;             // index of the top corner
        int32_t rowBegin, rowEnd;  // the screen rows the item may set
        bool textured;
        uint8_t colour;  // a marker's
    };

    // Room for one more item of `corners` corners, drawing the list out first when it is full.
    bool reserve(const RasterTarget& target, int32_t corners);

    std::unique_ptr<Item[]> items_;
    std::unique_ptr<FillCorner[]> corners_;
    int32_t itemCount_ = 0;
    int32_t cornerCount_ = 0;
    bool clearPending_ = false;
};

}  // namespace raster
