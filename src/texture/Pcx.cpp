// 8-bit PCX images: the size from the header and the run-length encoded pixels.
#include <cstdio>
#include <new>

#include "platform/RegularFile.h"
#include "texture/TextureLibrary.h"

namespace {

constexpr long kPcxHeaderSize = 128;
// Larger images are refused rather than allocated: the library keeps no side
// above 256 anyway, and a damaged header must not ask for gigabytes that the
// end-of-file rule would then fill.
constexpr int64_t kMaxPcxPixels = 4096 * 4096;

int16_t Int16At(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// At the end of the file every read yields 255, as the decoder expects.
int NextByte(std::FILE* file) {
    int c = std::getc(file);
    return c == EOF ? 255 : c;
}

}  // namespace

bool ReadPcx(const char* path, uint8_t*& pixels, int32_t& width, int32_t& height) {
    std::FILE* file = OpenRegularFile(path);
    if (!file) return false;
    uint8_t header[kPcxHeaderSize];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        std::fclose(file);
        return false;
    }
    // Xmin and Ymin are taken as 0.
    const int32_t w = Int16At(header + 8) + 1;
    const int32_t h = Int16At(header + 10) + 1;
    const int64_t total = static_cast<int64_t>(w) * h;
    if (w <= 0 || h <= 0 || total > kMaxPcxPixels) {
        std::fclose(file);
        return false;
    }
    uint8_t* image = new (std::nothrow) uint8_t[static_cast<size_t>(total)];
    if (!image) {
        std::fclose(file);
        return false;
    }
    int64_t produced = 0;
    while (produced < total) {
        const int b = NextByte(file);
        if ((b & 0xC0) == 0xC0) {
            int run = b & 0x3F;
            const uint8_t value = static_cast<uint8_t>(NextByte(file));
            while (run-- > 0 && produced < total) image[produced++] = value;
        } else {
            image[produced++] = static_cast<uint8_t>(b);
        }
    }
    std::fclose(file);
    pixels = image;
    width = w;
    height = h;
    return true;
}
