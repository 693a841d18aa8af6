// The textures of one map's faces by name, for the readers: a map names few
// textures for its many faces, and the library gives the same record for the
// same name, so each name is resolved once per read.
#pragma once

#include <string>
#include <unordered_map>

struct Texture;

class TextureNameCache {
public:
    // Names are resolved with LoadWadTexture of the global library and this
    // WAD path, which must stay valid while the cache is used.
    explicit TextureNameCache(const char* wadPath) : wadPath_(wadPath) {}

    // What LoadWadTexture gives for the name; the first time the name is
    // seen it is asked.
    Texture* Resolve(const char* name);

private:
    const char* wadPath_;
    std::string lastName_;
    Texture* last_ = nullptr;
    std::unordered_map<std::string, Texture*> byName_;
};
