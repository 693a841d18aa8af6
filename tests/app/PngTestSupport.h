// Test helpers for PNG output: a chunk reader that checks the signature and
// every CRC, the zlib stream inflated by zlib, and the picture decoded by
// libpng's reader, independent of how the writer called it.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace pngtest {

inline uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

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
        const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[at + 4], length + 4));
        EXPECT_EQ(BigEndian32(&png[at + 8 + length]), crc) << chunk.type;
        chunks.push_back(chunk);
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return chunks;
}

// The bytes of a whole zlib stream (header, deflate data and Adler-32 all
// checked by zlib); throws when it is damaged or does not end where it should.
inline std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit");
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<uint8_t> out;
    int result = Z_OK;
    while (result == Z_OK) {
        uint8_t buffer[1 << 15];
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    }
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) throw std::runtime_error("damaged or unfinished zlib stream");
    return out;
}

// What a PNG reader sees: the size, the palette, and the samples of every
// pixel (one palette index, or red, green and blue), top row first.
struct DecodedPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> palette;  // red, green, blue per entry
    std::vector<uint8_t> indices;  // the samples
};

namespace detail {
struct MemoryInput {
    const std::vector<uint8_t>* bytes;
    size_t at;
};
inline void ReadFromMemory(png_structp png, png_bytep data, png_size_t size) {
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (input->at + size > input->bytes->size()) png_error(png, "read past the end");
    std::memcpy(data, input->bytes->data() + input->at, size);
    input->at += size;
}
// Reads an 8-bit picture of the colour type with `samples` bytes per pixel.
// Plain data only in this frame: libpng's errors leave it by a long jump.
inline bool DecodeInto(const std::vector<uint8_t>& bytes, int colourType, uint32_t samples, DecodedPicture& picture) {
    MemoryInput input{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, ReadFromMemory);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != colourType || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) == PNG_INFO_PLTE)
        for (int i = 0; i < count; ++i)
            picture.palette.insert(picture.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
    const size_t rowBytes = static_cast<size_t>(picture.width) * samples;
    picture.indices.resize(rowBytes * picture.height);
    // An interlaced file fills each row over several passes.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < picture.height; ++y) png_read_row(png, &picture.indices[y * rowBytes], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
}  // namespace detail

// Decodes a palette PNG with libpng; an empty picture when it cannot be read.
inline DecodedPicture DecodePalettePng(const std::vector<uint8_t>& png) {
    DecodedPicture picture;
    if (!detail::DecodeInto(png, PNG_COLOR_TYPE_PALETTE, 1, picture)) return {};
    return picture;
}

// The pixels of an RGB PNG as 0x00RRGGBB, decoded with libpng; empty when
// it cannot be read.
inline std::vector<uint32_t> DecodeRgb(const std::vector<uint8_t>& png, uint32_t& width, uint32_t& height) {
    DecodedPicture picture;
    width = height = 0;
    if (!detail::DecodeInto(png, PNG_COLOR_TYPE_RGB, 3, picture)) return {};
    width = picture.width;
    height = picture.height;
    std::vector<uint32_t> pixels(picture.indices.size() / 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t{picture.indices[3 * i]} << 16 | uint32_t{picture.indices[3 * i + 1]} << 8 |
                    picture.indices[3 * i + 2];
    return pixels;
}

}  // namespace pngtest
