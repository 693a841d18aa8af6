// 8-bit palette and 24-bit RGB PNG encoding with zlib: the rows are cut into
// bands that are compressed on several threads, each band ending on a byte
// boundary (a sync flush) so that the bands join into one zlib stream, one
// IDAT chunk each.
#include "app/PngWriter.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "document/FileReplacement.h"

namespace {

// Rows are run-length coded at zlib's fastest setting: a frame's flat areas
// pack well, and nothing is gained by searching texture noise for matches.
// No row filter: it does not help palette indices, and costs time on RGB
// frames for little.
constexpr int kLevel = Z_BEST_SPEED;
constexpr int kStrategy = Z_RLE;
// Bands of at least this many bytes, so that a small picture is one band.
constexpr size_t kMinBandBytes = 128 * 1024;

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: length, type, data, and the CRC-32 of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    PutBigEndian32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    PutBigEndian32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

// Fills one row of the picture (top row first) with its samples.
using RowFiller = void (*)(const void* image, int32_t y, uint8_t* row);

struct Band {
    int32_t firstRow = 0;
    int32_t rowCount = 0;
    bool last = false;
    std::vector<uint8_t> deflated;  // raw deflate data, ending on a byte boundary
    uint32_t adler = 1;             // Adler-32 of the band's filtered rows
    size_t rawSize = 0;
    bool ok = false;
};

// Filters and compresses one band of rows of `rowSamples` bytes each.
void CompressBand(const void* image, RowFiller fill, size_t rowSamples, Band& band) {
    const size_t rowBytes = rowSamples + 1;
    std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(band.rowCount));
    for (int32_t i = 0; i < band.rowCount; ++i) {
        uint8_t* row = raw.data() + rowBytes * static_cast<size_t>(i);
        row[0] = 0;  // filter type none
        fill(image, band.firstRow + i, row + 1);
    }
    band.rawSize = raw.size();
    band.adler = static_cast<uint32_t>(adler32(1, raw.data(), static_cast<uInt>(raw.size())));

    z_stream z{};
    // Raw deflate: the zlib header and trailer are written once for all bands.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, kStrategy) != Z_OK) return;
    band.deflated.resize(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = band.deflated.data();
    z.avail_out = static_cast<uInt>(band.deflated.size());
    // Every band but the last ends with a sync flush, which leaves the
    // stream open and byte-aligned for the next band's blocks.
    const int result = deflate(&z, band.last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = band.last ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0);
    band.deflated.resize(z.total_out);
    deflateEnd(&z);
}

// Big enough for any view, small enough that every band fits zlib's 32-bit
// sizes.
constexpr int32_t kMaxSide = 16384;

bool UsableSize(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// The whole file: signature, header, the palette when there is one, the
// rows compressed in bands, and the end chunk; empty when zlib fails.
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, uint8_t colourType, size_t samplesPerPixel,
                               const uint8_t* palette768, const void* image, RowFiller fill) {
    const size_t rowSamples = samplesPerPixel * static_cast<size_t>(width);
    const size_t totalBytes = (rowSamples + 1) * static_cast<size_t>(height);
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t bandCount =
        std::min({cores, std::max<size_t>(1, totalBytes / kMinBandBytes), static_cast<size_t>(height)});
    std::vector<Band> bands(bandCount);
    for (size_t i = 0; i < bandCount; ++i) {
        bands[i].firstRow = static_cast<int32_t>(static_cast<size_t>(height) * i / bandCount);
        bands[i].rowCount = static_cast<int32_t>(static_cast<size_t>(height) * (i + 1) / bandCount) - bands[i].firstRow;
        bands[i].last = i + 1 == bandCount;
    }
    std::vector<std::thread> workers;
    try {
        for (size_t i = 1; i < bandCount; ++i)
            workers.emplace_back(CompressBand, image, fill, rowSamples, std::ref(bands[i]));
    } catch (const std::system_error&) {
        // No more threads: the bands without one are done on this thread.
    }
    for (size_t i = workers.size() + 1; i < bandCount; ++i) CompressBand(image, fill, rowSamples, bands[i]);
    CompressBand(image, fill, rowSamples, bands[0]);
    for (std::thread& worker : workers) worker.join();

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian32(header, static_cast<uint32_t>(width));
    PutBigEndian32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8 bits, deflate, filter 0, no interlace
    PutChunk(png, "IHDR", header.data(), header.size());
    if (palette768) PutChunk(png, "PLTE", palette768, 768);

    // The zlib stream: its header (deflate, 32K window, fastest level, with
    // the check bits that make it a multiple of 31), the bands, and the
    // Adler-32 of all the rows.
    uint32_t adler = 1;
    for (Band& band : bands) {
        if (!band.ok) return {};
        adler = static_cast<uint32_t>(adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawSize)));
    }
    bands.front().deflated.insert(bands.front().deflated.begin(), {0x78, 0x01});
    PutBigEndian32(bands.back().deflated, adler);
    for (const Band& band : bands) PutChunk(png, "IDAT", band.deflated.data(), band.deflated.size());
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}

void FillPaletteRow(const void* source, int32_t y, uint8_t* row) {
    const auto& image = *static_cast<const PaletteImage*>(source);
    const int32_t sourceRow = image.bottomUp ? image.height - 1 - y : y;
    std::memcpy(row, image.pixels + static_cast<size_t>(sourceRow) * static_cast<size_t>(image.stride),
                static_cast<size_t>(image.width));
}

void FillRgbRow(const void* source, int32_t y, uint8_t* row) {
    const auto& image = *static_cast<const RgbImage*>(source);
    const uint32_t* pixels = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.stride);
    for (int32_t x = 0; x < image.width; ++x) {
        row[3 * x] = static_cast<uint8_t>(pixels[x] >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(pixels[x] >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(pixels[x]);
    }
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& png, int32_t width, int32_t height,
              std::string& error) {
    if (png.empty()) {
        error = "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " image";
        return false;
    }
    // Written beside the target and renamed over it once complete, so that
    // a write that fails never leaves half a picture or loses the old one.
    // Only a plain file is replaced: a rename would swap a pipe or a device
    // for a plain file, and a pipe nobody reads would never take the bytes.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error = "cannot create " + path + ": " + (S_ISDIR(existing.st_mode) ? "Is a directory" : "not a plain file");
        return false;
    }
    FileReplacement replacement;
    if (!replacement.Begin(path.c_str(), "wb")) {
        error = "cannot create " + path + FileReplacement::LastErrorSuffix();
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), replacement.file()) == png.size();
    if (!replacement.Commit(written)) {
        error = "cannot write " + path + FileReplacement::LastErrorSuffix();
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePalettePng(const PaletteImage& image) {
    if (!UsableSize(image.width, image.height) || image.pixels == nullptr || image.stride < image.width) return {};
    return EncodePng(image.width, image.height, 3, 1, &image.palette[0][0], &image, FillPaletteRow);
}

bool WritePalettePng(const std::string& path, const PaletteImage& image, std::string& error) {
    return WritePng(path, EncodePalettePng(image), image.width, image.height, error);
}

std::vector<uint8_t> EncodeRgbPng(const RgbImage& image) {
    if (!UsableSize(image.width, image.height) || image.pixels == nullptr || image.stride < image.width) return {};
    return EncodePng(image.width, image.height, 2, 3, nullptr, &image, FillRgbRow);
}

bool WriteRgbPng(const std::string& path, const RgbImage& image, std::string& error) {
    return WritePng(path, EncodeRgbPng(image), image.width, image.height, error);
}
