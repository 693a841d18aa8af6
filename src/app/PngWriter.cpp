// PNG encoding of 8-bit palette and 24-bit RGB images: chunks with CRC-32,
// a zlib stream with one fixed-Huffman deflate block and Adler-32.
#include "app/PngWriter.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "document/FileReplacement.h"

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler) {
    constexpr uint32_t kModulus = 65521;
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (size > 0) {
        // 5552 bytes is the most that can be summed before b could overflow.
        size_t n = size < 5552 ? size : 5552;
        size -= n;
        while (n-- > 0) {
            a += *data++;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return (b << 16) | a;
}

namespace {

// Deflate writes bits from the least significant end of each byte.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void bits(uint32_t value, int count) {
        buffer_ |= static_cast<uint64_t>(value) << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<uint8_t>(buffer_));
            buffer_ >>= 8;
            used_ -= 8;
        }
    }
    // Huffman codes go most significant bit first.
    void code(uint32_t code, int length) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        bits(reversed, length);
    }
    void flush() {
        if (used_ > 0) out_.push_back(static_cast<uint8_t>(buffer_));
        buffer_ = 0;
        used_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t buffer_ = 0;
    int used_ = 0;
};

void WriteLiteralOrLength(BitWriter& writer, int symbol) {
    if (symbol < 144) writer.code(0x30 + symbol, 8);
    else if (symbol < 256) writer.code(0x190 + (symbol - 144), 9);
    else if (symbol < 280) writer.code(symbol - 256, 7);
    else writer.code(0xC0 + (symbol - 280), 8);
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                   193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void WriteMatch(BitWriter& writer, int length, int distance) {
    int l = 28;
    while (kLengthBase[l] > length) --l;
    WriteLiteralOrLength(writer, 257 + l);
    writer.bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    writer.code(static_cast<uint32_t>(d), 5);
    writer.bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 32;

uint32_t Hash3(const uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBigEndian32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KB window, no dictionary
    BitWriter writer(out);
    writer.bits(1, 1);  // the last block
    writer.bits(1, 2);  // fixed Huffman codes

    std::vector<int32_t> head(size_t{1} << kHashBits, -1);
    std::vector<int32_t> previous(size > 0 ? size : 1, -1);
    auto insert = [&](size_t position) {
        if (position + kMinMatch > size) return;
        const uint32_t h = Hash3(data + position);
        previous[position] = head[h];
        head[h] = static_cast<int32_t>(position);
    };

    size_t i = 0;
    while (i < size) {
        int bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= size) {
            const size_t limit = size - i < static_cast<size_t>(kMaxMatch) ? size - i : kMaxMatch;
            int32_t candidate = head[Hash3(data + i)];
            for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                const size_t distance = i - static_cast<size_t>(candidate);
                if (distance > static_cast<size_t>(kWindow)) break;
                size_t length = 0;
                while (length < limit && data[candidate + length] == data[i + length]) ++length;
                if (static_cast<int>(length) > bestLength) {
                    bestLength = static_cast<int>(length);
                    bestDistance = static_cast<int>(distance);
                    if (length == limit) break;
                }
                candidate = previous[candidate];
            }
        }
        if (bestLength >= kMinMatch) {
            WriteMatch(writer, bestLength, bestDistance);
            for (int k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            WriteLiteralOrLength(writer, data[i]);
            insert(i);
            ++i;
        }
    }
    WriteLiteralOrLength(writer, 256);  // end of block
    writer.flush();
    PutBigEndian32(out, Adler32(data, size));
    return out;
}

namespace {

// Big enough for any view, small enough that the row buffer stays sane.
constexpr int32_t kMaxSide = 16384;

bool UsableSize(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// Signature, header, the optional palette, the compressed rows (each one
// filter byte 0 then its bytes, top row first) and the end chunk.
std::vector<uint8_t> AssemblePng(int32_t width, int32_t height, uint8_t colourType, const std::vector<uint8_t>* palette,
                                 const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian32(header, static_cast<uint32_t>(width));
    PutBigEndian32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8 bits, deflate, filter 0, no interlace
    PutChunk(png, "IHDR", header);
    if (palette) PutChunk(png, "PLTE", *palette);
    PutChunk(png, "IDAT", ZlibCompress(rows.data(), rows.size()));
    PutChunk(png, "IEND", {});
    return png;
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
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), replacement.file()) == png.size();
    if (!replacement.Commit(written)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePalettePng(const PaletteImage& image) {
    if (!UsableSize(image.width, image.height) || image.pixels == nullptr || image.stride < image.width) return {};
    const size_t rowBytes = static_cast<size_t>(image.width) + 1;
    std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        const int32_t sourceRow = image.bottomUp ? image.height - 1 - y : y;
        uint8_t* row = raw.data() + rowBytes * static_cast<size_t>(y);
        row[0] = 0;
        std::memcpy(row + 1, image.pixels + static_cast<size_t>(sourceRow) * static_cast<size_t>(image.stride),
                    static_cast<size_t>(image.width));
    }
    const std::vector<uint8_t> palette(&image.palette[0][0], &image.palette[0][0] + 768);
    return AssemblePng(image.width, image.height, 3, &palette, raw);
}

bool WritePalettePng(const std::string& path, const PaletteImage& image, std::string& error) {
    return WritePng(path, EncodePalettePng(image), image.width, image.height, error);
}

std::vector<uint8_t> EncodeRgbPng(const RgbImage& image) {
    if (!UsableSize(image.width, image.height) || image.pixels == nullptr || image.stride < image.width) return {};
    const size_t rowBytes = 3 * static_cast<size_t>(image.width) + 1;
    std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t* source = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.stride);
        uint8_t* row = raw.data() + rowBytes * static_cast<size_t>(y);
        row[0] = 0;
        for (int32_t x = 0; x < image.width; ++x) {
            row[1 + 3 * x] = static_cast<uint8_t>(source[x] >> 16);
            row[2 + 3 * x] = static_cast<uint8_t>(source[x] >> 8);
            row[3 + 3 * x] = static_cast<uint8_t>(source[x]);
        }
    }
    return AssemblePng(image.width, image.height, 2, nullptr, raw);
}

bool WriteRgbPng(const std::string& path, const RgbImage& image, std::string& error) {
    return WritePng(path, EncodeRgbPng(image), image.width, image.height, error);
}
