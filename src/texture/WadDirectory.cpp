// Listing the texture entries of a WAD2 file, in directory order.
#include "texture/WadDirectory.h"

#include <cstring>
#include <string>

#include "platform/RegularFile.h"
#include "texture/WadFile.h"

namespace {

// Why a path could not be opened as a wad, for the message.
std::string WadOpenFailure(const OpenFailure& failure) {
    if (failure.error == 0) return "not a regular file";
    return "cannot open the file: " + failure.Reason();
}

}  // namespace

bool ListWadTextures(const char* wadPath, std::vector<WadTextureInfo>& textures, std::string& error,
                     std::vector<std::string>* problems) {
    textures.clear();
    WadFile wad;
    OpenFailure failure;
    if (!wad.Open(wadPath, &failure)) {
        error = WadOpenFailure(failure);
        return false;
    }
    std::vector<uint8_t> directory;
    if (!wad.ReadDirectoryBytes(directory, error)) return false;
    std::vector<WadEntry> entries;
    ParseWadDirectory(directory, entries);
    // The header's count, of which only the entries inside the file were read.
    const uint8_t* count = directory.data() + 4;
    const int64_t listed = count[0] | count[1] << 8 | count[2] << 16 | int64_t{count[3]} << 24;
    if (problems && static_cast<size_t>(listed) > entries.size())
        problems->push_back("the directory lists " + std::to_string(listed) + " entries, of which only " +
                            std::to_string(entries.size()) + " lie inside the file");
    for (const WadEntry& entry : entries) {
        if (entry.type != kWadTextureType) continue;
        WadTextureInfo info;
        info.name = entry.name;
        uint32_t imageOffset = 0;
        // A texture whose header or image lies outside the file is listed
        // with size 0 x 0, so that the listing shows the damage.
        if (!wad.ReadTextureHeader(entry, info.width, info.height, imageOffset)) {
            info.width = info.height = 0;
            if (problems) problems->push_back("texture " + info.name + ": no image, or its data lies outside the file");
        }
        textures.push_back(info);
    }
    return true;
}
