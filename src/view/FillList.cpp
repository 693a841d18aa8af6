// Recording the fills and markers of a filled frame, and drawing them in
// bands of rows on the frame threads.
#include "view/FillList.h"

#include <cstring>

#include "view/FrameThreads.h"

namespace raster {
namespace {

struct BandBatch {
    const FillList* list;
    const RasterTarget* target;
    bool clear;
};

void DrawBand(void* context, int32_t band) {
    const BandBatch& batch = *static_cast<const BandBatch*>(context);
    const RasterTarget& target = *batch.target;
    const int32_t rowBegin = band * FillList::kBandRows;
    const int32_t rowEnd =
        rowBegin + FillList::kBandRows < target.height ? rowBegin + FillList::kBandRows : target.height;
    if (batch.clear) {
        // Screen rows run bottom-up in the buffers: the band's lowest row
        // comes first.
        const size_t first = static_cast<size_t>(PixelIndex(target.width, target.height, 0, rowEnd - 1));
        const size_t pixels = static_cast<size_t>(rowEnd - rowBegin) * static_cast<size_t>(target.width);
        std::memset(target.frame + first, 0, pixels);
        std::memset(target.depth + first, 0, pixels * sizeof(float));
    }
    batch.list->drawRows(target, rowBegin, rowEnd);
}

}  // namespace

bool FillList::reserve(const RasterTarget& target, int32_t corners) {
    if (corners > kMaxCorners) return false;
    if (!items_) {
        items_.reset(new Item[kMaxItems]);
        corners_.reset(new FillCorner[kMaxCorners]);
    }
    if (itemCount_ >= kMaxItems || cornerCount_ + corners > kMaxCorners) draw(target);
    return true;
}

void FillList::addPolygon(const RasterTarget& target, ProjectedVertex* polygon, int32_t count,
                          const Texture* texture, bool textured) {
    if (count <= 0 || !reserve(target, count)) return;
    FillCorner* corners = &corners_[cornerCount_];
    int32_t top = 0;
    if (!PrepareFill(target, polygon, count, texture, corners, top)) return;
    // Rows are drawn from the top corner's down to the lowest corner's, that
    // one excluded.
    int32_t bottom = corners[top].row;
    for (int32_t i = 0; i < count; ++i)
        if (corners[i].row > bottom) bottom = corners[i].row;
    Item& item = items_[itemCount_++];
    item.texture = texture;
    item.first = cornerCount_;
    item.count = count;
    item.top = top;
    item.rowBegin = corners[top].row;
    item.rowEnd = bottom;
    item.textured = textured;
    item.colour = 0;
    cornerCount_ += count;
}

void FillList::addMarker(const RasterTarget& target, int32_t x, int32_t y, uint8_t colour) {
    if (!reserve(target, 0)) return;
    Item& item = items_[itemCount_++];
    item.texture = nullptr;
    item.first = x;
    item.count = y;
    item.top = 0;
    item.rowBegin = y - 1;
    item.rowEnd = y + 2;
    item.textured = false;
    item.colour = colour;
}

void FillList::drawRows(const RasterTarget& target, int32_t rowBegin, int32_t rowEnd) const {
    const int32_t width = target.width;
    const int32_t height = target.height;
    if (rowEnd > height) rowEnd = height;
    for (int32_t i = 0; i < itemCount_; ++i) {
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

void FillList::begin(bool clear) {
    itemCount_ = 0;
    cornerCount_ = 0;
    clearPending_ = clear;
}

void FillList::draw(const RasterTarget& target) {
    if ((itemCount_ > 0 || clearPending_) && target.frame && target.depth && target.width > 0 && target.height > 0) {
        BandBatch batch{this, &target, clearPending_};
        RunBands((target.height + kBandRows - 1) / kBandRows, DrawBand, &batch);
    }
    itemCount_ = 0;
    cornerCount_ = 0;
    clearPending_ = false;
}

}  // namespace raster
