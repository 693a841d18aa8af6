// Drawing into a 32-bit client surface: the 8-bit indexed blit through a
// BGRX colour table, solid fills and one-pixel polylines. Shared by the
// headless buffers and the Qt backing images.
#pragma once

#include "platform/Core.h"

namespace platform::detail {

// Each returns the part of the surface it changed (empty when nothing).
Rect BlitIndexedInto(const Surface& surface, int32_t x, int32_t y, const IndexedImage& image, int32_t srcX);
Rect BlitRgbInto(const Surface& surface, int32_t x, int32_t y, const uint32_t* pixels, int32_t width, int32_t height,
                 int32_t stride);
Rect FillInto(const Surface& surface, const Rect& rect, uint32_t rgb);
Rect PolylineInto(const Surface& surface, const Point* points, int32_t count, uint32_t rgb);

}  // namespace platform::detail
