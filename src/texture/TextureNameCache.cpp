// Face textures by name, each name resolved once.
#include "texture/TextureNameCache.h"

#include "texture/TextureLibrary.h"

Texture* TextureNameCache::Resolve(const char* name) {
    // Faces in a row mostly share their texture.
    if (last_ && lastName_ == name) return last_;
    auto found = byName_.find(name);
    if (found == byName_.end())
        found = byName_.emplace(name, GlobalTextureLibrary().LoadWadTexture(wadPaths_, name)).first;
    lastName_ = found->first;
    last_ = found->second;
    return last_;
}
