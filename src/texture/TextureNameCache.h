// The textures of one map's faces by name, for the readers: a map names few
// textures for its many faces, and the library gives the same record for the
// same name, so each name is resolved once per read.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct Texture;

class TextureNameCache {
public:
    // Names are resolved with LoadWadTexture of the global library and this
    // WAD path (none when it is empty or null).
    explicit TextureNameCache(const char* wadPath) {
        if (wadPath && *wadPath) wadPaths_.emplace_back(wadPath);
    }
    // The same with the WADs of a map's list (MapWads::paths).
    explicit TextureNameCache(std::vector<std::string> wadPaths) : wadPaths_(std::move(wadPaths)) {}

    // What LoadWadTexture gives for the name; the first time the name is
    // seen it is asked.
    Texture* Resolve(const char* name);

private:
    std::vector<std::string> wadPaths_;
    std::string lastName_;
    Texture* last_ = nullptr;
    std::unordered_map<std::string, Texture*> byName_;
};
