// The 40-byte device-independent bitmap header with its 256-entry colour
// table, as the views and the texture window hand it to the blit.
#pragma once

#include <cstdint>

struct BitmapHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;  // positive: rows bottom-up
    uint16_t planes = 1;
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 256;
    uint32_t colorsImportant = 0;
    uint8_t colours[256][4] = {};  // blue, green, red, 0
};
