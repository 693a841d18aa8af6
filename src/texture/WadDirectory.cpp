// Listing the texture entries of a WAD2 file, in directory order.
#include "texture/WadDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "texture/WadFile.h"

namespace {

// Why a path could not be opened as a wad, for the message.
std::string OpenFailure(const char* path) {
    struct stat status;
    if (path && ::stat(path, &status) == 0 && !S_ISREG(status.st_mode)) return "not a regular file";
    const int error = errno;
    return std::string("cannot open the file: ") + std::strerror(error);
}

}  // namespace

bool ListWadTextures(const char* wadPath, std::vector<WadTextureInfo>& textures, std::string& error) {
    textures.clear();
    WadFile wad;
    if (!wad.Open(wadPath)) {
        error = OpenFailure(wadPath);
        return false;
    }
    std::vector<WadEntry> entries;
    if (!wad.ReadDirectory(entries, error)) return false;
    for (const WadEntry& entry : entries) {
        if (entry.type != kWadTextureType) continue;
        WadTextureInfo info;
        info.name = entry.name;
        uint32_t imageOffset = 0;
        // A texture whose header or image lies outside the file is listed
        // with size 0 x 0, so that the listing shows the damage.
        if (!wad.ReadTextureHeader(entry, info.width, info.height, imageOffset)) info.width = info.height = 0;
        textures.push_back(info);
    }
    return true;
}
