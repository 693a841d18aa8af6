// WAD2 files: the checked reader, the cache of the last wad's directory and
// ReadWadTexture.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "platform/RegularFile.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureName.h"
#include "texture/WadFile.h"

namespace {

constexpr int64_t kHeaderSize = 12;
constexpr int64_t kEntrySize = 32;
constexpr int64_t kTextureHeaderSize = 40;
constexpr size_t kEntryNameSize = 16;

// A file whose inode last changed at least this long before its directory was
// read is taken as unchanged while its size, times and inode stay the same:
// any later write would give it a newer change time. A file changed more
// recently than that could be rewritten within one tick of the file system's
// clock, so its directory is read again and compared on every use.
constexpr time_t kSettledSeconds = 3;
time_t settleSeconds = kSettledSeconds;

int32_t Int32At(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
uint32_t UInt32At(const uint8_t* p) { return static_cast<uint32_t>(Int32At(p)); }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Generations are numbered across all the caches, so that a lump number
// (generation and offset) names one lump of one file whichever cache read it.
uint32_t NextGeneration() {
    static uint32_t last = 0;
    return ++last;
}

// The directories of the last few WADs read, so that the WADs of one map's
// list are each opened and parsed once while their textures are looked up
// in turn.
constexpr size_t kKeptDirectories = 8;
struct KeptDirectory {
    std::string path;
    uint64_t lastUse = 0;
    WadDirectoryCache cache;
};
KeptDirectory* KeptDirectories() {
    static KeptDirectory kept[kKeptDirectories];
    return kept;
}
WadDirectoryCache* gLastDirectory = nullptr;

}  // namespace

WadFile::~WadFile() { Close(); }

bool WadFile::Open(const char* path, OpenFailure* failure) {
    Close();
    fd_ = OpenRegularFileDescriptor(path, failure);
    if (fd_ < 0) return false;
    struct stat status;
    if (::fstat(fd_, &status) != 0) {
        Close();
        return false;
    }
    size_ = status.st_size;
    return true;
}

void WadFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool WadFile::ReadAt(int64_t offset, void* buffer, size_t count) {
    if (fd_ < 0 || offset < 0 || offset > size_ || static_cast<int64_t>(count) > size_ - offset) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // an error, or the file was cut short since it was opened
        done += static_cast<size_t>(got);
    }
    return true;
}

bool WadFile::ReadDirectoryBytes(std::vector<uint8_t>& bytes, std::string& error) {
    bytes.assign(kHeaderSize, 0);
    if (!ReadAt(0, bytes.data(), kHeaderSize)) {
        bytes.clear();
        error = "file too short for a WAD header";
        return false;
    }
    const int32_t count = Int32At(bytes.data() + 4);
    const int32_t directory = Int32At(bytes.data() + 8);
    if (count < 0) {
        bytes.clear();
        error = "negative directory entry count";
        return false;
    }
    if (directory < 0 || directory > size_) {
        bytes.clear();
        error = "directory offset outside the file";
        return false;
    }
    // Only the entries that lie inside the file are taken; a count larger than
    // the file can hold is cut to what is there.
    const int64_t available = (size_ - directory) / kEntrySize;
    const int64_t taken = count < available ? count : available;
    bytes.resize(static_cast<size_t>(kHeaderSize + taken * kEntrySize));
    if (taken > 0 && !ReadAt(directory, bytes.data() + kHeaderSize, static_cast<size_t>(taken * kEntrySize))) {
        bytes.clear();
        error = "directory cannot be read";
        return false;
    }
    return true;
}

void ParseWadDirectory(const std::vector<uint8_t>& bytes, std::vector<WadEntry>& entries) {
    entries.clear();
    if (bytes.size() < static_cast<size_t>(kHeaderSize)) return;
    const size_t taken = (bytes.size() - kHeaderSize) / kEntrySize;
    entries.resize(taken);
    for (size_t i = 0; i < taken; ++i) {
        const uint8_t* p = bytes.data() + kHeaderSize + i * kEntrySize;
        WadEntry& entry = entries[i];
        entry.offset = Int32At(p);
        entry.type = p[12];
        std::memcpy(entry.name, p + 16, kEntryNameSize);
        entry.name[kEntryNameSize] = '\0';
    }
}

bool WadFile::ReadDirectory(std::vector<WadEntry>& entries, std::string& error) {
    entries.clear();
    std::vector<uint8_t> bytes;
    if (!ReadDirectoryBytes(bytes, error)) return false;
    ParseWadDirectory(bytes, entries);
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
    return name && TextureNameKey(entry.name, kEntryNameSize) == TextureNameKey(name);
}

bool WadDirectoryCache::SameIdentity(const Identity& a, const Identity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified) &&
           SameTime(a.changed, b.changed);
}

bool WadDirectoryCache::Prepare(const char* path) {
    struct stat status;
    if (!path || !*path || ::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const Identity current{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    if (file_.IsOpen() && SameIdentity(current, identity_)) {
        if (settled_) return usable_;
        return Reload();
    }
    // Another file, or this one replaced or changed since: start afresh. The
    // identity is that of the file actually opened.
    Reset();
    if (!file_.Open(path) || ::fstat(file_.descriptor(), &status) != 0) {
        Reset();
        return false;
    }
    identity_ = {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    return Reload();
}

bool WadDirectoryCache::Reload() {
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::vector<uint8_t> bytes;
    std::string error;
    usable_ = file_.ReadDirectoryBytes(bytes, error);
    if (!usable_) {
        bytes_.clear();
        entries_.clear();
        textures_.clear();
    } else if (bytes != bytes_) {
        generation_ = NextGeneration();
        bytes_.swap(bytes);
        ParseWadDirectory(bytes_, entries_);
        textures_.clear();
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].type == kWadTextureType)
                textures_.emplace(TextureNameKey(entries_[i].name, kEntryNameSize), i);  // the first one stays
    }
    settled_ = identity_.changed.tv_sec < now.tv_sec - settleSeconds;
    return usable_;
}

const WadEntry* WadDirectoryCache::FindTexture(const char* name) const {
    if (!name || !usable_) return nullptr;
    const size_t length = std::strlen(name);
    if (length > kEntryNameSize) return nullptr;  // no directory name is that long
    const auto found = textures_.find(TextureNameKey(name, length));
    return found == textures_.end() ? nullptr : &entries_[found->second];
}

void WadDirectoryCache::Reset() {
    file_.Close();
    identity_ = {};
    settled_ = usable_ = false;
    bytes_.clear();
    entries_.clear();
    textures_.clear();
}

void SetWadSettleSeconds(int seconds) { settleSeconds = seconds; }

WadDirectoryCache& LastWadDirectory() {
    if (!gLastDirectory) gLastDirectory = &KeptDirectories()[0].cache;
    return *gLastDirectory;
}

WadDirectoryCache& WadDirectoryFor(const char* wadPath) {
    static uint64_t uses = 0;
    KeptDirectory* kept = KeptDirectories();
    const std::string path = wadPath ? wadPath : "";
    // The one kept for this path, or else the one used longest ago.
    KeptDirectory* chosen = &kept[0];
    for (size_t i = 0; i < kKeptDirectories; ++i) {
        if (kept[i].path == path && kept[i].lastUse != 0) {
            chosen = &kept[i];
            break;
        }
        if (kept[i].lastUse < chosen->lastUse) chosen = &kept[i];
    }
    if (chosen->path != path || chosen->lastUse == 0) {
        chosen->cache.Reset();
        chosen->path = path;
    }
    chosen->lastUse = ++uses;
    gLastDirectory = &chosen->cache;
    return chosen->cache;
}

const WadEntry* FindWadTexture(const char* textureName, const char* wadPath, uint64_t& lump) {
    lump = 0;
    if (!textureName) return nullptr;
    WadDirectoryCache& wad = WadDirectoryFor(wadPath);
    if (!wad.Prepare(wadPath)) return nullptr;
    // Only the first matching entry counts, even when it is damaged.
    const WadEntry* entry = wad.FindTexture(textureName);
    if (entry && wad.settled())
        lump = static_cast<uint64_t>(wad.generation()) << 32 | static_cast<uint32_t>(entry->offset);
    return entry;
}

int ReadWadTexture(const char* textureName, const char* wadPath, int32_t& width, int32_t& height, uint8_t*& pixels) {
    uint64_t lump = 0;
    const WadEntry* entry = FindWadTexture(textureName, wadPath, lump);
    return entry && LastWadDirectory().file().ReadTexture(*entry, width, height, pixels) ? 1 : 0;
}
