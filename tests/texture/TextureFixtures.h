// Small PCX and WAD2 files written by the texture tests, intact or damaged on
// purpose, and a temporary working directory to read them from.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace texture_fixtures {

using Bytes = std::vector<uint8_t>;

inline void PutInt16(Bytes& bytes, size_t at, int32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void PutInt32(Bytes& bytes, size_t at, int64_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}
inline int32_t GetInt32(const Bytes& bytes, size_t at) {
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                static_cast<uint32_t>(bytes[at + 3]) << 24);
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A pattern that uses the whole index range, runs included.
inline Bytes Pattern(int32_t width, int32_t height, int seed = 0) {
    Bytes pixels(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(((x / 3) * 7 + y * 13 + seed) & 0xFF);
    return pixels;
}

// An 8-bit PCX: 128-byte header, run-length encoded rows of exactly `width`
// bytes, then the 769-byte palette trailer.
inline Bytes EncodePcx(int32_t width, int32_t height, const Bytes& pixels) {
    Bytes file(128, 0);
    file[0] = 10;  // manufacturer
    file[1] = 5;   // version
    file[2] = 1;   // run-length encoding
    file[3] = 8;   // bits per pixel
    PutInt16(file, 8, width - 1);
    PutInt16(file, 10, height - 1);
    file[65] = 1;  // planes
    PutInt16(file, 66, width);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width;) {
            int32_t run = 1;
            while (x + run < width && run < 63 && row[x + run] == row[x]) ++run;
            if (run > 1 || row[x] >= 0xC0) {
                file.push_back(static_cast<uint8_t>(0xC0 | run));
                file.push_back(row[x]);
            } else {
                file.push_back(row[x]);
            }
            x += run;
        }
    }
    file.push_back(12);
    for (int i = 0; i < 768; ++i) file.push_back(static_cast<uint8_t>(i));
    return file;
}

// One lump of a WAD: directory name, type and the data stored for it.
struct WadLump {
    std::string name;
    uint8_t type = 0x44;
    Bytes data;
};

// A miptex lump: 40-byte header, the full-size image and three smaller mips.
inline Bytes MipTex(const std::string& name, uint32_t width, uint32_t height, const Bytes& pixels) {
    Bytes data(40, 0);
    for (size_t i = 0; i < name.size() && i < 16; ++i) data[i] = static_cast<uint8_t>(name[i]);
    PutInt32(data, 16, width);
    PutInt32(data, 20, height);
    uint32_t offset = 40;
    for (int mip = 0; mip < 4; ++mip) {
        PutInt32(data, 24 + 4 * mip, offset);
        offset += (width >> mip) * (height >> mip);
    }
    data.insert(data.end(), pixels.begin(), pixels.end());
    data.resize(offset, 0);
    return data;
}

inline WadLump TextureLump(const std::string& name, uint32_t width, uint32_t height, int seed = 0) {
    return {name, 0x44, MipTex(name, width, height, Pattern(width, height, seed))};
}

// Header, the lumps in order, then the directory.
inline Bytes BuildWad(const std::vector<WadLump>& lumps) {
    Bytes file(12, 0);
    file[0] = 'W', file[1] = 'A', file[2] = 'D', file[3] = '2';
    std::vector<int32_t> offsets;
    for (const WadLump& lump : lumps) {
        offsets.push_back(static_cast<int32_t>(file.size()));
        file.insert(file.end(), lump.data.begin(), lump.data.end());
    }
    PutInt32(file, 4, static_cast<int32_t>(lumps.size()));
    PutInt32(file, 8, static_cast<int32_t>(file.size()));
    for (size_t i = 0; i < lumps.size(); ++i) {
        Bytes entry(32, 0);
        PutInt32(entry, 0, offsets[i]);
        PutInt32(entry, 4, static_cast<int32_t>(lumps[i].data.size()));
        PutInt32(entry, 8, static_cast<int32_t>(lumps[i].data.size()));
        entry[12] = lumps[i].type;
        for (size_t c = 0; c < lumps[i].name.size() && c < 16; ++c)
            entry[16 + c] = static_cast<uint8_t>(lumps[i].name[c]);
        file.insert(file.end(), entry.begin(), entry.end());
    }
    return file;
}

// Where directory entry `index` of a file built by BuildWad starts.
inline size_t EntryAt(const Bytes& wad, int index) { return static_cast<size_t>(GetInt32(wad, 8)) + 32 * index; }
// Where the data of entry `index` starts.
inline size_t LumpAt(const Bytes& wad, int index) { return static_cast<size_t>(GetInt32(wad, EntryAt(wad, index))); }

// A fresh directory that is the working directory while the object lives.
class ScopedWorkingDirectory {
public:
    const std::string& path() const { return folder_.path(); }
    std::string File(const std::string& name) const { return folder_.File(name); }

private:
    testsupport::TemporaryFolder folder_{"texture"};
    testsupport::WorkingDirectory inFolder_{folder_.path()};
};

}  // namespace texture_fixtures
