// Importing a map of the shared Quake data and lending the library its palette.
#include "RealMap.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "document/Map.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

std::unique_ptr<RealMap> RealMap::Load(const std::string& dataDir, const std::string& mapFile) {
    const std::string path = dataDir + "/" + mapFile;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) std::fclose(file);
    else return nullptr;
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(dataDir.c_str()) != 0) return nullptr;
    std::vector<std::string> diagnostics;
    Map* map = nullptr;
    (void)ImportQuakeMap(mapFile.c_str(), map, &diagnostics);
    const bool back = chdir(previous) == 0;
    if (!map || !back) {
        delete map;
        return nullptr;
    }
    std::unique_ptr<RealMap> real(new RealMap);
    real->map_ = map;
    uint8_t* palette = GlobalTextureLibrary().palette;
    std::memcpy(real->savedPalette_, palette, sizeof real->savedPalette_);
    if (std::FILE* file = std::fopen((dataDir + "/palette.lmp").c_str(), "rb")) {
        uint8_t rgb[768];
        if (std::fread(rgb, 1, sizeof rgb, file) == sizeof rgb) std::memcpy(palette, rgb, sizeof rgb);
        std::fclose(file);
    }
    return real;
}

// Each object restores the palette it found, so overlapping ones must be destroyed in reverse
// order of loading, or an earlier map's palette stays behind.
RealMap::~RealMap() {
    delete map_;
    std::memcpy(GlobalTextureLibrary().palette, savedPalette_, sizeof savedPalette_);
}
