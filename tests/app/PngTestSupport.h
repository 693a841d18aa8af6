// Test helpers for PNG output: an independent inflater for the zlib stream
// and a chunk reader that checks the signature and every CRC.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/PngWriter.h"

namespace pngtest {

inline uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// A deliberately plain inflater for stored and fixed-Huffman blocks, written
// from the format description and independent of the encoder. Throws on any
// malformed input.
class Inflater {
public:
    explicit Inflater(const std::vector<uint8_t>& in) : in_(in) {}

    std::vector<uint8_t> zlib() {
        if (in_.size() < 6) throw std::runtime_error("short stream");
        if ((in_[0] & 0x0F) != 8 || (in_[0] * 256 + in_[1]) % 31 != 0 || (in_[1] & 0x20))
            throw std::runtime_error("bad zlib header");
        position_ = 2;
        std::vector<uint8_t> out;
        bool last = false;
        while (!last) {
            last = bit();
            const uint32_t type = bits(2);
            if (type == 0) stored(out);
            else if (type == 1) fixed(out);
            else throw std::runtime_error("unexpected block type");
        }
        if (bit_ != 0) {
            bit_ = 0;
            ++position_;
        }
        if (position_ + 4 != in_.size()) throw std::runtime_error("trailing or missing bytes");
        if (BigEndian32(&in_[position_]) != Adler32(out.data(), out.size())) throw std::runtime_error("bad Adler-32");
        return out;
    }

private:
    uint32_t bit() {
        if (position_ >= in_.size()) throw std::runtime_error("out of input");
        const uint32_t value = (in_[position_] >> bit_) & 1u;
        if (++bit_ == 8) {
            bit_ = 0;
            ++position_;
        }
        return value;
    }
    uint32_t bits(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) value |= bit() << i;
        return value;
    }
    void stored(std::vector<uint8_t>& out) {
        if (bit_ != 0) {
            bit_ = 0;
            ++position_;
        }
        if (position_ + 4 > in_.size()) throw std::runtime_error("short stored header");
        const uint32_t length = in_[position_] | in_[position_ + 1] << 8;
        const uint32_t inverse = in_[position_ + 2] | in_[position_ + 3] << 8;
        if ((length ^ 0xFFFF) != inverse) throw std::runtime_error("bad stored length");
        position_ += 4;
        if (position_ + length > in_.size()) throw std::runtime_error("short stored block");
        out.insert(out.end(), in_.begin() + position_, in_.begin() + position_ + length);
        position_ += length;
    }
    int literalOrLength() {
        uint32_t code = 0;
        for (int length = 1; length <= 9; ++length) {
            code = code << 1 | bit();
            if (length == 7 && code <= 0x17) return 256 + static_cast<int>(code);
            if (length == 8 && code >= 0x30 && code <= 0xBF) return static_cast<int>(code - 0x30);
            if (length == 8 && code >= 0xC0 && code <= 0xC7) return 280 + static_cast<int>(code - 0xC0);
            if (length == 9 && code >= 0x190) return 144 + static_cast<int>(code - 0x190);
        }
        throw std::runtime_error("bad literal code");
    }
    void fixed(std::vector<uint8_t>& out) {
        static const int lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (;;) {
            const int symbol = literalOrLength();
            if (symbol < 256) {
                out.push_back(static_cast<uint8_t>(symbol));
                continue;
            }
            if (symbol == 256) return;
            if (symbol > 285) throw std::runtime_error("bad length symbol");
            const int length = lengthBase[symbol - 257] + static_cast<int>(bits(lengthExtra[symbol - 257]));
            uint32_t code = 0;
            for (int i = 0; i < 5; ++i) code = code << 1 | bit();
            if (code > 29) throw std::runtime_error("bad distance symbol");
            // Distance bases: 1, 2, 3, 4, then doubling pairs.
            const int extra = code < 4 ? 0 : static_cast<int>(code / 2) - 1;
            const int base = code < 4 ? static_cast<int>(code) + 1 : (2 + static_cast<int>(code % 2)) * (1 << extra) + 1;
            const size_t distance = static_cast<size_t>(base) + bits(extra);
            if (distance > out.size() || distance > 32768) throw std::runtime_error("distance too far back");
            for (int i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
        }
    }

    const std::vector<uint8_t>& in_;
    size_t position_ = 0;
    int bit_ = 0;
};

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Splits a PNG file into chunks, checking the signature and every CRC.
inline std::vector<Chunk> ReadChunks(const std::vector<uint8_t>& png) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_GE(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = BigEndian32(&png[at]);
        EXPECT_LE(at + 12 + length, png.size());
        if (at + 12 + length > png.size()) break;
        Chunk chunk;
        chunk.type.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
        chunk.data.assign(png.begin() + at + 8, png.begin() + at + 8 + length);
        EXPECT_EQ(BigEndian32(&png[at + 8 + length]), Crc32(&png[at + 4], length + 4)) << chunk.type;
        chunks.push_back(chunk);
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return chunks;
}


// The rows of a PNG written by the encoder (8-bit samples, filter 0),
// top row first, without the filter bytes; empty when it cannot be read.
inline std::vector<uint8_t> DecodeRows(const std::vector<uint8_t>& png, uint32_t bytesPerPixel, uint32_t& width,
                                       uint32_t& height) {
    width = height = 0;
    std::vector<uint8_t> idat;
    for (const Chunk& chunk : ReadChunks(png)) {
        if (chunk.type == "IHDR" && chunk.data.size() == 13) {
            width = BigEndian32(&chunk.data[0]);
            height = BigEndian32(&chunk.data[4]);
        }
        if (chunk.type == "IDAT") idat.insert(idat.end(), chunk.data.begin(), chunk.data.end());
    }
    std::vector<uint8_t> rows = Inflater(idat).zlib();
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel + 1;
    if (rows.size() != rowBytes * height) return {};
    std::vector<uint8_t> samples;
    for (uint32_t y = 0; y < height; ++y) {
        if (rows[y * rowBytes] != 0) return {};
        samples.insert(samples.end(), rows.begin() + y * rowBytes + 1, rows.begin() + (y + 1) * rowBytes);
    }
    return samples;
}

// The palette indices of a PNG written by EncodePalettePng.
inline std::vector<uint8_t> DecodeIndices(const std::vector<uint8_t>& png, uint32_t& width, uint32_t& height) {
    return DecodeRows(png, 1, width, height);
}

// The pixels of a PNG written by EncodeRgbPng as 0x00RRGGBB.
inline std::vector<uint32_t> DecodeRgb(const std::vector<uint8_t>& png, uint32_t& width, uint32_t& height) {
    const std::vector<uint8_t> samples = DecodeRows(png, 3, width, height);
    std::vector<uint32_t> pixels(samples.size() / 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t{samples[3 * i]} << 16 | uint32_t{samples[3 * i + 1]} << 8 | samples[3 * i + 2];
    return pixels;
}

}  // namespace pngtest
