// Reading the parts of a WAD2 file the editor uses: the header, the directory
// and the full-size image of a texture entry. Every offset and size is checked
// against the file's length before anything is read or allocated, so a damaged
// file never leads to a read outside it or to an absurd allocation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Directory entries of this type are textures.
constexpr uint8_t kWadTextureType = 0x44;

struct WadEntry {
    int32_t offset = 0;  // file offset of the entry's data
    uint8_t type = 0;
    char name[17] = {};  // the 16-byte field, always NUL-terminated here
};

class WadFile {
public:
    WadFile() = default;
    ~WadFile();
    WadFile(const WadFile&) = delete;
    WadFile& operator=(const WadFile&) = delete;

    // False when the file cannot be opened for reading.
    bool Open(const char* path);
    // Reads the header and the directory entries that lie inside the file.
    // False with a reason when the header itself is unusable: a file shorter
    // than the header, a negative entry count or a directory outside the file.
    bool ReadDirectory(std::vector<WadEntry>& entries, std::string& error);
    // The 40-byte texture header of an entry. False when the header, or the
    // full-size image it describes, does not lie inside the file, or when a
    // side is 0.
    bool ReadTextureHeader(const WadEntry& entry, uint32_t& width, uint32_t& height, uint32_t& imageOffset);
    // Header and full-size image; the pixels are new[]-allocated. False as
    // above, or when the allocation fails.
    bool ReadTexture(const WadEntry& entry, int32_t& width, int32_t& height, uint8_t*& pixels);

    int64_t size() const { return size_; }

private:
    bool ReadAt(int64_t offset, void* buffer, size_t count);

    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
};

// Compares a directory name with a texture name ignoring case.
bool WadNameEquals(const WadEntry& entry, const char* name);
