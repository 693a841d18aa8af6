// WAD2 files: the checked reader and ReadWadTexture.
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "texture/RegularFile.h"
#include "texture/TextureLibrary.h"
#include "texture/WadFile.h"

namespace {

constexpr int64_t kHeaderSize = 12;
constexpr int64_t kEntrySize = 32;
constexpr int64_t kTextureHeaderSize = 40;

int32_t Int32At(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
uint32_t UInt32At(const uint8_t* p) { return static_cast<uint32_t>(Int32At(p)); }

}  // namespace

WadFile::~WadFile() {
    if (file_) std::fclose(file_);
}

bool WadFile::Open(const char* path) {
    file_ = OpenRegularFile(path);
    if (!file_) return false;
    if (std::fseek(file_, 0, SEEK_END) != 0) return false;
    long end = std::ftell(file_);
    if (end < 0) return false;  // a directory or a stream without a length
    size_ = end;
    return true;
}

bool WadFile::ReadAt(int64_t offset, void* buffer, size_t count) {
    if (!file_ || offset < 0 || offset > size_ || static_cast<int64_t>(count) > size_ - offset) return false;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, count, file_) == count;
}

bool WadFile::ReadDirectory(std::vector<WadEntry>& entries, std::string& error) {
    entries.clear();
    uint8_t header[kHeaderSize];
    if (!ReadAt(0, header, sizeof header)) {
        error = "file too short for a WAD header";
        return false;
    }
    const int32_t count = Int32At(header + 4);
    const int32_t directory = Int32At(header + 8);
    if (count < 0) {
        error = "negative directory entry count";
        return false;
    }
    if (directory < 0 || directory > size_) {
        error = "directory offset outside the file";
        return false;
    }
    // Only the entries that lie inside the file are taken; a count larger than
    // the file can hold is cut to what is there.
    const int64_t available = (size_ - directory) / kEntrySize;
    const int64_t taken = count < available ? count : available;
    std::vector<uint8_t> raw(static_cast<size_t>(taken * kEntrySize));
    if (taken > 0 && !ReadAt(directory, raw.data(), raw.size())) {
        error = "directory cannot be read";
        return false;
    }
    entries.resize(static_cast<size_t>(taken));
    for (int64_t i = 0; i < taken; ++i) {
        const uint8_t* p = raw.data() + i * kEntrySize;
        WadEntry& entry = entries[static_cast<size_t>(i)];
        entry.offset = Int32At(p);
        entry.type = p[12];
        std::memcpy(entry.name, p + 16, 16);
        entry.name[16] = '\0';
    }
    return true;
}

bool WadFile::ReadTextureHeader(const WadEntry& entry, uint32_t& width, uint32_t& height, uint32_t& imageOffset) {
    uint8_t header[kTextureHeaderSize];
    if (!ReadAt(entry.offset, header, sizeof header)) return false;
    width = UInt32At(header + 16);
    height = UInt32At(header + 20);
    imageOffset = UInt32At(header + 24);
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return false;
    // The image must fit in what follows its start; checked in 64 bits
    // before any allocation.
    const int64_t start = static_cast<int64_t>(entry.offset) + imageOffset;
    if (start > size_) return false;
    const uint64_t bytes = static_cast<uint64_t>(width) * height;
    return bytes <= static_cast<uint64_t>(size_ - start);
}

bool WadFile::ReadTexture(const WadEntry& entry, int32_t& width, int32_t& height, uint8_t*& pixels) {
    uint32_t w = 0, h = 0, imageOffset = 0;
    if (!ReadTextureHeader(entry, w, h, imageOffset)) return false;
    const size_t bytes = static_cast<size_t>(w) * h;
    uint8_t* image = new (std::nothrow) uint8_t[bytes];
    if (!image) return false;
    if (!ReadAt(static_cast<int64_t>(entry.offset) + imageOffset, image, bytes)) {
        delete[] image;
        return false;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    pixels = image;
    return true;
}

bool WadNameEquals(const WadEntry& entry, const char* name) {
    return name && strcasecmp(entry.name, name) == 0;
}

int ReadWadTexture(const char* textureName, const char* wadPath, int32_t& width, int32_t& height,
                   uint8_t*& pixels) {
    WadFile wad;
    if (!textureName || !wad.Open(wadPath)) return 0;
    std::vector<WadEntry> entries;
    std::string error;
    if (!wad.ReadDirectory(entries, error)) return 0;
    for (const WadEntry& entry : entries) {
        if (entry.type != kWadTextureType || !WadNameEquals(entry, textureName)) continue;
        // Only the first matching entry counts, even when it is damaged.
        return wad.ReadTexture(entry, width, height, pixels) ? 1 : 0;
    }
    return 0;
}
