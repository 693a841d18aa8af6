// Nearest-texel resampling of a texture, and fitting its sides to powers of two.
#include <cstddef>
#include <new>

#include "texture/TextureLibrary.h"

void ResampleTexture(Texture* texture, int32_t newWidth, int32_t newHeight, int flip) {
    if (!texture || !texture->pixels) return;
    if (newWidth == texture->width && newHeight == texture->height && flip == 0) return;
    if (newWidth <= 0 || newHeight <= 0 || texture->width <= 0 || texture->height <= 0) return;
    uint8_t* resampled = new (std::nothrow) uint8_t[static_cast<size_t>(newWidth) * newHeight];
    if (!resampled) return;  // the texture keeps its pixels
    const int32_t width = texture->width;
    const int32_t height = texture->height;
    // The source position is computed in single precision and truncated toward
    // zero; the clamps only guard against a product rounding up to the size.
    const float rowStep = static_cast<float>(height) / static_cast<float>(newHeight);
    for (int32_t y = 0; y < newHeight; ++y) {
        int32_t sourceRow = static_cast<int32_t>(rowStep * static_cast<float>(y));
        if (sourceRow >= height) sourceRow = height - 1;
        const uint8_t* source = texture->pixels + static_cast<size_t>(sourceRow) * width;
        const int32_t row = flip ? newHeight - 1 - y : y;
        uint8_t* destination = resampled + static_cast<size_t>(row) * newWidth;
        for (int32_t x = 0; x < newWidth; ++x) {
            int32_t sourceColumn = static_cast<int32_t>(static_cast<float>(width) *
                                                        (static_cast<float>(x) / static_cast<float>(newWidth)));
            if (sourceColumn >= width) sourceColumn = width - 1;
            destination[x] = source[sourceColumn];
        }
    }
    if (texture->sharedPixels) texture->sharedPixels.reset();  // the other records keep theirs
    else delete[] texture->pixels;
    texture->pixels = resampled;
    texture->sourceWidth = width;
    texture->sourceHeight = height;
    texture->width = newWidth;
    texture->height = newHeight;
}

namespace {

// The smallest power of two at least as large as the side, capped at 256.
int32_t FitSide(int32_t side) {
    int32_t fitted = 1;
    while (fitted < side && fitted < 256) fitted *= 2;
    return fitted;
}

}  // namespace

void FitPowerOfTwo(Texture* texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return;
    const int32_t width = FitSide(texture->width);
    const int32_t height = FitSide(texture->height);
    if (width == texture->width && height == texture->height) return;
    ResampleTexture(texture, width, height, 0);
}
