// Listing the texture entries of a WAD2 file, in directory order.
#include "texture/WadDirectory.h"

#include "texture/WadFile.h"

bool ListWadTextures(const char* wadPath, std::vector<WadTextureInfo>& textures, std::string& error) {
    textures.clear();
    WadFile wad;
    if (!wad.Open(wadPath)) {
        error = "cannot open the file";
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
