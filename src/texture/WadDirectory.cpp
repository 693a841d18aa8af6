// Placeholder definitions until WAD listing lands.
#include "texture/WadDirectory.h"

bool ListWadTextures(const char*, std::vector<WadTextureInfo>&, std::string& error) {
    error = "not available";
    return false;
}
