// Fuzz harnesses of the texture files: WAD2 files as the listing, the face
// textures and the texture window read them, and 8-bit PCX images.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzSupport.h"
#include "texture/TextureLibrary.h"
#include "texture/TextureName.h"
#include "texture/TextureWindow.h"
#include "texture/WadDirectory.h"

std::string FuzzWad(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string path = WriteFuzzFile("input.wad", data, size);
    std::vector<WadTextureInfo> textures;
    std::string error;
    if (!ListWadTextures(path.c_str(), textures, error)) return {};
    // Every listed texture through a library of its own, so that no name is
    // taken from an earlier input; then the texture window's thumbnails.
    // The first entry of a name is the one read, and the one its listing
    // line must agree with: read exactly when listed with a size.
    TextureLibrary library;
    std::set<std::string> seen = {TextureNameKey(kDefaultTextureName)};
    for (const WadTextureInfo& info : textures) {
        const bool first = seen.insert(TextureNameKey(info.name.c_str())).second;
        Texture* texture = library.LoadWadTexture(path.c_str(), info.name.c_str());
        if (!texture) return "no texture, not even the default, for \"" + info.name + "\"";
        const bool listedWithSize = info.width != 0 && info.height != 0;
        if (first && !info.name.empty() && (texture->fromWad != 0) != listedWithSize)
            return "\"" + info.name +
                   (listedWithSize ? "\" is listed with a size but not read" : "\" is listed as damaged but was read");
    }
    ResetGlobalTextureWindow();
    LoadWadIntoWindow(path.c_str());
    ResetGlobalTextureWindow();
    return {};
}

std::string FuzzPcx(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string path = WriteFuzzFile("input.pcx", data, size);
    auto texture = std::make_unique<Texture>();
    if (!ReadPcx(path.c_str(), texture->pixels, texture->width, texture->height)) return {};
    if (texture->width <= 0 || texture->height <= 0) return "an image was read with a side of 0 or less";
    // As the library takes its default texture: fitted to powers of two.
    texture->sourceWidth = texture->width;
    texture->sourceHeight = texture->height;
    FitPowerOfTwo(texture.get());
    return {};
}
