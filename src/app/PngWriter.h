// Writing 8-bit palette and 24-bit RGB PNG images (compressed with zlib).
// Used by `vasp render` to save a view's frame and by `vasp preview` to save
// a preview frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PaletteImage {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* pixels = nullptr;  // one palette index per pixel
    int32_t stride = 0;               // bytes from one row to the next
    bool bottomUp = false;            // row 0 of `pixels` is the bottom row of the picture
    uint8_t palette[256][3] = {};     // red, green, blue
};

// The whole PNG file; empty when the size is not positive or too large.
std::vector<uint8_t> EncodePalettePng(const PaletteImage& image);
// Writes the PNG file; false with a message in `error` when it cannot.
bool WritePalettePng(const std::string& path, const PaletteImage& image, std::string& error);

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    const uint32_t* pixels = nullptr;  // 0x00RRGGBB, top row first
    int32_t stride = 0;                // words from one row to the next
};
std::vector<uint8_t> EncodeRgbPng(const RgbImage& image);
bool WriteRgbPng(const std::string& path, const RgbImage& image, std::string& error);
