// Reading the parts of a WAD2 file the editor uses: the header, the directory
// and the full-size image of a texture entry. Every offset and size is checked
// against the file's length before anything is read or allocated, so a damaged
// file never leads to a read outside it or to an absurd allocation.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

struct OpenFailure;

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

    // False when the file cannot be opened for reading as a regular file;
    // `failure`, when given, says why.
    bool Open(const char* path, OpenFailure* failure = nullptr);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Reads the header and the directory entries that lie inside the file.
    // False with a reason when the header itself is unusable: a file shorter
    // than the header, a negative entry count or a directory outside the file.
    bool ReadDirectory(std::vector<WadEntry>& entries, std::string& error);
    // The same checks, giving the 12 header bytes followed by the raw entries
    // that lie inside the file.
    bool ReadDirectoryBytes(std::vector<uint8_t>& bytes, std::string& error);
    // The 40-byte texture header of an entry. False when the header, or the
    // full-size image it describes, does not lie inside the file, or when a
    // side is 0.
    bool ReadTextureHeader(const WadEntry& entry, uint32_t& width, uint32_t& height, uint32_t& imageOffset);
    // Header and full-size image; the pixels are new[]-allocated. False as
    // above, or when the allocation fails.
    bool ReadTexture(const WadEntry& entry, int32_t& width, int32_t& height, uint8_t*& pixels);

    int64_t size() const { return size_; }
    int descriptor() const { return fd_; }

private:
    bool ReadAt(int64_t offset, void* buffer, size_t count);

    int fd_ = -1;
    int64_t size_ = 0;
};

// The entries held by bytes from ReadDirectoryBytes, in directory order.
void ParseWadDirectory(const std::vector<uint8_t>& bytes, std::vector<WadEntry>& entries);

// Compares a directory name with a texture name ignoring case.
bool WadNameEquals(const WadEntry& entry, const char* name);

// The wad that textures were last read from, kept open with its directory
// parsed and indexed by name, so that resolving the many textures of one map
// opens and parses the file once. Each use checks that the path still names
// the same, unchanged file; a file replaced or rewritten since is opened and
// read again. The texture data itself is always read from the file, checked
// as WadFile checks it.
class WadDirectoryCache {
public:
    // False when `path` does not name a regular file that opens, or when its
    // header or directory is unusable.
    bool Prepare(const char* path);
    // The first texture entry of the prepared directory whose name equals
    // `name` without regard to case; null when there is none.
    const WadEntry* FindTexture(const char* name) const;
    WadFile& file() { return file_; }
    // Closes the file and forgets the directory.
    void Reset();
    // A number of its own for every directory read from another file or
    // found changed; while it stays the same, so does the data of an entry
    // provided the file is settled.
    uint32_t generation() const { return generation_; }
    // The file had last changed well before its directory was read, so that
    // no write can have gone unnoticed since (see Prepare).
    bool settled() const { return settled_; }

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        int64_t size = 0;
        timespec modified = {};
        timespec changed = {};
    };
    static bool SameIdentity(const Identity& a, const Identity& b);
    bool Reload();

    WadFile file_;
    Identity identity_;
    // The directory may be taken as it is without reading it again: the file
    // had last changed well before it was read (see Prepare).
    bool settled_ = false;
    bool usable_ = false;
    uint32_t generation_ = 0;
    std::vector<uint8_t> bytes_;
    std::vector<WadEntry> entries_;
    std::unordered_map<std::string, size_t> textures_;  // folded name -> first texture entry
};

// The cache of the WAD textures were last looked up in (FindWadTexture).
WadDirectoryCache& LastWadDirectory();
// The cache FindWadTexture keeps for the WAD at `wadPath`: each of the last
// few WADs looked up keeps its own, so that a map's list of WADs is read once.
// It becomes LastWadDirectory.
WadDirectoryCache& WadDirectoryFor(const char* wadPath);
// Tests: how many seconds a file must have been left unchanged to count as
// settled (3 unless set; a negative value makes every file settled).
void SetWadSettleSeconds(int seconds);
// The entry ReadWadTexture reads for `textureName` from the wad at `wadPath`
// (null when there is none), prepared in WadDirectoryFor(wadPath), which is
// then LastWadDirectory. `lump` names the
// entry's data for as long as the file stays the same, so that textures of
// one lump under several names can share it; 0 when the file changed too
// recently to be sure of that.
const WadEntry* FindWadTexture(const char* textureName, const char* wadPath, uint64_t& lump);
