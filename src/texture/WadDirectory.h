// Listing the textures of a WAD2 file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WadTextureInfo {
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The texture entries in directory order; false with a message in `error`
// when the file cannot be read as a WAD. The damage of a file that can be
// read goes to `problems`, one sentence each: a directory that lists more
// entries than the file holds, and textures whose data cannot be read
// (listed with size 0 x 0).
bool ListWadTextures(const char* wadPath, std::vector<WadTextureInfo>& textures, std::string& error,
                     std::vector<std::string>* problems = nullptr);
